// The exchange import docked in its mode: the dialog gets the own school, the settings, the
// signed-in user's rights, the student list and the catalogue objects to re-read afterwards.

#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "exchange/tessilimportdialog.h"
#include "mainwindow/modusumgebung.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"

namespace tessilimportmodus_detail {

TImportDialogUmgebung umgebung(QWidget *fenster)
{
    TImportDialogUmgebung u = modusumgebung::ImportUmgebung();
    u.progress = modusumgebung::Fortschrittsbalken(fenster);
    u.keineNeueingabe = [] { return TessilSettings && TessilSettings->FKeineNeueingabe; };
    u.schuelerNeuLesen = [] {
        if (AktSchueler)
            AktSchueler->RefreshDatenQuelle();
    };
    u.katalogeNeuLesen = ImportKatalogeNeuLesen;
    return u;
}

class TTessilImportModusFormular : public TAngedocktesFormular<TFrm_TessilImport>
{
public:
    explicit TTessilImportModusFormular(const TModusKontext &k)
        : TAngedocktesFormular(
              std::make_unique<TFrm_TessilImport>(modusumgebung::Verbindung(), umgebung(k.fenster)))
    {
    }
};

} // namespace tessilimportmodus_detail

TESSIL_MODUS_FORMULAR(TFrm_TessilImport, tessilimportmodus_detail::TTessilImportModusFormular);
