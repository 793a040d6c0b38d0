// The exchange export docked in its mode: the dialog gets the main student list, the sections,
// the own school, the signed-in user's rights and the main window's progress bar.

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/school/eigeneschule.h"
#include "exchange/tessilexportdialog.h"
#include "mainwindow/modusumgebung.h"
#include "students/schueler.h"

namespace tessilexportmodus {

// The simple form of the main list's statement (no birthday columns), with the list's values.
TSQLMitWerten listenAbfrageEinfach()
{
    if (!AktSchueler || AktSchueler->AbfrageTextEinFach().isEmpty())
        return {};
    // a sort by birthday names MONTH or DAY, which SQLite lacks
    db::Connection *c = modusumgebung::Verbindung();
    const QString text = c && c->kind() == db::DriverKind::SQLite
                             ? SchuelerListeSQLiteAnpassen(AktSchueler->AbfrageTextEinFach())
                             : AktSchueler->AbfrageTextEinFach();
    return {text, AktSchueler->AbfrageWerte()};
}

TExportDialogUmgebung umgebung(QWidget *fenster)
{
    TExportDialogUmgebung u;
    u.schuelerAbfrage = [] { return modusumgebung::SchuelerListenAbfrage(); };
    u.schuelerAbfrageEinfach = listenAbfrageEinfach;
    u.schuelerZeilen = [] { return modusumgebung::SchuelerZeilen(modusumgebung::SchuelerListenAbfrage()); };
    u.abschnitte = [] { return modusumgebung::Abschnitte(false); };
    u.aktAbschnitt = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0; };
    u.hatSI = [] { return EigeneSchuleObj && EigeneSchuleObj->HatSI(); };
    u.hatSII = [] { return EigeneSchuleObj && EigeneSchuleObj->HatSII(); };
    u.schulform = [] { return EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(); };
    u.schulnr = modusumgebung::SchulnrDerDatenbank;
    u.darf = modusumgebung::Darf;
    u.progress = modusumgebung::Fortschrittsbalken(fenster);
    return u;
}

class TTessilExportModusFormular : public TAngedocktesFormular<TFrm_TessilExport>
{
public:
    explicit TTessilExportModusFormular(const TModusKontext &k)
        : TAngedocktesFormular(
              std::make_unique<TFrm_TessilExport>(modusumgebung::Verbindung(), umgebung(k.fenster)))
    {
    }
};

} // namespace tessilexportmodus

TESSIL_MODUS_FORMULAR(TFrm_TessilExport, tessilexportmodus::TTessilExportModusFormular);
