/*
 * Writes the demo school's mail setup: the row of the SMTP server, one application setting and a
 * sender row for each account that has a program user. The school-wide rows come first, then the
 * school name is read once for all signatures, and the loop finds the user behind each login. Each
 * insert follows a delete for the same key, so a second run replaces the rows instead of doubling
 * them.
 */
#include "server/demo/maildemo.h"

#include <stdexcept>

#include "core/db/connection.h"
#include "core/rest/passwordcipher.h"
#include "server/demo/demosql.h"
#include "server/demoschool.h"

namespace ovrak::demo {

namespace {

// Gives an empty list when the query finds no row, since value(0) on an empty result yields a
// default list; only a failed query throws. Reading value(n) on that empty list gives an empty
// QVariant, so a missing school name ends as an empty text.
QVariantList firstRow(db::Connection &c, const QString &sql, const QVariantList &params)
{
    db::ResultSet rs;
    if (!c.select(sql, rs, params))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, c.lastErrorText()).toStdString());
    return rs.rows.value(0);
}

} // namespace

void writeMailData(db::Connection &c, const QList<DemoAccount> &accounts)
{
    // Host and TLS as the sink runs; the port changes with every start of the demo.
    demoAusfuehren(c, QStringLiteral("DELETE FROM EMail_SMTP_Konfiguration WHERE ID = 1"));
    demoAusfuehren(
        c,
        QStringLiteral("INSERT INTO EMail_SMTP_Konfiguration (ID, Host, Port, UseStartTLS, UseTLS) "
                       "VALUES (1, ?, ?, 0, 1)"),
        {QStringLiteral("127.0.0.1"), 465});
    const QString app = QStringLiteral("Tessil3000");
    demoAusfuehren(
        c, QStringLiteral("DELETE FROM Client_Konfiguration_Global WHERE AppName = ? AND Schluessel = ?"),
        {app, QStringLiteral("SMTPMail")});
    demoAusfuehren(
        c,
        QStringLiteral(
            "INSERT INTO Client_Konfiguration_Global (AppName, Schluessel, Wert) VALUES (?, ?, ?)"),
        {app, QStringLiteral("SMTPMail"), QStringLiteral("1")});

    const QString schule = firstRow(c, QStringLiteral("SELECT Bezeichnung1 FROM EigeneSchule"), {})
                               .value(0)
                               .toString()
                               .trimmed();
    rest::TChilkatHandler cipher;
    for (const DemoAccount &a : accounts) {
        if (a.login == QLatin1String(kDemoAccountOhneAbsender))
            continue;
        const QVariantList user =
            firstRow(c,
                     QStringLiteral("SELECT B.ID, L.Vorname, L.Nachname FROM Benutzer B "
                                    "JOIN Credentials C ON C.ID = B.CredentialID "
                                    "LEFT JOIN K_Lehrer L ON L.ID = B.Lehrer_ID WHERE C.Benutzername = ?"),
                     {a.login});
        // A login without a program user is skipped, and the accounts after it still get their
        // rows.
        if (user.isEmpty())
            continue;
        // The display name wins, then the teacher's name, then the login. The LEFT JOIN leaves
        // both name columns NULL for a user without a teacher; the lone space between them is
        // trimmed to nothing, and the login steps in.
        QString name = a.displayName;
        if (name.isEmpty())
            name = (user.value(1).toString() + QLatin1Char(' ') + user.value(2).toString()).trimmed();
        if (name.isEmpty())
            name = a.login;
        QString smtpPassword;
        if (!cipher.EncryptString(a.password, a.login, a.password, smtpPassword))
            throw std::runtime_error("SMTP password encryption failed");
        const QString adresse = a.login.toLower() + QStringLiteral("@tessil-demo.example");
        // The outer trimmed() drops the last line break when the school has no name.
        const QString signatur =
            QStringLiteral("Mit freundlichen Grüßen\n%1\n%2").arg(name, schule).trimmed();
        demoAusfuehren(c, QStringLiteral("DELETE FROM Benutzer_Email WHERE Benutzer_ID = ?"),
                       {user.value(0)});
        demoAusfuehren(
            c,
            QStringLiteral("INSERT INTO Benutzer_Email (Benutzer_ID, Adresse, Name, Signatur, SMTPUsername, "
                           "SMTPPassword) VALUES (?, ?, ?, ?, ?, ?)"),
            {user.value(0), adresse, name, signatur, a.login, smtpPassword});
    }
}

} // namespace ovrak::demo
