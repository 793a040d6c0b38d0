// The student overview across sections: loading, cell texts and looks, annual hours, the grade
// projection and its storage as the user's own projection rows.

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/util/registry.h"
#include "students/schuelergesamtuebersicht.h"
#include "students/schuelergesamtuebersichtgrid.h"
#include "students/tests/abschnittfixture.h"
#include "ui/tests/screenshottesting.h"

using abschnittfix::StudentDetailTest;

namespace {

// Sets up the school, sections and grades in a test database, lets the overview object load them
// and checks what it shows and stores. A test inserts rows first, then calls DatenHolen to load
// the student and DatenZeigen to build the cells that Cells and ZellenBild are read from. Options
// that change which rows or sections exist are set before a forced load. A projection runs between
// the two: HochrechnungDurchfuehren changes the loaded data in memory, and HochrechnungSpeichern
// writes it to the database. The user ID 7 set here ties the object to the stored rows, which
// carry it in Hochrechnung.
class GesamtUebersicht : public StudentDetailTest
{
protected:
    // The settings folder has to be redirected before the overview object exists, because
    // QSettings::setPath has no effect on QSettings objects that were already created. That is
    // also why RegDone comes ahead of it.
    void SetUp() override
    {
        util::RegDone();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           regDir.filePath(QStringLiteral("user")));
        StudentDetailTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Connection and user are set before a test can load anything. User 7 is the number the
        // projection queries below look for in Hochrechnung.
        ue = std::make_unique<TSchuelerGesamtUebersicht>();
        ue->setConnection(&conn());
        ue->setBenutzerID(7);
    }
    // The overview holds a pointer to the base fixture's connection and therefore goes first.
    // After a skipped SetUp the pointer is still empty and reset does nothing.
    void TearDown() override
    {
        ue.reset();
        util::RegDone();
        StudentDetailTest::TearDown();
    }

    // Inserts one grade row and returns its ID, so that a test can change single columns
    // afterwards. A default QVariant as note gives a row without a grade, and an empty kursart is
    // stored as NULL, not as an empty text.
    int leistung(int abschnittId, int fachId, const QVariant &note, const QString &kursart = {}, int wstd = 0)
    {
        // Hochrechnung is written as 0 explicitly: the checks on real rows compare with
        // Hochrechnung=0, which a NULL would not satisfy.
        return fx->insert(
            QStringLiteral("SchuelerLeistungsdaten"),
            {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Kursart", "Wochenstunden", "Hochrechnung"},
            {abschnittId, fachId, note, kursart.isEmpty() ? QVariant() : QVariant(kursart), wstd, 0});
    }
    // Creates the subject through fach and then marks it as a language. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    int sprache(const QString &krz, const QString &statistik, int sort)
    {
        const int id = fach(krz, sort, sort);
        EXPECT_TRUE(conn().execute(
            QStringLiteral("update EigeneSchule_Faecher set IstSprache='+', StatistikKrz=? where ID=?"),
            {statistik, id}));
        return id;
    }
    // A column name cannot be bound as a parameter, so it is put into the statement text and has
    // to be a literal from the tests; the value is bound. The school object is read again
    // afterwards so that it works with the changed column.
    void schuleAendern(const QString &spalte, const QVariant &wert)
    {
        ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule set %1=?").arg(spalte), {wert}));
        EigeneSchuleObj->Lese_Daten(true);
    }
    // A vocational college student of branch C03 whose last section is SII-2, term 1; grades of
    // the last real section: D "?", M "2" (LK1), E and F languages, BI "3" (AGK).
    struct BkSchueler
    {
        // Database IDs of what bkSchueler creates: the student, the last real section and the term
        // 2024/2, then the subjects, then the grade rows of D and M.
        int s = 0, letzter = 0, sja2024_2 = 0;
        int d = 0, m = 0, e = 0, f = 0, bi = 0;
        int dNote = 0, mNote = 0;
    };
    // The school form is switched to BK before the student is loaded, since loading is what adds
    // the further sections. The term 2024/2 is created without a section of this student, so the
    // first added column falls on a term that exists in the database.
    BkSchueler bkSchueler()
    {
        BkSchueler b;
        schuleAendern(QStringLiteral("SchulformKrz"), QStringLiteral("BK"));
        b.sja2024_2 = fx->term(2024, 2);
        QList<int> stufen;
        int sort = 100;
        // The fifth character of the level gives the digit: "SII-2" becomes the year level "C3-2"
        // with ASDJahrgang "12". The rising sort number keeps the three levels in order.
        for (const char *sek : {"SII-1", "SII-2", "SII-3"})
            stufen << fx->insert(QStringLiteral("EigeneSchule_Jahrgaenge"),
                                 {"InternKrz", "ASDJahrgang", "SGL", "SekStufe", "Sichtbar", "Sortierung"},
                                 {QStringLiteral("C3-%1").arg(sek[4]), QStringLiteral("1%1").arg(sek[4]),
                                  "C03", sek, "+", ++sort});
        const int kl = fx->klasse(sja[2], {QStringLiteral("C3a"), stufen[1]});
        b.s = fx->schueler(QStringLiteral("Berufskolleg"), sja[2], QStringLiteral("C3a"), stufen[1]);
        // One definition serves three sections, and only what differs is changed between the
        // calls. The first two terms are in level C3-1, the third in C3-2, so the projection
        // starts in the middle of a school year.
        termfix::Builder::SectionDef d;
        d.schuelerId = b.s;
        d.klassenId = kl;
        d.sgl = QStringLiteral("C03");
        d.sjaId = sja[0];
        d.jahrgangId = stufen[0];
        fx->section(d);
        d.sjaId = sja[1];
        fx->section(d);
        d.sjaId = sja[2];
        d.jahrgangId = stufen[1];
        b.letzter = fx->section(d);
        b.d = fachD;
        b.m = fachM;
        b.e = sprache(QStringLiteral("E"), QStringLiteral("E"), 30);
        b.f = sprache(QStringLiteral("F"), QStringLiteral("F"), 40);
        b.bi = fach(QStringLiteral("BI"), 50, 50);
        // D has a course kind but no grade. It is the case in which the projection has to fill a
        // real row.
        b.dNote = leistung(b.letzter, b.d, {}, QStringLiteral("GKS"));
        b.mNote = leistung(b.letzter, b.m, QStringLiteral("2"), QStringLiteral("LK1"));
        leistung(b.letzter, b.e, QStringLiteral("3"), QStringLiteral("GKS"));
        leistung(b.letzter, b.f, QStringLiteral("3"), QStringLiteral("GKS"));
        leistung(b.letzter, b.bi, QStringLiteral("3"), QStringLiteral("AGK"));
        // The helper writes Hochrechnung 0, so the -1 that marks KU as concluded is set by a
        // separate update.
        const int ku = leistung(b.letzter, fach(QStringLiteral("KU"), 60, 60), QStringLiteral("1"), "GKS");
        EXPECT_TRUE(conn().execute(
            QStringLiteral("update SchuelerLeistungsdaten set Hochrechnung=-1 where ID=?"), {ku}));
        return b;
    }
    // Finds a subject by its text in column 0, starting below the two header rows. It needs
    // DatenZeigen to have run and returns -1 if there is no such row. Once course kinds are told
    // apart the text reads "D (GKS)", and the plain name no longer matches.
    int zeileVon(const QString &fach)
    {
        for (int r = 2; r < ue->RowCount(); ++r)
            if (ue->Cells(0, r) == fach)
                return r;
        return -1;
    }

    // Holds the settings written during a test and is deleted with the fixture, so a stored column
    // width does not reach the next test or the settings of the person running it.
    QTemporaryDir regDir;
    std::unique_ptr<TSchuelerGesamtUebersicht> ue;
};

TEST_P(GesamtUebersicht, HeadersOfSectionsAndAnEmptyStudent)
{
    // A student without sections is not an error: loading succeeds, and what remains is the
    // subject column with no fixed column and four rows.
    const int leer = fx->schueler(QStringLiteral("Leer"), sja[2], QStringLiteral("07a"), jg.value("07"));
    ASSERT_TRUE(ue->DatenHolen(leer, {}, false)) << ue->LastMessage().toStdString();
    ue->DatenZeigen();
    EXPECT_EQ(ue->Cells(0, 0), QStringLiteral("0 Abschnitte"));
    EXPECT_EQ(ue->RowCount(), 4);
    EXPECT_EQ(ue->ColCount(), 1);
    EXPECT_EQ(ue->FixedCols(), 0);

    const int s = fx->schueler(QStringLiteral("Zwei"), sja[2], QStringLiteral("07a"), jg.value("07"));
    const int a = abschnittAnlegen(s, sja[0], klasse07, jg.value("07"));
    abschnittAnlegen(s, sja[2], klasse07b, jg.value("07"));
    abschnittAnlegen(s, sja[1], klasse07, jg.value("07"), 1); // part before a class change: not shown
    // Marks the sections other than the first as repeated, the hidden one included. The mark shows
    // up as "(Wdh.)" between level and class in the second header row.
    ASSERT_TRUE(conn().execute(
        QStringLiteral("update SchuelerLernabschnittsdaten set Wiederholung='+' where ID<>?"), {a}));
    leistung(a, fachD, QStringLiteral("2"), QStringLiteral("GK"));
    ASSERT_TRUE(ue->DatenHolen(s, {}, false));
    ue->DatenZeigen();
    EXPECT_EQ(ue->ColCount(), 3);
    EXPECT_EQ(ue->FixedCols(), 1);
    // Listed row by row: terms, then level with class, then the subject D. The last text is empty
    // because D has no grade in the second section.
    const QStringList erwartet{"2 Abschnitte",    "2023/24-1", "2024/25-1", "Fach", "07 (07a)",
                               "07 (Wdh.) (07b)", "D",         "2\nGK",     ""};
    QStringList ist;
    // Cells takes the column first and the row second, so the row runs in the outer loop to match
    // the order of the expected list.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            ist << ue->Cells(c, r);
    EXPECT_EQ(ist, erwartet);
    // The same student again loads nothing unless forced.
    leistung(a, fachM, QStringLiteral("3"));
    // The grade in M was inserted after the first load, so the count of subjects tells whether the
    // database was read again: 1 without force, 2 with it.
    ASSERT_TRUE(ue->DatenHolen(s, {}, false));
    EXPECT_EQ(ue->Faecher().size(), 1);
    ASSERT_TRUE(ue->DatenHolen(s, {}, true));
    EXPECT_EQ(ue->Faecher().size(), 2);
}

TEST_P(GesamtUebersicht, HeaderTextsFitTheirColumns)
{
    const int s = fx->schueler(QStringLiteral("Kopf"), sja[2], QStringLiteral("07a"), jg.value("07"));
    const int a = abschnittAnlegen(s, sja[0], klasse07, jg.value("07"));
    abschnittAnlegen(s, sja[2], klasse07b, jg.value("07"));
    leistung(a, fachD, QStringLiteral("2"));
    ASSERT_TRUE(ue->DatenHolen(s, {}, false));
    TSchuelerGesamtUebersichtGrid grid(ue.get());
    ue->DatenZeigen();
    grid.resize(500, 300);
    grid.show();
    // The columns must not grow to fit the longer headers. With the width fixed at 60, the font is
    // what has to give way.
    ASSERT_EQ(grid.columnWidth(1), 60); // the stored width stays
    for (int c = 0; c < ue->ColCount(); ++c) {
        const QString text = ue->Cells(c, 0); // "2 Abschnitte", "2023/24-1", ...
        SCOPED_TRACE(text.toStdString());
        // The font is asked for with the text and the width of its column and then measured. The
        // header texts differ in length, so each column is checked on its own.
        const QFont f = GesamtUebersichtZellenSchrift(grid.font(), text, grid.columnWidth(c));
        EXPECT_LE(QFontMetrics(f).horizontalAdvance(text), grid.columnWidth(c));
    }
    // a text that fits keeps the grid's font
    EXPECT_EQ(GesamtUebersichtZellenSchrift(grid.font(), QStringLiteral("D"), 60), grid.font());
}

TEST_P(GesamtUebersicht, AnnualHoursOfTheLowerLevel)
{
    struct Fall
    {
        int minuten;
        const char *stunden;
    };
    // Two terms with 4 weekly hours average to 4. With lessons of 60 minutes, counted in units of
    // 45, that is 4 * 60 / 45 = 5.33, shown with a decimal comma.
    const Fall faelle[] = {{45, "4"}, {60, "5,33"}};
    const int s = fx->schueler(QStringLiteral("Stunden"), sja[2], QStringLiteral("07a"), jg.value("07"));
    // M gets its grades with 0 weekly hours. Its cell must stay empty and not show a zero.
    for (int t : {0, 1}) {
        const int a = abschnittAnlegen(s, sja[t], klasse07, jg.value("07"));
        leistung(a, fachD, QStringLiteral("2"), {}, 4);
        leistung(a, fachM, QStringLiteral("3"), {}, 0);
    }
    const int q1 = abschnittAnlegen(s, sja[2], klasseQ1, jg.value("Q1")); // upper level: left out
    leistung(q1, fachD, QStringLiteral("2"), {}, 3);
    // The restriction to the lower level drops the Q1 section with its 3 hours, which would
    // otherwise add a column and change the sum for D.
    ue->Optionen().SekStufe = stS1;
    ue->Optionen().WeitereAnzeige = waNichts;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.minuten);
        schuleAendern(QStringLiteral("DauerUnterrichtseinheit"), f.minuten);
        // The student stays the same in both rounds, so the load is forced. Otherwise the changed
        // lesson length would meet data loaded before.
        ASSERT_TRUE(ue->DatenHolen(s, {}, true));
        ue->DatenZeigen();
        // Four columns: the subject, the two lower-level sections and the annual hours at the end.
        ASSERT_EQ(ue->ColCount(), 4);
        EXPECT_EQ(ue->Cells(3, 0), QStringLiteral("Jahresstd."));
        EXPECT_EQ(ue->Cells(3, zeileVon("D")), QString::fromLatin1(f.stunden));
        EXPECT_EQ(ue->Cells(3, zeileVon("M")), QString());
        EXPECT_EQ(ue->ZellenBild(3, zeileVon("D")).Schriftfarbe, TZellenBild::sfBlau);
    }
}

TEST_P(GesamtUebersicht, CellLooks)
{
    const int s = fx->schueler(QStringLiteral("Farben"), sja[2], QStringLiteral("07a"), jg.value("07"));
    const int a = abschnittAnlegen(s, sja[2], klasse07, jg.value("07"));
    const int e = fach(QStringLiteral("E"), 30, 30), bi = fach(QStringLiteral("BI"), 40, 40),
              ku = fach(QStringLiteral("KU"), 50, 50);
    leistung(a, fachD, QStringLiteral("5"));
    const int m = leistung(a, fachM, QStringLiteral("2"));
    const int en = leistung(a, e, QStringLiteral("4-"));
    leistung(a, bi, QStringLiteral("3"));
    leistung(a, ku, QStringLiteral("1"));
    // M and E both get a warning date. M has a good grade and E a 4-, which shows which of the two
    // decides the colour.
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update SchuelerLeistungsdaten set Warndatum=? where ID in (?,?)"),
                       {QDate(2024, 11, 4), m, en}));
    ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerLeistungsdaten set Lernentw=? where ID=?"),
                               {QStringLiteral("Liest flüssig.\r\nSchreibt sicher."), en}));
    // KU is turned into a stored projection row of user 7, the user of the overview object, by
    // setting both the number and the status.
    ASSERT_TRUE(conn().execute(
        QStringLiteral(
            "update SchuelerLeistungsdaten set Hochrechnung=7, HochrechnungStatus='I' where Fach_ID=?"),
        {ku}));
    ue->Optionen().WeitereAnzeige = waNichts;
    ASSERT_TRUE(ue->DatenHolen(s, {}, false));
    ue->DatenZeigen();
    using Z = TZellenBild;
    struct Fall
    {
        const char *fach;
        bool fett, unterstrichen;
        Z::Hintergrund grund;
        Z::Schrift schrift;
    };
    // D has a 5 and is bold and red. M has a 2 with a warning and is fuchsia. E has a warning too,
    // but its 4- keeps it bold and red, and it is the one subject with a learning development text
    // and the one on lime. KU, the projection row, is grey and underlined.
    const Fall faelle[] = {
        {"D", true, false, Z::hgWeiss, Z::sfRot},   {"M", false, false, Z::hgWeiss, Z::sfFuchsia},
        {"E", true, false, Z::hgLime, Z::sfRot},    {"BI", false, false, Z::hgWeiss, Z::sfSchwarz},
        {"KU", false, true, Z::hgWeiss, Z::sfGrau},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.fach);
        const Z b = ue->ZellenBild(1, zeileVon(QString::fromLatin1(f.fach)));
        EXPECT_EQ(b.Fett, f.fett);
        EXPECT_EQ(b.Unterstrichen, f.unterstrichen);
        EXPECT_EQ(b.Grund, f.grund);
        EXPECT_EQ(b.Schriftfarbe, f.schrift);
        // The subject column keeps the fixed background whatever the grade beside it looks like.
        EXPECT_EQ(ue->ZellenBild(0, zeileVon(QString::fromLatin1(f.fach))).Grund, Z::hgFix);
    }
    const Z kopf = ue->ZellenBild(1, 0);
    EXPECT_TRUE(kopf.Fett && kopf.Eingerueckt);
    EXPECT_EQ(kopf.Grund, Z::hgFix);

    // Double-click text of the learning development, and none behind a cell without one.
    QString text, caption;
    // The text comes back as stored, with its line break; the caption is made from the subject.
    ASSERT_TRUE(ue->Lernentwicklung(1, zeileVon("E"), text, caption));
    EXPECT_EQ(caption, QStringLiteral("Fachbezogene Lernentwicklung in E"));
    EXPECT_EQ(text, QStringLiteral("Liest flüssig.\r\nSchreibt sicher."));
    EXPECT_FALSE(ue->Lernentwicklung(1, zeileVon("D"), text, caption));
    QStringList gezeigt;
    // The handler collects title and lines in place of a message on screen. It refers to the local
    // list, so it is removed again right after the call.
    util::SetMessageListHandler(
        [&](const QStringList &zeilen, const QString &titel) { gezeigt << titel << zeilen; });
    // The same text arrives here split at its line break, as two lines after the title.
    ue->LernentwicklungZeigen(1, zeileVon("E"));
    util::SetMessageListHandler({});
    EXPECT_EQ(gezeigt,
              QStringList({"Fachbezogene Lernentwicklung in E", "Liest flüssig.", "Schreibt sicher."}));
}

TEST_P(GesamtUebersicht, LoadFiltersAndAbiturSubjects)
{
    struct Fall
    {
        const char *was;
        TSekStufe stufe;
        bool gliederung, quartal, zeugnis;
        int abschnitte;
        const char *faecher;
        const char *abi;
    };
    // The sections are 10 in branch GY1, then EF and Q1 in GY2. The lower level leaves the first,
    // the upper level and the branch leave the other two. Terms 2 and 4 leave EF, the one section
    // in a second term. Certificate grades keep the three sections but drop M, whose grade is not
    // marked for the certificate. Abitur subjects appear under the upper level alone.
    const Fall faelle[] = {
        {"all", stAlle, false, false, false, 3, "D M", ""},
        {"lower level", stS1, false, false, false, 1, "D", ""},
        {"upper level", stS2, false, false, false, 2, "D M", "1 3"},
        {"current branch", stAlle, true, false, false, 2, "D M", ""},
        {"terms 2 and 4", stAlle, false, true, false, 1, "D M", ""},
        {"certificate grades", stAlle, false, false, true, 3, "D", ""},
    };
    const int s = fx->schueler(QStringLiteral("Filter"), sja[2], QStringLiteral("Q1"), jg.value("Q1"));
    QList<int> a;
    const char *stufen[] = {"10", "EF", "Q1"};
    // The first section differs in branch as well as in level, so the branch filter can be told
    // from loading everything.
    for (int i = 0; i < 3; ++i) {
        termfix::Builder::SectionDef d;
        d.schuelerId = s;
        d.sjaId = sja[i];
        d.jahrgangId = jg.value(QString::fromLatin1(stufen[i]));
        d.sgl = i == 0 ? QStringLiteral("GY1") : QStringLiteral("GY2");
        a << fx->section(d);
    }
    const QList<int> d{leistung(a[0], fachD, "2"), leistung(a[1], fachD, "3"), leistung(a[2], fachD, "2")};
    const int m = leistung(a[1], fachM, QStringLiteral("2"));
    // Marks the grades for the certificate except the one in M, so that filter has exactly one
    // subject to leave out.
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update SchuelerLeistungsdaten set AufZeugnis='+' where ID<>?"), {m}));
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update SchuelerLeistungsdaten set AbiFach='1' where ID=?"), {d[2]}));
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update SchuelerLeistungsdaten set AbiFach='3' where ID=?"), {m}));
    // Every option under test is set anew in each round, so nothing carries over from the case
    // before. The student does not change, hence the forced load.
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        ue->Optionen().SekStufe = f.stufe;
        ue->Optionen().NurAktuelleGliederung = f.gliederung;
        ue->setNurQuartal2und4(f.quartal);
        ue->setNurAufZeugnis(f.zeugnis);
        // The branch is passed in each case, but it filters only with NurAktuelleGliederung: the
        // first case still finds the GY1 section.
        ASSERT_TRUE(ue->DatenHolen(s, QStringLiteral("GY2"), true)) << ue->LastMessage().toStdString();
        EXPECT_EQ(ue->Abschnitte().size(), f.abschnitte);
        QStringList faecher, abi;
        for (const TFachDaten &x : ue->Faecher()) {
            faecher << x.FachKrz;
            if (!x.AbiFach.isEmpty())
                abi << x.AbiFach;
        }
        EXPECT_EQ(abi.join(QLatin1Char(' ')), QString::fromLatin1(f.abi));
        EXPECT_EQ(ue->AbiFaecher().size(), abi.size());
        EXPECT_EQ(faecher.join(QLatin1Char(' ')), QString::fromLatin1(f.faecher));
    }
}

TEST_P(GesamtUebersicht, CourseKindsToldApart)
{
    const int s = fx->schueler(QStringLiteral("Kurse"), sja[2], QStringLiteral("Q1"), jg.value("Q1"));
    // The same subject is taken as GKS in one section and as GKM in the next. Without the
    // distinction the two share one row; with it each kind gets a row of its own, named after it.
    leistung(abschnittAnlegen(s, sja[1], klasseQ1, jg.value("EF")), fachD, QStringLiteral("2"), "GKS");
    leistung(abschnittAnlegen(s, sja[2], klasseQ1, jg.value("Q1")), fachD, QStringLiteral("3"), "GKM");
    for (bool getrennt : {false, true}) {
        ue->Optionen().NachKursartUnterscheiden = getrennt;
        // The option decides how many subject rows there are, so the data is loaded again in each
        // round and not merely shown again.
        ASSERT_TRUE(ue->DatenHolen(s, {}, true));
        ue->DatenZeigen();
        QStringList zeilen;
        // The loop ends with the subjects and not with RowCount, because the grid can have more
        // rows than subjects, as it does for a student without sections.
        for (int r = 2; r < ue->Faecher().size() + 2; ++r)
            zeilen << ue->Cells(0, r);
        EXPECT_EQ(zeilen, getrennt ? QStringList({"D (GKS)", "D (GKM)"}) : QStringList({"D"}));
    }
}

TEST_P(GesamtUebersicht, VocationalSectionsAndTheProjection)
{
    const BkSchueler b = bkSchueler();
    ASSERT_TRUE(ue->DatenHolen(b.s, QStringLiteral("C03"), false)) << ue->LastMessage().toStdString();
    ue->DatenZeigen();
    // Three real sections and three added ones. The loading itself adds them, before a projection
    // has been asked for.
    ASSERT_EQ(ue->Abschnitte().size(), 6);
    QStringList koepfe;
    for (int c = 1; c <= 6; ++c)
        koepfe << ue->Cells(c, 0);
    EXPECT_EQ(koepfe,
              QStringList({"2023/24-1", "2023/24-2", "2024/25-1", "2024/25-2", "2025/26-1", "2025/26-2"}));
    // An added section has a level but no class, so the brackets in its header stay empty.
    EXPECT_EQ(ue->Cells(4, 1), QStringLiteral("C3-2 ()"));
    // An added section that is not stored has a negative placeholder ID. The sixth column is the
    // third added one and has -3.
    EXPECT_EQ(ue->Abschnitte().at(5).ID, -3);
    // The new school year moves the student up: 2024/2 is still in the second level, 2025/2 in the
    // third.
    EXPECT_EQ(ue->Abschnitte().at(5).SekStufe, QStringLiteral("SII-3"));
    int jahr = 0, abschnitt = 0;
    // This local text hides the fixture's table of year levels of the same name, so levels cannot
    // be looked up through jg from here on.
    QString jg;
    EXPECT_TRUE(ue->JahrAbschnittAusSpalte(3, jahr, abschnitt, jg));
    EXPECT_EQ(QString::number(jahr) + jg, QStringLiteral("2024C3-2"));
    // Column 0 holds the subjects, column 4 is an added section and column 7 lies behind the last
    // one. None of them stands for a real section.
    for (int c : {0, 4, 7})
        EXPECT_FALSE(ue->JahrAbschnittAusSpalte(c, jahr, abschnitt, jg)) << c;
    int fachId = 0;
    // From here on the name means this text and no longer the fixture's function that creates
    // subjects.
    QString fach;
    EXPECT_TRUE(ue->FachAusZeile(2, fachId, fach));
    EXPECT_EQ(fach, QStringLiteral("D"));
    // Rows 0 and 1 are headers. The six subjects take rows 2 to 7, so row 8 is the first one past
    // the end.
    for (int r : {0, 1, 8})
        EXPECT_FALSE(ue->FachAusZeile(r, fachId, fach)) << r;
    // Before the projection an added section has no grades, and the lookup answers with a null
    // pointer that callers have to check.
    EXPECT_EQ(ue->LeistungInfoAusZelle(4, 2), nullptr);

    // The projection changes the loaded data in memory. The cells follow with the next
    // DatenZeigen.
    ue->HochrechnungDurchfuehren(haAktNote);
    ue->Optionen().WeitereAnzeige = waKursart;
    ue->DatenZeigen();
    // A concluded subject gets no projected grades.
    const int ku = zeileVon("KU");
    EXPECT_EQ(ue->Cells(3, ku), QStringLiteral("*1*\nGKS"));
    for (int c = 4; c <= 6; ++c)
        EXPECT_EQ(ue->Cells(c, ku), QString()) << c;
    struct Fall
    {
        const char *fach;
        const char *quelle;        // the last real section afterwards
        const char *projiziert[3]; // 2024/2, 2025/1, 2025/2
    };
    // D had no grade and gets a 4, in the last real section too; the others carry their grade
    // forward. LK1 stays to the end. D and E change from GKS to GKM in 2025/2, while F, the second
    // language, stays GKS. BI changes from AGK to GKM with the first added term.
    const Fall faelle[] = {
        {"D", "4\nGKS", {"4\nGKS", "4\nGKS", "4\nGKM"}},  {"M", "2\nLK1", {"2\nLK1", "2\nLK1", "2\nLK1"}},
        {"E", "3\nGKS", {"3\nGKS", "3\nGKS", "3\nGKM"}},  {"F", "3\nGKS", {"3\nGKS", "3\nGKS", "3\nGKS"}},
        {"BI", "3\nAGK", {"3\nGKM", "3\nGKM", "3\nGKM"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.fach);
        const int r = zeileVon(QString::fromLatin1(f.fach));
        EXPECT_EQ(ue->Cells(3, r), QString::fromLatin1(f.quelle));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ue->Cells(4 + i, r), QString::fromLatin1(f.projiziert[i])) << i;
        EXPECT_EQ(ue->ZellenBild(5, r).Schriftfarbe, TZellenBild::sfGrau);
    }
    // The real row of D now holds the projected grade, with 05 as the points for a 4, and counts
    // as projected in memory although nothing has been stored.
    const TLeistungsDaten *d = ue->LeistungInfoAusZelle(3, zeileVon("D"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Punkte, QStringLiteral("05"));
    EXPECT_TRUE(d->Hochrechnung);
    // A real row with a projected value is not a stored projection row.
    EXPECT_FALSE(ue->ZellenBild(3, zeileVon("D")).Unterstrichen);
    EXPECT_EQ(ue->ZellenBild(3, zeileVon("D")).Schriftfarbe, TZellenBild::sfGrau);
    EXPECT_EQ(ue->LeistungInfoAusZelle(6, zeileVon("M"))->Punkte, QStringLiteral("11"));

    // haNote4: every projected grade is "4" / "05".
    ASSERT_TRUE(ue->DatenHolen(b.s, QStringLiteral("C03"), true));
    ue->HochrechnungDurchfuehren(haNote4);
    ue->Optionen().WeitereAnzeige = waNichts;
    ue->Optionen().NotenAnzeige = nAPunkte;
    ue->DatenZeigen();
    // M is projected as 05 even though its real grade 2 stands for 11 points. The real column
    // keeps its 11, as haNote4 changes the future terms and not an existing grade.
    EXPECT_EQ(ue->Cells(6, zeileVon("M")), QStringLiteral("05"));
    EXPECT_EQ(ue->Cells(3, zeileVon("M")), QStringLiteral("11"));
}

TEST_P(GesamtUebersicht, StoringTwiceKeepsOneSetAndRealRowsUntouched)
{
    const BkSchueler b = bkSchueler();
    // Another user's projection of the student stays and is not shown.
    const int fremd = abschnittAnlegen(b.s, b.sja2024_2, 0, 0);
    // The section becomes a projection of user 8 and takes the year level of the student's last
    // real section, so only the user number keeps it out of the six columns below.
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set Hochrechnung=8, "
                                      "Jahrgang_ID=(select Jahrgang_ID from SchuelerLernabschnittsdaten "
                                      "where ID=?) where ID=?"),
                       {b.letzter, fremd}));
    // Binds the student as the sole parameter, so each statement counted through it must have
    // exactly one placeholder.
    auto anzahl = [&](const char *sql) { return zahl(QString::fromLatin1(sql), {b.s}); };
    const char *projAbschnitte = "select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                 "Hochrechnung=7 and WechselNr is null";
    const char *projNoten =
        "select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A where "
        "L.Abschnitt_ID=A.ID and A.Schueler_ID=? and A.Hochrechnung=7 and L.Hochrechnung=7 "
        "and L.HochrechnungStatus='I'";
    // Real rows that no projection has touched. KU does not count because of its -1, which leaves
    // D, M, E, F and BI, five in all before the storing.
    const char *realUnberuehrt =
        "select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
        "where L.Abschnitt_ID=A.ID and A.Schueler_ID=? and A.Hochrechnung=0 and "
        "L.Hochrechnung=0 and L.HochrechnungStatus is null";
    // The first round stores into an empty place, the second meets its own earlier rows. Equal
    // counts in both rounds show that the old set is replaced and not added to.
    for (int lauf = 0; lauf < 2; ++lauf) {
        SCOPED_TRACE(lauf);
        ASSERT_TRUE(ue->DatenHolen(b.s, QStringLiteral("C03"), true));
        // After the first storing the user's own projection sections come back as columns.
        ASSERT_EQ(ue->Abschnitte().size(), 6);
        // The fourth column is a placeholder in the first round and the stored section with a real
        // ID in the second.
        EXPECT_EQ(ue->Abschnitte().at(3).ID > 0, lauf == 1);
        ue->HochrechnungDurchfuehren(haAktNote);
        int schritte = 0;
        ue->Progress = [&](int, int) { ++schritte; };
        ASSERT_TRUE(ue->HochrechnungSpeichern(7)) << ue->LastMessage().toStdString();
        EXPECT_GT(schritte, 0);
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(anzahl(projAbschnitte), 3);
        // Three sections with five subjects each. The concluded KU is not stored.
        EXPECT_EQ(anzahl(projNoten), 15);
        // The real row without a grade takes the projected "4", marked as the user's.
        EXPECT_EQ(anzahl(realUnberuehrt), 4);
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=? and "
                                      "NotenKrz='4' and Hochrechnung=7 and HochrechnungStatus='E'"),
                       {b.dNote}),
                  1);
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where ID=? and "
                                      "Hochrechnung=8"),
                       {fremd}),
                  1);
        // No lookup of a term's main section finds a stored projection section.
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? "
                                      "and Schuljahresabschnitts_ID=? and (WechselNr=0 or WechselNr is null) "
                                      "and Hochrechnung=7"),
                       {b.s, b.sja2024_2}),
                  0);
        // A stored projection section names its term by year and number and leaves the reference
        // to the term empty. That is what keeps it out of the lookup above.
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(
            QStringLiteral("select Jahr, Abschnitt, Schuljahresabschnitts_ID, ASDSchulgliederung "
                           "from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                           "Hochrechnung=7 order by Jahr, Abschnitt"),
            rs, {b.s}));
        ASSERT_EQ(rs.rows.size(), 3);
        for (const QVariantList &r : rs.rows)
            EXPECT_TRUE(r.at(2).isNull());
        // Year and term read as one number, 2024 * 10 + 2. The order of the query makes the first
        // row 2024/2 and the last one 2025/2.
        EXPECT_EQ(rs.rows.at(0).at(0).toInt() * 10 + rs.rows.at(0).at(1).toInt(), 20242);
        EXPECT_EQ(rs.rows.at(2).at(3).toString(), QStringLiteral("C03"));
        const QString d4 =
            conn()
                .scalar(QStringLiteral("select L.NotenKrz from SchuelerLeistungsdaten L, "
                                       "SchuelerLernabschnittsdaten A where L.Abschnitt_ID=A.ID and "
                                       "A.Schueler_ID=? and A.Hochrechnung=7 and L.Fach_ID=? and "
                                       "A.Jahr=2025 and A.Abschnitt=2"),
                        {b.s, b.d})
                .toString();
        EXPECT_EQ(d4, QStringLiteral("4"));
    }
    // Stored projection grades are shown grey and underlined.
    ASSERT_TRUE(ue->DatenHolen(b.s, QStringLiteral("C03"), true));
    ue->DatenZeigen();
    int jahr = 0, abschnitt = 0;
    QString jg;
    // Column 4 now has a row in the database, but it still does not count as a real section;
    // column 3 does.
    EXPECT_TRUE(ue->JahrAbschnittAusSpalte(3, jahr, abschnitt, jg));
    EXPECT_FALSE(ue->JahrAbschnittAusSpalte(4, jahr, abschnitt, jg));
    EXPECT_TRUE(ue->ZellenBild(6, zeileVon("D")).Unterstrichen);
    EXPECT_EQ(ue->Cells(3, zeileVon("D")).left(1), QStringLiteral("4"));
    // Now the real row of D is underlined as well, because its projected grade has been stored.
    // While it was projected in memory alone it was merely grey.
    EXPECT_TRUE(ue->ZellenBild(3, zeileVon("D")).Unterstrichen);

    // The removal takes the rows away again and leaves the real ones.
    schuelerZeigen(b.s);
    // The removal is done by the student object and takes student and user, so projections of
    // other users are not meant by it.
    ASSERT_TRUE(schueler->HochrechnungenLoeschen(b.s, 7)) << schueler->LastMessage().toStdString();
    EXPECT_EQ(anzahl(projAbschnitte), 0);
    EXPECT_EQ(anzahl(projNoten), 0);
    // D is back among the untouched rows without a grade, which makes five again.
    EXPECT_EQ(anzahl(realUnberuehrt), 5);
    EXPECT_TRUE(
        conn()
            .scalar(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where ID=?"), {b.dNote})
            .isNull());
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Hochrechnung=7")), 0);
}

// A real section after the user's stored projection section: its grades are shown projected but
// never written, since the projection's reset would clear them.
TEST_P(GesamtUebersicht, AProjectionNeverOverwritesARealGrade)
{
    const int s = fx->schueler(QStringLiteral("Spaeter"), sja[2], QStringLiteral("07a"), jg.value("07"));
    const int erster = abschnittAnlegen(s, sja[0], klasse07, jg.value("07"));
    const int spaeter = abschnittAnlegen(s, sja[2], klasse07, jg.value("07"));
    // The projection section is inserted by hand in the form the storing gives it: year and
    // number, user 7 and no reference to a term. It lies between the two real sections.
    fx->insert(QStringLiteral("SchuelerLernabschnittsdaten"),
               {"Schueler_ID", "Jahr", "Abschnitt", "Hochrechnung", "Jahrgang_ID"},
               {s, 2023, 2, 7, jg.value("07")});
    leistung(erster, fachD, QStringLiteral("2"));
    const int real = leistung(spaeter, fachD, QStringLiteral("3"));
    ASSERT_TRUE(ue->DatenHolen(s, QString(), true)) << ue->LastMessage().toStdString();
    // No sections are added for this student: the school form was not changed to BK, so the three
    // columns are the three stored rows.
    ASSERT_EQ(ue->Abschnitte().size(), 3);
    ASSERT_TRUE(ue->Abschnitte().at(1).Hochrechnung);
    ue->HochrechnungDurchfuehren(haAktNote);
    ue->DatenZeigen();
    // Column 3 is the later real section and row 2 is D. It shows the 2 carried over from the
    // first section, while its own row holds a 3.
    EXPECT_EQ(ue->Cells(3, 2).left(1), QStringLiteral("2")) << "shown projected";
    ASSERT_TRUE(ue->HochrechnungSpeichern(7)) << ue->LastMessage().toStdString();
    // The row in the database keeps its 3 and bears no mark of a projection.
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=? and NotenKrz='3' and "
                            "Hochrechnung=0 and HochrechnungStatus is null"),
             {real}),
        1);
    // Exactly one row was written, the 2 in the projection section between the real ones.
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
                            "where L.Abschnitt_ID=A.ID and A.Schueler_ID=? and A.Hochrechnung=7 and "
                            "L.NotenKrz='2'"),
             {s}),
        1);
}

TEST_P(GesamtUebersicht, StoringThatFailsKeepsTheEarlierProjection)
{
    const BkSchueler b = bkSchueler();
    ASSERT_TRUE(ue->DatenHolen(b.s, QStringLiteral("C03"), true));
    // The first projection gives every projected grade a 4. The second one would give M a 2 and E
    // a 3, so the grades show later which of the two is in the database.
    ue->HochrechnungDurchfuehren(haNote4);
    // Without a user there is nobody the rows could belong to; the call is refused.
    EXPECT_FALSE(ue->HochrechnungSpeichern(0));
    ASSERT_TRUE(ue->HochrechnungSpeichern(7)) << ue->LastMessage().toStdString();
    const int vorher =
        zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Hochrechnung=7"));
    ASSERT_EQ(vorher, 16); // 15 in the projection sections, D's real row

    ASSERT_TRUE(ue->DatenHolen(b.s, QStringLiteral("C03"), true));
    ue->HochrechnungDurchfuehren(haAktNote);
    const bool sqlite = GetParam() == dbtest::Backend::SQLite;
    // The trigger stops inserts but lets deletes and updates through, so the storing can fail
    // after it has begun. The two backends need different syntax to raise the error.
    ASSERT_TRUE(conn().execute(
        sqlite ? QStringLiteral("create trigger SperreProjektion before insert on SchuelerLeistungsdaten "
                                "begin select raise(abort, 'gesperrt'); end")
               : QStringLiteral("create trigger SperreProjektion before insert on SchuelerLeistungsdaten "
                                "for each row signal sqlstate '45000' set message_text='gesperrt'")))
        << conn().lastErrorText().toStdString();
    // A copy taken before the attempt, to compare the object's own sections with afterwards.
    const QList<TAbschnittsDaten> abschnitte = ue->Abschnitte();
    // The result is kept and checked after the trigger is gone, so a failed check cannot leave the
    // table blocked for inserts.
    const bool ok = ue->HochrechnungSpeichern(7);
    ASSERT_TRUE(conn().execute(QStringLiteral("drop trigger SperreProjektion")));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(ue->LastMessage().contains(QStringLiteral("gesperrt"))) << ue->LastMessage().toStdString();
    EXPECT_FALSE(conn().inTransaction());
    // All 16 rows still have the 4 of the first projection, so the earlier set is there complete
    // and unmixed.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Hochrechnung=7 and "
                                  "NotenKrz='4'")),
              vorher);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Hochrechnung=7")),
              3);
    // A failed storing must not leave the object with IDs of sections that were never kept; the
    // fifth column still has the database ID it was loaded with.
    ASSERT_EQ(ue->Abschnitte().size(), abschnitte.size());
    EXPECT_EQ(ue->Abschnitte().at(4).ID_DB, abschnitte.at(4).ID_DB);
}

TEST_P(GesamtUebersicht, ColumnWidthKeptPerUser)
{
    EXPECT_EQ(ue->ColWIDth1(), 60);
    ue->setColWIDth1(85);
    // The object is destroyed before the setting is read, and the new one has nothing but the
    // stored value to take its width from.
    ue.reset();
    EXPECT_EQ(util::RegReadString(util::RegRoot::CurrentUser, util::RegDefaultKey(),
                                  QStringLiteral("GesamtUebersicht1")),
              QStringLiteral("85"));
    ue = std::make_unique<TSchuelerGesamtUebersicht>();
    EXPECT_EQ(ue->ColWIDth1(), 85);
}

TEST_P(GesamtUebersicht, GridColumnsTakeTheResizedWidthAndDoubleClickShowsTheText)
{
    const int s = fx->schueler(QStringLiteral("Raster"), sja[2], QStringLiteral("07a"), jg.value("07"));
    const int a = abschnittAnlegen(s, sja[2], klasse07, jg.value("07"));
    const int d = leistung(a, fachD, QStringLiteral("2"));
    leistung(a, fachM, QStringLiteral("3"));
    ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerLeistungsdaten set Lernentw=? where ID=?"),
                               {QStringLiteral("Liest gern."), d}));
    ASSERT_TRUE(ue->DatenHolen(s, {}, false));
    TSchuelerGesamtUebersichtGrid grid(ue.get());
    ue->DatenZeigen();
    grid.resize(400, 300);
    grid.show();
    ASSERT_EQ(grid.model()->columnCount(), 2);
    EXPECT_EQ(grid.columnWidth(1), 60);

    // The resized column reaches the overview at once. The other columns follow only when the
    // mouse button is released over the header, which the test plays separately.
    grid.horizontalHeader()->resizeSection(1, 99);
    EXPECT_EQ(ue->ColWIDth1(), 99);
    EXPECT_EQ(grid.columnWidth(0), 60);
    QTest::mouseRelease(grid.horizontalHeader()->viewport(), Qt::LeftButton);
    EXPECT_EQ(grid.columnWidth(0), 99);

    QStringList gezeigt;
    util::SetMessageListHandler(
        [&](const QStringList &zeilen, const QString &titel) { gezeigt << titel << zeilen; });
    // M in row 3 has no text and comes first. If it showed a message, that would stand before the
    // one for D and the comparison would fail.
    for (int r : {3, 2}) {
        // The model takes the row first and the column second, the other way round from Cells. The
        // rows themselves are the same, headers included.
        const QRect zelle = grid.visualRect(grid.model()->index(r, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, zelle.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, zelle.center());
    }
    util::SetMessageListHandler({});
    EXPECT_EQ(gezeigt, QStringList({"Fachbezogene Lernentwicklung in D", "Liest gern."}));
}

// Runs each test of the fixture once per backend, which is why the statements above keep to SQL
// that both accept or choose by backend.
INSTANTIATE_TEST_SUITE_P(Backends, GesamtUebersicht,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// A Gymnasium student over four school years, and a vocational student with a projection.
TEST(Screenshots, Gesamtuebersicht)
{
    // Rendering is opt-in: without a target folder the test counts as skipped and does not touch
    // the database.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    QString skip, error;
    dbtest::TestDatabase *tdb = test::SchemaTestDatabases::get(dbtest::Backend::SQLite, &skip, &error);
    ASSERT_TRUE(tdb) << error.toStdString();
    db::Connection &c = tdb->conn;
    // This test works without the fixture, so it empties the tables itself before building its own
    // students.
    for (const QString &t : abschnittfix::tabellen())
        ASSERT_TRUE(c.execute(QStringLiteral("delete from %1").arg(t)));
    termfix::Builder fx(c);
    const QMap<QString, int> jg = fx.gradeLevels(termfix::Form::GY);
    QList<int> faecher;
    int sort = 0;
    // The values in braces are evaluated from left to right, so the number is raised before it is
    // read again and both sort columns get the same value.
    for (const char *krz : {"D", "M", "E", "F", "BI", "PH", "GE", "KU", "SP"})
        faecher << fx.insert(
            QStringLiteral("EigeneSchule_Faecher"),
            {"FachKrz", "Bezeichnung", "Sortierung", "SortierungS2", "AufZeugnis", "Sichtbar"},
            {krz, krz, ++sort, sort, "+", "+"});
    const int s = fx.schueler(QStringLiteral("Laufbahn"), 0, QStringLiteral("08a"), jg.value("08"));
    struct Jahr
    {
        int jahr;
        const char *jg;
        const char *noten; // one grade per subject, "." none, "?" no grade yet
    };
    // Read from left to right against the subject list. The last line gives D no grade yet, M 2+,
    // E 3, F no row, BI 4, PH 2, GE 1, KU no grade yet and SP 1. The line for 2023 has eight
    // grades, so SP gets no row in that year.
    const Jahr jahre[] = {{2021, "05", "23.2124.2"},
                          {2022, "06", "3324.2212"},
                          {2023, "07", "3-2453-212"},
                          {2024, "08", "?2+3.421?1"}};
    for (const Jahr &j : jahre)
        for (int t = 1; t <= 2; ++t) {
            // The last school year ends after its first term, which makes seven sections in all.
            if (j.jahr == 2024 && t == 2)
                break;
            const int sja = fx.term(j.jahr, t);
            const QString kl = QString::fromLatin1(j.jg) + QLatin1Char('a');
            termfix::Builder::SectionDef d;
            d.schuelerId = s;
            d.sjaId = sja;
            d.jahrgangId = jg.value(QString::fromLatin1(j.jg));
            d.klassenId = fx.klasse(sja, {kl, d.jahrgangId});
            const int a = fx.section(d);
            const QString noten = QString::fromLatin1(j.noten);
            int f = 0;
            // Two counters, because a grade can take two characters: i runs over the text, f over
            // the subjects. The loop stops when either runs out.
            for (int i = 0; i < noten.size() && f < faecher.size(); ++i, ++f) {
                QString n = noten.mid(i, 1);
                // A sign belongs to the grade before it. It is appended and skipped, so it is not
                // taken for the grade of the next subject.
                if (i + 1 < noten.size() &&
                    (noten[i + 1] == QLatin1Char('+') || noten[i + 1] == QLatin1Char('-')))
                    n += noten[++i];
                // No row is written, but the loop still moves on to the next subject. A question
                // mark, by contrast, gives a row without a grade.
                if (n == QLatin1String("."))
                    continue;
                const int id = fx.insert(
                    QStringLiteral("SchuelerLeistungsdaten"),
                    {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Kursart", "Wochenstunden", "Hochrechnung",
                     "Lernentw"},
                    {a, faecher[f], n == QLatin1String("?") ? QVariant() : QVariant(n), QStringLiteral("PF"),
                     4, 0, f == 2 && t == 2 ? QVariant(QStringLiteral("Spricht frei.")) : QVariant()});
                // M gets a warning date in both terms of 2023, so the picture contains that colour
                // too.
                if (f == 1 && j.jahr == 2023) {
                    EXPECT_TRUE(
                        c.execute(QStringLiteral("update SchuelerLeistungsdaten set Warndatum=? where ID=?"),
                                  {QDate(2023, 11, 6), id}));
                }
            }
        }
    fx.linkTerms();

    TSchuelerGesamtUebersicht ue;
    ue.setConnection(&c);
    ue.setColWIDth1(88);
    ASSERT_TRUE(ue.DatenHolen(s, {}, true)) << ue.LastMessage().toStdString();
    TSchuelerGesamtUebersichtGrid grid(&ue);
    grid.setWindowTitle(QStringLiteral("Gesamtübersicht: Laufbahn, Test"));
    grid.resize(760, 420);
    ue.DatenZeigen();
    uitest::shootWindow(&grid, QStringLiteral("gesamtuebersicht"));
    // Scrolled: the two header rows and the subject column stay.
    grid.resize(420, 260);
    // The pending events are handled first, so that the scroll bars have their range for the
    // smaller window before their maximum is read.
    QApplication::processEvents();
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    uitest::shootWindow(&grid, QStringLiteral("gesamtuebersicht-gerollt"));
    grid.resize(760, 420);

    // Vocational college: three sections added and projected (grey).
    QList<int> stufen;
    // The sort number adds the character code of the digit and not its value. That does no harm to
    // the order, since the codes of 1, 2 and 3 rise as well.
    for (const char *sek : {"SII-1", "SII-2", "SII-3"})
        stufen << fx.insert(QStringLiteral("EigeneSchule_Jahrgaenge"),
                            {"InternKrz", "ASDJahrgang", "SGL", "SekStufe", "Sichtbar", "Sortierung"},
                            {QStringLiteral("C3-%1").arg(sek[4]), QStringLiteral("1%1").arg(sek[4]), "C03",
                             sek, "+", 100 + sek[4]});
    const int bk = fx.schueler(QStringLiteral("Berufskolleg"), 0, QStringLiteral("C3a"), stufen[1]);
    const QList<int> terme{fx.term(2025, 1), fx.term(2025, 2), fx.term(2026, 1)};
    // The first two terms are in level C3-1 and the third in C3-2, as in the fixture's vocational
    // student, so the projection begins in the middle of a school year.
    for (int i = 0; i < 3; ++i) {
        termfix::Builder::SectionDef d;
        d.schuelerId = bk;
        d.sjaId = terme[i];
        d.jahrgangId = stufen[i < 2 ? 0 : 1];
        d.klassenId = fx.klasse(terme[i], {QStringLiteral("C3a"), d.jahrgangId});
        d.sgl = QStringLiteral("C03");
        const int a = fx.section(d);
        const char *kurse[] = {"GKS", "LK1", "GKS", "GKS", "AGK"};
        // The formula spreads the grades over 2 to 4: subject 1 in the last section gets 2 + (1 +
        // 2) % 3 = 2, subject 2 gets 3. D has none in the last section, so the projection has a
        // gap to fill there.
        for (int f = 0; f < 5; ++f)
            fx.insert(QStringLiteral("SchuelerLeistungsdaten"),
                      {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Kursart", "Hochrechnung"},
                      {a, faecher[f],
                       i == 2 && f == 0 ? QVariant() : QVariant(QString::number(2 + (f + i) % 3)), kurse[f],
                       0});
    }
    // Here the overview is told directly that it deals with a vocational college, and the school's
    // record is left as it is. It has to come before the load, which adds the further sections.
    ue.setIstBK(true);
    ASSERT_TRUE(ue.DatenHolen(bk, QStringLiteral("C03"), true));
    // Projected but not stored: the picture shows the grades as they stand in memory, after
    // DatenZeigen has refreshed the same grid with the new student.
    ue.HochrechnungDurchfuehren(haAktNote);
    ue.DatenZeigen();
    grid.setWindowTitle(QStringLiteral("Gesamtübersicht mit Hochrechnung: Berufskolleg, Test"));
    uitest::shootWindow(&grid, QStringLiteral("gesamtuebersicht-hochrechnung"));
}

} // namespace
