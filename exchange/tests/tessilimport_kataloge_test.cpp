// Subjects, grade levels and classes read from exchange files into a real school database
// (SQLite file and the MariaDB test server), with the state's catalogues from the server's
// documents.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "exchange/tessilimport.h"
#include "exchange/tests/importkataloge.h"
#include "masterdata/tests/termfixtures.h"

namespace tessilimport_kataloge_test {

using importkatalog::dateiSchreiben;
using importkatalog::zeile;

// The tests write exchange files into `dir`, run an importer over that directory and compare whole
// tables afterwards. The importer gets its catalogues from `dm` and works in the term `sja`;
// `sja2` is a second term that a class line can name.
class KatalogImport : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The subject tests compare the complete table, so rows that are already there would break
        // the expected lists.
        for (const char *t : {"EigeneSchule_Faecher", "K_Ort"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from ") + QString::fromLatin1(t)));
        ASSERT_TRUE(dir.isValid());
        importkatalog::laden(dm);
        // A fatal assertion inside laden() ends that helper and not SetUp, hence the separate
        // check.
        if (HasFatalFailure())
            return;
        sja = fx().term(2024, 1);
        sja2 = fx().term(2024, 2);
        fx().linkTerms();
        // The grade level lines refer to this branch as "***"; "ZZZ" is left unknown on purpose of
        // the rejection test.
        fx().branch(QStringLiteral("***"), QStringLiteral("GY"));
    }
    void TearDown() override
    {
        // Lifts the refusals set by verweigern() before the base class cleans up. It also runs for
        // tables that a test did not block, and is left out after a skip.
        if (!IsSkipped())
            for (const char *t : {"EigeneSchule_Faecher", "EigeneSchule_Jahrgaenge", "Klassen"})
                importkatalog::zulassen(conn(), QString::fromLatin1(t));
        termfix::TermDbTest::TearDown();
    }

    std::unique_ptr<TTessilImport> importer(const QString &schulform = QStringLiteral("GY"))
    {
        // The importer keeps pointers to the fixture's connection and `dm`, so it must not outlive
        // the test. DateiListe names three kinds, but a test may write fewer files: those that are
        // absent draw no message.
        auto imp = std::make_unique<TTessilImport>(&conn(), isMariaDb() ? QStringLiteral("MYSQL")
                                                                        : QStringLiteral("SQLITE"));
        imp->REST = &dm;
        imp->SJAbschnitt_ID = sja;
        imp->Schulform = schulform;
        imp->DateiListe = {QStringLiteral("Fächer"), QStringLiteral("Jahrgänge"), QStringLiteral("Klassen")};
        return imp;
    }

    QStringList zeilen(const QString &sql) { return importkatalog::zeilen(conn(), sql); }

    QTemporaryDir dir;
    rest::TDM_REST dm;
    int sja = 0, sja2 = 0;
};

TEST_P(KatalogImport, SubjectsKeysDefaultsAndFallbacks)
{
    fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                {"FachKrz", "StatistikKrz", "Bezeichnung", "Zeugnisbez", "IstSprache", "Sichtbar"},
                {"F", "F", "Französisch", "Alt", "-", "-"});
    fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                {"FachKrz", "StatistikKrz", "Bezeichnung", "Zeugnisbez"}, {"D", "D", "Deutsch", "Deutsch Z"});
    dateiSchreiben(dir.filePath(QStringLiteral("Faecher.dat")),
                   {QStringLiteral("InternKrz|StatistikKrz|Bezeichnung|..."), zeile({"X", "D", "zehn"}, 10),
                    zeile({"E", "e5", "Englisch"}, 9),
                    zeile({"M", "M", "Mathematik", "Mathe", "Mathe Ü", "E", "7", "8", "2"}, 9),
                    zeile({"XX", "q9", "Unbekannt"}, 9),
                    zeile({"F", "", "Französisch neu", "", "", "", "x", "y", "z"}, 20), zeile({"D"}, 21),
                    zeile({"L", "L6", "Latein"}, 9)});
    auto imp = importer();
    imp->Importieren(dir.path());
    EXPECT_LISTE_EQ(
        imp->Meldungen(),
        (QStringList{QStringLiteral("Fächer : Falsche Anzahl von Trennzeichen (10) in Zeile 2"),
                     QStringLiteral("Fächer : Hinweis: Falsches Statistik-Kürzel (Q9) in Zeile 5")}));
    // The map key is the first column, the value the others joined by "|", with "-null-" for NULL.
    // Keys are stored in capitals, so "e5" becomes E5, and E5 and L6 mark the subject as a
    // language. The last three columns are filled for new subjects and stay NULL in the existing F
    // and D.
    const QMap<QString, QString> erwartet = {
        {"E", "E5|Englisch|Englisch|Englisch|D|3|3|1|+|+|+|+|-|-"},
        {"M", "M|Mathematik|Mathe|Mathe Ü|E|7|8|2|-|+|+|+|-|-"},
        {"XX", "-null-|Unbekannt|Unbekannt|Unbekannt|D|5|5|1|-|+|+|+|-|-"},
        // The stored key makes the language; the row keeps its visibility.
        {"F", "F|Französisch neu|Französisch neu|Französisch neu|D|6|6|1|+|-|+|-null-|-null-|-null-"},
        // The empty designation clears it, and both certificate designations with it.
        {"D", "D|-null-|-null-|-null-|D|7|7|1|-|+|+|-null-|-null-|-null-"},
        {"L", "L6|Latein|Latein|Latein|D|8|8|1|+|+|+|+|-|-"},
    };
    EXPECT_LISTE_EQ(zeilen(QStringLiteral(
                        "select FachKrz, StatistikKrz, Bezeichnung, Zeugnisbez, UeZeugnisbez, "
                        "Unterichtssprache, Sortierung, SortierungS2, Gewichtung, IstSprache, Sichtbar, "
                        "Aenderbar, NachprErlaubt, IstSchriftlich, IstSchriftlichBA from "
                        "EigeneSchule_Faecher")),
                    importkatalog::liste(erwartet));
    importkatalog::spaltenDesSchemas(*imp);
}

TEST_P(KatalogImport, ARefusedSubjectEndsTheRunAndKeepsTheLinesBefore)
{
    importkatalog::verweigern(conn(), QStringLiteral("EigeneSchule_Faecher"), QStringLiteral("FachKrz"),
                              QStringLiteral("KAPUTT"));
    dateiSchreiben(dir.filePath(QStringLiteral("Faecher.dat")),
                   {QStringLiteral("Kopf"), zeile({"A", "", "Eins"}, 9), zeile({"KAPUTT", "", "Zwei"}, 9),
                    zeile({"B", "", "Drei"}, 9)});
    // This file is valid, so an empty grade level table at the end shows that the run stopped
    // before reaching it.
    dateiSchreiben(dir.filePath(QStringLiteral("Jahrgaenge.dat")),
                   {QStringLiteral("Kopf"), QStringLiteral("05|05|***")});
    auto imp = importer();
    try {
        imp->Importieren(dir.path());
        // Reached just when no exception came; without it the test would pass over a run that
        // ignored the error.
        ADD_FAILURE() << "the run went on";
    } catch (const TImportAbbruch &e) {
        EXPECT_TRUE(e.Text.startsWith(QStringLiteral("Fächer : Fehler beim Speichern in Zeile 3: ")))
            << e.Text.toStdString();
        EXPECT_TRUE(e.Text.contains(QStringLiteral("verweigert"))) << e.Text.toStdString();
    }
    EXPECT_LISTE_EQ(zeilen(QStringLiteral("select FachKrz, Bezeichnung from EigeneSchule_Faecher")),
                    QStringList{QStringLiteral("A=Eins")});
    EXPECT_EQ(fx().count(QStringLiteral("select count(*) from EigeneSchule_Jahrgaenge")), 0);
    // The exception must not leave a transaction open on the shared connection.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_P(KatalogImport, GradeLevelsByTheSchoolFormsCatalogue)
{
    // The existing row has its own sort number 40, which the import must keep; new rows get their
    // line number instead.
    const int q1 = fx().insert(QStringLiteral("EigeneSchule_Jahrgaenge"),
                               {"InternKrz", "ASDJahrgang", "ASDBezeichnung", "Sortierung", "Spaltentitel"},
                               {"Q1", "Q1", "alt", 40, "Q1"});
    dateiSchreiben(dir.filePath(QStringLiteral("Jahrgaenge.dat")),
                   {QStringLiteral("InternKrz|StatistikKrz|Gliederung"), QStringLiteral("05|05|***"),
                    QStringLiteral("Q1|Q2|***"), QStringLiteral("XY|99|***"), QStringLiteral("06|06|ZZZ"),
                    QStringLiteral("07|07"), QStringLiteral("E1|E1|")});
    auto imp = importer();
    imp->Importieren(dir.path());
    EXPECT_LISTE_EQ(imp->Meldungen(),
                    (QStringList{QStringLiteral("Jahrgänge : Falsches Jahrgangs-Kürzel (99) in Zeile 4"),
                                 QStringLiteral("Jahrgänge : Falsche Schulgliederung (ZZZ) in Zeile 5"),
                                 QStringLiteral("Jahrgänge : Falsche Anzahl von Trennzeichen (2) in Zeile 6"),
                                 QStringLiteral("Jahrgänge : Falsches Jahrgangs-Kürzel (E1) in Zeile 7")}));
    // An existing grade level keeps its statistics key and takes the designation of the new one.
    const QMap<QString, QString> erwartet = {
        {"05", "05|Jahrgang 05|+|2|+|05|***"},
        {"06", "06|Jahrgang 06|+|5|+|06|-null-"},
        {"Q1", "Q1|Qualifikationsphase 2|+|40|-null-|Q1|***"},
    };
    EXPECT_LISTE_EQ(
        zeilen(QStringLiteral("select InternKrz, ASDJahrgang, ASDBezeichnung, Sichtbar, Sortierung, "
                              "IstChronologisch, Spaltentitel, SGL from EigeneSchule_Jahrgaenge")),
        importkatalog::liste(erwartet));
    // New rows get IDs above the existing one. count() serves here to read a single number, not to
    // count.
    EXPECT_GT(fx().count(QStringLiteral("select min(ID) from EigeneSchule_Jahrgaenge where InternKrz<>'Q1'")),
              q1);
    importkatalog::spaltenDesSchemas(*imp);

    // Without the own school form no key is admitted.
    auto ohne = importer(QString());
    dateiSchreiben(dir.filePath(QStringLiteral("Jahrgaenge.dat")),
                   {QStringLiteral("Kopf"), QStringLiteral("08|08|***")});
    ohne->Importieren(dir.path());
    EXPECT_LISTE_EQ(ohne->Meldungen(),
                    QStringList{QStringLiteral("Jahrgänge : Falsches Jahrgangs-Kürzel (08) in Zeile 2")});
}

TEST_P(KatalogImport, ClassesTermsOptionsAndLookups)
{
    QMap<QString, int> jg = fx().gradeLevels(termfix::Form::GY);
    fx().lehrer(QStringLiteral("MUE"));
    fx().branch(QStringLiteral("A01"), QStringLiteral("BK"), 10);
    const int fachklasse = fx().tradeClass();
    termfix::Builder::ClassDef k7a{QStringLiteral("7a")};
    const int id7a = fx().klasse(sja, k7a);
    importkatalog::verweigern(conn(), QStringLiteral("Klassen"), QStringLiteral("Klasse"),
                              QStringLiteral("KAPUTT"));
    dateiSchreiben(dir.filePath(QStringLiteral("Klassen.dat")),
                   {QStringLiteral("InternBez|..."),
                    zeile({"5a", "05A", "Fünf a", "05", "6a", "MUE", "G", "PS", "***", "", "2024", "2"}, 12),
                    zeile({"5b", "", "", "05"}, 12), zeile({"5c", "", "", "", "", "NIX"}, 12),
                    zeile({"6a", "", "", "99"}, 12), zeile({"7a", "", "Neu"}, 12),
                    zeile({"", "", "ohne Namen"}, 12),
                    zeile({"9z", "", "", "", "", "", "", "", "", "", "2031", "1"}, 12), zeile({"KAPUTT"}, 12),
                    zeile({"BK1", "", "", "", "", "", "", "", "A01", "10-101-01"}, 12)});
    auto imp = importer();
    imp->Importieren(dir.path());
    EXPECT_LISTE_EQ(
        imp->Meldungen().mid(0, 2),
        (QStringList{QStringLiteral(
                         "Klassen : Die Lehrkraft \"NIX\" in Zeile 4 wurde in der Datenbank nicht gefunden"),
                     QStringLiteral("Klassen : Falscher Jahrgang (99) in Zeile 5")}));
    // An ASSERT, since at(2) follows. That message ends with the database's own text, so just its
    // beginning is compared.
    ASSERT_EQ(imp->Meldungen().size(), 3) << imp->Meldungen().join(u'\n').toStdString();
    EXPECT_TRUE(imp->Meldungen().at(2).startsWith(
        QStringLiteral("Klassen : Fehler beim Speichern einer Klasse in Zeile 9: ")))
        << imp->Meldungen().at(2).toStdString();
    const QString aktuell = QString::number(sja), zweites = QString::number(sja2);
    // The existing 7a takes the new designation but keeps its ASDKlasse, and the last two columns
    // stay NULL because they are filled for new classes.
    const QMap<QString, QString> erwartet = {
        {"5a", zweites + "|05A|Fünf a|" + QString::number(jg["05"]) + "|6a|G|PS|***|-null-|+|-|-"},
        {"5b", aktuell + "|-null-|-null-|" + QString::number(jg["05"]) +
                   "|-null-|-null-|-null-|-null-|-null-|+|-|-"},
        {"5c", aktuell + "|-null-|-null-|-null-|-null-|-null-|-null-|-null-|-null-|+|-|-"},
        {"6a", aktuell + "|-null-|-null-|-null-|-null-|-null-|-null-|-null-|-null-|+|-|-"},
        {"7a", aktuell + "|7a|Neu|-null-|-null-|-null-|-null-|-null-|-null-|+|-null-|-null-"},
        {"9z", aktuell + "|-null-|-null-|-null-|-null-|-null-|-null-|-null-|-null-|+|-|-"},
        {"BK1", aktuell + "|-null-|-null-|-null-|-null-|-null-|-null-|A01|" + QString::number(fachklasse) +
                    "|+|-|-"},
    };
    const QString abfrage = QStringLiteral(
        "select Klasse, Schuljahresabschnitts_ID, ASDKlasse, Bezeichnung, Jahrgang_ID, FKlasse, OrgFormKrz, "
        "Klassenart, ASDSchulformNr, Fachklasse_ID, Sichtbar, NotenGesperrt, SommerSem from Klassen");
    EXPECT_LISTE_EQ(zeilen(abfrage), importkatalog::liste(erwartet));
    EXPECT_EQ(fx().count(QStringLiteral("select Sortierung from Klassen where Klasse='5b'")), 3);
    EXPECT_EQ(fx().count(QStringLiteral("select count(*) from KlassenLehrer")), 0);
    importkatalog::spaltenDesSchemas(*imp);

    // Both options off: no new class, no change of a known one.
    dateiSchreiben(dir.filePath(QStringLiteral("Klassen.dat")),
                   {QStringLiteral("Kopf"), zeile({"8a", "", "Acht"}, 12), zeile({"7a", "", "Wieder"}, 12)});
    auto ohne = importer();
    // Despite their names, these two switches also govern classes: the first blocks the new 8a,
    // the second the change to 7a.
    ohne->SchuelerAnlegen = false;
    ohne->SchuelerAendern = false;
    ohne->Importieren(dir.path());
    EXPECT_TRUE(ohne->Meldungen().isEmpty()) << ohne->Meldungen().join(u'\n').toStdString();
    EXPECT_LISTE_EQ(zeilen(abfrage), importkatalog::liste(erwartet));
    // Read by the ID from the start of the test, this shows that 7a was updated in place and not
    // replaced by a new row.
    EXPECT_EQ(conn().scalar(QStringLiteral("select Bezeichnung from Klassen where ID=?"), {id7a}).toString(),
              QStringLiteral("Neu"));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, KatalogImport,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace tessilimport_kataloge_test
