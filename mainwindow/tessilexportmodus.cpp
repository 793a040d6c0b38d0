// The exchange export docked in its mode: the dialog gets the main student list, the sections,
// the own school, the signed-in user's rights and the main window's progress bar.

#include <QProgressBar>

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "exchange/tessilexportdialog.h"
#include "mainwindow/modeswitcher.h"
#include "signin/mtnuser.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"

namespace {

db::Connection *verbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

// The main student list's statement and its simple form (no birthday columns), each with the
// values bound to the list.
TSQLMitWerten listenAbfrage()
{
    if (!AktSchueler || AktSchueler->MyCommandText().isEmpty())
        return {};
    return {AktSchueler->MyCommandText(), AktSchueler->AbfrageWerte()};
}

TSQLMitWerten listenAbfrageEinfach()
{
    if (!AktSchueler || AktSchueler->AbfrageTextEinFach().isEmpty())
        return {};
    // a sort by birthday names MONTH or DAY, which SQLite lacks
    db::Connection *c = verbindung();
    const QString text = c && c->kind() == db::DriverKind::SQLite
                             ? SchuelerListeSQLiteAnpassen(AktSchueler->AbfrageTextEinFach())
                             : AktSchueler->AbfrageTextEinFach();
    return {text, AktSchueler->AbfrageWerte()};
}

TExportDialogUmgebung umgebung(QWidget *fenster)
{
    TExportDialogUmgebung u;
    u.schuelerAbfrage = listenAbfrage;
    u.schuelerAbfrageEinfach = listenAbfrageEinfach;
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
    u.abschnitte = [] {
        QList<QPair<int, QString>> l;
        db::ResultSet rs;
        if (db::Connection *c = verbindung();
            c && c->select(QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte "
                                          "order by Jahr, Abschnitt, ID"),
                           rs))
            for (const QVariantList &r : rs.rows)
                l.append({r.at(0).toInt(), ui::SchuljahrAlsText(r.at(1).toInt(), r.at(2).toInt())});
        return l;
    };
    u.aktAbschnitt = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0; };
    u.hatSI = [] { return EigeneSchuleObj && EigeneSchuleObj->HatSI(); };
    u.hatSII = [] { return EigeneSchuleObj && EigeneSchuleObj->HatSII(); };
    u.schulform = [] { return EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(); };
    u.schulnr = [] {
        db::Connection *c = verbindung();
        return c ? c->scalar(QStringLiteral("select SchulNr from EigeneSchule order by ID")).toInt() : 0;
    };
    u.darf = [](int recht) { return MtnUser && MtnUser->Darf(recht); };
    u.progress = fenster ? fenster->findChild<QProgressBar *>(QStringLiteral("MainProgressBar")) : nullptr;
    return u;
}

class TTessilExportModusFormular : public TModusFormular
{
public:
    explicit TTessilExportModusFormular(const TModusKontext &k)
        : m_form(std::make_unique<TFrm_TessilExport>(verbindung(), umgebung(k.fenster)))
    {
    }
    ~TTessilExportModusFormular() override
    {
        // The docked content goes back to its dialog, which frees it.
        if (m_form && m_form->layMain && m_form->layMain->parent() != m_form.get())
            m_form->layMain->setParent(m_form.get());
    }
    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override { m_form->FormShow(); }

private:
    std::unique_ptr<TFrm_TessilExport> m_form;
};

} // namespace

TESSIL_MODUS_FORMULAR(TFrm_TessilExport, TTessilExportModusFormular);
