// Certificate data of the report data module on a school database of either kind: the rule that
// sorts grade rows into subject groups, the group tables, the term and student change, and the
// teacher's lesson tables.

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "masterdata/facheigenschaften.h"
#include "reports/dmreports.h"
#include "reports/fachgruppen.h"
#include "reports/reportconnection.h"
#include "signin/settings.h"

namespace {

using dm1test::Kind;
using reports::FachgruppenZiel;

// ---- the rule

struct RegelFall
{
    // The members from kursart to nachpruefung are copied into the row handed to the rule;
    // kategorie and ziele are the answer expected from it. The table of cases fills them by
    // position, so a member inserted or moved here shifts the values of the rows below.
    const char *kursart;
    int gruppe;
    const char *statistik;
    const char *schulform;
    const char *prognose;
    bool warnung;
    bool nachpruefung;
    int kategorie;
    // The order counts: the targets are compared as one joined string, so the right tables in the
    // wrong sequence still fail the case.
    QList<FachgruppenZiel> ziele;
};

// Builds the expected targets of a case from pairs of table name and group heading. The index
// religion picks the target that must count as religion, -1 marks none; it is not checked against
// the length of the list. With {{"mdReli", ""}, {"mdAllgemein", ""}} and 1, mdAllgemein is flagged
// and mdReli is not.
QList<FachgruppenZiel> Z(std::initializer_list<std::pair<const char *, const char *>> l, int religion = -1)
{
    QList<FachgruppenZiel> out;
    // The group headings contain umlauts, so the literals are read as UTF-8 and not as Latin-1.
    for (const auto &[t, g] : l)
        out.append({QString::fromUtf8(t), QString::fromUtf8(g), false});
    if (religion >= 0)
        out[religion].zaehltAlsReligion = true;
    return out;
}

// Checks the rule by itself, without a database: the row goes in as plain values, and the category
// and the ordered target list come back in one result.
TEST(FachgruppenRegel, EveryCourseKindAndGroupKey)
{
    // For an ordinary course kind the category is the group key divided by 100 without the
    // remainder: 110 gives 1, 2500 gives 25, 15 gives 0. A key without a table, such as 120 or
    // 1600, has an empty target list. An elective kind can replace the category depending on the
    // school form: WPI with key 200 stays in 2 at GY and becomes 8 at R.
    const RegelFall faelle[] = {
        // ordinary course kinds by group key
        {"GK", 110, "D", "GY", "", false, false, 1, Z({{"mdDeutsch", ""}})},
        {"GK", 100, "E", "GY", "", false, false, 1, Z({{"mdFremdsprachen", ""}})},
        {"", 120, "", "R", "", false, false, 1, {}},
        {"PUK", 630, "SP", "R", "", false, false, 6, Z({{"mdSport", ""}})},
        {"", 10, "", "BK", "", false, false, 0, Z({{"mdAllgemein", ""}})},
        {"", 20, "", "BK", "", false, false, 0, Z({{"mdBerufsbezug", ""}})},
        {"", 30, "", "BK", "", false, false, 0, Z({{"mdDiff", ""}})},
        {"", 40, "", "BK", "", false, false, 0, Z({{"mdBerufspraktikum", ""}})},
        {"", 15, "", "BK", "", false, false, 0, {}},
        {"ewfa", 15, "", "BK", "", false, false, 0, Z({{"mdDiff", ""}})},
        {"", 200, "", "R", "", false, false, 2, Z({{"mdNW", ""}})},
        {"", 300, "", "R", "", false, false, 3, Z({{"mdGL", ""}})},
        {"", 400, "", "R", "", false, false, 4, Z({{"mdAL", ""}})},
        {"", 500, "", "R", "", false, false, 5, Z({{"mdKunst", ""}})},
        {"", 700, "", "R", "", false, false, 7, Z({{"mdMathe", ""}})},
        {"", 1200, "", "G", "", false, false, 12, Z({{"mdSprache", ""}})},
        {"", 1300, "", "G", "", false, false, 13, Z({{"mdSachunterricht", ""}})},
        {"", 1400, "", "G", "", false, false, 14, Z({{"mdFoerderunterricht", ""}})},
        {"", 1500, "", "G", "", false, false, 15, Z({{"mdMutterSprache", ""}})},
        {"", 1600, "", "G", "", false, false, 16, {}},
        {"", 1700, "", "BK", "", false, false, 17, Z({{"mdAbschlussarbeit", ""}})},
        {"", 1800, "", "BK", "", false, false, 18, Z({{"mdProjektarbeit", ""}})},
        {"", 1900, "", "BK", "", false, false, 19, Z({{"mdInformatik", ""}})},
        {"", 2500, "", "BK", "", false, false, 25, {}},
        // elective kinds
        {"wpii", 110, "", "GY", "", false, false, 8,
         Z({{"mdWPU", "Wahlpflichtunterricht"}, {"mdWP2", "WP2"}})},
        {"WPI", 200, "", "GY", "", false, false, 2, Z({{"mdWP1", "WP1"}, {"mdNW", ""}})},
        {"WPIGY", 300, "", "GY", "", false, false, 3, Z({{"mdWP1", "WP1"}, {"mdGL", ""}})},
        {"WPI", 200, "", "R", "", false, false, 8, Z({{"mdWPU", "Wahlpflichtunterricht"}, {"mdWP1", "WP1"}})},
        {"WP1", 200, "", "GE", "", false, false, 8,
         Z({{"mdWPU", "Wahlpflichtunterricht"}, {"mdWP1", "WP1"}})},
        {"WP2X", 200, "", "GE", "", false, false, 8,
         Z({{"mdWPU", "Wahlpflichtunterricht"}, {"mdWP2", "WP2"}})},
        {"WPX", 200, "", "GY", "", false, false, 8, Z({{"mdWPU", "Wahlpflichtunterricht"}})},
        {"FS3", 100, "", "GY", "", false, false, 8, Z({{"mdWPU", "Wahlpflichtunterricht"}})},
        {"F3", 100, "", "GY", "", false, false, 8, Z({{"mdWPU", "Wahlpflichtunterricht"}})},
        // other kinds
        {"ZUV", 110, "", "R", "", false, false, 10, Z({{"mdZUV", "Zusätzliche Unterrichtsveranstaltungen"}})},
        {"ZUVM", 110, "", "R", "", false, false, 10,
         Z({{"mdZUV", "Zusätzliche Unterrichtsveranstaltungen"}})},
        {"AGK", 110, "", "GE", "", false, false, 11, Z({{"mdAGK", "AngleichungsKurse"}})},
        {"AGGT", 110, "", "GE", "", false, false, 20, Z({{"mdAGGT", "Arbeitsgemeinschaften"}})},
        {"VTF", 110, "", "GY", "", false, false, 21, Z({{"mdVertiefungsKurse", "Vertiefungsfächer"}})},
        {"GK", 110, "VX", "GY", "", false, false, 21, Z({{"mdVertiefungsKurse", "Vertiefungsfächer"}})},
        {"PJK", 110, "", "GY", "", false, false, 22, Z({{"mdProjektKurse", "ProjektKurse"}})},
        {"GK", 110, "PX", "GY", "", false, false, 22, Z({{"mdProjektKurse", "ProjektKurse"}})},
        {"VTF", 110, "PX", "GY", "", false, false, 22, Z({{"mdProjektKurse", "ProjektKurse"}})},
        {"EGS1", 110, "", "GE", "", false, false, 23, Z({{"mdEGS", "ErgänzungsStunden"}})},
        {"EGSN", 110, "", "GE", "", false, false, 23, Z({{"mdEGS", "ErgänzungsStunden"}})},
        {"EES", 110, "", "GE", "", false, false, 23, Z({{"mdEGS", "ErgänzungsStunden"}})},
        // religion
        {"", 900, "KR", "R", "", false, false, 9, Z({{"mdReli", ""}}, 0)},
        {"", 900, "PP", "R", "", false, false, 9, Z({{"mdReli", ""}})},
        {"", 900, "ER", "BK", "", false, false, 9, Z({{"mdReli", ""}, {"mdAllgemein", ""}}, 1)},
        // warnings, re-examinations and prognoses come first, in that order
        {"", 110, "D", "R", "1", true, true, 1,
         Z({{"mdWarnungen", "Warnungen"},
            {"mdNachpruefungen", ""},
            {"mdPrognose", "Prognose"},
            {"mdDeutsch", ""}})},
        {"WPI", 200, "", "GY", "", true, false, 2,
         Z({{"mdWP1", "WP1"}, {"mdWarnungen", "Warnungen"}, {"mdNW", ""}})},
    };
    for (const RegelFall &f : faelle) {
        // A new row for each case, so that a warning or prognosis set by one case cannot leak into
        // the next.
        reports::FachgruppenZeile z;
        z.kursart = QString::fromUtf8(f.kursart);
        z.fachgruppeId = f.gruppe;
        z.statistikKrz = QString::fromUtf8(f.statistik);
        z.schulform = QString::fromUtf8(f.schulform);
        z.prognose = QString::fromUtf8(f.prognose);
        z.warnung = f.warnung;
        z.nachpruefung = f.nachpruefung;
        const reports::FachgruppenEinordnung e = reports::FachgruppenEinordnen(z);
        // Names the case in a failure message by its inputs, for example "WPI/200//GY" for an
        // empty statistics key. Prognosis and the two flags are left out of it.
        const std::string was =
            std::string(f.kursart) + "/" + std::to_string(f.gruppe) + "/" + f.statistik + "/" + f.schulform;
        // A mismatch is recorded and the loop goes on, so one run reports all the cases that
        // deviate.
        EXPECT_EQ(e.kategorie, f.kategorie) << was;
        // Both target lists are flattened to text of the form table[heading], with a star for a
        // target that counts as religion. The KR case at R becomes "mdReli[]*", the PP case
        // "mdReli[]". A failure then prints readable text, and table, heading, flag and order are
        // compared in one step.
        QStringList ist, soll;
        for (const FachgruppenZiel &zl : e.ziele)
            ist << zl.tabelle + QLatin1Char('[') + zl.gruppenText + QLatin1Char(']') +
                       (zl.zaehltAlsReligion ? QStringLiteral("*") : QString());
        for (const FachgruppenZiel &zl : f.ziele)
            soll << zl.tabelle + QLatin1Char('[') + zl.gruppenText + QLatin1Char(']') +
                        (zl.zaehltAlsReligion ? QStringLiteral("*") : QString());
        EXPECT_EQ(ist.join(u' ').toStdString(), soll.join(u' ').toStdString()) << was;
    }
}

// Pins the columns of the group tables by name, type, size and position. A column added to the
// tables has to be added to the list here at the same place.
TEST(FachgruppenRegel, TheTablesFieldsInOrder)
{
    const char *const erwartet[] = {
        "ZeugnisBezeichnung:S130",
        "Fach_ID:I",
        "Fachgruppe_ID:I",
        "Sortierung:I",
        "Fachgruppe:S80",
        "NotenKrz:S2",
        "NotenKrzQuartal:S2",
        "Kursart:S20",
        "NotenKlartext:S60",
        "FachKrz:S20",
        "LELS:M",
        "Fachlehrer:S10",
        "UeZeugnisBezeichnung:S130",
        "Hochrechnung:I",
        "AbschlussJahr:S2",
        "VorherAbgeschl:S1",
        "Gewichtung:I",
        "NotenPunkte:S3",
        "KursBez:S128",
        "IstSchriftlich:S1",
        "IstSchriftlichBA:S1",
        "FehlStd:I",
        "uFehlStd:I",
        "Lernfelder:M",
        "Wochenstunden:I",
        "NoteAbschlussBA:S2",
        "Aufgabenfeld:S2",
        "KursZeugnisBez:S130",
        "Zusatzkraft:S10",
        "GewichtungFHR:I",
        "GewichtungAB:I",
        "GewichtungBB:I",
        "SchriftlichAB:S1",
        "SchriftlichBB:S1",
        "GymOSFach:S1",
        "IstFremdsprache:S1",
        "Umfang:S1",
        "StatistikKrz:S2",
    };
    // The module is built without a connection, so creating the group tables must not depend on an
    // open database.
    TdmReports dm;
    dm.FachgruppenTabellenAnlegen();
    ASSERT_EQ(reports::FachgruppenNamen().size(), 36);
    // Table and data source are found by putting "md" or "ds" before the same group name, so both
    // lookups hang on the names this list returns.
    for (const QString &gruppe : reports::FachgruppenNamen()) {
        db::MemTable *t = dm.FachgruppenTabelle(QStringLiteral("md") + gruppe);
        ASSERT_TRUE(t) << gruppe.toStdString();
        QStringList ist;
        for (int i = 0; i < t->fieldCount(); ++i) {
            const db::Field *f = t->field(i);
            // Turns a field back into the notation of the expected list. Whatever is not integer,
            // memo or date-time falls through to S with its size, so a field of some other type
            // shows up as a wrong text entry and fails the comparison.
            const QString typ = f->dataType() == db::FieldType::Integer    ? QStringLiteral("I")
                                : f->dataType() == db::FieldType::WideMemo ? QStringLiteral("M")
                                : f->dataType() == db::FieldType::DateTime
                                    ? QStringLiteral("D")
                                    : QStringLiteral("S%1").arg(f->size());
            ist << f->fieldName() + QLatin1Char(':') + typ;
        }
        QStringList soll;
        for (const char *e : erwartet)
            soll << QString::fromLatin1(e);
        // The two special tables carry their own column behind the common ones, so it is appended
        // last.
        if (gruppe == u"Warnungen")
            soll << QStringLiteral("Warndatum:D");
        if (gruppe == u"Prognose")
            soll << QStringLiteral("Prognose:S1");
        EXPECT_EQ(ist, soll) << gruppe.toStdString();
        db::DataSource *ds = dm.DataSourceByName(QStringLiteral("ds") + gruppe);
        ASSERT_TRUE(ds) << gruppe.toStdString();
        // The data source must point at the very table found above, not at another one with equal
        // columns, hence the comparison of pointers.
        EXPECT_EQ(ds->dataset(), t);
    }
    EXPECT_TRUE(dm.MemtablesCreated());
    // The rule spells its target mdSport, the lookup here mdSpOrt. The term-change test finds the
    // sport row under this second spelling, so both have to lead to the same table.
    EXPECT_TRUE(dm.FachgruppenTabelle(QStringLiteral("mdSpOrt")));
    // The rule does name mdInformatik as the target for key 1900, but no table answers to it.
    // Whoever looks up a target of the rule must therefore expect a null pointer.
    EXPECT_FALSE(dm.FachgruppenTabelle(QStringLiteral("mdInformatik")));
}

// ---- on the database

class ZeugnisdatenTest : public testing::TestWithParam<Kind>
{
protected:
    // Prepares the school in a fixed order: data, report connection, message handler, settings,
    // and then the module that uses them. GTEST_SKIP and a failed ASSERT leave this method early;
    // the test body is then not run, but TearDown still is, possibly with dm still null.
    void SetUp() override
    {
        // the subject properties stay read from the database of the test before otherwise
        FachEigenschaftenFreigeben();
        QString skip;
        // A null result has two meanings. With a text in skip this kind of database is not
        // available and the test is skipped; without one it is a failure.
        school = dm1test::sharedSchool(GetParam(), &skip);
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        // Term 12 is the current one, term 11 the one before. Student 1 carries nearly all the
        // grade cases in term row 101, student 2 one grade and the guardian, student 3 has no term
        // row at all, and student 4 has status 8 with rows in both terms. Many expected values
        // below depend on these numbers, so change a row together with the tests that count it.
        const QStringList rows = {
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
            "Schuljahresabschnitts_ID) VALUES (1, '123456', 'GY', 2, 1, 12)",
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (11, 2025, 1), (12, 2025, 2)",
            "INSERT INTO Klassen (ID, Klasse, Sichtbar) VALUES (1, '7a', '+'), (2, '8b', '+')",
            "INSERT INTO K_Lehrer (ID, Kuerzel, Sichtbar) VALUES (1, 'AB', '+'), (2, 'CD', '+')",
            "INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, Gesperrt, Schuljahresabschnitts_ID) "
            "VALUES "
            "(1, 'Zander', 'Uwe', 2, '-', '-', 12), (2, 'Adam', 'Eva', 2, '-', '-', 12), "
            "(3, 'Ohne', 'Abschnitt', 2, '-', '-', 12), (4, 'Weg', 'Gegangen', 8, '-', '-', 12)",
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID, "
            "WechselNr, SemesterWertung, Jahr, Abschnitt, ASDSchulgliederung, NPV_Fach_ID, Zertifikate) "
            "VALUES "
            "(101, 1, 12, 1, 0, '+', 2025, 2, 'GY', 5, 'A;ZZ;B'), (102, 2, 12, 2, 0, '+', 2025, 2, 'GY', "
            "NULL, "
            "NULL), (103, 4, 11, 1, 0, '+', 2025, 1, 'GY', NULL, NULL), (104, 4, 12, 1, 0, '+', 2025, 2, "
            "'GY', "
            "NULL, NULL)",
            "INSERT INTO K_Zertifikate (Kuerzel, Bezeichnung) VALUES ('A', 'Erste Hilfe'), ('B', "
            "'Streitschlichter')",
            // subject keys: 110 German, 100 languages, 630 sport, 10 general, 15 none, 900 religion
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, ZeugnisBez, StatistikKrz, "
            "Zeugnisdatenquelle_ID, Sortierung, Sichtbar) VALUES "
            "(1, 'D', 'Deutsch', 'Deutsch', 'D', 110, 1, '+'), (2, 'E', 'Englisch', 'Englisch', 'E', 100, 2, "
            "'+'), "
            "(3, 'SP', 'Sport', 'Sport', 'SP', 630, 9, '+'), (4, 'PO', 'Politik', 'Politik', 'PK', 10, 4, "
            "'+'), "
            "(5, 'X', 'Sonstiges', 'Sonstiges', 'XX', 15, 5, '+'), (6, 'IF', 'Informatik', 'Informatik', "
            "'IF', "
            "200, 6, '+'), (7, 'PP', 'Philosophie', 'Praktische Philosophie', 'PP', 900, 7, '+'), (8, 'M', "
            "'Mathe', 'Mathematik', 'M', 700, 3, '+')",
            "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, Kursart, Warnung, "
            "Prognose, "
            "Sortierung, AufZeugnis, Fachlehrer_ID, Wochenstunden) VALUES "
            "(1001, 101, 1, '2-', 'PUK', '-', NULL, 1, '+', 1, 4), (1002, 101, 2, '3', 'PUK', '-', NULL, 2, "
            "'+', 1, "
            "4), (1003, 101, 3, '1', 'PUK', '-', '1', 3, '+', 2, 3), (1004, 101, 4, '2', 'PUK', '-', NULL, "
            "4, '+', "
            "2, 2), (1005, 101, 5, '4', 'PUK', '-', NULL, 5, '+', 2, 1), (1006, 101, 6, '2', 'wpii', '-', "
            "NULL, "
            "6, '+', 2, 3), (1007, 101, 7, '3', 'PUK', '-', NULL, 7, '+', 2, 2), (1008, 101, 8, '', 'PUK', "
            "'+', "
            "NULL, 8, '+', 1, 4), (1009, 102, 1, '1', 'PUK', '-', NULL, 1, '+', 1, 4), (1010, 103, 1, '2', "
            "'PUK', "
            "'-', NULL, 1, '+', 1, 5), (1011, 104, 1, '2', 'PUK', '-', NULL, 1, '+', 1, 3)",
            "UPDATE SchuelerLeistungsdaten SET Warndatum='2025-11-20 00:00:00' WHERE ID=1008",
            "INSERT INTO SchuelerErzAdr (ID, Schueler_ID, Name1, ErzAnschreiben, Sortierung) VALUES "
            "(201, 2, 'Adam Mutter', '+', 1)",
            "INSERT INTO Kurse (ID, KurzBez, ASDJahrgang, WochenStd, Lehrer_ID, WochenstdKL, KursartAllg, "
            "Schuljahresabschnitts_ID, Fach_ID) VALUES (31, 'D-GK1', '10', 3, 1, 3, 'GK', 12, 1), "
            "(32, 'E-LK1', '10', 5, 2, 5, 'LK', 12, 2), (33, 'M-leer', '10', 2.6, 1, 2, 'GK', 12, 8)",
            "INSERT INTO KursLehrer (Kurs_ID, Lehrer_ID, Anteil) VALUES (31, 1, 1), (32, 1, 2)",
        };
        // Executed one by one, so that a failure shows the statement concerned next to the
        // database's message.
        for (const QString &sql : rows)
            ASSERT_TRUE(school->conn.execute(sql))
                << sql.toStdString() << school->conn.lastErrorText().toStdString();
        // Grades that belong to course 32. The grade query set further down takes rows without a
        // course, so these stay out of the group tables and serve the course counts: two with LK1
        // and one with GKS make a course size of 3.
        ASSERT_TRUE(school->conn.execute(
            QStringLiteral("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID, Kursart, "
                           "NotenKrz) VALUES (2001, 101, 2, 32, 'LK1', '3'), (2002, 101, 2, 32, 'LK1', '2'), "
                           "(2003, 102, 2, 32, 'GKS', '1')")));
        QString error;
        // The module gets two connections: this one, derived from the school's, and the school's
        // own connection as the second argument further down.
        report = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Collects the messages and answers them with OK, so no dialog can block the run. The
        // handler is global and captures this fixture, which is why TearDown has to remove it.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        // Creates the global TessilSettings, through which the tests switch the certificate
        // options.
        createTessilSettings();
        dm = std::make_unique<TdmReports>(report.get(), &school->conn);
        dm->Initialisieren();
        // the class and school structure of the current term, as the main window's list gives them
        dm->SetUserSQLText(QStringLiteral(
            "SELECT Schueler.*, LA.Klassen_ID, LA.ASDSchulgliederung FROM Schueler LEFT JOIN "
            "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=Schueler.ID AND "
            "LA.Schuljahresabschnitts_ID=Schueler.Schuljahresabschnitts_ID AND LA.WechselNr=0 WHERE "
            "Schueler.Status in (2,6,8) ORDER BY Schueler.ID"));
        // the grade rows with the subject columns the grade-row fields would compute
        dm->ReportSQLHolder().SetSQL(
            QStringLiteral("DMR"), QStringLiteral("qrySchuelerLeistungen"),
            QStringLiteral("SELECT LD.*, F.FachKrz, F.ZeugnisBez, F.StatistikKrz, F.Zeugnisdatenquelle_ID AS "
                           "Fachgruppe_ID, F.Sortierung AS SortierungFG FROM SchuelerLeistungsdaten LD, "
                           "EigeneSchule_Faecher F WHERE F.ID=LD.Fach_ID AND LD.Kurs_ID IS NULL AND "
                           "LD.Abschnitt_ID=$ ORDER BY LD.Sortierung"),
            QStringLiteral("I"));
    }
    // Takes things down against the order of SetUp: the module goes first, while settings and
    // message handler still exist. The handler is removed last because it writes into a member of
    // this fixture.
    void TearDown() override
    {
        dm.reset();
        FachEigenschaftenFreigeben();
        destroyTessilSettings();
        util::SetMessageDialogHandler({});
    }

    // Plays the part of a template by naming the datasets it uses. The names are added to those
    // already registered in the same test; nothing is removed.
    void registrieren(std::initializer_list<const char *> namen)
    {
        for (const char *n : namen)
            dm->ActiveDatasets().append(QString::fromLatin1(n));
    }
    // Runs the student query for this one ID and then moves to the record. It returns false if
    // either step fails. The dependent data are not loaded yet; that takes the SchuelerWechsel
    // that the tests call afterwards.
    bool schuelerWaehlen(int id)
    {
        if (!dm->AbfrageAufMarkierteSchueler(QString::number(id)))
            return false;
        return dm->DatensatzZeigeRPositionieren(id);
    }
    // Reads one column over all rows as text. A missing dataset, a closed one and an empty one all
    // give an empty list, so a test that must tell them apart has to ask isActive as well.
    static QStringList spalte(db::Dataset *d, const char *feld)
    {
        QStringList out;
        if (!d || !d->isActive())
            return out;
        for (d->first(); !d->eof(); d->next())
            out << d->fieldByName(QString::fromLatin1(feld))->asString();
        // Back to the first row, because tests read fields directly after this call and the loop
        // has left the dataset behind its last row.
        d->first();
        return out;
    }
    // Reads a group table through its own lookup; without a field it gives the certificate names,
    // which show what subjects landed in the group and in what order.
    QStringList gruppe(const char *name, const char *feld = "ZeugnisBezeichnung")
    {
        return spalte(dm->FachgruppenTabelle(QString::fromLatin1(name)), feld);
    }

    // Handed out by sharedSchool and not owned here; the fixture neither closes nor deletes it.
    dm1test::SchoolDb *school = nullptr;
    // Declared before dm, so that the module, which holds a raw pointer to this connection, would
    // also be destroyed before it by the members' own order.
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    QStringList messages;
};

// Follows the grades of student 1 from the database through the rule into the group tables, then
// reloads the same term with another setting, and finally moves to student 2 to see that nothing
// is left over.
TEST_P(ZeugnisdatenTest, TermChangeSortsGradesIntoTheGroups)
{
    dm->ZeugnisDatenquellenOeffnen();
    registrieren({"mtblSchuelerZertifikate"});
    // With this setting a student without a counting religion grade gets the placeholder row. The
    // second setting, off at first, keeps a subject with an empty grade out of its group.
    TessilSettings->FReligionImmerAufZeugnis = true;
    TessilSettings->FAlleFaecherAufZeugnis = false;
    ASSERT_TRUE(schuelerWaehlen(1));
    dm->SchuelerWechsel();

    EXPECT_EQ(gruppe("mdDeutsch"), QStringList{"Deutsch"});
    EXPECT_EQ(gruppe("mdFremdsprachen"), QStringList{"Englisch"});
    EXPECT_EQ(gruppe("mdSpOrt"), QStringList{"Sport"});
    // The placeholder stands before Politik, whose key 10 leads into the general group. It appears
    // here as well as in the religion block.
    EXPECT_EQ(gruppe("mdAllgemein"), (QStringList{"Religionslehre", "Politik"}));
    // "wpii" at a Gymnasium: elective block and WP2, not WP1
    EXPECT_EQ(gruppe("mdWPU"), QStringList{"Informatik"});
    EXPECT_EQ(gruppe("mdWP2"), QStringList{"Informatik"});
    EXPECT_EQ(gruppe("mdWP1"), QStringList());
    EXPECT_EQ(gruppe("mdWPU", "Fachgruppe"), QStringList{"Wahlpflichtunterricht"});
    // "PP" is in the religion block but does not count: the placeholders follow
    EXPECT_EQ(gruppe("mdReli"), (QStringList{"Religionslehre", "Praktische Philosophie"}));
    EXPECT_EQ(gruppe("mdReli", "Fachgruppe").first(), QStringLiteral("Religion"));
    // The placeholder has no grade, so twenty dashes stand where the grade would be in words.
    EXPECT_EQ(gruppe("mdReli", "NotenKlartext").first(), QString(20, QLatin1Char('-')));
    EXPECT_EQ(gruppe("mdReli", "Fachgruppe_ID").first(), QStringLiteral("0"));
    // the warning with an empty grade is warned, but not in its subject group
    EXPECT_EQ(gruppe("mdWarnungen"), QStringList{"Mathematik"});
    // The grade of row 1008 is an empty string in the database; the table shows it as two dashes.
    EXPECT_EQ(gruppe("mdWarnungen", "NotenKrz"), QStringList{"--"});
    // Reads the current record directly, which works because the calls before it have left the
    // table on its first row. The date comes from the separate UPDATE in SetUp.
    EXPECT_EQ(dm->FachgruppenTabelle(QStringLiteral("mdWarnungen"))
                  ->fieldByName(QStringLiteral("Warndatum"))
                  ->asDate(),
              QDate(2025, 11, 20));
    // Key 700 would lead to mdMathe, but the empty grade keeps the row out as long as not every
    // subject is asked for.
    EXPECT_EQ(gruppe("mdMathe"), QStringList());
    // Subject 5 is the one named in NPV_Fach_ID of term row 101. Its key 15 has no table of its
    // own, so it shows up here through the re-examination alone.
    EXPECT_EQ(gruppe("mdNachpruefungen"), QStringList{"Sonstiges"});
    EXPECT_EQ(gruppe("mdPrognose", "Prognose"), QStringList{"1"});
    EXPECT_EQ(gruppe("mdDeutsch", "NotenKrz"), QStringList{"2-"});
    EXPECT_EQ(gruppe("mdDeutsch", "Wochenstunden"), QStringList{"4"});
    // certificates: the unknown middle code is skipped
    EXPECT_EQ(spalte(dm->MemTableByName(QStringLiteral("mtblSchuelerZertifikate")), "Bezeichnung"),
              (QStringList{"Erste Hilfe", "Streitschlichter"}));

    // the same row goes into its group once the setting asks for every subject
    TessilSettings->FAlleFaecherAufZeugnis = true;
    // Takes the ID of the term row, not that of the student. The student stays selected and just
    // the data of the term are loaded again, now under the changed setting.
    dm->Abschnittswechsel(101);
    EXPECT_EQ(gruppe("mdMathe", "NotenKlartext"), QStringList{QString(20, QLatin1Char('-'))});

    // the next student: the tables hold only that student's rows, no placeholder without the setting
    TessilSettings->FReligionImmerAufZeugnis = false;
    ASSERT_TRUE(schuelerWaehlen(2));
    dm->SchuelerWechsel();
    // One row with grade 1 proves that the tables were emptied: the "2-" of student 1 would
    // otherwise still stand before it.
    EXPECT_EQ(gruppe("mdDeutsch", "NotenKrz"), QStringList{"1"});
    EXPECT_EQ(gruppe("mdReli"), QStringList());
    EXPECT_EQ(gruppe("mdWarnungen"), QStringList());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Checks the loading on demand. Neither the certificate sources are opened nor a dataset
// registered at the start, and the test then adds one reason for loading after the other.
TEST_P(ZeugnisdatenTest, OnlyWhatTheTemplateUsesIsLoaded)
{
    ASSERT_TRUE(schuelerWaehlen(1));
    dm->SchuelerWechsel();
    // only the class follows the student
    EXPECT_TRUE(dm->QueryByName(QStringLiteral("qrySchKlasse"))->isActive());
    EXPECT_EQ(spalte(dm->QueryByName(QStringLiteral("qrySchKlasse")), "Klasse"), QStringList{"7a"});
    for (const char *name : {"qrySchuelerLernabschnitte", "qrySchuelerLeistungen", "qrySprachenfolge",
                             "qrySchuelerAbitur", "qrySchuelerBKFaecher", "qrySchErzAdr", "qrySchuelerAdr"})
        EXPECT_FALSE(dm->QueryByName(QString::fromLatin1(name))->isActive()) << name;

    // a term change without group tables or grade query asks for no grades
    registrieren({"qrySchuelerLernabschnitte"});
    dm->SchuelerWechsel();
    EXPECT_TRUE(dm->QueryByName(QStringLiteral("qrySchuelerLernabschnitte"))->isActive());
    EXPECT_FALSE(dm->QueryByName(QStringLiteral("qrySchuelerLeistungen"))->isActive());

    // the Abitur option loads its queries unregistered
    dm->SetAbitur(true);
    dm->SchuelerWechsel();
    for (const char *name : {"qrySprachenfolge", "qrySchuelerAbiFaecher", "qrySchuelerAbitur",
                             "qrySchuelerFHR", "qrySchuelerFHRFaecher"})
        EXPECT_TRUE(dm->QueryByName(QString::fromLatin1(name))->isActive()) << name;
    EXPECT_TRUE(dm->MemTableByName(QStringLiteral("mtSchuelerFHRFaecher"))->isActive());
}

// The template asks for the vocational tables, but the school's form is GY. The query behind them
// may open, while the tables must stay without rows.
TEST_P(ZeugnisdatenTest, VocationalTablesOnlyAtAVocationalCollege)
{
    registrieren({"mdSchuelerBKFaecher_BUE", "mdSchuelerBKFaecher_BB", "mdSchuelerBKFaecher_DIFF"});
    ASSERT_TRUE(schuelerWaehlen(1));
    dm->SchuelerWechsel();
    EXPECT_TRUE(dm->QueryByName(QStringLiteral("qrySchuelerBKFaecher"))->isActive());
    for (const char *t : {"mdSchuelerBKFaecher_BUE", "mdSchuelerBKFaecher_BB", "mdSchuelerBKFaecher_DIFF"}) {
        db::MemTable *m = dm->MemTableByName(QString::fromLatin1(t));
        // Closed and open but empty are both accepted, since neither gives the template a row to
        // print.
        EXPECT_TRUE(!m->isActive() || m->isEmpty()) << t;
    }
}

TEST_P(ZeugnisdatenTest, StudentWithoutTermAndGuardianMode)
{
    dm->ZeugnisDatenquellenOeffnen();
    ASSERT_TRUE(schuelerWaehlen(1));
    dm->SchuelerWechsel();
    // Makes sure there is something to clear; with tables that were empty from the start the check
    // after the change to student 3 would prove nothing.
    ASSERT_EQ(gruppe("mdDeutsch").size(), 1);
    ASSERT_TRUE(schuelerWaehlen(3));
    dm->SchuelerWechsel();
    for (const QString &g : reports::FachgruppenNamen())
        EXPECT_TRUE(dm->FachgruppenTabelle(QStringLiteral("md") + g)->isEmpty()) << g.toStdString();

    // outside guardian mode the guardian handler does nothing
    dm->ErzieherWechsel();
    // The student query still stands on student 3, so the handler has moved nothing.
    EXPECT_EQ(dm->qrySchueler()->fieldByName(QStringLiteral("ID"))->asInteger(), 3);

    // in guardian mode the guardian's student is loaded with the student's data
    dm->SetMainPipeline(mplErzieher);
    ASSERT_TRUE(dm->AbfrageAufMarkierteSchueler(QStringLiteral("2")));
    // Besides checking the guardian, this call leaves the guardian query on its first row, from
    // which ErzieherWechsel then has to find student 2.
    ASSERT_EQ(spalte(dm->qrySchErzAdr(), "Name1"), QStringList{"Adam Mutter"});
    dm->ErzieherWechsel();
    EXPECT_EQ(dm->qrySchueler()->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    EXPECT_EQ(spalte(dm->QueryByName(QStringLiteral("qrySchKlasse")), "Klasse"), QStringList{"8b"});
    EXPECT_EQ(gruppe("mdDeutsch", "NotenKrz"), QStringList{"1"});
}

// Loads the lesson tables for teacher 1 by teacher ID and term ID. The expected columns are
// parallel lists: the same position in each belongs to the same row.
TEST_P(ZeugnisdatenTest, TeachersClassAndCourseLessons)
{
    registrieren({"mdKlassenunterricht", "mdKursunterricht"});
    db::MemTable *kl = dm->MemTableByName(QStringLiteral("mdKlassenunterricht"));
    // current term: only active students count (student 4 has left)
    dm->KlassenunterrichtLaden(1, 12);
    EXPECT_EQ(spalte(kl, "Klasse"), (QStringList{"7a", "7a", "7a", "8b"}));
    EXPECT_EQ(spalte(kl, "Fach"), (QStringList{"D", "E", "M", "D"}));
    // Student 4 also has German with this teacher in class 7a, in row 1011. Counted along, the
    // first number would be 2.
    EXPECT_EQ(spalte(kl, "Schuelerzahl"), (QStringList{"1", "1", "1", "1"}));
    // a past term counts students whatever they are now
    dm->KlassenunterrichtLaden(1, 11);
    // In term 11 there is just row 1010, which belongs to student 4. It counts here with its 5
    // hours although the student's status is 8.
    EXPECT_EQ(spalte(kl, "Klasse"), QStringList{"7a"});
    EXPECT_EQ(spalte(kl, "WoStd"), QStringList{"5"});

    // lead and further teacher of D-GK1: two rows; an empty course counts 0; 2.6 hours round to 3
    db::MemTable *ku = dm->MemTableByName(QStringLiteral("mdKursunterricht"));
    dm->KursunterrichtLaden(1, 12);
    // The courses the teacher leads come first, then those from KursLehrer. D-GK1 stands in both
    // parts because teacher 1 is entered in both places.
    EXPECT_EQ(spalte(ku, "Kurs"), (QStringList{"D-GK1", "M-leer", "D-GK1", "E-LK1"}));
    // The size is counted by grade rows: two of the three in E-LK1 belong to the same term row
    // 101.
    EXPECT_EQ(spalte(ku, "KursGroesse"), (QStringList{"0", "0", "0", "3"}));
    EXPECT_EQ(spalte(ku, "LK1"), (QStringList{"0", "0", "0", "2"}));
    EXPECT_EQ(spalte(ku, "GKS"), (QStringList{"0", "0", "0", "1"}));
    // For a led course the share is WochenstdKL, here 3 and 2; for a further teacher it is Anteil,
    // here 1 and 2.
    EXPECT_EQ(spalte(ku, "Eigenanteil"), (QStringList{"3", "2", "1", "2"}));
    EXPECT_EQ(spalte(ku, "WochenStd"), (QStringList{"3", "3", "3", "5"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // unregistered: emptied and nothing read
    dm->ActiveDatasets().clear();
    dm->KursunterrichtLaden(1, 12);
    EXPECT_TRUE(ku->isEmpty());
}

// Goes through the conditions one by one: dataset not registered, registered with the right, a
// teacher without an entry, and registered without the right.
TEST_P(ZeugnisdatenTest, GradeModulePasswordOnlyWithTheRight)
{
    ASSERT_TRUE(school->conn.execute(QStringLiteral(
        "INSERT INTO LehrerNotenmodulCredentials (Lehrer_ID, Initialkennwort) VALUES (1, 'geheim-1')")));
    // not used by the template: nothing read, nothing said
    dm->DarfRecht = [](int) { return true; };
    EXPECT_EQ(dm->LehrerInitialkennwortZVQ(1), QString());
    registrieren({"qryLehrer"});
    int gefragt = 0;
    // The callback notes the number of the right asked for. It refers to a local variable and is
    // replaced further down, before that variable goes out of scope.
    dm->DarfRecht = [&gefragt](int recht) {
        gefragt = recht;
        return true;
    };
    EXPECT_EQ(dm->LehrerInitialkennwortZVQ(1), QStringLiteral("geheim-1"));
    EXPECT_EQ(gefragt, 92);
    // Teacher 2 has no row in the table. That gives an empty string and no message, unlike a
    // missing right.
    EXPECT_EQ(dm->LehrerInitialkennwortZVQ(2), QString());
    EXPECT_TRUE(messages.isEmpty());
    // without the right: empty, and the run says so once
    dm->DarfRecht = [](int) { return false; };
    // Asked twice on purpose: the comparison below expects exactly one message for both calls.
    EXPECT_EQ(dm->LehrerInitialkennwortZVQ(1), QString());
    EXPECT_EQ(dm->LehrerInitialkennwortZVQ(1), QString());
    EXPECT_EQ(messages, QStringList{"Zugangsdaten werden nur mit der nötigen Berechtigung gedruckt"});
    // The message must not carry the stored value along, so its text is searched for the beginning
    // of it.
    for (const QString &m : std::as_const(messages))
        EXPECT_FALSE(m.contains(u"geheim"));
}

// Runs the whole fixture once per kind of database; kindName puts the kind into the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, ZeugnisdatenTest, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

} // namespace
