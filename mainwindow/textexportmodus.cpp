// The text export docked in its mode: the dialog gets the server's kinds and fields, the main
// student list, the teacher list, the sections, the signed-in user's rights and the folders.

#include <QProgressBar>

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
#include "mainwindow/modeswitcher.h"
#include "masterdata/lehrer.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"

namespace textexportmodus {

db::Connection *verbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

TSQLMitWerten listenAbfrage()
{
    if (!AktSchueler || AktSchueler->MyCommandText().isEmpty())
        return {};
    db::Connection *c = verbindung();
    // a sort by birthday names MONTH or DAY, which SQLite lacks
    const QString text = c && c->kind() == db::DriverKind::SQLite
                             ? SchuelerListeSQLiteAnpassen(AktSchueler->MyCommandText())
                             : AktSchueler->MyCommandText();
    return {text, AktSchueler->AbfrageWerte()};
}

// The student object in its automatic state with its controls disabled, until the guard goes.
std::shared_ptr<void> schuelerRuhigstellen()
{
    if (!AktSchueler)
        return nullptr;
    TSchueler *s = AktSchueler;
    const bool vorher = s->Automatic;
    s->Automatic = true;
    db::Query *q = s->Datenquelle();
    if (q)
        q->disableControls();
    return std::shared_ptr<void>(nullptr, [s, vorher, q](void *) {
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
    u.listenHolen = [](rest::TDM_REST &dm) {
        if (!rest::RESTHandler)
            return;
        rest::RESTHandler->DatenartenHolen(*dm.mtblDatenart);
        rest::RESTHandler->TextExportFelderHolen(*dm.mtblTextExport);
    };
    u.schuelerAbfrage = listenAbfrage;
    u.schuelerZeilen = [] {
        QList<QPair<QString, QString>> zeilen;
        db::Connection *c = verbindung();
        const TSQLMitWerten a = listenAbfrage();
        db::ResultSet rs;
        if (!c || a.sql.isEmpty() || !c->select(a.sql, rs, a.werte))
            return zeilen;
        const int name = rs.indexOf(QStringLiteral("Name")), vorname = rs.indexOf(QStringLiteral("Vorname")),
                  klasse = rs.indexOf(QStringLiteral("Klasse"));
        for (const QVariantList &r : rs.rows)
            zeilen.append({r.value(name).toString() + QStringLiteral(", ") + r.value(vorname).toString(),
                           r.value(klasse).toString()});
        return zeilen;
    };
    u.schuelerRuhigstellen = schuelerRuhigstellen;
    u.lehrer = [] { return LehrerObjekt(); };
    u.abschnitte = [] {
        QList<QPair<int, QString>> l;
        db::ResultSet rs;
        if (db::Connection *c = verbindung();
            c && c->select(QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte "
                                          "order by Jahr desc, Abschnitt desc, ID desc"),
                           rs))
            for (const QVariantList &r : rs.rows)
                l.append({r.at(0).toInt(), ui::SchuljahrAlsText(r.at(1).toInt(), r.at(2).toInt())});
        return l;
    };
    u.aktAbschnitt = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0; };
    u.schulform = [] { return EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(); };
    u.darf = [](int recht) { return MtnUser && MtnUser->Darf(recht); };
    u.zentral = [] { return TessilSettings && TessilSettings->FIstZentral; };
    u.privatOrdner = [] { return util::GetPrivateDir(); };
    u.gruppenOrdner = [] { return util::GetGroupDir(); };
    u.progress = fenster ? fenster->findChild<QProgressBar *>(QStringLiteral("MainProgressBar")) : nullptr;
    return u;
}

class TTextExportModusFormular : public TModusFormular
{
public:
    explicit TTextExportModusFormular(const TModusKontext &k)
        : m_form(std::make_unique<TFrm_TextExpOrt>(verbindung(), umgebung(k.fenster)))
    {
    }
    ~TTextExportModusFormular() override
    {
        if (!m_form)
            return;
        m_form->FormClose();
        // The docked content goes back to its dialog, which frees it.
        if (m_form->layMain && m_form->layMain->parent() != m_form.get())
            m_form->layMain->setParent(m_form.get());
    }
    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override { m_form->FormShow(); }

private:
    std::unique_ptr<TFrm_TextExpOrt> m_form;
};

} // namespace textexportmodus

TESSIL_MODUS_FORMULAR(TFrm_TextExpOrt, textexportmodus::TTextExportModusFormular);
