// Certificate columns of the text export and the tab "Zeugnisdaten", on a small school with three
// students (one without a section row), four subjects, grade rows and two terms.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "exchange/textexport/zeugnisexport.h"
#include "exchange/textexport/zeugnistab.h"
#include "masterdata/tests/termfixtures.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/duallist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Names of the section details, in the order their columns take in the header. Two of them stand
// for several columns: KopfNoten gives AV_Leist, AV_Zuv and SV_Verant, FehlStunden gives two
// absence columns, so these 11 names yield 14 columns.
const QStringList kAlleAbschnittFelder{"Konferenzdatum",
                                       "ZeugnisDatum",
                                       "Versetzungsvermerk",
                                       "Folgeklasse",
                                       "Abschluss",
                                       "Abschluss Berufsbezogen",
                                       "ZeugnisBemerkung",
                                       "KopfNoten",
                                       "FehlStunden",
                                       "Arbeits- und Sozialhalten (ASV)",
                                       "Außerunterrichtliches Engagement (AUE)"};
// Compared one to one with the list the tab offers, so the order matters here. It is not the
// column order: Note stands fourth here but seventh among a subject's columns in the header.
const QStringList kAlleFachFelder{"Internes Kürzel",
                                  "Zeugnisbezeichnung",
                                  "Kursart",
                                  "Note",
                                  "Epochenunterricht",
                                  "Abgeschlossen in JG.",
                                  "Kurs",
                                  "Fach-Bemerkung",
                                  "Mahnung"};

// Each test gets the same freshly built school, and the expected strings in the tests depend on
// these rows. Changing a grade, date or remark in SetUp therefore means changing the literal
// export lines further down.
class ZeugnisExportTest : public termfix::TermDbTest
{
protected:
    static void SetUpTestSuite()
    {
        // DM_REST is a global shared with other suites, so an instance left over is dropped before
        // the new one is created and filled.
        rest::FreeDM_REST();
        rest::CreateDM_REST();
        rest::TDM_REST &dm = *rest::DM_REST;
        // The section row holds just the codes "V" and "HA9"; these two catalogue rows let the
        // export write "versetzt" and "Hauptschulabschluss" instead.
        dm.mtblVersVermerke->appendRow({"V", "versetzt", "V", 1, "GY", "V", QVariant(), QVariant()});
        dm.mtblPruefOrd_Optionen->appendRow({"GY", "APO-SI", "HA9", "", "", "A", "", "",
                                             "Hauptschulabschluss", "09", "", "", 1, QVariant(), QVariant()});
    }
    static void TearDownTestSuite()
    {
        rest::FreeDM_REST();
        termfix::TermDbTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Subjects and course types already present would show up next to the ones inserted below
        // and upset the expected lists.
        for (const char *t : {"EigeneSchule_Faecher", "EigeneSchule_Kursart"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
        vorjahr = fx().term(2023, 2);
        sja = fx().term(2024, 1);
        fx().linkTerms();
        fx().ownSchool("GY", sja);
        const int k5 = fx().klasse(sja, {"5a"});
        const int k6 = fx().klasse(sja, {"6a"});
        fachD = fach("D", "Deutsch");
        fachE = fach("E", "Englisch");
        // The blank in the abbreviation is deliberate test data: the subject list shows "M 1",
        // while the header must turn it into "M_1".
        fachM = fach("M 1", "Mathematik");
        fachKR = fach("KR", "Religion");
        // Grade rows store the short form "GK"; the export is expected to write the long form
        // "Grundkurs".
        fx().insert("EigeneSchule_Kursart", {"InternBez", "Kursart", "Sortierung"}, {"Grundkurs", "GK", 1});
        // The course has its own certificate name, which the export puts in place of the
        // subject's: "Englisch (Grundkurs)" instead of "Englisch".
        const int kurs =
            fx().insert("Kurse", {"KurzBez", "ZeugnisBez", "Schuljahresabschnitts_ID", "Fach_ID"},
                        {"E-GK1", "Englisch (Grundkurs)", sja, fachE});
        anna = fx().schueler("Anna", sja, "5a", 0);
        bert = fx().schueler("Bert", sja, "5a", 0);
        carl = fx().schueler("Carl", sja, "5a", 0);

        // Anna's main row of the term. The id of class 6a is stored as the following class and
        // comes out as the text "6a".
        termfix::Builder::SectionDef a{anna, sja, k5};
        a.versetzungKrz = "V";
        a.folgeklasseId = k6;
        const int abA = fx().section(a);
        // The remark carries a leading blank, a CR LF and a trailing LF and is expected as "Gut
        // mitgearbeitet", so breaks become blanks and the ends are trimmed. SV_Verant is left
        // unset to get an empty head grade beside "gut" and "sehr gut".
        EXPECT_TRUE(conn().execute(
            "update SchuelerLernabschnittsdaten set Konferenzdatum=?, Abschluss=?, ZeugnisBem=?, AV_Leist=?, "
            "AV_Zuv=?, SumFehlStd=?, SumFehlStdU=? where ID=?",
            {QDate(2024, 6, 20), "HA9", " Gut\r\nmitgearbeitet\n", "2", "1", 12, 3, abA}));
        // LELS is the source of the AUE column; the line break in ASV checks the same smoothing as
        // in the certificate remark.
        fx().insert("SchuelerLD_PSFachBem", {"Abschnitt_ID", "ASV", "LELS"},
                    {abA, "Zuverlässig\nund pünktlich", "Schulsanitäter"});
        // A later row of the same subject overwrites what it fills.
        zeile(abA, fachD, "4", {}, {}, "-", {}, "liest\r\nviel", "+");
        // Second German row: its grade "2-" replaces "4" and its "-" turns the warning back to
        // "Nein", but its remark is NULL, so "liest viel" from the first row stays.
        zeile(abA, fachD, "2-", {}, {}, "-", {}, {}, "-");
        // The one row with everything filled: course type, course, "+" for the epoch and warning
        // flags (written as "Ja") and the year "09".
        zeile(abA, fachE, "1+", "GK", kurs, "+", "09", {}, "+");
        // Religion is entered twice for Anna, once in the earlier term and once in a side row of
        // the current term (wechselNr 1). Neither may bring KR into the subject list of the
        // current term.
        const int abAlt = fx().section({anna, vorjahr, k5});
        zeile(abAlt, fachKR, "1", {}, {}, "-", {}, {}, "-");
        termfix::Builder::SectionDef nebenher{anna, sja, k5};
        nebenher.wechselNr = 1;
        zeile(fx().section(nebenher), fachKR, "2", {}, {}, "-", {}, {}, "-");

        const int abB = fx().section({bert, sja, k5});
        zeile(abB, fachD, "3", {}, {}, "-", {}, {}, "-");
        // "ZZ" is a code the export cannot translate. It comes out as "--" in points, as 20
        // hyphens in words and unchanged as a code.
        zeile(abB, fachM, "ZZ", {}, {}, "-", {}, {}, "-");
        // carl has no section row in the term.
        ids = QStringLiteral("%1,%2,%3").arg(anna).arg(bert).arg(carl);

        // Answers message boxes without a user and records their text, so that tests can check
        // which message came, or that none did.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                meldungen << m->Msg();
            return 1;
        });
    }
    void TearDown() override
    {
        // The answerer is global and its lambda holds this, so it must be removed before the
        // fixture object goes away.
        ui::setModalAnswerer({});
        termfix::TermDbTest::TearDown();
    }

    int fach(const QString &krz, const QString &bez)
    {
        return fx().insert("EigeneSchule_Faecher", {"FachKrz", "Bezeichnung", "ZeugnisBez", "Sichtbar"},
                           {krz, bez, bez, "+"});
    }
    // Argument names differ from the columns in places: epoche goes into VorherAbgeschl, which
    // feeds the epoch column, and jg into AbschlussJahrgang.
    void zeile(int abschnitt, int fach, const QString &note, const QString &kursart, const QVariant &kurs,
               const QString &epoche, const QString &jg, const QString &lernentw, const QString &warnung)
    {
        // Turns an empty text into NULL. The overwrite rule for repeated subjects depends on it,
        // since a NULL remark must leave the earlier one in place.
        auto n = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        fx().insert("SchuelerLeistungsdaten",
                    {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Kursart", "Kurs_ID", "VorherAbgeschl",
                     "AbschlussJahrgang", "Lernentw", "Warnung"},
                    {abschnitt, fach, note, n(kursart), kurs, epoche, n(jg), n(lernentw), warnung});
    }

    // The certificate object as an export sets it up: settings, subjects, preparation.
    std::unique_ptr<TZeugnisExpOrt> objekt(const QStringList &fachFelder, const QStringList &abschnittFelder,
                                           bool klartext = true, bool tendenz = true, bool punkte = false,
                                           bool datumBegrenzer = false, int datumsFormat = 0)
    {
        // Steps must keep this order: settings, then the student ids, then the subject list, which
        // fails without ids, and last the preparation. Header and values are asked for afterwards.
        auto x = std::make_unique<TZeugnisExpOrt>(&conn());
        TTextExportEinstellungen e;
        e.datumsBegrenzer = datumBegrenzer;
        e.datumsFormat = datumsFormat;
        e.zeugnis.aktiv = true;
        e.zeugnis.sjaId = sja;
        e.zeugnis.notenKlartext = klartext;
        e.zeugnis.tendenz = tendenz;
        e.zeugnis.punkte = punkte;
        e.zeugnis.faecherFelder = fachFelder;
        e.zeugnis.abschnittFelder = abschnittFelder;
        // All four subjects are requested, KR included. Whether one gets columns still depends on
        // a grade row of these students in the term.
        e.zeugnis.faecher = {fachD, fachE, fachM, fachKR};
        x->Einstellen(e, "GY");
        x->Schueler_IDs = ids;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in functions
        // returning void.
        EXPECT_TRUE(x->FaecherListeHolen()) << x->Fehler().toStdString();
        EXPECT_TRUE(x->Initialisieren()) << x->Fehler().toStdString();
        return x;
    }

    // Surroundings the tab would get from its host. The student ids are supplied through a
    // callback, so the tab sees the value of ids at the time it asks.
    TZeugnisTab::Umgebung umgebung(const QString &schulform = "GY")
    {
        TZeugnisTab::Umgebung u;
        u.schuelerIds = [this] { return ids; };
        u.einstellungen = [] { return TTextExportEinstellungen(); };
        // The position matters: tests choose index 0 for the current term and index 1 for the
        // earlier one.
        u.abschnitte = {{sja, "2024/25.1"}, {vorjahr, "2023/24.2"}};
        u.aktAbschnitt = sja;
        u.aktAbschnittBez = "2024/25.1";
        u.schulform = schulform;
        return u;
    }

    // Database ids, valid once SetUp has run.
    int sja = 0, vorjahr = 0, fachD = 0, fachE = 0, fachM = 0, fachKR = 0, anna = 0, bert = 0, carl = 0;
    QString ids;
    QStringList meldungen;
};

TEST_P(ZeugnisExportTest, SubjectsOfTheTermsMainRowsInAbbreviationOrderAndTheHeader)
{
    auto x = objekt(kAlleFachFelder, kAlleAbschnittFelder);
    QStringList krz;
    for (const TFachRec &f : x->Faecher)
        krz << f.FachKrz;
    // D and E come from Anna, D and M 1 from Bert.
    EXPECT_EQ(krz, QStringList({"D", "E", "M 1"})); // KR only in another term or a side row
    EXPECT_EQ(x->Anzahl(), 3);
    EXPECT_EQ(x->AnzahlAktiv(), 3);
    QStringList fach;
    // The fixed order of one subject's columns, whatever the order in which the details were
    // requested.
    for (const char *t : {"FachKrz", "ZeugnisBez", "Kursart", "Kurs", "FachBemerkung", "EpochenUnterricht",
                          "Note", "AbgeschlossenIn", "Mahnung"})
        fach << QString::fromUtf8(t);
    QStringList erwartet{"Konferenzdatum",
                         "ZeugnisDatum",
                         "Versetzungsvermerk",
                         "Folgeklasse",
                         "Abschluss",
                         "Abschluss Berufsbezogen",
                         "ZeugnisBemerkung",
                         "AV_Leist",
                         "AV_Zuv",
                         "SV_Verant",
                         "FehlStd. gesamt",
                         "FehlStd. UnEntschuldigt",
                         "ASV",
                         "AUE"};
    // The section's columns come first, then one complete block per subject: 14 + 3 * 9 = 41
    // columns.
    for (const char *k : {"D", "E", "M_1"})
        for (const QString &t : fach)
            erwartet << QString::fromUtf8(k) + "_" + t;
    EXPECT_EQ(x->Header(), "\"" + erwartet.join("\";\"") + "\"");

    // These members are changed after the preparation, and Header follows them at once. Points
    // rename the column Note to Punkte, and the inactive German loses its columns, leaving E and M
    // 1.
    x->AlsPunkte = true;
    x->Faecher[0].Aktiv = false;
    x->FachDetails = {fdNote};
    x->AbschnittDetails.clear();
    EXPECT_EQ(x->Header(), "\"E_Punkte\";\"M_1_Punkte\"");
}

TEST_P(ZeugnisExportTest, ValuesOfOneStudentWithWordsAndTendency)
{
    auto x = objekt(kAlleFachFelder, kAlleAbschnittFelder);
    // Without delimiters for dates, the missing certificate date is a bare empty field, while
    // missing texts are written as a pair of quotes.
    const QString abschnitt = "20.06.2024;;\"versetzt\";\"6a\";\"Hauptschulabschluss\";\"\";"
                              "\"Gut mitgearbeitet\";\"gut\";\"sehr gut\";\"\";\"12\";\"3\";"
                              "\"Zuverlässig und pünktlich\";\"Schulsanitäter\";";
    const QString d = "\"D\";\"Deutsch\";\"\";\"\";\"liest viel\";\"Nein\";\"gut (minus)\";\"\";\"Nein\";";
    const QString e = "\"E\";\"Englisch (Grundkurs)\";\"Grundkurs\";\"E-GK1\";\"\";\"Ja\";\"sehr gut "
                      "(plus)\";\"09\";\"Ja\";";
    // Anna has no row for M 1. Its columns still have to be filled to keep the line aligned with
    // the header, and the warning then reads "Nein" rather than empty.
    const QString m = "\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"Nein\"";
    EXPECT_EQ(x->ZeugnisDaten(anna), abschnitt + d + e + m);

    // Without a section row: empty values, delimiters only where they always go.
    x->FachDetails = {fdMahnung};
    // With codes instead of words the three head grades lose their quotes, which explains the
    // three bare fields after the remark in Carl's line.
    x->NoteAlsText = false;
    EXPECT_EQ(x->ZeugnisDaten(carl),
              ";;\"\";\"\";\"\";\"\";\"\";;;;\"\";\"\";\"\";\"\";\"Nein\";\"Nein\";\"Nein\"");
    EXPECT_TRUE(x->Fehler().isEmpty()) << x->Fehler().toStdString();
}

TEST_P(ZeugnisExportTest, GradeAsPointsWordsOrCode)
{
    // One combination of the grade options with the expected lines of both students; the columns
    // are D, E and M 1 in that order.
    struct Fall
    {
        bool punkte, klartext, tendenz;
        QString anna, bert;
    };
    // Points are written with two digits: "2-" gives 10, "1+" gives 15 and "3" gives "08". In
    // words the tendency is added in brackets, so "2-" is "gut (minus)" or just "gut". A subject
    // without a row stays empty in each case.
    const QList<Fall> faelle{
        {true, false, false, "\"10\";\"15\";\"\"", "\"08\";\"\";\"--\""},
        {false, true, true, "\"gut (minus)\";\"sehr gut (plus)\";\"\"",
         "\"befriedigend\";\"\";\"" + QString(20, '-') + "\""},
        {false, true, false, "\"gut\";\"sehr gut\";\"\"",
         "\"befriedigend\";\"\";\"" + QString(20, '-') + "\""},
        {false, false, true, "\"2-\";\"1+\";\"\"", "\"3\";\"\";\"ZZ\""},
    };
    for (const Fall &f : faelle) {
        // A new object per case, so no option carries over from the previous one.
        auto x = objekt({"Note"}, {}, f.klartext, f.tendenz, f.punkte);
        EXPECT_EQ(x->Header(), f.punkte ? "\"D_Punkte\";\"E_Punkte\";\"M_1_Punkte\""
                                        : "\"D_Note\";\"E_Note\";\"M_1_Note\"");
        EXPECT_EQ(x->ZeugnisDaten(anna), f.anna) << f.punkte << f.klartext << f.tendenz;
        EXPECT_EQ(x->ZeugnisDaten(bert), f.bert) << f.punkte << f.klartext << f.tendenz;
    }
}

TEST_P(ZeugnisExportTest, DatesWithAndWithoutDelimitersAndFormats)
{
    // Date options with the lines for Anna, who has a conference date but no certificate date, and
    // Carl, who has neither.
    struct Fall
    {
        bool begrenzer;
        int format;
        QString anna, carl;
    };
    // The formats for 20 June 2024 are 0 for 20.06.2024, 1 for 20062024, 2 for 20240620 and 3 for
    // 2024-06-20. The separator between the two columns remains even when both dates are empty.
    const QList<Fall> faelle{
        {false, 0, "20.06.2024;", ";"},
        {true, 0, "\"20.06.2024\";\"\"", "\"\";\"\""},
        {false, 1, "20062024;", ";"},
        {false, 2, "20240620;", ";"},
        {true, 3, "\"2024-06-20\";\"\"", "\"\";\"\""},
    };
    for (const Fall &f : faelle) {
        // The field is spelled "Zeugnisdatum" here and "ZeugnisDatum" in the list at the top; both
        // spellings must lead to the same column.
        auto x = objekt({}, {"Konferenzdatum", "Zeugnisdatum"}, true, false, false, f.begrenzer, f.format);
        EXPECT_EQ(x->Header(), "\"Konferenzdatum\";\"ZeugnisDatum\"");
        EXPECT_EQ(x->ZeugnisDaten(anna), f.anna) << f.format;
        EXPECT_EQ(x->ZeugnisDaten(carl), f.carl) << f.format;
    }
    auto nur = objekt({}, {"Konferenzdatum"});
    // A single empty column without delimiters yields an entirely empty line.
    EXPECT_EQ(nur->ZeugnisDaten(carl), "");
}

TEST_P(ZeugnisExportTest, RowsOfSubjectsNotListedAreIgnored)
{
    auto x = objekt({"Internes Kürzel", "Note"}, {});
    // The subject list is rebuilt for Bert alone, which removes English; the preparation has to
    // run again after it because the columns have changed.
    x->Schueler_IDs = QString::number(bert);
    ASSERT_TRUE(x->FaecherListeHolen());
    ASSERT_TRUE(x->Initialisieren());
    EXPECT_EQ(x->Header(), "\"D_FachKrz\";\"D_Note\";\"M_1_FachKrz\";\"M_1_Note\"");
    // anna's English row has no column; her German row fills the German ones.
    EXPECT_EQ(x->ZeugnisDaten(anna), "\"D\";\"gut (minus)\";\"\";\"\"");
}

TEST_P(ZeugnisExportTest, EmptyOrForeignStudentListRunsNoStatement)
{
    TZeugnisExpOrt x(&conn());
    x.SJA_ID = sja;
    // An old entry, to show that the list is cleared even when reading the subjects fails.
    QStringList liste{"alt"};
    x.SelectList = &liste;
    // Everything but a comma-separated list of numbers must be refused with an error text,
    // including a list with one bad part such as "1,x".
    for (const QString &kette :
         {QString(), QString(" , "), QString("%1) or (1=1").arg(anna), QString("1,x")}) {
        x.Schueler_IDs = kette;
        EXPECT_FALSE(x.FaecherListeHolen()) << kette.toStdString();
        EXPECT_TRUE(x.Faecher.isEmpty());
        EXPECT_TRUE(liste.isEmpty());
        EXPECT_FALSE(x.Fehler().isEmpty());
    }
    x.Schueler_IDs = "";
    x.FaecherListeHolen();
    EXPECT_EQ(x.Fehler(), "Keine Schüler ausgewählt");
    // Blanks around the ids and a trailing comma are accepted. Success after the failed calls also
    // shows that the object can be used again.
    x.Schueler_IDs = QStringLiteral(" %1 ,%2,").arg(anna).arg(bert);
    EXPECT_TRUE(x.FaecherListeHolen()) << x.Fehler().toStdString();
    EXPECT_EQ(liste, QStringList({"D", "E", "M 1"}));

    // The tab shows the message and leaves the list empty, the cursor restored.
    TZeugnisTab tab(&conn(), [this] {
        auto u = umgebung();
        u.schuelerIds = [] { return QString(); };
        return u;
    }());
    // Ticking the box makes the tab read the subjects, and that is where the missing students are
    // noticed.
    tab.chbxExpOrtZeugnisDaten->click();
    EXPECT_EQ(meldungen, QStringList({"Keine Schüler ausgewählt"}));
    EXPECT_EQ(tab.chlbxFaecher->count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(ZeugnisExportTest, TabOptionsAndSubjectTicks)
{
    TZeugnisTab tab(&conn(), umgebung());
    EXPECT_EQ(tab.edJahr->currentData().toInt(), sja);
    EXPECT_EQ(tab.edJahr->itemText(0), "2024/25.1");
    EXPECT_EQ(tab.dlExpFaecher->Verfuegbar(), kAlleFachFelder);
    // Offered for the school form BK but not for GY; the last part of this test checks the other
    // side.
    EXPECT_FALSE(tab.dlExpAbschnitt->Verfuegbar().contains("Abschluss berufsbezogen"));
    // On a string list, startsWith compares the whole first entry, so this means that "Abschluss"
    // heads the list.
    EXPECT_TRUE(tab.dlExpAbschnitt->Verfuegbar().startsWith("Abschluss"));
    // The options stay disabled until the certificate data is switched on, and are disabled again
    // when it is switched off.
    for (QCheckBox *b : {tab.chbxZeugnisRelevant, tab.chbxNoteAlsKlartext, tab.chbxPunkte, tab.chbxTendenz})
        EXPECT_FALSE(b->isEnabled());

    tab.chbxExpOrtZeugnisDaten->click();
    ASSERT_EQ(tab.chlbxFaecher->count(), 3);
    for (QCheckBox *b : {tab.chbxZeugnisRelevant, tab.chbxNoteAlsKlartext, tab.chbxPunkte, tab.chbxTendenz})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Klartext, points and tendency.
    EXPECT_TRUE(tab.chbxNoteAlsKlartext->isChecked());
    // Points exclude both other options: switching them on clears words and tendency, and
    // switching words on clears points. The two clicks here go from words, through words with
    // tendency, to points alone.
    tab.chbxTendenz->click();
    tab.chbxPunkte->click();
    EXPECT_FALSE(tab.chbxNoteAlsKlartext->isChecked());
    EXPECT_FALSE(tab.chbxTendenz->isChecked());
    tab.chbxNoteAlsKlartext->click();
    EXPECT_FALSE(tab.chbxPunkte->isChecked());
    tab.chbxTendenz->click();
    tab.chbxPunkte->click();
    tab.chbxPunkte->click(); // off again: the other two stay off
    EXPECT_FALSE(tab.chbxNoteAlsKlartext->isChecked());
    EXPECT_FALSE(tab.chbxTendenz->isChecked());

    // A tick is the subject's active flag; the menu sets all; the relevance option ticks all again.
    tab.chlbxFaecher->item(1)->setCheckState(Qt::Unchecked);
    // Row numbers of the list and positions in Faecher correspond, so row 1 is English in both.
    EXPECT_FALSE(tab.Export().Faecher.at(1).Aktiv);
    EXPECT_EQ(tab.Export().AnzahlAktiv(), 2);
    // The second entry of the context menu clears all ticks, the first sets them.
    tab.chlbxFaecher->actions().at(1)->trigger();
    EXPECT_EQ(tab.Export().AnzahlAktiv(), 0);
    tab.chlbxFaecher->actions().at(0)->trigger();
    EXPECT_EQ(tab.Export().AnzahlAktiv(), 3);
    tab.chlbxFaecher->item(0)->setCheckState(Qt::Unchecked);
    tab.chbxZeugnisRelevant->click();
    EXPECT_EQ(tab.chlbxFaecher->count(), 3);
    EXPECT_EQ(tab.chlbxFaecher->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(tab.Export().AnzahlAktiv(), 3);

    // Another term reads its subjects; unticking the box empties the list.
    tab.edJahr->setCurrentIndex(1);
    // Changing the index alone does not reload the subjects; closing the drop-down does, so the
    // test has to call its handler itself.
    tab.edJahrCloseUp();
    ASSERT_EQ(tab.chlbxFaecher->count(), 1);
    EXPECT_EQ(tab.chlbxFaecher->item(0)->text(), "KR");
    tab.chbxExpOrtZeugnisDaten->click();
    EXPECT_EQ(tab.chlbxFaecher->count(), 0);
    EXPECT_FALSE(tab.chbxPunkte->isEnabled());

    TZeugnisTab bk(&conn(), umgebung("BK"));
    EXPECT_TRUE(bk.dlExpAbschnitt->Verfuegbar().contains("Abschluss berufsbezogen"));
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join("\n").toStdString();
}

// Columns are exported only if the box is ticked and there is something to write: a section detail
// alone is enough, but subject details also need at least one active subject.
TEST_P(ZeugnisExportTest, CertificateModeAndOnlyTheConferenceDate)
{
    TZeugnisTab tab(&conn(), umgebung());
    EXPECT_FALSE(tab.ZeugnisModusAktiv());
    tab.chbxExpOrtZeugnisDaten->click();
    EXPECT_FALSE(tab.ZeugnisModusAktiv());
    tab.AlleSetzen(false);
    tab.dlExpFaecher->Waehlen("Note");
    EXPECT_FALSE(tab.ZeugnisModusAktiv()); // subject details without an active subject
    // Entfernen works on the selected row, so the row is selected first.
    tab.dlExpFaecher->lbxAuswahl->setCurrentRow(0);
    tab.dlExpFaecher->Entfernen();
    tab.dlExpAbschnitt->Waehlen("Konferenzdatum");
    EXPECT_TRUE(tab.ZeugnisModusAktiv());
    // Passes the choices made in the tab on to the export object; Header and values are read after
    // it.
    ASSERT_TRUE(tab.ZeugnisSpaltenEinstellen());
    EXPECT_EQ(tab.Export().Header(), "\"Konferenzdatum\"");
    EXPECT_EQ(tab.Export().ZeugnisDaten(anna), "20.06.2024");

    tab.Ausschalten();
    EXPECT_FALSE(tab.chbxExpOrtZeugnisDaten->isChecked());
    EXPECT_FALSE(tab.ZeugnisModusAktiv());
}

TEST_P(ZeugnisExportTest, SettingsRoundTripThroughATemplate)
{
    TZeugnisTab quelle(&conn(), umgebung());
    quelle.chbxExpOrtZeugnisDaten->click();
    quelle.chlbxFaecher->item(1)->setCheckState(Qt::Unchecked); // E
    quelle.chbxPunkte->click();
    for (const char *f : {"Note", "Kursart"})
        quelle.dlExpFaecher->Waehlen(f);
    for (const char *f : {"Zeugnisdatum", "Fehlstunden"})
        quelle.dlExpAbschnitt->Waehlen(f);
    // The subject list is not reloaded here, so the settings combine the earlier term with the
    // subjects ticked for the current one.
    quelle.edJahr->setCurrentIndex(1);
    TZeugnisEinstellungen z = quelle.Einstellungen();
    EXPECT_TRUE(z.aktiv);
    EXPECT_EQ(z.sjaId, vorjahr);
    EXPECT_EQ(z.faecher, QList<int>({fachD, fachM}));
    EXPECT_EQ(z.faecherFelder, QStringList({"Note", "Kursart"}));

    // A template may name a subject that is gone and the head grades that the lists do not offer.
    z.faecher << 999999;
    // KopfNoten has to survive loading although it cannot be picked in the list, otherwise storing
    // the template again would lose it.
    z.abschnittFelder << "KopfNoten"
                      << "";
    TZeugnisTab ziel(&conn(), umgebung());
    ziel.EinstellungenSetzen(z);
    const TZeugnisEinstellungen r = ziel.Einstellungen();
    EXPECT_TRUE(r.aktiv);
    EXPECT_EQ(r.sjaId, vorjahr); // shown, the list still of the term shown before
    EXPECT_EQ(ziel.chlbxFaecher->count(), 3);
    // The unknown subject id is dropped without a message, and English stays unticked.
    EXPECT_EQ(r.faecher, QList<int>({fachD, fachM}));
    EXPECT_EQ(ziel.Export().AnzahlAktiv(), 2);
    EXPECT_EQ(r.punkte, true);
    EXPECT_EQ(r.notenKlartext, false);
    EXPECT_EQ(r.tendenz, false);
    EXPECT_EQ(r.nurRelevanteFaecher, true);
    EXPECT_EQ(r.faecherFelder, QStringList({"Note", "Kursart"}));
    EXPECT_EQ(r.abschnittFelder, QStringList({"Zeugnisdatum", "Fehlstunden", "KopfNoten"}));
    // A chosen detail moves out of the available list, so it cannot be picked a second time.
    EXPECT_FALSE(ziel.dlExpFaecher->Verfuegbar().contains("Note"));
    EXPECT_FALSE(ziel.dlExpAbschnitt->Verfuegbar().contains("Fehlstunden"));

    // Back to the term whose subjects are listed, so that term and ticks agree before the columns
    // are set.
    ziel.edJahr->setCurrentIndex(0);
    ASSERT_TRUE(ziel.ZeugnisSpaltenEinstellen());
    // The order of choosing has no effect on the columns: KopfNoten was added last but precedes
    // the absences, and Kursart precedes the points although Note was chosen first.
    EXPECT_EQ(ziel.Export().Header(),
              "\"ZeugnisDatum\";\"AV_Leist\";\"AV_Zuv\";\"SV_Verant\";\"FehlStd. gesamt\";"
              "\"FehlStd. UnEntschuldigt\";\"D_Kursart\";\"D_Punkte\";\"M_1_Kursart\";"
              "\"M_1_Punkte\"");
    // With points switched on, the head grades appear as the bare codes 2 and 1, and the unset
    // third one as an empty field. Anna's "2-" in German gives "10".
    EXPECT_EQ(ziel.Export().ZeugnisDaten(anna), ";2;1;;\"12\";\"3\";\"\";\"10\";\"\";\"\"");

    // Loaded again: no detail twice; the subjects are those of the term shown at that moment.
    ziel.edJahr->setCurrentIndex(1);
    // The subjects are read for the earlier term this time, since that is the one shown when the
    // loading starts; hence the single entry KR.
    ziel.EinstellungenSetzen(z);
    EXPECT_EQ(ziel.Einstellungen().abschnittFelder, r.abschnittFelder);
    EXPECT_EQ(ziel.Einstellungen().faecherFelder, r.faecherFelder);
    ASSERT_EQ(ziel.chlbxFaecher->count(), 1);
    EXPECT_EQ(ziel.chlbxFaecher->item(0)->text(), "KR");

    // Loading settings with the certificate part switched off must also undo what the previous
    // template had switched on.
    TZeugnisEinstellungen aus;
    aus.aktiv = false;
    ziel.EinstellungenSetzen(aus);
    EXPECT_EQ(ziel.chlbxFaecher->count(), 0);
    EXPECT_FALSE(ziel.ZeugnisModusAktiv());
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join("\n").toStdString();
}

// Renders the tab filled over the demo Gymnasium for review when TESSIL_UI_SCREENSHOTS is set.
TEST_P(ZeugnisExportTest, Screenshots)
{
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    // The picture does not depend on the backend, so one run, the one for SQLite, is enough.
    if (ziel.isEmpty() || GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    // Declared before the connection and therefore destroyed after it, so the database file is no
    // longer held by c when the directory is deleted.
    QTemporaryDir dir;
    db::Connection c;
    ovrak::DemoOptions o;
    o.students = 60;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("demo.sqlite"), &error) &&
                ::test::writeDemoSchool(c, o, ::test::demoAccounts(), &error))
        << error.toStdString();
    TZeugnisTab::Umgebung u;
    // Reads the ids anew at each call and holds c by reference, so c has to outlive the tab.
    u.schuelerIds = [&c] {
        db::ResultSet rs;
        c.select("select ID from Schueler where Status=2 order by Name, Vorname, ID", rs);
        QStringList l;
        for (const QVariantList &r : rs.rows)
            l << r.at(0).toString();
        return l.join(',');
    };
    u.einstellungen = [] { return TTextExportEinstellungen(); };
    db::ResultSet rs;
    // Newest term first, which is also the order of the entries in the tab.
    c.select("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr desc, Abschnitt desc", rs);
    for (const QVariantList &r : rs.rows)
        u.abschnitte.append({r.at(0).toInt(), ui::SchuljahrAlsText(r.at(1).toInt(), r.at(2).toInt())});
    u.aktAbschnitt = c.scalar("select Schuljahresabschnitts_ID from EigeneSchule").toInt();
    // Looks up the label that belongs to the school's current term; it stays empty if the term is
    // not in the list.
    for (const auto &a : u.abschnitte)
        if (a.first == u.aktAbschnitt)
            u.aktAbschnittBez = a.second;
    u.schulform = "GY";
    TZeugnisTab tab(&c, u);
    tab.chbxExpOrtZeugnisDaten->click();
    EXPECT_GT(tab.chlbxFaecher->count(), 0);
    // Leaves one subject unticked so the picture shows both states; the row exists only if there
    // are more than two subjects.
    if (tab.chlbxFaecher->count() > 2)
        tab.chlbxFaecher->item(2)->setCheckState(Qt::Unchecked);
    for (const char *f : {"Note", "Zeugnisbezeichnung"})
        tab.dlExpFaecher->Waehlen(f);
    for (const char *f : {"Zeugnisdatum", "Versetzungsvermerk"})
        tab.dlExpAbschnitt->Waehlen(f);
    tab.resize(900, 640);
    tab.show();
    // Lets Qt handle the pending show and layout events before the widget is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(tab.grab().save(QDir(ziel).filePath("zeugnistab.png")));
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join("\n").toStdString();
}

// Runs each test once per backend, with the backend's name in the test name, so the SQL used has
// to work on both databases.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ZeugnisExportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
