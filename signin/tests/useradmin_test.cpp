// The user administration against ovrak-server over HTTPS on a SQLite school and on the MariaDB
// test server: accounts with generated passwords, group edits, the built-in "Admin", taking over
// all teachers twice, and the group editor's rights grid with its protected group.

#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/resthandler.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/testsupport/testsupport.h"
#include "signin/dmuseradmin.h"
#include "signin/passwordhash.h"
#include "core/util/passwordquality.h"
#include "core/util/startkennwort.h"
#include "signin/useradmin.h"

namespace {

// Stored as a hash for the account and used by the REST client to sign in, so both sides must take
// it from here.
const QString kAdminPw = QStringLiteral("Admin-Kennwort-1");

// The parameter picks the database: false for SQLite, true for the MariaDB test server. Each test
// gets its own server, schema and accounts. Changes go through the classes under test, and results
// are mostly checked with direct SQL on the connection c.
class UserAdmin : public ::testing::TestWithParam<bool>
{
protected:
    // The initialiser of server reads maria, which works because maria is declared first and
    // members are built in that order. For SQLite the account stays empty and the schema keeps its
    // default name.
    UserAdmin() : server(GetParam() ? maria.account() : ovrak::MariaDbAccount{})
    {
        if (GetParam())
            schema = maria.name();
    }

    void SetUp() override
    {
        // Checked before the server starts, because without the test server there is no usable
        // account to give it.
        if (GetParam() && !maria.available())
            GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        // The database user is derived from the schema name, so different endings give different
        // users. It has at most 11 characters: "u" and the last ten of the name.
        const QString dbUser =
            GetParam() ? QStringLiteral("u%1").arg(maria.name().right(10)) : QStringLiteral("schule_db");
        // The schema is created through the server's own root route, so the server registers it;
        // the lookup below depends on that entry.
        auto res = server.rootClient()->Post(
            "/api/schema/root/create/" + schema.toStdString(),
            nlohmann::json{{"user", dbUser.toStdString()}, {"password", "Db-Kennwort 1"}}.dump(),
            "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        ovrak::SchemaEntry entry;
        ASSERT_TRUE(server.server().registry().find(schema, &entry));
        ASSERT_TRUE(server.server().databases().open(entry, c));
        // The built-in account takes three linked rows: the credentials, the person, and the
        // Benutzer row that joins them and carries the administrator mark. They must be there
        // before the REST client makes its first request as "Admin".
        ASSERT_TRUE(
            c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, 'Admin', ?)",
                      {ovrak::hashPassword(kAdminPw, 4)}));
        ASSERT_TRUE(c.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (1, 'Administrator')"));
        ASSERT_TRUE(c.execute(
            "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (1, 0, 1, 1, 1)"));
        // The tests rely on these numbers: 1 is the only administrator group, 2 is Verwaltung, 3
        // Kollegium and 4 Lehrkräfte.
        for (const auto &[id, name, admin] :
             {std::tuple{1, "Administrator", 1}, std::tuple{2, "Verwaltung", 0},
              std::tuple{3, "Kollegium", 0}, std::tuple{4, "Lehrkräfte", 0}})
            ASSERT_TRUE(c.execute("INSERT INTO Benutzergruppen (ID, Bezeichnung, IstAdmin) VALUES (?, ?, ?)",
                                  {id, QString::fromUtf8(name), admin}));
        // The port is known only once the server runs. The client must also be given the server's
        // certificate file before its first HTTPS request.
        rest.FServer = QStringLiteral("https://127.0.0.1:%1/").arg(server.server().port());
        rest.FSchema = schema;
        ASSERT_TRUE(rest.AddTrustedCaFile(server.server().certificateFile()));
        rest.SetUserData(QStringLiteral("Admin"), kAdminPw);
        dm = std::make_unique<TDMUserAdmin>(&c);
        verwaltung = std::make_unique<TBenutzerVerwaltung>(*dm, &rest);
    }

    // Sorted by group, so the expected lists do not depend on the order in which memberships were
    // added.
    QList<int> mitglied(int userId)
    {
        db::ResultSet rs;
        c.select("SELECT Gruppe_ID FROM BenutzergruppenMitglieder WHERE Benutzer_ID = ? ORDER BY Gruppe_ID",
                 rs, {userId});
        QList<int> out;
        for (const auto &r : rs.rows)
            out << r.value(0).toInt();
        return out;
    }
    // Gives 0 when no account has this login, because an empty result converts to 0. The deletion
    // test uses that as proof that the account is gone.
    int userId(const QString &login)
    {
        return c.scalar("SELECT ID FROM V_BenutzerDetails WHERE Benutzername = ?", {login}).toInt();
    }
    // Reads what was really stored, so a password check against it covers the way through the
    // server as well.
    QString hashOf(const QString &login)
    {
        return c.scalar("SELECT PasswordHash FROM V_BenutzerDetails WHERE Benutzername = ?", {login})
            .toString();
    }

    // The order of the members matters: they are destroyed from the last to the first, so
    // verwaltung and dm go before the REST client and the connection they work with, and the
    // server goes before its test schema.
    test::MariaDbTestSchema maria;
    test::TestServer server;
    QString schema = QStringLiteral("schule1");
    db::Connection c;
    rest::TTessilRESTHandler rest;
    std::unique_ptr<TDMUserAdmin> dm;
    std::unique_ptr<TBenutzerVerwaltung> verwaltung;
};

TEST_P(UserAdmin, NewAccountGetsAGeneratedPasswordAndGroupEditsTouchOnlyTheDifference)
{
    TBenutzerAngaben a;
    a.BenutzerTyp = 0;
    a.Benutzername = QStringLiteral("Sekretariat");
    a.Anzeigename = QStringLiteral("Frau Sommer");
    // The groups are passed as a comma-separated list of their numbers.
    a.Benutzergruppen = QStringLiteral("2,3");
    TNeuesKonto konto;
    ASSERT_TRUE(verwaltung->Anlegen(a, konto)) << verwaltung->Fehler().join("\n").toStdString();
    EXPECT_NE(konto.Kennwort, a.Benutzername);
    EXPECT_FALSE(konto.Kennwort.contains(a.Benutzername, Qt::CaseInsensitive));
    // The password shown to the user must match the stored hash, while the login name must not
    // work as a password.
    EXPECT_TRUE(signin::BcryptCheck(konto.Kennwort, hashOf(a.Benutzername))) << "the shown password signs in";
    EXPECT_FALSE(signin::BcryptCheck(a.Benutzername, hashOf(a.Benutzername)));
    const int id = userId(a.Benutzername);
    // Number 1 belongs to the built-in account, so a new one must lie above it.
    ASSERT_GT(id, 1);
    EXPECT_EQ(dm->qryBenutzer->fieldByName("Benutzername")->asString(), a.Benutzername)
        << "the list stands on the new account";

    ASSERT_EQ(mitglied(id), (QList<int>{2, 3}));
    TBenutzerAngaben neu = a;
    neu.Benutzergruppen = QStringLiteral("4,3");
    // The old groups {3,2} and the new list "4,3" are compared as sets: 2 goes, 4 is added and 3
    // stays, which leaves {3,4}. The order in either list has no effect.
    ASSERT_TRUE(verwaltung->Bearbeiten(id, 0, a.Benutzername, a.Anzeigename, {3, 2}, neu));
    EXPECT_EQ(mitglied(id), (QList<int>{3, 4}));

    // {1,2} to {2,3}: out of 1, into 3, 2 stays.
    ASSERT_TRUE(c.execute("DELETE FROM BenutzergruppenMitglieder WHERE Benutzer_ID = ?", {id}));
    ASSERT_TRUE(c.execute(
        "INSERT INTO BenutzergruppenMitglieder (Gruppe_ID, Benutzer_ID) VALUES (1, ?), (2, ?)", {id, id}));
    // Groups, login name and display name change in one call. The old groups are read back from
    // the database this time, since the rows were just replaced by direct SQL.
    neu.Benutzergruppen = QStringLiteral("3,2");
    neu.Benutzername = QStringLiteral("Sekretariat2");
    neu.Anzeigename = QStringLiteral("Frau Winter");
    ASSERT_TRUE(verwaltung->Bearbeiten(id, 0, a.Benutzername, a.Anzeigename,
                                       verwaltung->GruppenDesBenutzers(id), neu))
        << verwaltung->Fehler().join("\n").toStdString();
    EXPECT_EQ(mitglied(id), (QList<int>{2, 3}));
    EXPECT_EQ(userId(QStringLiteral("Sekretariat2")), id);
    EXPECT_EQ(c.scalar("SELECT Anzeigename FROM V_BenutzerDetails WHERE ID = ?", {id}).toString(),
              QStringLiteral("Frau Winter"));
    // The login name has changed, so the list can find its place again only by the number of the
    // account.
    EXPECT_EQ(dm->qryBenutzer->fieldByName("ID")->asInteger(), id) << "back on the edited account";
}

TEST_P(UserAdmin, TheBuiltInAdminIsNeverDeletedAndOtherAccountsAreWithTheirMessage)
{
    // The whole name is compared without regard to case. The message says "Admin" whichever
    // spelling was passed, and the longer, shorter and empty names below are not protected.
    for (const char *name : {"Admin", "ADMIN", "admin", "aDmIn"}) {
        EXPECT_TRUE(TBenutzerVerwaltung::IstAdminKonto(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(verwaltung->Loeschen(1, QString::fromLatin1(name))) << name;
        EXPECT_EQ(verwaltung->Fehler(),
                  QStringList{QStringLiteral("Der Benutzer \"Admin\" kann nicht gelöscht werden!")});
    }
    for (const char *name : {"Admin2", "Administrator", "Admi", ""})
        EXPECT_FALSE(TBenutzerVerwaltung::IstAdminKonto(QString::fromLatin1(name))) << name;
    EXPECT_EQ(userId(QStringLiteral("Admin")), 1);

    TBenutzerAngaben a;
    a.BenutzerTyp = 0;
    a.Benutzername = QStringLiteral("Gast");
    a.Anzeigename = QStringLiteral("Gast");
    TNeuesKonto konto;
    ASSERT_TRUE(verwaltung->Anlegen(a, konto));
    const int id = userId(QStringLiteral("Gast"));
    ASSERT_TRUE(verwaltung->Loeschen(id, QStringLiteral("Gast")));
    EXPECT_EQ(userId(QStringLiteral("Gast")), 0);
    // The account is gone, so the server answers 404. Fehler() then holds this one message only:
    // the refusals from the loop above are no longer in it.
    EXPECT_FALSE(verwaltung->Loeschen(id, QStringLiteral("Gast"))) << "a second deletion fails";
    ASSERT_EQ(verwaltung->Fehler().size(), 1);
    EXPECT_TRUE(
        verwaltung->Fehler().first().startsWith(QStringLiteral("Fehler beim Löschen von Benutzern: 404")));

    // A taken login name: the server's refusal reaches the caller.
    a.Benutzername = QStringLiteral("admin");
    // "admin" collides with the existing "Admin", so login names are unique regardless of case.
    // The server answers 409, and its status is part of the message.
    EXPECT_FALSE(verwaltung->Anlegen(a, konto));
    EXPECT_TRUE(verwaltung->Fehler().first().contains(QStringLiteral("409")));
}

TEST_P(UserAdmin, AllTeachersTwiceMakeOneAccountEachWithListedFailures)
{
    // One teacher for each outcome: 11 and 12 get accounts, 13 has no Kürzel, the Kürzel of 14 is
    // the taken login "admin", and 15 is given an account before the run.
    const struct
    {
        int id;
        const char *kuerzel, *nachname, *vorname;
    } lehrer[] = {{11, "MUE", "Müller", "Jana"},
                  {12, "SCH", "Schmidt", "Ole"},
                  {13, "", "Ohne", "Kürzel"},
                  {14, "admin", "Adler", "Mia"},
                  {15, "BEC", "Becker", "Tim"}};
    for (const auto &l : lehrer)
        ASSERT_TRUE(c.execute("INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname) VALUES (?, ?, ?, ?)",
                              {l.id, QString::fromUtf8(l.kuerzel), QString::fromUtf8(l.nachname),
                               QString::fromUtf8(l.vorname)}));
    // Teacher 15 has an account already.
    ASSERT_TRUE(rest.BenutzerAnlegen(1, 15, QStringLiteral("becker"), QString(), QString(),
                                     QStringLiteral("Xy-12345678")));

    const TGruppenListe gruppen = verwaltung->Gruppen();
    ASSERT_EQ(gruppen.size(), 4);
    // The group is found by the start of its name, ignoring case: "Lehrkräfte" and "lehrerzimmer"
    // match, "Die Lehrer" does not. -1 means that there is no such group.
    const int gruppe = TBenutzerVerwaltung::LehrerGruppe(gruppen);
    EXPECT_EQ(gruppe, 4);
    EXPECT_EQ(TBenutzerVerwaltung::LehrerGruppe({{7, "Verwaltung"}, {8, "lehrerzimmer"}}), 8);
    EXPECT_EQ(TBenutzerVerwaltung::LehrerGruppe({{7, "Verwaltung"}, {8, "Die Lehrer"}}), -1);

    // The same open query serves both runs and is not rewound in between, so the takeover has to
    // start at the first row by itself.
    db::Query teachers(&c);
    teachers.setSql("select * from K_Lehrer");
    ASSERT_TRUE(teachers.open());
    int zwischendurch = 0;
    const TLehrerUebernahme erst =
        verwaltung->AlleLehrkraefteUebernehmen(teachers, gruppe, [&zwischendurch] { ++zwischendurch; });
    // Two created, one already there and two failures add up to the five teachers, so none is
    // dropped silently.
    ASSERT_EQ(erst.Angelegt.size(), 2) << erst.Fehler.join("\n").toStdString();
    EXPECT_EQ(erst.Vorhanden, 1);
    EXPECT_EQ(zwischendurch, 4);
    QSet<QString> kennwoerter;
    for (const TNeuesKonto &k : erst.Angelegt) {
        EXPECT_FALSE(k.Kennwort.contains(k.Benutzername, Qt::CaseInsensitive));
        EXPECT_TRUE(signin::BcryptCheck(k.Kennwort, hashOf(k.Benutzername))) << k.Benutzername.toStdString();
        // Each new account ends up in the teachers' group that was passed in, and in no other.
        EXPECT_EQ(mitglied(userId(k.Benutzername)), QList<int>{4});
        kennwoerter.insert(k.Kennwort);
    }
    // The set drops duplicates, so two entries mean that the two accounts have different
    // passwords.
    EXPECT_EQ(kennwoerter.size(), 2);
    // A failure does not stop the run: teacher 15 comes after both and is still counted. The first
    // text is built from first name, last name and Kürzel, so "Kürzel", "Ohne" and "" give "Kürzel
    // Ohne ()".
    ASSERT_EQ(erst.Fehler.size(), 2);
    EXPECT_TRUE(erst.Fehler[0].startsWith(QStringLiteral("Kürzel Ohne (): kein Kürzel")))
        << erst.Fehler[0].toStdString();
    EXPECT_TRUE(erst.Fehler[1].contains(QStringLiteral("\"admin\" ist schon vergeben")));

    // Now 11, 12 and 15 count as present, and 13 and 14 fail as before. The number of teacher
    // accounts stays at three, so the takeover can be repeated.
    const TLehrerUebernahme zweit = verwaltung->AlleLehrkraefteUebernehmen(teachers, gruppe);
    EXPECT_TRUE(zweit.Angelegt.isEmpty());
    EXPECT_EQ(zweit.Vorhanden, 3);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Benutzer WHERE Typ = 1").toInt(), 3);
}

// Rights: competence groups 1 and 2 with rights 11, 12 and 21.
class GroupEditor : public UserAdmin
{
protected:
    // A skip or a failed assertion in the base SetUp returns only from that function. Without the
    // check below, this one would go on with a dm that may not have been created.
    void SetUp() override
    {
        UserAdmin::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gruppen.addField("id", db::FieldType::Integer);
        gruppen.addField("bezeichnung", db::FieldType::String, 75);
        kompetenzen.addField("id", db::FieldType::Integer);
        kompetenzen.addField("gruppe_id", db::FieldType::Integer);
        kompetenzen.addField("bezeichnung", db::FieldType::String, 75);
        ASSERT_TRUE(gruppen.loadRows({{1, "Schülerdaten"}, {2, "Berichte"}}));
        // Loaded out of order, so the grid order 11, 12, 21 expected below cannot simply be the
        // order of these rows.
        ASSERT_TRUE(kompetenzen.loadRows({{21, 2, "Drucken"}, {11, 1, "Ansehen"}, {12, 1, "Ändern"}}));
        // Verwaltung starts with right 11. The administrator group also gets a row, for right 12,
        // which lets a test show that its ticks do not come from stored rows.
        ASSERT_TRUE(c.execute(
            "INSERT INTO BenutzergruppenKompetenzen (Gruppe_ID, Kompetenz_ID) VALUES (2, 11), (1, 12)"));
        editor = std::make_unique<TBenutzergruppenEditor>(*dm, &gruppen, &kompetenzen);
        ASSERT_TRUE(editor->Oeffnen());
    }
    // Moving to another group also makes the editor save the one being left. False can therefore
    // mean a refused save as well as a name that was not found.
    bool gehe(const QString &name) { return dm->qryBenutzergruppen->locate("Bezeichnung", name); }
    // Reads the stored rights from the database, not the ticks in the grid, so it shows whether a
    // save really happened.
    QList<int> rechte(int gruppe)
    {
        db::ResultSet rs;
        c.select(
            "SELECT Kompetenz_ID FROM BenutzergruppenKompetenzen WHERE Gruppe_ID = ? ORDER BY Kompetenz_ID",
            rs, {gruppe});
        QList<int> out;
        for (const auto &r : rs.rows)
            out << r.value(0).toInt();
        return out;
    }
    // One value per grid row in the order 11, 12, 21, so {true, false, false} means that only
    // right 11 is ticked.
    QList<bool> ticks(const char *feld)
    {
        QList<bool> out;
        for (int row = 0; row < dm->mtKompGrid->recordCount(); ++row)
            out << dm->mtKompGrid->rowValue(row, dm->mtKompGrid->fieldIndex(feld)).toBool();
        return out;
    }
    // Changes StatusNeu as a click in the grid would and posts the row. Nothing reaches the
    // database until the group is left, saved or closed.
    void tick(int kompetenz, bool an)
    {
        ASSERT_TRUE(dm->mtKompGrid->locate("KO_ID", kompetenz));
        dm->mtKompGrid->edit();
        dm->mtKompGrid->fieldByName("StatusNeu")->setValue(an);
        dm->mtKompGrid->post();
    }

    // The editor holds pointers to the two catalogue tables, so they are declared before it and
    // outlive it.
    db::MemTable gruppen, kompetenzen;
    std::unique_ptr<TBenutzergruppenEditor> editor;
};

TEST_P(GroupEditor, GridFollowsTheCatalogueOrderAndTicksFollowTheGroup)
{
    db::MemTable *g = dm->mtKompGrid;
    ASSERT_EQ(g->recordCount(), 3);
    QList<int> order;
    for (int row = 0; row < 3; ++row)
        order << g->rowValue(row, g->fieldIndex("KO_ID")).toInt();
    EXPECT_EQ(order, (QList<int>{11, 12, 21}));
    ASSERT_TRUE(gehe("Verwaltung"));
    EXPECT_EQ(ticks("StatusNeu"), (QList<bool>{true, false, false}));
    EXPECT_FALSE(editor->RechteNurLesen());
    ASSERT_TRUE(gehe("Administrator"));
    // An administrator group shows every right as ticked and read-only. StatusAlt stays false even
    // for right 12, which has a stored row.
    EXPECT_EQ(ticks("StatusNeu"), (QList<bool>{true, true, true}));
    EXPECT_EQ(ticks("StatusAlt"), (QList<bool>{false, false, false}));
    EXPECT_TRUE(editor->RechteNurLesen());
    EXPECT_TRUE(editor->IstGeschuetzt());
}

TEST_P(GroupEditor, ChangedTicksAreSavedWhenLeavingTheGroup)
{
    ASSERT_TRUE(gehe("Verwaltung"));
    tick(11, false);
    tick(21, true);
    // Leaving the group writes the difference: right 11 is removed and 21 added.
    ASSERT_TRUE(gehe("Kollegium"));
    EXPECT_EQ(rechte(2), QList<int>{21});
    tick(12, true);
    // Closing must save as well, because no move to another group follows that would do it.
    editor->Schliessen();
    EXPECT_EQ(rechte(3), QList<int>{12});
    EXPECT_FALSE(dm->mtKompGrid->isActive());
}

TEST_P(GroupEditor, AdminMarkTickedThenUntickedRestoresTheTicksAndLeftTickedRemovesTheRights)
{
    ASSERT_TRUE(gehe("Verwaltung"));
    // Setting the mark ticks all rights and locks them. Taking it back before leaving must bring
    // back the earlier ticks, so the editor has to remember them; only right 11 is stored
    // afterwards.
    editor->AdminGruppeGeklickt(true);
    EXPECT_EQ(ticks("StatusNeu"), (QList<bool>{true, true, true}));
    EXPECT_TRUE(editor->RechteNurLesen());
    editor->AdminGruppeGeklickt(false);
    EXPECT_EQ(ticks("StatusNeu"), (QList<bool>{true, false, false}));
    ASSERT_TRUE(gehe("Kollegium"));
    EXPECT_EQ(rechte(2), QList<int>{11});
    EXPECT_EQ(c.scalar("SELECT IstAdmin FROM Benutzergruppen WHERE ID = 2").toInt(), 0);

    ASSERT_TRUE(gehe("Verwaltung"));
    editor->AdminGruppeGeklickt(true);
    // With the mark left on, the move stores IstAdmin = 1 and deletes the single rights.
    ASSERT_TRUE(gehe("Kollegium"));
    EXPECT_TRUE(rechte(2).isEmpty());
    EXPECT_EQ(c.scalar("SELECT IstAdmin FROM Benutzergruppen WHERE ID = 2").toInt(), 1);
}

TEST_P(GroupEditor, TheAdministratorGroupKeepsNameMarkAndExistence)
{
    ASSERT_TRUE(gehe("Administrator"));
    editor->AdminGruppeGeklickt(false);
    EXPECT_EQ(editor->IstAdminGruppe(), true) << "the click is refused";
    db::Query *q = dm->qryBenutzergruppen;
    // The rules are also tried on the query itself, because the grid edits it without going
    // through the editor's methods. After each refused post, cancel drops the pending change so
    // the next attempt starts from the stored values.
    ASSERT_TRUE(q->edit());
    q->fieldByName("Bezeichnung")->setValue("Chefs");
    EXPECT_FALSE(q->post());
    q->cancel();
    ASSERT_TRUE(q->edit());
    q->fieldByName("IstAdmin")->setValue(0);
    EXPECT_FALSE(q->post());
    q->cancel();
    EXPECT_FALSE(editor->GruppeLoeschen());
    EXPECT_FALSE(q->remove()) << "also through the grid's own delete";
    // One count covers existence, name and mark together: it is 1 only if none of the attempts got
    // through.
    EXPECT_EQ(
        c.scalar("SELECT COUNT(*) FROM Benutzergruppen WHERE ID = 1 AND Bezeichnung = 'Administrator' AND "
                 "IstAdmin = 1")
            .toInt(),
        1);
    // Another group of that name that is no administrator group is free.
    ASSERT_TRUE(gehe("Kollegium"));
    // The same edit and post succeed here, so the refusals above depend on the group and not on
    // the query.
    ASSERT_TRUE(q->edit());
    q->fieldByName("Bezeichnung")->setValue("Kollegium alt");
    EXPECT_TRUE(q->post());
}

TEST_P(GroupEditor, NewAndDeletedGroupsWithTheirRightsAndMembers)
{
    ASSERT_TRUE(editor->NeueGruppe(QStringLiteral("Neue Gruppe")));
    const int id = c.scalar("SELECT ID FROM Benutzergruppen WHERE Bezeichnung = 'Neue Gruppe'").toInt();
    EXPECT_EQ(id, 5) << "the next free number";
    EXPECT_EQ(c.scalar("SELECT IstAdmin FROM Benutzergruppen WHERE ID = 5").toInt(), 0);
    // The editor stands on the group it has just created, so the tick belongs to number 5 and is
    // stored on the move to Verwaltung.
    tick(21, true);
    ASSERT_TRUE(gehe("Verwaltung"));
    EXPECT_EQ(rechte(5), QList<int>{21});
    // A member is added by SQL so that the deletion has both rights and memberships to clear away.
    ASSERT_TRUE(c.execute("INSERT INTO BenutzergruppenMitglieder (Gruppe_ID, Benutzer_ID) VALUES (5, 1)"));
    ASSERT_TRUE(gehe("Neue Gruppe"));
    ASSERT_TRUE(editor->GruppeLoeschen()) << editor->Fehler().toStdString();
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Benutzergruppen WHERE ID = 5").toInt(), 0);
    EXPECT_TRUE(rechte(5).isEmpty());
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM BenutzergruppenMitglieder WHERE Gruppe_ID = 5").toInt(), 0);
    // A name made up of blanks counts as empty.
    EXPECT_FALSE(editor->NeueGruppe(QStringLiteral("  ")));
}

TEST_P(GroupEditor, AGroupsNameEmptiedIsRefusedAndTheGroupKeptWithItsName)
{
    ASSERT_TRUE(gehe("Verwaltung"));
    QStringList gemeldet;
    // The callback refers to a local variable, while the editor lives until the fixture is
    // destroyed. It is therefore cleared at the end of the test, before that variable is gone.
    editor->FehlerMelden = [&gemeldet](const QString &t) { gemeldet << t; };
    const QString meldung = QStringLiteral("Die Benutzergruppe braucht einen Namen.");
    db::Query *q = dm->qryBenutzergruppen;
    for (const char *name : {"", "   "}) {
        gemeldet.clear();
        ASSERT_TRUE(q->edit());
        q->fieldByName("Bezeichnung")->setValue(QString::fromLatin1(name));
        // The move first has to post the emptied name, and that is refused. The text must arrive
        // both in lastError() and in the callback, but in the callback just once.
        EXPECT_FALSE(gehe("Kollegium")) << "leaving the group is refused";
        EXPECT_EQ(q->lastError(), meldung) << '"' << name << '"';
        EXPECT_EQ(gemeldet, QStringList{meldung}) << "told once, as the grid's move says nothing";
        // Brings the stored name back and ends the edit, so the next name is tried from the same
        // state.
        q->cancel();
    }
    // Closing the editor on an emptied name: told once, nothing stored.
    ASSERT_TRUE(q->edit());
    q->fieldByName("Bezeichnung")->setValue(QString());
    gemeldet.clear();
    editor->Schliessen();
    EXPECT_EQ(gemeldet, QStringList{meldung});
    EXPECT_EQ(c.scalar("SELECT Bezeichnung FROM Benutzergruppen WHERE ID = 2").toString(),
              QStringLiteral("Verwaltung"));
    EXPECT_FALSE(editor->NeueGruppe(QString())) << "nor does a new group start without one";
    editor->FehlerMelden = nullptr;
}

TEST_P(GroupEditor, AFailingRightsRowSavesNoneOfTheGroup)
{
    // The duplicate of an existing row fails on the key: the first insert must go back too.
    ASSERT_TRUE(gehe("Verwaltung"));
    tick(12, true);
    tick(21, true);
    // Inserted after the grid was filled, so the editor still takes right 21 for missing and tries
    // to add it.
    ASSERT_TRUE(c.execute("INSERT INTO BenutzergruppenKompetenzen (Gruppe_ID, Kompetenz_ID) VALUES (2, 21)"));
    QString gemeldet;
    editor->FehlerMelden = [&gemeldet](const QString &t) { gemeldet = t; };
    EXPECT_FALSE(editor->Speichern());
    EXPECT_TRUE(
        gemeldet.startsWith(QStringLiteral("Die Rechte der Gruppe konnten nicht gespeichert werden")));
    // Of the rights 12 and 21 ticked above, neither was saved by the editor: 21 is the row
    // inserted by SQL, and 11 was there from the start.
    EXPECT_EQ(rechte(2), (QList<int>{11, 21})) << "right 12 is not half-saved";
    // The ticks are still unsaved, so the move tries the save again, fails again and stays on the
    // group.
    EXPECT_FALSE(gehe("Kollegium")) << "a failed save keeps the group";
    editor->FehlerMelden = nullptr;
}

// Runs each test once per database. The last argument supplies the readable end of the test name,
// such as "SQLite", instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Datenbanken, UserAdmin, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });
// The tests of the derived fixture form a suite of their own, so they need their own
// instantiation; the one above does not cover them.
INSTANTIATE_TEST_SUITE_P(Datenbanken, GroupEditor, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });

TEST(Startkennwort, RandomFromTheUnmistakableSetAndMeetingTheRules)
{
    // The character set leaves out signs that are easily confused, such as 0 and O or 1, l and I,
    // as well as quotes and blanks.
    const QString erlaubt = StartkennwortZeichen();
    for (const QChar ch : QStringLiteral("0O1lIoiS5sZ2zB8G6uvUV'\" "))
        EXPECT_FALSE(erlaubt.contains(ch)) << QString(ch).toStdString();
    // Wanted length, wanted quality and resulting length. Lengths below 12 are raised to 12, and
    // 20 stays 20. A quality of 9, above the 4 that is measured below, still yields a valid
    // password.
    const struct
    {
        int laenge, qualitaet, erwartet;
    } faelle[] = {{0, 0, 12}, {8, 3, 12}, {12, 4, 12}, {20, 4, 20}, {6, 9, 12}};
    QSet<QString> gesehen;
    for (const auto &f : faelle) {
        for (int i = 0; i < 20; ++i) {
            // The third argument is a text that must not occur in the password in any mix of case,
            // such as a login name.
            const QString pw = StartkennwortErzeugen(f.laenge, f.qualitaet, QStringLiteral("abc"));
            ASSERT_EQ(pw.size(), f.erwartet);
            EXPECT_EQ(PasswordQuality(pw, f.laenge), 4);
            EXPECT_FALSE(pw.contains(QStringLiteral("abc"), Qt::CaseInsensitive));
            for (const QChar ch : pw)
                EXPECT_TRUE(erlaubt.contains(ch));
            gesehen.insert(pw);
        }
    }
    // Five cases with 20 passwords each make 100, so a set of that size holds no repeats.
    EXPECT_EQ(gesehen.size(), 100) << "no password twice";
}

} // namespace
