// The text export docked in its mode: the dialog gets the server's kinds and fields, the main
// student list, the teacher list, the sections, the signed-in user's rights and the folders.

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/util/installpaths.h"
#include "exchange/textexport/textexportdialog.h"
#include "mainwindow/modusumgebung.h"
#include "masterdata/lehrer.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"

namespace textexportmodus {

// The student object in its automatic state with its controls disabled, until the guard goes.
std::shared_ptr<void> schuelerRuhigstellen()
{
    // Without a student object there is nothing to quiet, and the caller gets an empty guard.
    if (!AktSchueler)
        return nullptr;
    TSchueler *s = AktSchueler;
    // The earlier value is kept, so an object that was already automatic stays automatic
    // afterwards.
    const bool vorher = s->Automatic;
    s->Automatic = true;
    db::Query *q = s->Datenquelle();
    if (q)
        q->disableControls();
    // The guard holds a null pointer on purpose: a shared_ptr still runs its deleter when the last
    // copy goes, and the deleter does the restoring. A test of the guard for null therefore does
    // not tell whether anything was quieted.
    return std::shared_ptr<void>(nullptr, [s, vorher, q](void *) {
        // If another student object has taken the place of s meanwhile, neither s nor q is
        // touched, as both may be gone.
        if (AktSchueler != s)
            return;
        s->Automatic = vorher;
        if (q) {
            q->enableControls();
            q->first();
        }
    });
}

TTextExportUmgebung umgebung(QWidget *fenster)
{
    TTextExportUmgebung u;
    // The lambdas read the global objects when the dialog calls them, so values such as the
    // current section are those of that moment. Only the progress bar is made at once, for the
    // given window.
    u.listenHolen = [](rest::TDM_REST &dm) {
        // Without a REST handler both tables stay as the dialog handed them over.
        if (!rest::RESTHandler)
            return;
        rest::RESTHandler->DatenartenHolen(*dm.mtblDatenart);
        rest::RESTHandler->TextExportFelderHolen(*dm.mtblTextExport);
    };
    u.schuelerAbfrage = [] { return modusumgebung::SchuelerListenAbfrage(true); };
    u.schuelerZeilen = [] { return modusumgebung::SchuelerZeilen(modusumgebung::SchuelerListenAbfrage(true)); };
    u.schuelerRuhigstellen = schuelerRuhigstellen;
    u.lehrer = [] { return LehrerObjekt(); };
    u.abschnitte = [] { return modusumgebung::Abschnitte(true); };
    // Section 0 stands for "no school object loaded".
    u.aktAbschnitt = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0; };
    u.schulform = [] { return EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(); };
    u.darf = modusumgebung::Darf;
    u.zentral = [] { return TessilSettings && TessilSettings->FIstZentral; };
    u.privatOrdner = [] { return util::GetPrivateDir(); };
    u.gruppenOrdner = [] { return util::GetGroupDir(); };
    u.progress = modusumgebung::Fortschrittsbalken(fenster);
    return u;
}

class TTextExportModusFormular : public TAngedocktesFormular<TFrm_TextExpOrt>
{
public:
    explicit TTextExportModusFormular(const TModusKontext &k)
        : TAngedocktesFormular(std::make_unique<TFrm_TextExpOrt>(modusumgebung::Verbindung(), umgebung(k.fenster)))
    {
    }
    ~TTextExportModusFormular() override
    {
        // The close step runs while the form still exists; the base class releases it only after
        // this body.
        if (m_form)
            m_form->FormClose();
    }
};

} // namespace textexportmodus

TESSIL_MODUS_FORMULAR(TFrm_TextExpOrt, textexportmodus::TTextExportModusFormular);
