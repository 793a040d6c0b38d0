// The demo school's e-mail data: the school sends by SMTP over TLS, every account but one has its
// sender data, and each stored SMTP password opens with that account's own program password.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/rest/passwordcipher.h"
#include "server/demo/maildemo.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

TEST(DemoMail, SchoolSendsBySmtpAndAllAccountsButOneHaveSenderData)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    DemoOptions o;
    o.students = 60;
    o.seed = 5;
    o.schoolYear = 2025;
    o.section = 1;
    QList<DemoAccount> accounts = demoAccounts();
    // The password holds an umlaut and a space, so the round trip below also covers text outside
    // ASCII. It has to be set before writeDemoSchool(), which gets the accounts with their
    // passwords.
    for (DemoAccount &a : accounts)
        a.password = a.login + QStringLiteral("-Prüfung 1");
    ASSERT_TRUE(test::createSqlite(c, dir.filePath(QStringLiteral("demo.sqlite"))) &&
                SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, &error) &&
                writeDemoSchool(c, o, accounts, &error))
        << error.toStdString();

    db::ResultSet smtp;
    ASSERT_TRUE(
        c.select(QStringLiteral("SELECT Host, UseStartTLS, UseTLS FROM EMail_SMTP_Konfiguration"), smtp));
    // rows[0] below needs a row, so a wrong count has to end the test.
    ASSERT_EQ(smtp.rows.size(), 1);
    EXPECT_EQ(smtp.rows[0].value(0).toString(), QStringLiteral("127.0.0.1"));
    // 0 here and 1 in the next column: TLS from the start of the connection, not switched on later
    // by STARTTLS.
    EXPECT_EQ(smtp.rows[0].value(1).toInt(), 0);
    EXPECT_EQ(smtp.rows[0].value(2).toInt(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Wert FROM Client_Konfiguration_Global WHERE AppName = ? AND "
                                      "Schluessel = ?"),
                       {QStringLiteral("Tessil3000"), QStringLiteral("SMTPMail")})
                  .toString(),
              QStringLiteral("1"));

    rest::TChilkatHandler cipher;
    QStringList ohneAdresse;
    for (const DemoAccount &a : accounts) {
        SCOPED_TRACE(a.login.toStdString());
        db::ResultSet rs;
        // The LEFT JOIN keeps an account without a Benutzer_Email row in the result, with NULL in
        // all five columns. An inner join would give no row and fail the row count below.
        ASSERT_TRUE(
            c.select(QStringLiteral("SELECT E.Adresse, E.Name, E.Signatur, E.SMTPUsername, E.SMTPPassword "
                                    "FROM Credentials C JOIN Benutzer B ON B.CredentialID = C.ID "
                                    "LEFT JOIN Benutzer_Email E ON E.Benutzer_ID = B.ID "
                                    "WHERE C.Benutzername = ?"),
                     rs, {a.login}));
        ASSERT_EQ(rs.rows.size(), 1);
        const QVariantList row = rs.rows[0];
        // A NULL address reads as an empty string, so a missing row and an empty address are noted
        // alike, and the checks of the sender data are passed over.
        if (row.value(0).toString().isEmpty()) {
            ohneAdresse << a.login;
            continue;
        }
        EXPECT_TRUE(row.value(0).toString().endsWith(QStringLiteral("@tessil-demo.example")));
        EXPECT_FALSE(row.value(1).toString().isEmpty());
        EXPECT_TRUE(row.value(2).toString().startsWith(QStringLiteral("Mit freundlichen Grüßen\n")));
        EXPECT_EQ(row.value(3).toString(), a.login);
        const QString stored = row.value(4).toString();
        EXPECT_FALSE(stored.contains(a.password)) << "never kept in the clear";
        QString plain;
        // plain is worth comparing only after a successful call, hence ASSERT here and EXPECT for
        // the comparison.
        ASSERT_TRUE(cipher.DecryptString(a.password, a.login, stored, plain));
        EXPECT_EQ(plain, a.password);
    }
    // Comparing the whole list checks number and name at once: a second account without address
    // fails just as none at all does.
    EXPECT_EQ(ohneAdresse, QStringList{QString::fromLatin1(demo::kDemoAccountOhneAbsender)});
}
