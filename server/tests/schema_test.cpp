// The school database description and the DDL made from it, on real SQLite files
// and on the MariaDB test server.

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/schema/ddlgenerator.h"
#include "server/schema/schemadescription.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// Every table and view name the program's statements use.
const char *const kProgramTables[] = {
    "Schueler",
    "SchuelerErzAdr",
    "SchuelerTelefone",
    "Schueler_AllgAdr",
    "SchuelerAbgaenge",
    "SchuelerMerkmale",
    "SchuelerVermerke",
    "SchuelerDatenschutz",
    "SchuelerFotos",
    "SchuelerGSDaten",
    "SchuelerKAoADaten",
    "SchuelerSprachenfolge",
    "SchuelerSprachpruefungen",
    "SchuelerFoerderempfehlungen",
    "SchuelerLernplattform",
    "SchuelerAnmeldungen",
    "Schueler_ST_Merkmale",
    "SchuelerWiedervorlage",
    "Schueler_1",
    "SchuelerLernabschnittsdaten",
    "SchuelerLeistungsdaten",
    "SchuelerEinzelleistungen",
    "SchuelerFehlstunden",
    "SchuelerLD_PSFachBem",
    "SchuelerAnkreuzfloskeln",
    "SchuelerZuweisungen",
    "Kurs_Schueler",
    "SchuelerAbitur",
    "SchuelerAbiFaecher",
    "SchuelerFHR",
    "SchuelerFHRFaecher",
    "SchuelerBKAbschluss",
    "SchuelerBKFaecher",
    "SchuelerZP10",
    "ABP_Faecher",
    "ABP_SchuelerFehlerMeldungen",
    "NichtMoeglAbiFachKombi",
    "K_Lehrer",
    "LehrerAbschnittsdaten",
    "LehrerAnrechnung",
    "LehrerEntlastung",
    "LehrerMehrleistung",
    "LehrerFunktionen",
    "LehrerLehramt",
    "LehrerLehramtFachr",
    "LehrerLehramtLehrbef",
    "LehrerDatenschutz",
    "LehrerFotos",
    "LehrerLernplattform",
    "LehrerNotenmodulCredentials",
    "Klassen",
    "KlassenLehrer",
    "Kurse",
    "KursLehrer",
    "KursKombinationen",
    "Stundentafel",
    "Stundentafel_Faecher",
    "Versetzung",
    "EigeneSchule",
    "Schuljahresabschnitte",
    "EigeneSchule_Jahrgaenge",
    "EigeneSchule_Faecher",
    "EigeneSchule_Fachklassen",
    "EigeneSchule_Abteilungen",
    "EigeneSchule_Abt_Kl",
    "EigeneSchule_Kursart",
    "EigeneSchule_KursartAllg",
    "EigeneSchule_FachTeilleistungen",
    "EigeneSchule_Merkmale",
    "EigeneSchule_Schulformen",
    "EigeneSchule_Teilstandorte",
    "EigeneSchule_Texte",
    "EigeneSchule_Logo",
    "Fach_Gliederungen",
    "Schulleitung",
    "K_Adressart",
    "K_AllgAdresse",
    "AllgAdrAnsprechpartner",
    "K_Ankreuzdaten",
    "K_Ankreuzfloskeln",
    "K_BeschaeftigungsArt",
    "K_Datenschutz",
    "K_EinschulungsArt",
    "K_Einzelleistungen",
    "K_EMailAdressen",
    "K_EntlassGrund",
    "K_ErzieherArt",
    "K_FahrschuelerArt",
    "K_Foerderschwerpunkt",
    "K_Haltestelle",
    "K_Kindergarten",
    "K_Ort",
    "K_Ortsteil",
    "K_Religion",
    "K_Schule",
    "K_Schulfunktionen",
    "K_Schwerpunkt",
    "K_Sportbefreiung",
    "K_Strassen",
    "K_TelefonArt",
    "K_Textdateien",
    "K_Vermerkart",
    "K_Zertifikate",
    "Schulen",
    "Statkue_Nationalitaeten",
    "Floskeln",
    "Floskelgruppen",
    "Personengruppen",
    "Personengruppen_Personen",
    "Lernplattformen",
    "CredentialsLernplattformen",
    "SFK_Daten_Schultraeger",
    "V_Benutzer",
    "V_BenutzerDetails",
    "V_Benutzerkompetenzen",
    "Benutzergruppen",
    "BenutzergruppenKompetenzen",
    "BenutzergruppenMitglieder",
    "Logins",
    "Tessil_Verwaltung",
    "administration",
    "SchuelerListe",
    "SchuelerListe_Inhalt",
    "TessilFilter",
    "ZuordnungReportvorlagen",
    "SchuelerReportvorlagen",
    "TextExportVorlagen",
};

// Matches a described column against what the driver reports after the DDL has run. The same table
// serves the SQLite and the MariaDB run, so a described type may accept several reported ones. A
// new ColumnType needs its own case here, or every column of that type fails the comparison.
bool sameType(const SchemaColumn &c, const db::ColumnInfo &info)
{
    switch (c.type) {
    case ColumnType::Integer:
        return info.type == db::FieldType::Integer || info.type == db::FieldType::LargeInt ||
               info.type == db::FieldType::SmallInt || info.type == db::FieldType::AutoInc;
    case ColumnType::Text:
    case ColumnType::Flag:
        // Size 0 means the description gives no size, and the database must then report 255. A
        // given size has to come back exactly: GU_ID with size 40 fails if the driver says 255.
        // Flags follow the same rule as text.
        return info.type == db::FieldType::String && (c.size == 0 ? info.size == 255 : info.size == c.size);
    case ColumnType::LongText:
        return info.type == db::FieldType::WideMemo;
    case ColumnType::Date:
        // A described date may come back with a time part, but the next case does not allow the
        // reverse, because a pure date type would lose the time of day.
        return info.type == db::FieldType::Date || info.type == db::FieldType::DateTime;
    case ColumnType::DateTime:
        return info.type == db::FieldType::DateTime;
    case ColumnType::Number:
        return info.type == db::FieldType::Float;
    case ColumnType::Bytes:
        return info.type == db::FieldType::Blob;
    }
    // Reached only for a value outside the cases above. Leaving out a default lets compilers warn
    // when an enumerator has no case.
    return false;
}

// Walks the description and looks for each entry in the database, so a table that exists only in
// the database is not reported. The ASSERT macros return from this helper alone: the first missing
// table ends the structure check, while the calling test carries on with its next helper.
void expectEveryTableAndColumn(db::Connection &c)
{
    const SchemaDescription &schema = SchemaDescription::schoolDatabase();
    QSet<QString> present;
    // Lower-cased on both sides, because whether MariaDB keeps the capitals of table names depends
    // on the platform and the server settings.
    for (const QString &t : c.tables())
        present.insert(t.toLower());
    for (const SchemaTable &t : schema.tables()) {
        ASSERT_TRUE(present.contains(t.name.toLower())) << t.name.toStdString();
        const QList<db::ColumnInfo> cols = c.columns(t.name);
        // Equal counts plus a successful lookup of every reported column prove that both sides
        // hold the same columns, since names within a table are unique. With A, B in the database
        // and A, C described, the counts agree but the lookup of B returns null.
        ASSERT_EQ(cols.size(), t.columns.size()) << t.name.toStdString();
        for (const db::ColumnInfo &info : cols) {
            const SchemaColumn *col = t.column(info.name);
            ASSERT_NE(col, nullptr) << t.name.toStdString() << "." << info.name.toStdString();
            EXPECT_TRUE(sameType(*col, info)) << t.name.toStdString() << "." << info.name.toStdString()
                                              << " type " << int(info.type) << " size " << info.size;
        }
    }
    for (const SchemaView &v : schema.views()) {
        db::ResultSet rs;
        // The condition lets no row through, yet the result still carries its column list.
        // Selecting also forces the view's body to be resolved. SQLite accepts a CREATE VIEW that
        // names a missing table and complains only when the view is used.
        ASSERT_TRUE(c.select(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(v.name), rs))
            << v.name.toStdString() << ": " << c.lastErrorText().toStdString();
        QStringList got;
        for (const db::ColumnInfo &ci : rs.columns)
            got << ci.name.toLower();
        QStringList want;
        for (const QString &n : v.columns)
            want << n.toLower();
        // Compared as lists, so the order of the view's columns counts as well as their names.
        // Capitals do not.
        EXPECT_EQ(got, want) << v.name.toStdString();
    }
}

// Users, groups and classes that the views combine.
void fillUsersAndClasses(db::Connection &c)
{
    // Referenced rows come before the rows that point to them. The data is built around the cases
    // checked later: user 3 is admin only through group 2, user 2 holds right 12 both directly and
    // through group 1, class 5a exists in terms 1 and 2 while the school points to term 2, and the
    // second form teacher is inserted before the first.
    const QStringList sql = {
        "INSERT INTO K_Lehrer (ID, Kuerzel, Vorname, Nachname) VALUES (7, 'MÜL', 'Anna', 'Müller'), (8, "
        "'SCH', 'Jan', 'Schulz')",
        "INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, 'Admin', 'h1'), (2, 'AMueller', "
        "'h2'), (3, 'sekretariat', '')",
        "INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (1, 'Administrator'), (2, 'Sekretariat')",
        "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, Lehrer_ID, CredentialID, IstAdmin) VALUES "
        "(1, 0, 1, NULL, 1, 1), (2, 1, NULL, 7, 2, 0), (3, 0, 2, NULL, 3, 0)",
        "INSERT INTO Benutzergruppen (ID, Bezeichnung, IstAdmin) VALUES (1, 'Lehrkräfte', 0), (2, "
        "'Schulleitung', 1)",
        "INSERT INTO BenutzergruppenMitglieder (Gruppe_ID, Benutzer_ID) VALUES (1, 2), (2, 3)",
        "INSERT INTO BenutzergruppenKompetenzen (Gruppe_ID, Kompetenz_ID) VALUES (1, 21), (1, 12)",
        "INSERT INTO BenutzerKompetenzen (Benutzer_ID, Kompetenz_ID) VALUES (2, 11), (2, 12)",
        "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (1, 2025, 1), (2, 2025, 2)",
        "INSERT INTO EigeneSchule (ID, SchulNr, Schuljahresabschnitts_ID) VALUES (1, '123456', 2)",
        "INSERT INTO EigeneSchule_Jahrgaenge (ID, ASDJahrgang, Restabschnitte) VALUES (5, '05', 12)",
        "INSERT INTO Klassen (ID, Klasse, Jahrgang_ID, Schuljahresabschnitts_ID) VALUES (10, '5a', 5, 1), "
        "(11, '5a', 5, 2)",
        "INSERT INTO KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) VALUES (11, 8, 2), (11, 7, 1)",
    };
    for (const QString &s : sql)
        ASSERT_TRUE(c.execute(s)) << s.toStdString() << ": " << c.lastErrorText().toStdString();
}

// Needs a freshly created schema, because the rows use fixed IDs and the checks count whole
// results. It can therefore run only once per database.
void expectViewsCombineUsersAndClasses(db::Connection &c)
{
    // A failed insert ends only the fill helper. The queries below still run and then fail on
    // their row counts, so the first reported failure is the one to read.
    fillUsersAndClasses(c);
    db::ResultSet rs;
    ASSERT_TRUE(
        c.select("SELECT ID, Anzeigename, Benutzername, IstAdmin, Typ, TypID, PasswordHash, credentialID "
                 "FROM V_BenutzerDetails WHERE Typ IN (0,1) ORDER BY ID",
                 rs))
        << c.lastErrorText().toStdString();
    // Must stop here when rows are missing, since the checks below index rows 0 to 2 directly.
    // ORDER BY ID makes row n the user with ID n + 1.
    ASSERT_EQ(rs.rows.size(), 3);
    // kind, display name, admin by own flag or by group, teacher link
    EXPECT_EQ(rs.rows[0][1].toString(), "Administrator");
    EXPECT_EQ(rs.rows[0][3].toInt(), 1);
    EXPECT_EQ(rs.rows[1][1].toString(), QString::fromUtf8("Anna Müller"));
    EXPECT_EQ(rs.rows[1][3].toInt(), 0);
    EXPECT_EQ(rs.rows[1][4].toInt(), 1);
    // TypID is the ID in the table that Typ selects: Lehrer_ID 7 for user 2 with Typ 1, and
    // Allgemein_ID 2 for user 3 with Typ 0.
    EXPECT_EQ(rs.rows[1][5].toInt(), 7);
    EXPECT_EQ(rs.rows[1][6].toString(), "h2");
    // User 3 has IstAdmin 0 in Benutzer, so the 1 can only come from group 2. User 2 above stays
    // at 0 because group 1 is no admin group.
    EXPECT_EQ(rs.rows[2][3].toInt(), 1) << "member of an admin group";
    EXPECT_EQ(rs.rows[2][5].toInt(), 2);

    // User 2 owns rights 11 and 12, and group 1 adds 21 and 12. A view that merely appended both
    // sources would return 11, 12, 12, 21.
    ASSERT_TRUE(c.select(
        "SELECT Kompetenz_ID FROM V_Benutzerkompetenzen WHERE Benutzer_ID=? ORDER BY Kompetenz_ID", rs, {2}));
    QList<int> rights;
    for (const auto &r : rs.rows)
        rights << r[0].toInt();
    EXPECT_EQ(rights, (QList<int>{11, 12, 21})) << "own and group rights, each once";

    ASSERT_TRUE(c.select("SELECT AnzeigeName FROM V_Benutzer WHERE ID=2", rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), QString::fromUtf8("Anna Müller"));

    // The former class table shows the classes of the current term with their form teachers.
    ASSERT_TRUE(
        c.select("SELECT ID, Klasse, KlassenlehrerKrz, StvKlassenlehrerKrz, Restabschnitte, SchulnrEigner "
                 "FROM Versetzung",
                 rs))
        << c.lastErrorText().toStdString();
    // Klassen holds 5a twice, as ID 10 in term 1 and as ID 11 in term 2. EigeneSchule points to
    // term 2, so only ID 11 may appear.
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toInt(), 11);
    // Reihenfolge decides who comes first, not the order of insertion: teacher 7 has 1 and is the
    // form teacher, teacher 8 has 2 and is the deputy.
    EXPECT_EQ(rs.rows[0][2].toString(), QString::fromUtf8("MÜL"));
    EXPECT_EQ(rs.rows[0][3].toString(), "SCH");
    // Neither value is stored in Klassen. The 12 comes from the year row 5 that Jahrgang_ID names,
    // the school number from EigeneSchule.
    EXPECT_EQ(rs.rows[0][4].toInt(), 12);
    EXPECT_EQ(rs.rows[0][5].toString(), "123456");
}

// Writes through one spelling and reads through others: a capital D in SchuelerLeistungsDaten, all
// lower case, and the alias SchuelerLernabschnittdaten without its s. Each count must find the
// single row inserted here, so a spelling that led to a separate table would show up as 0.
void expectNamesWithOtherCapitalsReachTheTable(db::Connection &c)
{
    ASSERT_TRUE(c.execute(
        "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Jahr, Abschnitt) VALUES (1, 4, 2025, 1)"));
    ASSERT_TRUE(
        c.execute("INSERT INTO SchuelerLeistungsDaten (ID, Abschnitt_ID, NotenKrz) VALUES (1, 1, '2+')"))
        << c.lastErrorText().toStdString();
    EXPECT_EQ(c.scalar("SELECT NotenKrz FROM SchuelerLeistungsdaten WHERE abschnitt_id=1").toString(), "2+");
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM SchuelerLernabschnittdaten").toInt(), 1);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM schuelerlernabschnittsdaten WHERE SCHUELER_ID=4").toInt(), 1);
    // New catalogue rows are visible and unchanged flags read "-".
    ASSERT_TRUE(c.execute("INSERT INTO K_Religion (ID, Bezeichnung) VALUES (1, 'katholisch')"));
    // The insert names only ID and Bezeichnung, so the flag read here is the column's default. The
    // same holds for Geloescht below, whose default is the opposite sign.
    EXPECT_EQ(c.scalar("SELECT Sichtbar FROM K_Religion WHERE ID=1").toString(), "+");
    ASSERT_TRUE(c.execute("INSERT INTO Schueler (ID, Name) VALUES (1, 'Beispiel')"));
    EXPECT_EQ(c.scalar("SELECT Geloescht FROM Schueler WHERE ID=1").toString(), "-");
}

} // namespace

// Looks only at the description and opens no database. EXPECT inside the loop lets one run list
// all the names that are missing.
TEST(SchemaDescription, NamesEveryTableAndViewTheProgramUses)
{
    const SchemaDescription &schema = SchemaDescription::schoolDatabase();
    for (const char *name : kProgramTables) {
        const QString n = QString::fromLatin1(name);
        EXPECT_TRUE(schema.table(n) || schema.view(n)) << name;
    }
    // Spot checks of keys and sizes the program relies on.
    const SchemaTable *s = schema.table("schueler");
    // The lines below dereference the pointer, so the test has to end here if the lookup fails.
    // The lower-case name also shows that table() ignores capitals.
    ASSERT_NE(s, nullptr);
    // A lower bound, so columns can be added to Schueler without touching this test, while losing
    // one of the 142 fails.
    EXPECT_GE(s->columns.size(), 142);
    EXPECT_EQ(s->column("GU_ID")->size, 40);
    EXPECT_EQ(schema.table("SchuelerDatenschutz")->key, (QStringList{"Schueler_ID", "Datenschutz_ID"}));
    EXPECT_TRUE(schema.table("SchuelerLernabschnittsdaten")->aliases.contains("SchuelerLernabschnittdaten"));
}

// Each text is a small description with one thing wrong. An unindented line opens a table or view,
// and the indented lines below it are columns or settings such as key, index and since.
TEST(SchemaDescription, RejectsBrokenDescriptions)
{
    struct Case
    {
        const char *text;
        const char *why;
    } cases[] = {
        {"table T\n  ID integer\n  Name varchar\n", "unknown type"},
        {"table T\n  ID integer\n  id text(3)\n", "duplicate column"},
        {"table T\n  key Nr\n  ID integer\n", "key column missing"},
        {"table T;DROP\n  ID integer\n", "bad table name"},
        {"table T\n  ID integer\n  Name text(0)\n", "empty size"},
        {"table T\n  ID integer default 1;DROP\n", "bad default"},
        {"  ID integer\n", "column outside a table"},
        {"table T\n", "table without columns"},
        {"table T\n  ID integer\nview T\n  SELECT 1\n", "name used twice"},
        {"table T\n  since 0\n  ID integer\n", "no schema version"},
        {"table T\n  since zwei\n  ID integer\n", "schema version not a number"},
    };
    for (const Case &c : cases) {
        SchemaDescription d;
        QString error;
        EXPECT_FALSE(d.parse(QString::fromLatin1(c.text), &error)) << c.why;
        EXPECT_FALSE(error.isEmpty()) << c.why;
        // A failed parse must leave nothing half read. In the case with view T, a complete table T
        // comes before the error, and it still may not remain.
        EXPECT_TRUE(d.tables().isEmpty()) << c.why;
    }
    SchemaDescription ok;
    // The good counterpart: the # line above a table becomes its comment, T has no since line and
    // reads as 1, U reads as 3, and version() gives 3. The default keeps its SQL quotes.
    ASSERT_TRUE(
        ok.parse("# a table\ntable T\n  key A,B\n  index B\n  A integer\n  B text(5) notnull default 'x'\n"
                 "table U\n  since 3\n  ID integer\n"));
    EXPECT_EQ(ok.table("t")->comment, "a table");
    EXPECT_EQ(ok.table("t")->since, 1);
    EXPECT_EQ(ok.table("u")->since, 3);
    EXPECT_EQ(ok.version(), 3);
    EXPECT_TRUE(ok.table("t")->column("b")->notNull);
    EXPECT_EQ(ok.table("t")->column("b")->defaultValue, "'x'");
}

// The folder is declared before the connection, so the connection is destroyed first and the file
// is closed before its folder is removed. The structure check runs on the empty database, then the
// two helpers that insert rows.
TEST(SchemaDdl, SqliteSchoolDatabaseHasEveryTableAndColumn)
{
    QTemporaryDir dir;
    db::Connection c;
    ASSERT_TRUE(test::createSqlite(c, dir.filePath("schule.sqlite")));
    QString error;
    ASSERT_TRUE(SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, &error)) << error.toStdString();
    expectEveryTableAndColumn(c);
    expectViewsCombineUsersAndClasses(c);
    expectNamesWithOtherCapitalsReachTheTable(c);
}

TEST(SchemaDdl, MariaDbSchoolDatabaseHasEveryTableAndColumn)
{
    // Declared before the connection for the same reason as the folder above: the connection goes
    // away first. Without a configured server the test is skipped, not failed.
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    db::Connection c;
    ASSERT_TRUE(maria.create(c)) << maria.error().toStdString();
    QString error;
    ASSERT_TRUE(SchoolDatabases::createSchemaObjects(c, SqlDialect::MariaDB, &error)) << error.toStdString();
    expectEveryTableAndColumn(c);
    expectViewsCombineUsersAndClasses(c);
    expectNamesWithOtherCapitalsReachTheTable(c);
}
