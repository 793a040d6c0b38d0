// The sign-in load against a real ovrak-server over HTTPS on loopback.

#include <QStringList>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/datamodule/schuldatenladen.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/school/sjaverwalter.h"
#include "core/util/messagedialog.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/testsupport/testsupport.h"

namespace {

// Schema name and account for the SQLite server. With MariaDB the schema name is replaced by that
// of the test schema, while login and password stay the same.
const QString kSchema = QStringLiteral("ladeschule");
const QString kLogin = QStringLiteral("Admin");
const QString kPassword = QStringLiteral("Lade-Kennwort 1");

// Signs in to a running server through the program's own REST client, while conn opens the same
// schema directly to write and inspect rows behind the server's back. A test calls startServer()
// first, since that opens conn, then school(), then load(). The data modules and the REST handler
// pointer are process-wide, so TearDown has to release them after each test.
class SchoolDataLoad : public testing::Test
{
protected:
    // ASSERT and GTEST_SKIP return from this function only. Callers therefore check IsSkipped()
    // and HasFatalFailure() before they go on.
    void startServer(bool mariadb = false)
    {
        if (mariadb) {
            if (!maria.available())
                GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
            server = std::make_unique<test::TestServer>(maria.account());
            schema = maria.name();
        } else {
            server = std::make_unique<test::TestServer>();
        }
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        // The schema is created through the server's root interface, so its tables are the ones
        // the server makes itself. The database user is "u" plus the last ten characters of the
        // schema name: "ladeschule" has exactly ten and gives "uladeschule".
        auto res = server->rootClient()->Post(
            "/api/schema/root/create/" + schema.toStdString(),
            nlohmann::json{{"user", "u" + schema.right(10).toStdString()}, {"password", "Db-Kennwort 1"}}
                .dump(),
            "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        ovrak::SchemaEntry entry;
        ASSERT_TRUE(server->server().registry().find(schema, &entry));
        ASSERT_TRUE(server->server().databases().open(entry, conn));
        // The sign-in needs three linked rows: the credentials with the hashed password, the
        // person, and the user who points to both. The client later sends the plain password,
        // which must match this hash.
        ASSERT_TRUE(conn.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, ?, ?)",
                                 {kLogin, ovrak::hashPassword(kPassword, 4)}));
        ASSERT_TRUE(conn.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (1, 'Admin')"));
        ASSERT_TRUE(conn.execute(
            "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (1, 0, 1, 1, 1)"));
        ASSERT_TRUE(
            conn.execute("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (7, 2025, 1)"));

        // The port is known only once the server is running. The server's own certificate is added
        // as trusted, because no public authority vouches for it and the HTTPS connection depends
        // on it.
        handler.FServer = QStringLiteral("https://127.0.0.1:%1/").arg(server->server().port());
        handler.FSchema = schema;
        ASSERT_TRUE(handler.AddTrustedCaFile(server->server().certificateFile()));
        handler.SetUserData(kLogin, kPassword);
    }

    // Refers to section 7, which startServer() has written. The default place matters to the test
    // of the neighbouring places.
    void school(const QString &krz, const QString &ort = QStringLiteral("Kelvstadt"))
    {
        ASSERT_TRUE(conn.execute(
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, Ort, Schuljahresabschnitts_ID) "
            "VALUES (1, '100001', ?, ?, 7)",
            {krz, ort}));
    }

    void SetUp() override
    {
        // The settings are global, so places set by an earlier test would otherwise still be
        // there.
        SchoolSettings() = TSchoolSettings();
        // Boxes with a Retry button take the next entry of answers. Once the list is used up they
        // get Cancel, so a load that asks more often than planned ends instead of retrying for
        // ever.
        util::SetMessageDialogHandler([this](const QString &text, int, int buttons, int) {
            asked << text;
            if (buttons & util::mbRetry)
                return answers.isEmpty() ? util::mrCancel : answers.takeFirst();
            return util::DefaultMessageDialogResult(buttons);
        });
        // The lines are joined with '|', so an empty line inside a message list shows up as "||".
        util::SetMessageListHandler([this](const QStringList &lines, const QString &caption) {
            lists << caption + QStringLiteral(": ") + lines.join(QLatin1Char('|'));
        });
    }

    TSchulDatenLadenErgebnis load()
    {
        createTransactionHandler()->setConnection(&conn);
        createDM1(&conn);
        rest::CreateDM_REST();
        rest::RESTHandler = &handler;
        createSJA_Verwalter();
        return SchulDatenLaden();
    }

    void TearDown() override
    {
        SchulObjekteFreigeben();
        destroySJA_Verwalter();
        // The handler is a member of the fixture. The global pointer is cleared so that it does
        // not outlive it; the two message handlers below capture this and are replaced for the
        // same reason.
        rest::RESTHandler = nullptr;
        rest::FreeDM_REST();
        freeDM1();
        destroyTransactionHandler();
        util::SetMessageDialogHandler({});
        util::SetMessageListHandler({});
    }

    // Reads by row number and so leaves the table's cursor alone. A closed table or an unknown
    // column gives an empty list, which a caller must not mistake for a table without rows.
    static QStringList column(db::Dataset &t, const char *name)
    {
        QStringList out;
        if (!t.isActive())
            return out;
        db::Field *f = t.findField(QString::fromLatin1(name));
        for (int r = 0; f && r < t.recordCount(); ++r)
            out << t.rowValue(r, f->index()).toString();
        return out;
    }

    // Members are destroyed in reverse order: the client and the direct connection go before the
    // server, and the MariaDB schema goes last.
    test::MariaDbTestSchema maria;
    std::unique_ptr<test::TestServer> server;
    QString schema = kSchema;
    db::Connection conn;
    rest::TTessilRESTHandler handler;
    QStringList asked, lists;
    QList<int> answers;
};

TEST_F(SchoolDataLoad, CataloguesAndListsFollowTheSchoolForm)
{
    struct Case
    {
        const char *krz;
        bool kindergarten;
        bool fachklassen;
        QStringList allowedKinds; // leaving kinds of the own school form
    };
    const Case cases[] = {{"G", true, false, {QStringLiteral("A"), QStringLiteral("B")}},
                          {"GY", false, false, {QStringLiteral("A"), QStringLiteral("B")}},
                          {"BK", false, true, {QStringLiteral("B")}}};
    startServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.krz);
        ASSERT_TRUE(conn.execute("delete from EigeneSchule"));
        school(QString::fromLatin1(c.krz));
        const TSchulDatenLadenErgebnis r = load();
        ASSERT_TRUE(r.ok) << r.fehler.toStdString();
        // A reachable server is checked once; each retry would add one.
        EXPECT_EQ(r.verfuegbarkeitsPruefungen, 1);
        EXPECT_TRUE(lists.isEmpty());
        ASSERT_TRUE(EigeneSchuleObj && SchulgliederungObj && JahrgangObj);
        EXPECT_EQ(SJA_Verwalter->Aktuelle_ID, 7);
        EXPECT_EQ(handler.FEigeneSchulform, QString::fromLatin1(c.krz));
        EXPECT_EQ(handler.FAktSchuljahr, 2025);
        rest::TDM_REST &dm = *rest::DM_REST;
        EXPECT_EQ(dm.mtblASDDauerKindergartenbesuch->isActive() &&
                      !dm.mtblASDDauerKindergartenbesuch->isEmpty(),
                  c.kindergarten);
        EXPECT_EQ(dm.mtblASDFachklassen->isActive() && !dm.mtblASDFachklassen->isEmpty(), c.fachklassen);
        // The leaving kinds must be limited to the school's own form: for BK only "B" may appear,
        // for the other two "A" or "B". The loop would also pass on an empty list, so except for G
        // at least one kind is required further down.
        QStringList kinds = column(*dm.mtblASDAbgangsartenES, "art");
        kinds.removeDuplicates();
        for (const QString &k : kinds)
            EXPECT_TRUE(c.allowedKinds.contains(k)) << k.toStdString();
        QStringList forms = column(*dm.mtblASDAbgangsartenES, "schulform");
        forms.removeDuplicates();
        for (const QString &f : forms)
            EXPECT_EQ(f, QString::fromLatin1(c.krz));
        if (QByteArray(c.krz) != "G") {
            EXPECT_FALSE(kinds.isEmpty());
        }
        EXPECT_FALSE(dm.mtblSchuelerStatus->isEmpty());
        EXPECT_FALSE(dm.mtblASDZulJahrgaenge->isEmpty());
        EXPECT_TRUE(DM1->qryEigeneSchule_Merkmale->isActive());
        EXPECT_TRUE(DM1->qryEigeneSchule_Merkmale->isFiltered());
        EXPECT_TRUE(DM1->qryTSO->isActive());
        EXPECT_EQ(DM1->_qryEinschulungsArt->isActive(), QByteArray(c.krz) == "BK");
        // The next case must load into fresh modules, or rows of the previous school form could
        // satisfy its checks. The server and the direct connection are kept.
        SchulObjekteFreigeben();
        rest::FreeDM_REST();
        freeDM1();
    }
}

TEST_F(SchoolDataLoad, SchoolPlaceJoinsTheNeighbouringPlacesOnce)
{
    startServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    school(QStringLiteral("GY"));
    SchoolSettings().Nachbarorte = QStringLiteral("Altdorf;Kelvstadt");
    ASSERT_TRUE(load().ok);
    EXPECT_EQ(SchoolSettings().Nachbarorte, QStringLiteral("Altdorf;Kelvstadt"));
    // Called by hand to get a second load within one test. The modules and settings start afresh,
    // while the server, the connection and the school's row are members and stay. The first round
    // has the place in the list already; in the second it must be appended after "Altdorf".
    TearDown();
    SetUp();
    SchoolSettings().Nachbarorte = QStringLiteral("Altdorf");
    ASSERT_TRUE(load().ok);
    EXPECT_EQ(SchoolSettings().Nachbarorte, QStringLiteral("Altdorf;Kelvstadt"));
}

TEST_F(SchoolDataLoad, SubjectGroupColoursColourOnlyKnownKeys)
{
    startServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    school(QStringLiteral("GY"));
    {
        // A second client stores the colours on the server before the load, so that the load has
        // to fetch them from there.
        rest::TTessilRESTHandler writer;
        writer.FServer = handler.FServer;
        writer.FSchema = handler.FSchema;
        ASSERT_TRUE(writer.AddTrustedCaFile(server->server().certificateFile()));
        writer.SetUserData(kLogin, kPassword);
        ASSERT_TRUE(writer.AppKonfigurationSpeichern(QStringLiteral("FaecherFarben"),
                                                     QStringLiteral("110=255,99=7,100=x")))
            << writer.FFehlerMeldungen.join(u'|').toStdString();
    }
    ASSERT_TRUE(load().ok);
    db::MemTable &fg = *rest::DM_REST->mtblFachgruppen;
    const QStringList keys = column(fg, "schluessel");
    const QStringList colours = column(fg, "fg_farbe");
    ASSERT_TRUE(keys.contains(QStringLiteral("110")));
    ASSERT_TRUE(keys.contains(QStringLiteral("100")));
    // Both lists come from the same rows, so a key and its colour share an index. Of
    // "110=255,99=7,100=x" the first pair is taken as it stands, and "x", which is not a number,
    // ends as 0.
    EXPECT_EQ(colours.at(keys.indexOf(QStringLiteral("110"))), QStringLiteral("255"));
    EXPECT_EQ(colours.at(keys.indexOf(QStringLiteral("100"))), QStringLiteral("0"));
    // The other groups keep the catalogue's colours.
    const int third = keys.indexOf(QStringLiteral("700"));
    if (third >= 0) {
        EXPECT_NE(colours.at(third), QStringLiteral("0"));
    }
}

TEST_F(SchoolDataLoad, ServerDownRetryTwiceThenIgnoreGoesOnWithEmptyTables)
{
    startServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    school(QStringLiteral("GY"));
    // A traffic-language list from before must not be used to rewrite codes now.
    ASSERT_TRUE(conn.execute(
        "INSERT INTO Schueler (ID, Name, Vorname, VerkehrsspracheFamilie) VALUES (1, 'A', 'B', 'de')"));
    // Stopped only after the account and the school are written. The direct connection does not go
    // through the server's web interface and keeps working.
    server->server().stop();
    // Two retries and one ignore make three checks, and with them three message lists and three
    // questions below.
    answers = {util::mrRetry, util::mrRetry, util::mrIgnore};
    createDM1(&conn);
    rest::CreateDM_REST();
    // The row pairs "deu" with "de", the very code the student has. Had the load used this old
    // list, the code could have been rewritten; the query below expects it unchanged.
    ASSERT_TRUE(
        rest::DM_REST->mtblVerkehrssprachen->loadRows({{1, QStringLiteral("deu"), QStringLiteral("Deutsch"),
                                                        QStringLiteral("de"), QVariant(), QVariant()}}));
    const TSchulDatenLadenErgebnis r = load();
    ASSERT_TRUE(r.ok) << r.fehler.toStdString();
    EXPECT_FALSE(r.programmBeenden);
    EXPECT_EQ(r.verfuegbarkeitsPruefungen, 3);
    ASSERT_EQ(lists.size(), 3);
    EXPECT_TRUE(lists[0].startsWith(QStringLiteral("Fehlermeldungen vom Ovrak-Server: ")));
    EXPECT_TRUE(lists[0].endsWith(QStringLiteral(
        "||Bitte prüfen Sie den Status des Ovrak-Servers oder wenden Sie sich an Ihren Administrator")));
    EXPECT_EQ(asked.count(QStringLiteral("Wie möchten Sie fortfahren?")), 3);
    // Going on without the server means empty catalogue tables, while the queries on the school
    // database are opened all the same.
    EXPECT_TRUE(rest::DM_REST->mtblSchuelerStatus->isEmpty());
    EXPECT_TRUE(rest::DM_REST->mtblStaat->isEmpty());
    EXPECT_EQ(conn.scalar("select VerkehrsspracheFamilie from Schueler where ID=1").toString(),
              QStringLiteral("de"));
    EXPECT_TRUE(DM1->qryTSO->isActive());
}

TEST_F(SchoolDataLoad, CancelAsksTheProgramToEndButTheStepsStillRun)
{
    startServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    school(QStringLiteral("GY"));
    server->server().stop();
    answers = {util::mrCancel};
    const TSchulDatenLadenErgebnis r = load();
    // Cancel is not an error: ok stays true and only programmBeenden is set. A caller has to look
    // at both before it continues.
    EXPECT_TRUE(r.ok) << r.fehler.toStdString();
    EXPECT_TRUE(r.programmBeenden);
    EXPECT_EQ(r.verfuegbarkeitsPruefungen, 1);
    EXPECT_TRUE(DM1->qryEigeneSchule_Merkmale->isActive());
}

TEST_F(SchoolDataLoad, LoadsOnMariaDb)
{
    startServer(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    school(QStringLiteral("GE"));
    const TSchulDatenLadenErgebnis r = load();
    ASSERT_TRUE(r.ok) << r.fehler.toStdString();
    // GE is a form with leaving kinds but without the specialised classes that BK gets, so one
    // table must be filled and the other empty.
    EXPECT_EQ(EigeneSchuleObj->SF(), sfGE);
    EXPECT_FALSE(rest::DM_REST->mtblASDAbgangsartenES->isEmpty());
    EXPECT_TRUE(rest::DM_REST->mtblASDFachklassen->isEmpty());
}

} // namespace
