// The grade-module export docked in its mode: the dialog gets the own school, the program's server
// client, the school's mail settings, the stored mail text, the download page and the remark
// rows of the current sections.

#include "core/datamodule/katalogregistry.h"
#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/katalogklassen.h"
#include "exports/grademodule/notenexportdialog.h"
#include "mainwindow/modeswitcher.h"
#include "signin/settings.h"
#include "students/schueler.h"

namespace {

db::Connection *verbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

// Fills the dialog's environment with callbacks that capture nothing and read the globals on each
// call, so a changed section or another client is seen without building the form again. A missing
// school or missing settings give 0, false or an empty text.
TNotenExportUmgebung umgebung()
{
    TNotenExportUmgebung u;
    u.schulform = [] { return EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(); };
    u.schulnr = [] { return TessilSettings ? TessilSettings->Schulnr() : 0; };
    u.aktSchuljahr = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktSchuljahr() : 0; };
    u.aktAbschnitt = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnitt() : 0; };
    u.aktAbschnittID = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0; };
    u.anzahlAbschnitte = [] { return EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 0; };
    u.anzJGSJahr = [] { return EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 0; };
    u.client = [] { return rest::RESTHandler; };
    u.smtpMail = [] { return TessilSettings && TessilSettings->FEmailDaten.SMTPMail; };
    u.dienstlicheAdresse = [] {
        return TessilSettings && TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen;
    };
    u.gespeicherterMailText = [] {
        // Asks for the text with ID 1; without the catalogue object the result is empty.
        TTextDateien *t = KatalogObjektAls<TTextDateien>(QStringLiteral("TextDateienObjekt"));
        return t ? t->TextByID(1) : QString();
    };
    u.downloadSeite = [] {
        QString seite;
        // The page is returned as this call leaves it; without a client it stays empty.
        if (rest::RESTHandler)
            rest::RESTHandler->AppKonfigurationLaden(QStringLiteral("NotenmodulDownloadSeite"), seite);
        return seite;
    };
    u.bemerkungenAnlegen = [](QProgressBar *) {
        if (AktSchueler)
            AktSchueler->AbschnittsBemerkungenAnlegen();
    };
    // Only "Lehrer" selects LehrerObjekt; any other word gets the sort order of KlassenObjekt, and
    // a missing object gives an empty one.
    u.sortierung = [](const QString &was) {
        TBasisObjekt *o = KatalogObjekt(was == QLatin1String("Lehrer") ? QStringLiteral("LehrerObjekt")
                                                                       : QStringLiteral("KlassenObjekt"));
        return o ? o->Sortierung() : QString();
    };
    return u;
}

class TNotenExportModusFormular : public TModusFormular
{
public:
    // The connection is fetched once, when the form is built, while the callbacks look up their
    // globals later.
    explicit TNotenExportModusFormular(const TModusKontext &)
        : m_form(std::make_unique<TFrm_NotenExpOrt>(verbindung(), umgebung()))
    {
    }
    ~TNotenExportModusFormular() override
    {
        // The destructor body runs before m_form is destroyed. A docked layMain gets its form back
        // as parent here, so the form frees it; otherwise it would stay with the container that
        // holds it.
        if (m_form && m_form->layMain && m_form->layMain->parent() != m_form.get())
            m_form->layMain->setParent(m_form.get());
    }
    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override { m_form->FormShow(); }

private:
    std::unique_ptr<TFrm_NotenExpOrt> m_form;
};

} // namespace

// The first name is also the formArt of the MODE_EXPORT_NOTEN row in the mode table, so the two
// have to be changed together.
TESSIL_MODUS_FORMULAR(TFrm_NotenExpOrt, TNotenExportModusFormular);
