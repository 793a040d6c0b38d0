// The school-authority export docked in its mode: the dialog gets the main student list, the
// own school's number, the signed-in user's rights, the main window's progress bar and the mail.

#include <QProgressBar>

#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "exchange/schultraegerexportdialog.h"
#include "mainwindow/modeswitcher.h"
#include "signin/mtnuser.h"
#include "students/schueler.h"

namespace schultraegermodus {

db::Connection *verbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

TSQLMitWerten listenAbfrage()
{
    if (!AktSchueler || AktSchueler->MyCommandText().isEmpty())
        return {};
    return {AktSchueler->MyCommandText(), AktSchueler->AbfrageWerte()};
}

// The main list's rows as the list statement gives them.
bool listeLesen(db::ResultSet &rs)
{
    db::Connection *c = verbindung();
    const TSQLMitWerten a = listenAbfrage();
    return c && !a.sql.isEmpty() && c->select(a.sql, rs, a.werte);
}

TSchultraegerUmgebung umgebung(QWidget *fenster)
{
    TSchultraegerUmgebung u;
    u.schuelerAbfrage = listenAbfrage;
    u.schuelerIDs = [] {
        QList<qint64> ids;
        db::ResultSet rs;
        if (listeLesen(rs))
            for (const QVariantList &r : rs.rows)
                ids << r.value(rs.indexOf(QStringLiteral("ID"))).toLongLong();
        return ids;
    };
    u.schuelerZeilen = [] {
        QList<QPair<QString, QString>> zeilen;
        db::ResultSet rs;
        if (!listeLesen(rs))
            return zeilen;
        const int name = rs.indexOf(QStringLiteral("Name")), vorname = rs.indexOf(QStringLiteral("Vorname")),
                  klasse = rs.indexOf(QStringLiteral("Klasse"));
        for (const QVariantList &r : rs.rows)
            zeilen.append({r.value(name).toString() + QStringLiteral(", ") + r.value(vorname).toString(),
                           r.value(klasse).toString()});
        return zeilen;
    };
    u.schulnr = [] {
        db::Connection *c = verbindung();
        return c ? c->scalar(QStringLiteral("select SchulNr from EigeneSchule order by ID")).toInt() : 0;
    };
    u.darf = [](int recht) { return MtnUser && MtnUser->Darf(recht); };
    u.mailVorbereiten = SchultraegerMailVorbereiten;
    u.progress = fenster ? fenster->findChild<QProgressBar *>(QStringLiteral("MainProgressBar")) : nullptr;
    return u;
}

class ModusFormular : public TModusFormular
{
public:
    explicit ModusFormular(const TModusKontext &k)
        : m_form(std::make_unique<TFrm_SchultraegerExport>(verbindung(), umgebung(k.fenster)))
    {
    }
    ~ModusFormular() override
    {
        // The docked content goes back to its dialog, which frees it.
        if (m_form && m_form->layMain && m_form->layMain->parent() != m_form.get())
            m_form->layMain->setParent(m_form.get());
    }
    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override { m_form->FormShow(); }

private:
    std::unique_ptr<TFrm_SchultraegerExport> m_form;
};

} // namespace schultraegermodus

TESSIL_MODUS_FORMULAR(TFrm_SchultraegerExport, schultraegermodus::ModusFormular);
