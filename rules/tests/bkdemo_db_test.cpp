// The vocational rules over the Berufskolleg demo on the school database of an in-process
// ovrak-server (SQLite file or the MariaDB test server), with the regulation options and subject
// catalogues fetched over HTTPS: the admission, oral-examination and final-result runs write
// SchuelerBKAbschluss, SchuelerBKFaecher, the section rows and Schueler.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "rules/bkpruefungsalgorithmus.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

using namespace rules;

namespace {

// SetUp puts this password into each demo account before the school is written, so the REST login
// further down can use a known value.
const QString kBkDemoPassword = QStringLiteral("Demo-Kennwort 1");

// The parameter picks the database: false runs on an SQLite file, true on the MariaDB test server.
// Each test gets its own server, schema and demo school, since SetUp builds them anew. The rules
// read and write through m_con, and the assertions query the same connection.
class BkDemoDbTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam()) {
            if (!m_maria.available())
                GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
            m_server = std::make_unique<::test::TestServer>(m_maria.account());
            m_schema = m_maria.name();
        } else {
            m_server = std::make_unique<::test::TestServer>();
            m_schema = QStringLiteral("bkdemo");
        }
        QString error;
        ASSERT_TRUE(m_server->start(&error)) << error.toStdString();
        // The schema is created through the server's own API, so it is in the registry when the
        // lookup below asks for it. The database user is "u" plus at most the last ten characters
        // of the schema name, which gives "ubkdemo" for "bkdemo".
        auto res = m_server->rootClient()->Post(
            "/api/schema/root/create/" + m_schema.toStdString(),
            nlohmann::json{{"user", "u" + m_schema.right(10).toStdString()}, {"password", "Db-Kennwort 1"}}
                .dump(),
            "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        ovrak::SchemaEntry entry;
        ASSERT_TRUE(m_server->server().registry().find(m_schema, &entry));
        ASSERT_TRUE(m_server->server().databases().open(entry, m_con));

        // The school must be written before the REST handler logs in, because the login account is
        // one of the accounts written here.
        ovrak::DemoOptions o;
        o.students = 600;
        o.schoolYear = 2025;
        o.section = 2;
        o.schoolForm = ovrak::demo::SchoolForm::BK;
        QList<ovrak::DemoAccount> accounts = ::test::demoAccounts();
        for (ovrak::DemoAccount &a : accounts)
            a.password = kBkDemoPassword;
        m_login = accounts.first().login;
        ASSERT_TRUE(::test::writeDemoSchool(m_con, o, accounts, &error)) << error.toStdString();
        // The ID of the current section is read back from the school row instead of being assumed;
        // laufen and the checks below select by it.
        m_sja = m_con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();

        // The handler speaks HTTPS to the in-process server, so it needs that server's certificate
        // as a trusted CA before the first fetch.
        rest::TTessilRESTHandler handler;
        handler.FServer = QStringLiteral("https://127.0.0.1:%1/").arg(m_server->server().port());
        handler.FSchema = m_schema;
        ASSERT_TRUE(handler.AddTrustedCaFile(m_server->server().certificateFile()));
        handler.SetUserData(m_login, kBkDemoPassword);
        ASSERT_TRUE(handler.KatalogdatenHolen(QStringLiteral("Fach"), *m_rest.mtblASDZulFaecher));
        ASSERT_TRUE(handler.KatalogdatenHolen(QStringLiteral("Fachgruppe"), *m_rest.mtblFachgruppen));
        ASSERT_TRUE(handler.PruefungOrd_OptionenHolen(*m_rest.mtblPruefOrd_Optionen, QStringLiteral("BK"),
                                                      QStringLiteral("'BK'")))
            << handler.FFehlerMeldungen.join(QLatin1Char('|')).toStdString();
        // A fetch that succeeds but delivers too few options stops here, not later as a puzzling
        // missing message.
        ASSERT_GT(m_rest.mtblPruefOrd_Optionen->recordCount(), 30);
    }

    // The final-year students of the examination courses, by the mode of the run.
    QStringList laufen(const char *modus)
    {
        // The display callback is static and holds a reference to this local list, so it has to be
        // replaced before the function returns. The checks here are EXPECT, which do not leave the
        // function, so the reset at the end is reached after a failed check too.
        QStringList zeilen;
        TPruefungsAlgorithmus::setMeldungenAnzeige(
            [&zeilen](const QStringList &l, const QString &) { zeilen << l; });
        db::ResultSet rs;
        EXPECT_TRUE(
            m_con.select(QStringLiteral("SELECT LA.Schueler_ID FROM SchuelerLernabschnittsdaten LA JOIN "
                                        "EigeneSchule_Jahrgaenge J ON J.ID=LA.Jahrgang_ID WHERE "
                                        "LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND "
                                        "J.Restabschnitte=1 ORDER BY LA.Schueler_ID"),
                         rs, {m_sja}));
        // The rule run takes the students as one comma-separated string, so IDs 3, 7 and 9 become
        // "3,7,9".
        QStringList ids;
        for (const QVariantList &r : rs.rows)
            ids << r[0].toString();
        auto algo = PruefungsAlgorithmusNeu(QStringLiteral("BK"), QStringLiteral("30"), &m_con, &m_rest);
        EXPECT_TRUE(algo);
        if (algo) {
            algo->setSJA_ID(m_sja);
            algo->setAnzahlAbschnitte(2);
            algo->setBK_Modus(QLatin1String(modus));
            QString ergebnis;
            // The last argument is true for A, Z and M and false for the promotion mode "?"; the
            // first character of modus decides.
            EXPECT_TRUE(algo->Ausfuehren(true, ids.join(QLatin1Char(',')), ergebnis, *modus != '?'));
        }
        TPruefungsAlgorithmus::setMeldungenAnzeige({});
        return zeilen;
    }

    // An invalid or NULL value converts to 0, so a count that yields nothing fails the "greater
    // than 0" checks.
    int anzahl(const char *sql, const QVariantList &params = {})
    {
        return m_con.scalar(QString::fromUtf8(sql), params).toInt();
    }

    ::test::MariaDbTestSchema m_maria;
    // Members are destroyed in reverse order: the connection goes before the server, and the
    // server before the MariaDB schema it works on. Keep this order when adding members.
    std::unique_ptr<::test::TestServer> m_server;
    QString m_schema, m_login;
    db::Connection m_con;
    rest::TDM_REST m_rest;
    int m_sja = 0;
};

} // namespace

TEST_P(BkDemoDbTest, FinalResultsThenAdmissionAndOralExaminations)
{
    // The final result first: the admission run clears the final grades it finds.
    const QString abschluss = laufen("A").join(QLatin1Char('\n'));
    // The fragments are searched in the joined output of all students, so each has to occur for at
    // least one of them. Some stop at a colon or bracket because the text after it varies by
    // student.
    for (const char *teil :
         {"Abschluss FHR erreicht (Durchschnittsnote", "Kein Abschluss FHR: ", "Berufsabschluss erreicht",
          "Kein Berufsabschluss: ", "Schriftliche Noten unvollständig",
          "Ergebnis: Berufsabschlussprüfung bestanden!", "Prüfung bestanden"})
        EXPECT_TRUE(abschluss.contains(QString::fromUtf8(teil))) << teil;
    EXPECT_GT(anzahl("SELECT COUNT(*) FROM SchuelerBKAbschluss WHERE Bestanden='+'"), 0);
    // Passed and failed vocational examinations must both occur, so a run that gives everyone the
    // same result does not get through.
    EXPECT_GT(anzahl("SELECT COUNT(*) FROM SchuelerBKAbschluss WHERE BestandenBA='+'"), 0);
    EXPECT_GT(anzahl("SELECT COUNT(*) FROM SchuelerBKAbschluss WHERE BestandenBA='-'"), 0);
    for (const char *schluessel : {"APO-BK-15/C-BFS-BAB/FHR", "APO-BK-13/C-BFS-BK/FHR-S", "APO-BK-15/E/FHR"})
        EXPECT_GT(anzahl("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE Abschluss=? AND "
                         "Schuljahresabschnitts_ID=?",
                         {QLatin1String(schluessel), m_sja}),
                  0)
            << schluessel;
    EXPECT_GT(anzahl("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE Abschluss_B=? AND "
                     "Schuljahresabschnitts_ID=?",
                     {QStringLiteral("APO-BK-15/B08/BK/BAB"), m_sja}),
              0);
    EXPECT_GT(anzahl("SELECT COUNT(*) FROM Schueler WHERE EntlassArt IN ('5J', '4H', '6J', '3J')"), 0);
    EXPECT_GT(anzahl("SELECT COUNT(*) FROM Schueler WHERE DurchschnittsnoteFHR IS NOT NULL"), 0);

    // This run works on the rows the final-result run has left behind, not on a fresh school.
    const QString zulassung = laufen("Z").join(QLatin1Char('\n'));
    for (const char *teil :
         {"Zur Prüfung zugelassen", "Keine Zulassung zur Prüfung:", "Zur FHR-Prüfung zugelassen",
          "Zur Abitur-Prüfung zugelassen", "Zum Fachschulexamen zugelassen", "Allgemein-bildender Abschluss"})
        EXPECT_TRUE(zulassung.contains(QString::fromUtf8(teil))) << teil;
    EXPECT_GT(anzahl("SELECT COUNT(*) FROM SchuelerBKAbschluss WHERE Zulassung='+'"), 0);
    EXPECT_GT(anzahl("SELECT COUNT(*) FROM SchuelerBKAbschluss WHERE Zulassung='-'"), 0);

    const QString muendlich = laufen("M").join(QLatin1Char('\n'));
    EXPECT_TRUE(muendlich.contains(QStringLiteral("Abweichung Vornote/Prüfungsnote:")))
        << muendlich.toStdString();
    EXPECT_GT(anzahl("SELECT COUNT(*) FROM SchuelerBKFaecher WHERE MdlPruefung='+'"), 0);
}

// The generator replaces the index in the test name, giving for example
// "SqliteUndMariaDb/BkDemoDbTest.FinalResultsThenAdmissionAndOralExaminations/Sqlite".
INSTANTIATE_TEST_SUITE_P(SqliteUndMariaDb, BkDemoDbTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? std::string("MariaDb") : std::string("Sqlite");
                         });

namespace {

// Runs tessil-rules and returns its standard output followed by its error output. If it does not
// start or finish within 300000 ms (five minutes), the result is empty and exitCode keeps the
// caller's value.
QString bkDemoRulesLaufen(const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral(TESSIL_RULES_EXE), args);
    if (!p.waitForFinished(300000))
        return QString();
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

} // namespace

TEST(BkDemoRegeln, TessilRulesPrintsTheResultsOfEveryAnnexAndMode)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("bk.sqlite"));
    {
        // The inner block ends the life of this connection before tessil-rules opens the same
        // file.
        db::Connection con;
        QString error;
        ASSERT_TRUE(::test::createSqliteSchool(con, datei, &error)) << error.toStdString();
        ovrak::DemoOptions o;
        o.students = 600;
        o.section = 2;
        o.schoolForm = ovrak::demo::SchoolForm::BK;
        // The accounts keep the passwords they come with, since the runs below pass no server or
        // login arguments.
        QList<ovrak::DemoAccount> accounts = ::test::demoAccounts();
        ASSERT_TRUE(::test::writeDemoSchool(con, o, accounts, &error)) << error.toStdString();
    }
    struct Lauf
    {
        const char *modus;
        std::vector<const char *> teile;
    };
    // Each entry pairs a mode with fragments its output must contain. The two blanks in "Prüfung
    // fehlt" are part of the compared text.
    const Lauf laeufe[] = {
        {"?", {"Versetzt", "Bitte verwenden Sie die Kartei-Seite"}},
        {"A",
         {"Abschluss FHR erreicht (Durchschnittsnote", "Berufsabschluss erreicht",
          "Ergebnis: Berufsabschlussprüfung bestanden!", "Prüfung bestanden",
          "Abschlussnote Berufspraktikum fehlt", "Note praktische Prüfung  fehlt"}},
        {"Z", {"Zur Prüfung zugelassen", "Zur FHR-Prüfung zugelassen", "Zur Abitur-Prüfung zugelassen"}},
        {"M", {"Abweichung Vornote/Prüfungsnote:", "Keine mündlichen Prüfungen notwendig"}},
    };
    for (const Lauf &l : laeufe) {
        SCOPED_TRACE(l.modus);
        // Starting at -1 makes a timeout or failed start show up as a wrong exit code.
        int rc = -1;
        const QString out = bkDemoRulesLaufen({QStringLiteral("bk"), QStringLiteral("--modus"),
                                               QLatin1String(l.modus), QStringLiteral("--db"), datei},
                                              &rc);
        // Only the last 2000 characters are shown on failure, as the output covers a whole school.
        EXPECT_EQ(rc, 0) << out.right(2000).toStdString();
        for (const char *teil : l.teile)
            EXPECT_TRUE(out.contains(QString::fromUtf8(teil))) << teil;
    }
}
