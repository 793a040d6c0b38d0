// The catalogue registry on a real school database (SQLite file and MariaDB test server): the
// objects a school form gets, the seeds, the text files, the stored sort choices and the
// read-only state by the user's rights.

#include <QSettings>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "core/datamodule/katalogregistry.h"
#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/field.h"
#include "core/db/primarykeymanager.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/catalogdefinition.h"
#include "core/tableobjects/cataloghost.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/tableobjects/katalogverwendung.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/demotemplate.h"
#include "students/dm2.h"

using namespace dm1test;

namespace {

// Runs each test on the backend that GetParam() names. SetUp builds the program's process-wide
// objects over the shared database, a test then writes a school with school() or demoSchool(), and
// anlegen() creates the catalogue objects from it. That order matters: the school form and the
// current section must be in the database before the catalogues are made. TearDown releases
// everything again, because the next test builds the same globals anew.
class KatalogRegistry : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        // QSettings::setPath reaches only QSettings objects created afterwards, so it has to come
        // first. With the temporary directory in place the sort choices a test stores can neither
        // change the developer's own settings nor be read by the next test.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settingsDir.filePath("system"));
        util::RegDone();
        // No dialog may wait for a user here. Each text is collected in messages and the box is
        // answered with the default for its buttons. Tests that check a text clear the list just
        // before the step in question.
        util::SetMessageDialogHandler([this](const QString &text, int, int buttons, int) {
            messages << text;
            return util::DefaultMessageDialogResult(buttons);
        });
        QString skip;
        // A null result has two meanings: with a text in skip the backend is not available and the
        // test is skipped, without one it is a failure. Both macros return from SetUp at once, but
        // GoogleTest still calls TearDown, so the release functions there must cope with objects
        // that were never created.
        shared = sharedSchool(GetParam(), &skip);
        if (!shared) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        createTransactionHandler()->setConnection(&conn());
        createPrimaryKeyManager()->setConnection(&conn());
        // In the program's order: the server catalogues come after the data modules.
        createDM1(&conn());
        createDM2(&conn());
        rest::CreateDM_REST();
    }
    void TearDown() override
    {
        // Users go before what they use: the catalogue objects work on queries of the data modules
        // (the subject object refers to DM2->qryAlleFaecher), and EigeneSchuleObj reads through
        // DM1->qryEigeneSchule. Freeing a module first would leave them with dangling pointers.
        KatalogObjekteFreigeben();
        SchulObjekteFreigeben();
        freeDM2();
        freeDM1();
        rest::FreeDM_REST();
        destroyPrimaryKeyManager();
        destroyTransactionHandler();
        // The installed handler captures this, so it has to be replaced before the fixture object
        // is destroyed.
        util::SetMessageDialogHandler({});
        util::RegDone();
    }
    db::Connection &conn() { return shared->conn; }
    // A failing statement is reported with its SQL and the database's error text, but the test
    // carries on, as EXPECT does not return.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        EXPECT_TRUE(conn().execute(sql, params))
            << sql.toStdString() << ": " << conn().lastErrorText().toStdString();
    }
    // Writes the smallest school the catalogues can start from: sections 7 and 8 are the two
    // halves of 2025, and the school's row names 7 as the current one. EigeneSchuleObj is made
    // only after the inserts, so that Lese_Daten finds the row.
    void school(const QString &krz, const QString &hauptsitz = QStringLiteral("+"))
    {
        exec(QStringLiteral(
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (7, 2025, 1), (8, 2025, 2)"));
        exec(QStringLiteral("INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, Schuljahresabschnitts_ID, "
                            "IstHauptsitz) VALUES (1, '187240', ?, 7, ?)"),
             {krz, hauptsitz});
        EigeneSchuleObj = new TEigeneSchule(DM1->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
    }
    // The demo school of a school form, as ovrak-server writes it.
    void demoSchool(ovrak::demo::SchoolForm form)
    {
        ovrak::DemoOptions options;
        options.students = 30;
        options.schoolYear = 2025;
        options.section = 1;
        options.schoolForm = form;
        QString error;
        // ASSERT leaves only this helper, not the calling test. If the write fails, the failure is
        // recorded and no new EigeneSchuleObj is made.
        ASSERT_TRUE(::test::writeDemoSchool(conn(), options, {}, &error)) << error.toStdString();
        EigeneSchuleObj = new TEigeneSchule(DM1->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
    }
    bool anlegen(const TKatalogEinstellungen &e = {})
    {
        // The teacher catalogue comes first, and if it fails the others are not attempted.
        // KatalogFehler() supplies the reason in either case. The result is returned so that
        // callers can stop with ASSERT_TRUE before they use objects that do not exist. Called
        // without settings, it uses the defaults, under which no phone kinds are seeded.
        const bool ok = LehrerKatalogAnlegen() && KatalogObjekteAnlegen(e);
        EXPECT_TRUE(ok) << KatalogFehler().toStdString();
        return ok;
    }
    // Turns each row into one string so that a whole result can be compared at once: the values 1,
    // Mobilnummer and + become "1|Mobilnummer|+". NULL is spelled out to tell it from an empty
    // text. A failed query is reported and yields an empty list.
    QStringList rows(const QString &sql)
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(sql, rs)) << conn().lastErrorText().toStdString();
        QStringList out;
        for (const auto &row : rs.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (db::isNullValue(v) ? QStringLiteral("NULL") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static QStringList sortTitles(TBasisObjekt *o)
    {
        QStringList out;
        // A sort entry holds more than its title; only the title is compared, so a changed field
        // list behind it does not show up here.
        for (const QString &s : o->SortierFelder())
            out << TSortDefinition::parse(s).title;
        return out;
    }

    // The directory is deleted together with the fixture object. The school behind shared is only
    // borrowed from sharedSchool() and is not deleted here.
    QTemporaryDir settingsDir;
    SchoolDb *shared = nullptr;
    QStringList messages;
};

} // namespace

TEST_P(KatalogRegistry, ObjectsOfEachSchoolForm)
{
    // Names expected for all four school forms below. The lists mit and ohne of a case cover just
    // the objects that depend on the form.
    const QStringList immer = {"LehrerObjekt",
                               "KlassenObjekt",
                               "PersonengruppenObjekt",
                               "AnkreuzfloskelnObjekt",
                               "AdressartObjekt",
                               "TelefonartObjekt",
                               "VermerkartObjekt",
                               "BerufObjekt",
                               "DatenschutzObjekt",
                               "LernplattformObjekt",
                               "ErzieherartObjekt",
                               "HaltestelleObjekt",
                               "SportbefreiungObjekt",
                               "FahrschuelerartObjekt",
                               "KonfessionObjekt",
                               "FoerderschwerpunktObjekt",
                               "SchwerpunktObjekt",
                               "OrtObjekt",
                               "OrtsteilObjekt",
                               "AllgAdresseObjekt",
                               "SchuleObjekt",
                               "EntlassgrundObjekt",
                               "AbteilungKlassenObjekt",
                               "AbteilungObjekt",
                               "FachObjekt",
                               "KursartObjekt",
                               "KursObjekt",
                               "StdTafelFachObjekt",
                               "StundentafelObjekt",
                               "TeilleistungsartObjekt",
                               "TextDateienObjekt"};
    // One row per school form. The sort titles differ as well: the vocational form BK lacks
    // "Benutzerdefiniert", the primary form G lacks "Benutzerdefiniert SII", and GY and WB have
    // both. A new form-dependent object belongs into mit or ohne of each row, otherwise its
    // absence goes unnoticed.
    const struct
    {
        ovrak::demo::SchoolForm form;
        QStringList mit, ohne;
        QStringList fachSortierungen;
        QString stundentafel;
    } cases[] = {
        {ovrak::demo::SchoolForm::GY,
         {},
         {"EinschulungsartObjekt", "FachklasseObjekt", "KindergartenObjekt", "ZertifikatObjekt"},
         {"Kürzel", "Bezeichnung", "Benutzerdefiniert", "Benutzerdefiniert SII"},
         "ASDJahrgang,Bezeichnung;Jahrgang,Bezeichnung"},
        {ovrak::demo::SchoolForm::BK,
         {"EinschulungsartObjekt", "FachklasseObjekt", "ZertifikatObjekt"},
         {"KindergartenObjekt"},
         {"Kürzel", "Bezeichnung", "Benutzerdefiniert SII"},
         "SGL,Bezeichnung;Gliederung,Bezeichnung"},
        {ovrak::demo::SchoolForm::G,
         {"KindergartenObjekt"},
         {"EinschulungsartObjekt", "FachklasseObjekt", "ZertifikatObjekt"},
         {"Kürzel", "Bezeichnung", "Benutzerdefiniert"},
         "Bezeichnung;Bezeichnung"},
        {ovrak::demo::SchoolForm::WB,
         {"EinschulungsartObjekt", "ZertifikatObjekt"},
         {"FachklasseObjekt", "KindergartenObjekt"},
         {"Kürzel", "Bezeichnung", "Benutzerdefiniert", "Benutzerdefiniert SII"},
         "ASDJahrgang,Bezeichnung;Jahrgang,Bezeichnung"},
    };
    bool first = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(ovrak::demo::schoolFormName(c.form).toStdString());
        // The first case finds the tables as SetUp left them. Later ones release the catalogue and
        // school objects before sharedSchool() empties the tables, so that no object keeps rows of
        // the previous school. DM1 and DM2 stay in place throughout.
        if (!first) {
            KatalogObjekteFreigeben();
            SchulObjekteFreigeben();
            QString skip;
            shared = sharedSchool(GetParam(), &skip); // empty tables again
        }
        first = false;
        demoSchool(c.form);
        ASSERT_TRUE(anlegen());
        const QStringList names = KatalogObjektNamen();
        for (const QString &n : immer + c.mit) {
            EXPECT_TRUE(names.contains(n)) << n.toStdString();
            // The list of names and the lookup must agree, so both are asked. The lookup is an
            // ASSERT because the lines further down dereference the objects without another check.
            ASSERT_NE(KatalogObjekt(n), nullptr) << n.toStdString();
        }
        for (const QString &n : c.ohne) {
            EXPECT_FALSE(names.contains(n)) << n.toStdString();
            EXPECT_EQ(KatalogObjekt(n), nullptr) << n.toStdString();
        }
        // Filter and student lists come with their own classes.
        EXPECT_EQ(KatalogObjekt("FilterObjekt"), nullptr);
        EXPECT_EQ(KatalogObjekt("SchuelerListeObjekt"), nullptr);
        EXPECT_EQ(sortTitles(KatalogObjekt("FachObjekt")), c.fachSortierungen);
        // The curriculum table has exactly one sort entry, so the whole entry with its field lists
        // is compared instead of the title alone.
        EXPECT_EQ(KatalogObjekt("StundentafelObjekt")->SortierFelder(), QStringList{c.stundentafel});
        // Objects read at creation are open; those read later are not.
        EXPECT_TRUE(KatalogObjekt("OrtObjekt")->Datenquelle()->isActive());
        EXPECT_FALSE(KatalogObjekt("StundentafelObjekt")->Datenquelle()->isActive());
        EXPECT_EQ(KatalogObjekt("SchuleObjekt")->FrozenCols, 2);
        EXPECT_EQ(KatalogObjekt("FachObjekt")->UniqueFieldDescr, "internes Kürzel");
        EXPECT_EQ(KatalogObjekt("FachObjekt")->TotalDataset, DM2->qryAlleFaecher);
        // The demo school's rows are read.
        EXPECT_GT(KatalogObjekt("FachObjekt")->Datenquelle()->recordCount(), 0);
        EXPECT_GT(KatalogObjekt("KonfessionObjekt")->Datenquelle()->recordCount(), 0);
        EXPECT_GT(KatalogObjekt("KlassenObjekt")->Datenquelle()->recordCount(), 0);
    }
    // Checked once after the loop: none of the four school forms may have raised a message while
    // its catalogues were created.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_P(KatalogRegistry, DepartmentsOfTheCurrentSectionOnly)
{
    school(QStringLiteral("GY"));
    // Departments 1 and 3 belong to the current section 7, department 2 to section 8. The sort
    // numbers put Unterstufe (1) before Mittelstufe (3), so the order expected below shows that
    // the rows come sorted by name.
    exec(QStringLiteral(
        "INSERT INTO EigeneSchule_Abteilungen (ID, Bezeichnung, Schuljahresabschnitts_ID, Sichtbar, "
        "Sortierung) VALUES (1, 'Unterstufe', 7, '+', 1), (2, 'Oberstufe', 8, '+', 2), "
        "(3, 'Mittelstufe', 7, '+', 3)"));
    ASSERT_TRUE(anlegen());
    db::Query *q = KatalogObjekt("AbteilungObjekt")->Datenquelle();
    ASSERT_TRUE(q->isActive());
    QStringList names;
    for (q->first(); !q->eof(); q->next())
        names << q->fieldByName("Bezeichnung")->asString();
    EXPECT_EQ(names, QStringList({"Mittelstufe", "Unterstufe"}));
    // The names alone would also be right if the section's number were written into the SQL. The
    // text is checked as well, so that the ID does not end up as a literal in the query.
    EXPECT_FALSE(q->sql().contains(QLatin1String("=7")));
}

TEST_P(KatalogRegistry, PhoneKindsAreSeededLockedAndOnlyOnce)
{
    school(QStringLiteral("GY"));
    // The second row differs from the seeded "Festnetznummer" only in its first letter. Names are
    // compared with case, so this row does not count as present, while the exact "Mobilnummer"
    // does.
    exec(QStringLiteral(
        "INSERT INTO K_TelefonArt (ID, Bezeichnung, Sichtbar, Sortierung) VALUES (1, 'Mobilnummer', "
        "'+', 1), (2, 'festnetznummer', '+', 2)"));
    TKatalogEinstellungen e;
    e.TelefonNummernErgaenzen = true;
    ASSERT_TRUE(anlegen(e));
    // Of the seeds only the two missing names are added, with the next free IDs 3 and 4 and
    // Aenderbar set to '-'. The two rows that were there before keep '+'.
    EXPECT_EQ(rows("SELECT ID, Bezeichnung, Aenderbar FROM K_TelefonArt ORDER BY ID"),
              QStringList({"1|Mobilnummer|+", "2|festnetznummer|+", "3|Festnetznummer|-", "4|Fax-Nummer|-"}));

    // The seeded rows cannot be deleted.
    TBasisObjekt *o = KatalogObjekt("TelefonartObjekt");
    db::Query *q = o->Datenquelle();
    ASSERT_TRUE(q->locate("Bezeichnung", QStringLiteral("Festnetznummer")));
    // Cleared here so that the comparison below sees the refusal alone.
    messages.clear();
    EXPECT_FALSE(q->remove());
    EXPECT_EQ(messages, QStringList{"Datensatz kann nicht gelöscht werden"});

    // A second start adds nothing.
    KatalogObjekteFreigeben();
    ASSERT_TRUE(anlegen(e));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM K_TelefonArt"), QStringList{"4"});

    // Without the setting nothing is seeded.
    KatalogObjekteFreigeben();
    // Deleted by SQL, since the catalogue object itself refuses to delete the locked rows. The
    // objects are already released at this point.
    exec(QStringLiteral("DELETE FROM K_TelefonArt"));
    ASSERT_TRUE(anlegen());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM K_TelefonArt"), QStringList{"0"});
}

TEST_P(KatalogRegistry, EntriesStillReferredToStayWithTheirUsers)
{
    school(QStringLiteral("GY"));
    // Every listed reference names a column of the school database: one referring row each.
    const QStringList kataloge = {"K_Religion",        "K_ErzieherArt", "K_Foerderschwerpunkt",
                                  "K_FahrschuelerArt", "K_TelefonArt",  "K_Sportbefreiung",
                                  "K_EinschulungsArt", "K_Haltestelle", "K_Kindergarten",
                                  "K_Schwerpunkt",     "K_Vermerkart",  "K_Adressart",
                                  "K_AllgAdresse",     "K_Ort",         "K_Ortsteil",
                                  "K_Einzelleistungen"};
    for (const QString &katalog : kataloge) {
        SCOPED_TRACE(katalog.toStdString());
        // The table and column names come from the program's own reference list, so a name that
        // does not exist in the schema makes the insert below fail on the backend under test.
        const QList<TKatalogVerweis> verweise = KatalogVerweise(katalog);
        ASSERT_FALSE(verweise.isEmpty());
        QStringList erwartet;
        for (const TKatalogVerweis &v : verweise) {
            // Each reference gets a row of its own that fills just the referring column. Where two
            // references share a table, each column is therefore still counted once. Identifiers
            // cannot be bound as parameters, hence arg().
            exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (5)").arg(v.tabelle, v.spalte));
            erwartet << QStringLiteral("1 ") + QString::fromUtf8(v.bezeichnung);
        }
        // The texts must come in the order of the reference list, each with the count 1, for
        // example "1 Schüler". ID 6, to which no row refers, must give an empty list, which shows
        // that the value is compared and not just the presence of rows.
        EXPECT_EQ(KatalogVerwendung(conn(), katalog, 5), erwartet);
        EXPECT_TRUE(KatalogVerwendung(conn(), katalog, 6).isEmpty());
        // The referring tables are emptied after each catalogue, because a table may refer to
        // several catalogues and leftover rows could get in the way of the next round.
        for (const TKatalogVerweis &v : verweise)
            exec(QStringLiteral("DELETE FROM %1").arg(v.tabelle));
    }
    // Consents go with their kind; nothing else stands in the way of a table not listed.
    EXPECT_TRUE(KatalogVerweise(QStringLiteral("K_Datenschutz")).isEmpty());

    // The denomination catalogue as the office deletes through it.
    exec(QStringLiteral("INSERT INTO K_Religion (ID, Bezeichnung, StatistikKrz, Sichtbar, Sortierung) VALUES "
                        "(1, 'katholisch', 'KR', '+', 1), (2, 'jüdisch', 'JD', '+', 2)"));
    // One student refers to denomination 1 and nobody to 2. Deleting 1 must therefore be refused
    // with a single message that counts the user, while 2 can go.
    exec(QStringLiteral("INSERT INTO Schueler (ID, Name, Religion_ID) VALUES (1, 'Bauer', 1)"));
    ASSERT_TRUE(anlegen());
    db::Query *q = KatalogObjekt("KonfessionObjekt")->Datenquelle();
    ASSERT_TRUE(q->locate("ID", 1));
    messages.clear();
    EXPECT_FALSE(q->remove());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Der Datensatz wird noch verwendet (1 Schüler)"))
        << messages[0].toStdString();
    ASSERT_TRUE(q->locate("ID", 2));
    EXPECT_TRUE(q->remove());
    EXPECT_EQ(rows("SELECT ID FROM K_Religion"), QStringList{"1"});
}

TEST_P(KatalogRegistry, PartialGradeKindsOnlyIntoAnEmptyTableInOrder)
{
    school(QStringLiteral("GY"));
    ASSERT_TRUE(anlegen());
    // These seeds need no setting, unlike the phone kinds: the default call fills the empty table.
    // Sortierung carries the intended order, with the ID as tie-break.
    EXPECT_EQ(rows("SELECT Bezeichnung FROM K_Einzelleistungen ORDER BY Sortierung, ID"),
              QStringList({"Klassenarbeit/Klausur", "Projektarbeit", "sonstige Mitarbeit"}));

    KatalogObjekteFreigeben();
    exec(QStringLiteral("DELETE FROM K_Einzelleistungen"));
    // One row of the school's own is enough to stop the seeding altogether. Missing names are not
    // filled in one by one as they are for the phone kinds.
    exec(QStringLiteral(
        "INSERT INTO K_Einzelleistungen (ID, Bezeichnung, Sortierung) VALUES (5, 'Referat', 1)"));
    ASSERT_TRUE(anlegen());
    EXPECT_EQ(rows("SELECT Bezeichnung FROM K_Einzelleistungen"), QStringList{"Referat"});
}

TEST_P(KatalogRegistry, TextFilesByNumber)
{
    school(QStringLiteral("GY"));
    exec(QStringLiteral(
        "INSERT INTO K_Textdateien (Text_ID, Bezeichnung, Text_Body) VALUES (3, 'Kopf', 'alt'), "
        "(4, 'Fuß', 'unten')"));
    ASSERT_TRUE(anlegen());
    auto *t = KatalogObjektAls<TTextDateien>("TextDateienObjekt");
    ASSERT_NE(t, nullptr);
    db::Query *q = t->Datenquelle();
    ASSERT_TRUE(q->isActive());
    // The cursor is parked on row 4 on purpose. The reads of 3 and 99 and both saves below must
    // leave it there, since a form may be showing that row.
    ASSERT_TRUE(q->locate("Text_ID", 4));

    EXPECT_EQ(t->TextByID(3), "alt");
    // An unknown number gives an empty text and no error, so a caller cannot tell it from a stored
    // but empty text.
    EXPECT_EQ(t->TextByID(99), "");
    EXPECT_EQ(q->fieldByName("Text_ID")->asInteger(), 4) << "the current row stays";

    // Number 7 does not exist yet and is inserted, with the number itself as its Bezeichnung
    // ("7|7|neuer Text"). Number 3 exists, so only its text changes and the name "Kopf" stays.
    EXPECT_TRUE(t->TextByID_Save(7, QStringLiteral("neuer Text")));
    EXPECT_TRUE(t->TextByID_Save(3, QStringLiteral("geändert")));
    EXPECT_EQ(q->fieldByName("Text_ID")->asInteger(), 4) << "the current row is restored";
    EXPECT_EQ(rows("SELECT Text_ID, Bezeichnung, Text_Body FROM K_Textdateien ORDER BY Text_ID"),
              QStringList({"3|Kopf|geändert", "4|Fuß|unten", "7|7|neuer Text"}));
    EXPECT_EQ(t->TextByID(7), "neuer Text");

    // With the object read-only, saving must report failure and reading must still give the text
    // saved before.
    t->setNURLesen(true);
    messages.clear();
    EXPECT_FALSE(t->TextByID_Save(3, QStringLiteral("verboten")));
    EXPECT_EQ(t->TextByID(3), "geändert");
}

TEST_P(KatalogRegistry, EverySortChoiceIsStoredAtRelease)
{
    school(QStringLiteral("GY"));
    ASSERT_TRUE(anlegen());
    std::map<QString, int> want;
    int i = 0;
    for (const QString &name : KatalogObjektNamen()) {
        TBasisObjekt *o = KatalogObjekt(name);
        // The choices run 1, 2, 3, 1 and so on. None of them is -1, the value read below for a
        // missing entry, so a choice that was not stored cannot pass as stored. For a table with
        // several objects, want keeps the choice set last.
        const int choice = 1 + (i++ % 3);
        o->setSortierArt(choice);
        want[o->Tabellenname()] = choice; // objects on one table share the stored choice
    }
    KatalogObjekteFreigeben();
    // After the release the registry must be empty and a lookup by name must give null, not a
    // pointer to a freed object.
    EXPECT_TRUE(KatalogObjektNamen().isEmpty());
    EXPECT_EQ(KatalogObjekt("OrtObjekt"), nullptr);
    for (const auto &[table, choice] : want)
        EXPECT_EQ(util::RegReadCurrentInteger(table, -1), choice) << table.toStdString();
}

TEST_P(KatalogRegistry, ReadOnlyStateFollowsTheRights)
{
    school(QStringLiteral("GY"));
    ASSERT_TRUE(anlegen());
    struct Case
    {
        const char *what;
        TKatalogRechte rechte;
        std::set<QString> writable; // of the objects below
    };
    const QStringList probe = {"OrtObjekt",   "SchuleObjekt",     "KlassenObjekt", "AbteilungObjekt",
                               "FachObjekt",  "KursartObjekt",    "LehrerObjekt",  "TeilleistungsartObjekt",
                               "BerufObjekt", "TextDateienObjekt"};
    auto with = [](std::initializer_list<int> rights, bool main, bool admin = false) {
        TKatalogRechte r;
        r.angemeldet = true;
        r.admin = admin;
        r.hauptsitz = main;
        const std::set<int> set(rights);
        // The callback owns a copy of the rights as a set. Capturing the initializer_list instead
        // would leave it pointing at an array that is gone once with() has returned.
        r.darf = [set](int n) { return set.count(n) > 0; };
        return r;
    };
    // How the rows differ: right 62 opens the school's own catalogues, but subjects, course kinds
    // and teachers only on the main site. Right 82 opens places and schools, on the main site
    // only. Right 92 opens the teachers even on a branch. Occupations and text files are writable
    // for anyone signed in, even without a right.
    const Case cases[] = {
        {"nobody signed in", TKatalogRechte{}, {}},
        {"no rights", with({}, true), {"BerufObjekt", "TextDateienObjekt"}},
        {"62 on the main site",
         with({62}, true),
         {"KlassenObjekt", "AbteilungObjekt", "FachObjekt", "KursartObjekt", "LehrerObjekt",
          "TeilleistungsartObjekt", "BerufObjekt", "TextDateienObjekt"}},
        {"62 on a branch site",
         with({62}, false),
         {"KlassenObjekt", "AbteilungObjekt", "TeilleistungsartObjekt", "BerufObjekt", "TextDateienObjekt"}},
        {"82 on the main site",
         with({82}, true),
         {"OrtObjekt", "SchuleObjekt", "BerufObjekt", "TextDateienObjekt"}},
        {"82 on a branch site", with({82}, false), {"BerufObjekt", "TextDateienObjekt"}},
        {"92 anywhere", with({92}, false), {"LehrerObjekt", "BerufObjekt", "TextDateienObjekt"}},
        {"administrator",
         with({}, true, true),
         {"OrtObjekt", "SchuleObjekt", "KlassenObjekt", "AbteilungObjekt", "FachObjekt", "KursartObjekt",
          "LehrerObjekt", "TeilleistungsartObjekt", "BerufObjekt", "TextDateienObjekt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KatalogRechteAnwenden(c.rechte);
        for (const QString &n : probe)
            EXPECT_EQ(KatalogObjekt(n)->NURLesen(), c.writable.count(n) == 0) << n.toStdString();
        // The expected value for IsAdmin and for the school object: signed in and either
        // administrator or holder of right 62. The main site plays no part in it. The callback is
        // tested before the call because calling an empty std::function throws.
        const bool master = c.rechte.angemeldet && (c.rechte.admin || (c.rechte.darf && c.rechte.darf(62)));
        EXPECT_EQ(KatalogObjekt("OrtObjekt")->IsAdmin, master);
        EXPECT_EQ(EigeneSchuleObj->NURLesen(), !master);
    }
    // Nobody signed in: every object refuses an edit.
    KatalogRechteAnwenden({});
    for (const QString &n : KatalogObjektNamen())
        EXPECT_TRUE(KatalogObjekt(n)->NURLesen()) << n.toStdString();
    db::Query *q = KatalogObjekt("BerufObjekt")->Datenquelle();
    // The row is inserted by SQL and then read in, so that edit() and remove() have a current row
    // to refuse. On an empty dataset they could fail for that reason alone.
    exec(QStringLiteral(
        "INSERT INTO K_BeschaeftigungsArt (ID, Bezeichnung, Sichtbar) VALUES (1, 'Tischler', '+')"));
    ASSERT_TRUE(KatalogObjekt("BerufObjekt")->Lese_Sichtbare_Daten());
    messages.clear();
    EXPECT_FALSE(q->edit());
    EXPECT_FALSE(q->append());
    EXPECT_FALSE(q->remove());
    EXPECT_EQ(rows("SELECT Bezeichnung FROM K_BeschaeftigungsArt"), QStringList{"Tischler"});
}

TEST_P(KatalogRegistry, MissingOrDuplicateSubjectAbbreviationKeepsTheRowInEdit)
{
    school(QStringLiteral("GY"));
    exec(QStringLiteral(
        "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sichtbar, Sortierung) VALUES "
        "(1, 'D', 'Deutsch', '+', 1)"));
    ASSERT_TRUE(anlegen());
    TBasisObjekt *fach = KatalogObjekt("FachObjekt");
    db::Query *q = fach->Datenquelle();

    // Missing: the user is asked and, answering yes, keeps what was typed.
    ASSERT_TRUE(q->append());
    q->fieldByName("Bezeichnung")->setValue(QStringLiteral("Mathematik"));
    messages.clear();
    EXPECT_FALSE(q->post());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Die folgenden Angaben fehlen: FachKrz")))
        << messages[0].toStdString();
    EXPECT_EQ(q->state(), db::DatasetState::Insert);
    EXPECT_EQ(q->fieldByName("Bezeichnung")->asString(), "Mathematik");

    // Duplicate: the message names the field by its description; the row stays as typed.
    q->fieldByName("FachKrz")->setValue(QStringLiteral("D"));
    messages.clear();
    EXPECT_FALSE(q->post());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Der Wert \"D\" (für \"internes Kürzel\") konnte nicht gespeichert werden, "
                           "vermutlich existiert schon ein solcher Datensatz");
    EXPECT_EQ(q->state(), db::DatasetState::Insert);
    EXPECT_EQ(q->fieldByName("FachKrz")->asString(), "D");

    // Corrected, it is stored.
    q->fieldByName("FachKrz")->setValue(QStringLiteral("M"));
    EXPECT_TRUE(q->post());
    // Exactly two rows, so neither of the refused posts left anything behind in the table.
    EXPECT_EQ(rows("SELECT FachKrz, Bezeichnung FROM EigeneSchule_Faecher ORDER BY FachKrz"),
              QStringList({"D|Deutsch", "M|Mathematik"}));
}

TEST_P(KatalogRegistry, AddressesAndLeavingReasonsAfterTheirEditor)
{
    school(QStringLiteral("GY"));
    exec(QStringLiteral(
        "INSERT INTO K_AllgAdresse (ID, AllgAdrName1, Sichtbar, Sortierung) VALUES (1, 'Bäckerei Korn', "
        "'+', 1), (2, 'Alte Firma', '-', 2)"));
    ASSERT_TRUE(anlegen());
    // Takes the place of the window that would show the editor. It notes the caption and how many
    // rows the object holds at that moment, which is the only way to see the data during
    // Bearbeiten().
    struct Host : TCatalogHost
    {
        QStringList seen;
        bool runCatalogEditor(TBasisObjekt &o, TKatalogEditorModus, const QString &caption) override
        {
            seen << QStringLiteral("%1 (%2 Zeilen)").arg(caption).arg(o.Datenquelle()->recordCount());
            return false;
        }
    } host;
    // host and refills live on the stack of this test, while the host pointer and the hooks are
    // global. Both are reset below, before the variables go out of scope.
    SetCatalogHost(&host);
    int refills = 0;
    KatalogHooks().fuelleBemCombos = [&refills] { ++refills; };

    // The editor shows every address, hidden ones too; afterwards the object holds the visible ones.
    auto *adressen = KatalogObjektAls<TAllgemeinAdresse>("AllgAdresseObjekt");
    ASSERT_NE(adressen, nullptr);
    // Set to a value other than 0 so that the reset to 0 by Bearbeiten() becomes visible.
    adressen->setSortierArt(3);
    adressen->Bearbeiten();
    EXPECT_EQ(adressen->SortierArt(), 0);
    // "Alte Firma" has Sichtbar '-'. The editor had two rows, as host.seen shows further down, and
    // after it closes only the visible "Bäckerei Korn" is left in the object.
    EXPECT_EQ(adressen->Datenquelle()->recordCount(), 1);
    EXPECT_TRUE(DM1->qryAlleAnsprechpArtner->isActive());

    // After the leaving reasons the main window refills its remark lists.
    KatalogObjekt("EntlassgrundObjekt")->Bearbeiten();
    // The count covers both editors, so one call in total means that the refill happens once, not
    // after each of the two.
    EXPECT_EQ(refills, 1);

    SetCatalogHost(nullptr);
    KatalogHooks() = TKatalogHooks{};
    EXPECT_EQ(host.seen,
              QStringList({"Allgemeine Adressen bearbeiten (2 Zeilen)", "Entlassungsgründe bearbeiten (0 "
                                                                        "Zeilen)"}));
}

// Each test above runs once per backend, with the backend's name in the test name. Where a backend
// is not available, SetUp skips its half.
INSTANTIATE_TEST_SUITE_P(Backends, KatalogRegistry, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);
