// The card's "FHR" and "ZP 10" pages: the decisions as tables of cases, and the pages on a real
// school database of either kind, where a user without the grade right, a cell without points or a
// click outside a chosen half-year must leave every mark and result as it was.

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/registry.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "mainwindow/card/fhrseite.h"
#include "mainwindow/card/fhrseitelogik.h"
#include "mainwindow/card/zp10seite.h"
#include "mainwindow/karteiseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "students/tests/schuelertestsupport.h"
#include "ui/datagrid.h"

using namespace mainwindow;

namespace {

// ---------------------------------------------------------------- decisions

TEST(FHRSpalten, ChronologicalOrderHidesHalfYearsWithoutAYear)
{
    // The visible keys are compared as a list, so both the choice of columns and their order
    // count.
    struct Fall
    {
        const char *name;
        QList<TFHRSpalte> spalten;
        QStringList sichtbar; // in order
    };
    // Pairs are matched to half-years by position, each first attempt being followed by its
    // repeat: index 2 is SII_2_2 and index 3 is SII_2_2_W. A pair of {0, 0} stands for a half-year
    // that was not attended. More than eight pairs would run past the end of the list.
    const auto alle = [](std::initializer_list<std::pair<int, int>> ja) {
        QList<TFHRSpalte> s;
        int i = 0;
        for (const auto &[jahr, abschnitt] : ja)
            s.append({FHRHalbjahre().at(i++), jahr, abschnitt});
        return s;
    };
    // The sign of a year or section plays no part in sorting. In the second case -2024/1 and
    // -2024/2 come first as 2024/1 and 2024/2, then the repeat at 2025/1, then SII_3_1 at 2025/2.
    // In the third case section -1 equals section 1, so the tie is settled in favour of the first
    // attempt.
    const Fall faelle[] = {
        {"plain course",
         alle({{2024, 1}, {0, 0}, {2024, 2}, {0, 0}, {2025, 1}, {0, 0}, {2025, 2}, {0, 0}}),
         {"SII_2_1", "SII_2_2", "SII_3_1", "SII_3_2"}},
        {"repeat of 2_2 placed by its year, chosen ones stored negative",
         alle({{-2024, 1}, {0, 0}, {-2024, 2}, {2025, 1}, {2025, 2}, {0, 0}, {0, 0}, {0, 0}}),
         {"SII_2_1", "SII_2_2", "SII_2_2_W", "SII_3_1"}},
        {"repeat in the same term sorts after the first attempt",
         alle({{2024, 1}, {2024, -1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}),
         {"SII_2_1", "SII_2_1_W"}},
        {"nothing attended", alle({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}), {}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QStringList sichtbar;
        // The result has a place for all eight half-years; those without a year are still in it
        // and are merely marked as not visible.
        const QList<TFHRSpaltenPlatz> p = FHRSpaltenOrdnen(f.spalten);
        ASSERT_EQ(p.size(), 8);
        for (const TFHRSpaltenPlatz &x : p)
            if (x.sichtbar)
                sichtbar << x.schluessel;
        EXPECT_EQ(sichtbar, f.sichtbar);
    }
}

TEST(FHRSpalten, TitlesForOneAndTwoGradeLevelsPerYear)
{
    // The other frames are copies of this one and change only what their case is about, so a
    // differing title can be traced to that setting.
    TFHRTitelRahmen gy;
    gy.sf = sfGY;
    gy.abschnitt1 = QStringLiteral("1. Hj");
    gy.abschnitt2 = QStringLiteral("2. Hj");
    TFHRTitelRahmen g8 = gy;
    g8.g8 = true;
    TFHRTitelRahmen wb = gy;
    wb.sf = sfWB;
    wb.titelSII2 = QStringLiteral("Q1");
    wb.titelSII3 = QStringLiteral("Q2");
    TFHRTitelRahmen zwei = gy;
    zwei.anzJGS_Jahr = 2;
    struct Fall
    {
        TFHRSpalte spalte;
        // The frame is held by reference, so the frames must be declared before the table and
        // outlive it.
        const TFHRTitelRahmen &rahmen;
        const char *titel;
    };
    // A title has three lines: the level with its half, the school year and the section's name.
    // Signs are dropped, so year -2026 with section -2 gives 2026/27 and "2. Hj". With two grade
    // levels per year the four half-years are counted III to VI, and a repeat keeps the numeral of
    // its first attempt, as in "IV (wdh)".
    const Fall faelle[] = {
        {{"SII_2_1", 2024, 1}, gy, "12.1\n2024/25\n1. Hj"},
        {{"SII_3_2_W", -2026, -2}, gy, "13.2 (wdh)\n2026/27\n2. Hj"},
        {{"SII_2_2", 2024, 2}, g8, "Q1.2\n2024/25\n2. Hj"},
        {{"SII_3_1", 2025, 0}, g8, "Q2.1\n2025/26\n1. Hj"}, // no section: the half from the name
        {{"SII_2_1", 2024, 1}, wb, "Q1.1\n2024/25\n1. Hj"},
        {{"SII_2_1", 2024, 1}, zwei, "III\n2024/25\n1. Hj"},
        {{"SII_2_2_W", 2025, 2}, zwei, "IV (wdh)\n2025/26\n2. Hj"},
        {{"SII_3_1", 2025, 1}, zwei, "V\n2025/26\n1. Hj"},
        {{"SII_3_2", 2025, 2}, zwei, "VI\n2025/26\n2. Hj"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(FHRSpaltenTitel(f.spalte, f.rahmen), QString::fromUtf8(f.titel))
            << f.spalte.schluessel.toStdString();
}

TEST(FHRAuswahl, AllowedPairsIgnoreTheRepeatMark)
{
    struct Fall
    {
        const char *a, *b;
        bool erlaubt;
    };
    // Only direct neighbours in the sequence 2_1, 2_2, 3_1, 3_2 form a pair, in either order. A
    // half-year and its own repeat are refused, because without the mark they are the same
    // half-year.
    const Fall faelle[] = {
        {"SII_2_1", "SII_2_2", true},  {"SII_2_2", "SII_2_1", true},   {"SII_2_2", "SII_3_1", true},
        {"SII_3_1", "SII_3_2", true},  {"SII_2_1_W", "SII_2_2", true}, {"SII_3_2_W", "SII_3_1", true},
        {"SII_2_1", "SII_3_1", false}, {"SII_2_1", "SII_3_2", false},  {"SII_2_1", "SII_2_1_W", false},
        {"SII_2_2", "SII_3_2", false},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(FHRPaarErlaubt(QString::fromLatin1(f.a), QString::fromLatin1(f.b)), f.erlaubt)
            << f.a << " " << f.b;
}

TEST(FHRAuswahl, TitleClickDecisions)
{
    using A = TFHRKlickArt;
    // A column carries its key, its year and its use. A negative year means the half-year is
    // chosen, so the variants below are made by flipping signs alone.
    const QList<TFHRKopfSpalte> keine{
        {"SII_2_1", 2024, "+"}, {"SII_2_1_W", 2025, "+"}, {"SII_2_2", 2025, "+"}, {"SII_3_1", 2026, "+"}};
    QList<TFHRKopfSpalte> eine = keine;
    eine[0].j = -2024;
    QList<TFHRKopfSpalte> wdh = keine;
    wdh[1].j = -2025;
    QList<TFHRKopfSpalte> zwei = eine;
    zwei[2].j = -2025;
    // The uses differ here, so that the search for a partner has to step over SII_2_2, whose use
    // is "-".
    const QList<TFHRKopfSpalte> nutzbar{
        {"SII_2_1", 2024, "+"}, {"SII_2_2", 2024, "-"}, {"SII_3_1", 2025, "+"}, {"SII_3_2", 2025, "+"}};
    struct Fall
    {
        const char *name;
        QList<TFHRKopfSpalte> spalten;
        const char *geklickt;
        int anzJGS;
        A art;
        const char *p1, *p2;
    };
    // With two levels a click chooses one half-year at a time, and the pair is named in
    // chronological order even if the later one was chosen first. With one level a click on
    // SII_2_1 looks to the right for the partner: among the mixed uses it passes SII_2_2 with "-"
    // and takes SII_3_1 with "+". In the last one-level case it passes SII_2_1_W, which is the
    // same half-year, and takes SII_2_2.
    const Fall faelle[] = {
        {"two levels: none chosen activates", keine, "SII_2_1", 2, A::Aktivieren, "", ""},
        {"two levels: the only chosen one again deactivates", eine, "SII_2_1", 2, A::Deaktivieren, "", ""},
        {"two levels: 2_1 then 3_1 is refused", eine, "SII_3_1", 2, A::Unzulaessig, "", ""},
        {"two levels: 2_1_W then 2_2 is accepted", wdh, "SII_2_2", 2, A::PaarSetzen, "PSII_2_1_W",
         "PSII_2_2"},
        {"two levels: a pair in either click order", eine, "SII_2_2", 2, A::PaarSetzen, "PSII_2_1",
         "PSII_2_2"},
        {"two levels: with two chosen everything is reset", zwei, "SII_3_1", 2, A::Zuruecksetzen, "", ""},
        {"one level: the last column has no second one", keine, "SII_3_1", 1, A::KeinZweiter, "", ""},
        {"one level: the next later half-year of the same use", nutzbar, "SII_2_1", 1, A::PaarNeu, "PSII_2_1",
         "PSII_3_1"},
        {"one level: none of the same use to the right", nutzbar, "SII_2_2", 1, A::Unzulaessig, "", ""},
        {"one level: repeat of the same half-year is skipped", keine, "SII_2_1", 1, A::PaarNeu, "PSII_2_1",
         "PSII_2_2"},
        {"a column that is not a half-year", keine, "FachKrz", 2, A::Nichts, "", ""},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const TFHRKlick k = FHRTitelKlick(f.spalten, QString::fromLatin1(f.geklickt), f.anzJGS);
        EXPECT_EQ(k.art, f.art);
        // Field names are returned only when a pair is to be set; for the other decisions both
        // stay empty.
        EXPECT_EQ(k.p1, QString::fromLatin1(f.p1));
        EXPECT_EQ(k.p2, QString::fromLatin1(f.p2));
    }
}

TEST(FHRAuswahl, CellAndTitleStyles)
{
    // An invalid colour in the expectation means that the cell gets no colour of its own.
    struct Fall
    {
        const char *punkte;
        int h;
        const char *r, *k;
        QColor schrift, hintergrund;
        bool fett, unterstrichen;
    };
    const QColor blau(0xBB, 0xFF, 0xFF);
    // Grey wins over red: 3 points are grey when h is 2, while 4 points are red when h is 0. Blue
    // marks the rows with "+" and "D", and bold goes with the courses LK1 and LK2.
    const Fall faelle[] = {
        {"10", 0, "-", "GK", QColor(), QColor(), false, false},
        {"4", 0, "-", "GK", QColor(Qt::red), QColor(), false, false},
        {"0", 0, "+", "LK1", QColor(Qt::red), blau, true, false},
        {"04", 0, "-", "GK", QColor(), QColor(), false, false}, // only the plain texts count
        {"12", 1, "D", "GKS", QColor(Qt::gray), blau, false, true},
        {"3", 2, "/", "LK2", QColor(Qt::gray), QColor(), true, false},
    };
    for (const Fall &f : faelle) {
        const TFHRZellStil s = FHRZellStil(QString::fromLatin1(f.punkte), f.h, QString::fromLatin1(f.r),
                                           QString::fromLatin1(f.k));
        SCOPED_TRACE(f.punkte);
        EXPECT_EQ(s.schrift, f.schrift);
        EXPECT_EQ(s.hintergrund, f.hintergrund);
        EXPECT_EQ(s.fett, f.fett);
        EXPECT_EQ(s.unterstrichen, f.unterstrichen);
    }
    const TFHRTitelStil gewaehlt = FHRTitelStil(-2024, QStringLiteral("-"));
    EXPECT_TRUE(gewaehlt.fett && gewaehlt.unterstrichen && gewaehlt.kursiv);
    const TFHRTitelStil frei = FHRTitelStil(2024, QStringLiteral("+"));
    EXPECT_FALSE(frei.fett || frei.unterstrichen || frei.kursiv);
    // A column is active only if it is a half-year and its year is negative. The subject column
    // therefore stays inactive even with -1.
    EXPECT_TRUE(FHRAbschnittAktiv(QStringLiteral("SII_2_2_W"), -2025));
    EXPECT_FALSE(FHRAbschnittAktiv(QStringLiteral("SII_2_2_W"), 2025));
    EXPECT_FALSE(FHRAbschnittAktiv(QStringLiteral("FACHKRZ"), -1));
}

// ---------------------------------------------------------------- the pages on a school database

class PruefungsSeitenTest : public schuelertest::SchuelerTest
{
protected:
    void SetUp() override
    {
        util::RegDone();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, regDir.path());
        SchuelerTest::SetUp();
        // If the base set-up was skipped or failed, nothing below may touch the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The school starts with two grade levels per year, so choosing half-years works by single
        // clicks until a test changes AnzJGS_Jahr.
        exec("INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
             "Schuljahresabschnitts_ID, BezAbschnitt1, BezAbschnitt2) VALUES (1, '123456', 'GY', 2, 2, 1, "
             "'1. Hj', '2. Hj')");
        exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, Bezeichnung) VALUES (20, 'D', "
             "'D', 'Deutsch'), (21, 'M', 'M', 'Mathematik')");
        // Anna: 2_1 and 2_2 chosen, 3_1 attended but not chosen, a result present
        exec("INSERT INTO SchuelerFHR (ID, Schueler_ID, JSII_2_1, ASII_2_1, WSII_2_1, JSII_2_2, ASII_2_2, "
             "WSII_2_2, JSII_3_1, ASII_3_1, WSII_3_1, FHRErreicht, GesamtPunktzahl) VALUES "
             "(1, 1, -2024, 1, '+', -2024, 2, '+', 2025, 1, '+', '+', 100)");
        // German has points in all three half-years. Mathematics has 0 points in 2_1, which must
        // not be brought in, and is already brought in for 2_2.
        exec("INSERT INTO SchuelerFHRFaecher (ID, Schueler_ID, Fach_ID, FachKrz, FSortierung, PSII_2_1, "
             "RSII_2_1, PSII_2_2, RSII_2_2, PSII_3_1, RSII_3_1) VALUES "
             "(1, 1, 20, 'D', 1, '10', '-', '08', '-', '09', '-'), (2, 1, 21, 'M', 2, '0', '-', '05', '+', "
             "'07', '-')");
        exec("INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe) VALUES (110, '10', "
             "'10', 'SI'), (111, 'EF', 'EF', 'SII-1'), (112, '09', '09', 'SI')");
        EigeneSchuleObj = new TEigeneSchule(dm->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
        // the list reads the grade level through the catalogue of grade levels
        dm->qryEigeneSchule_Jahrgaenge->close();
        ASSERT_TRUE(dm->qryEigeneSchule_Jahrgaenge->open());
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("Tester");
        AktSchueler->Bedingung = QStringLiteral("Schueler.ID>0");
        // The answers are read from the fixture's members at the time of the question, so a test
        // can grant or withdraw a right while the card stays open.
        umgebung.Darf = [this](int recht) { return rechte.contains(recht); };
        umgebung.IsAdmin = [this] { return admin; };
        umgebung.IstKlassenlehrer = [](qint64) { return false; };
        // The card is built last, once the school and student objects exist and the environment is
        // filled in.
        karte = std::make_unique<TSchuelerKartei>();
        karte->resize(1000, 640);
        karte->Einrichten(umgebung);
        karte->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Torn down in reverse: the card goes first, while the student objects and the school
        // object it worked with still exist.
        karte.reset();
        util::RegDone();
        SchuelerObjekteFreigeben();
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        SchuelerTest::TearDown();
    }
    // Returns the first content of the wanted type on the named card page, or null if there is
    // none, so callers check the result before using it.
    template <class T> T *inhalt(const char *seite)
    {
        for (TKarteiSeitenInhalt *i : karte->Inhalte(QString::fromLatin1(seite)))
            if (auto *t = qobject_cast<T *>(i))
                return t;
        return nullptr;
    }
    TFHRSeite *fhrZeigen(qint64 id)
    {
        listeAuf(id);
        // Only the FHR detail is switched on, so the rows for the page are there before the page
        // itself is adjusted.
        AktSchueler->setSichtbareDetails({sdFHR});
        // the rows may have been changed behind the objects' back
        AktSchueler->FHR->RefreshDatenQuelle();
        AktSchueler->FHRFaecher->RefreshDatenQuelle();
        TFHRSeite *s = inhalt<TFHRSeite>("tSFHR");
        if (s)
            s->FHRSeiteAnpassen();
        return s;
    }
    // The column name is inserted into the statement because a name cannot be bound as a
    // parameter. The row is found by subject alone, which is enough as long as only one student
    // has subject rows.
    QString mark(int fach, const char *spalte)
    {
        return wert(QStringLiteral("select %1 from SchuelerFHRFaecher where Fach_ID=?")
                        .arg(QLatin1String(spalte)),
                    {fach})
            .toString();
    }
    QVariant fhr(const char *spalte)
    {
        return wert(
            QStringLiteral("select %1 from SchuelerFHR where Schueler_ID=1").arg(QLatin1String(spalte)));
    }

    // The student's grade level in his current section.
    void jahrgang(int schueler, const char *asd)
    {
        // A grade level that is not in the map would give the id 0, so tests may use only the
        // three listed there.
        const int id = jahrgangsIDs.value(QString::fromLatin1(asd));
        ASSERT_TRUE(
            conn().execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Jahrgang_ID=? WHERE "
                                          "Schueler_ID=?"),
                           {id, schueler}));
        // The level is kept with the term data as well as with the student, and both must agree
        // for the list and the pages to show the same student.
        ASSERT_TRUE(
            conn().execute(QStringLiteral("UPDATE Schueler SET Jahrgang_ID=?, ASDJahrgang=? WHERE ID=?"),
                           {id, QString::fromLatin1(asd), schueler}));
    }

    // These ids must match the grade-level rows inserted during set-up.
    const QMap<QString, int> jahrgangsIDs{{"10", 110}, {"EF", 111}, {"09", 112}};
    QTemporaryDir regDir;
    QSet<int> rechte{11, 21};
    bool admin = false;
    TKarteiUmgebung umgebung;
    std::unique_ptr<TSchuelerKartei> karte;
};

TEST_P(PruefungsSeitenTest, FHRColumnsInTheirOrderWithTitles)
{
    TFHRSeite *s = fhrZeigen(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SichtbareHalbjahre(), (QList<QString>{"SII_2_1", "SII_2_2", "SII_3_1"}));
    EXPECT_EQ(s->SpaltenTitel(QStringLiteral("SII_2_2")), QStringLiteral("IV\n2024/25\n2. Hj"));
    // a repeat attended later appears between, titled as one
    exec("UPDATE SchuelerFHR SET JSII_2_2_W=2025, ASII_2_2_W=1, JSII_3_1=2025, ASII_3_1=2 WHERE ID=1");
    AktSchueler->FHR->RefreshDatenQuelle();
    s->FHRSeiteAnpassen();
    EXPECT_EQ(s->SichtbareHalbjahre(), (QList<QString>{"SII_2_1", "SII_2_2", "SII_2_2_W", "SII_3_1"}));
    EXPECT_EQ(s->SpaltenTitel(QStringLiteral("SII_2_2_W")), QStringLiteral("IV (wdh)\n2025/26\n1. Hj"));
}

TEST_P(PruefungsSeitenTest, FHRMarksChangeOnlyWithPointsInAChosenHalfYearAndTheRight)
{
    struct Fall
    {
        const char *name;
        bool admin;
        int fach;
        const char *schluessel;
        const char *befehl; // "+", "-", "" (double click), "Z-" (not on certificate)
        const char *feld, *erwartet;
        // Tells whether the stored total of 100 must survive. In this table only a mark that is
        // really brought in discards it; the certificate mark "/" leaves it alone.
        bool ergebnisBleibt;
        bool meldungNichtAktiv;
    };
    // The first two cases fail on the right, the next on the points and the following two on the
    // column. The last four are allowed commands, of which two find the mark already as requested
    // and change nothing.
    const Fall faelle[] = {
        {"no right", false, 20, "SII_2_1", "", "RSII_2_1", "-", true, false},
        {"no right for the certificate", false, 20, "SII_2_1", "Z-", "RSII_2_1", "-", true, false},
        {"0 points", true, 21, "SII_2_1", "", "RSII_2_1", "-", true, false},
        {"half-year not chosen", true, 20, "SII_3_1", "", "RSII_3_1", "-", true, true},
        {"subject column", true, 20, "", "+", "RSII_2_1", "-", true, true},
        {"taken out when out already", true, 20, "SII_2_1", "-", "RSII_2_1", "-", true, false},
        {"brought in when in already", true, 21, "SII_2_2", "+", "RSII_2_2", "+", true, false},
        {"double click brings in", true, 20, "SII_2_1", "", "RSII_2_1", "+", false, false},
        {"not on the certificate", true, 20, "SII_2_2", "Z-", "RSII_2_2", "/", true, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The result and the marks of German are restored in each round, since an accepted command
        // would otherwise spill into the next case. Mathematics needs no reset, because its cases
        // leave the marks unchanged.
        exec("UPDATE SchuelerFHR SET FHRErreicht='+', GesamtPunktzahl=100 WHERE ID=1");
        exec("UPDATE SchuelerFHRFaecher SET RSII_2_1='-', RSII_2_2='-', RSII_3_1='-' WHERE Fach_ID=20");
        admin = f.admin;
        TFHRSeite *s = fhrZeigen(1);
        ASSERT_NE(s, nullptr);
        // An empty key selects the subject column, where no half-year can be active.
        ASSERT_TRUE(s->ZelleWaehlen(f.fach, QString::fromLatin1(f.schluessel)));
        gefragt.clear();
        const QString b = QString::fromLatin1(f.befehl);
        if (b == QLatin1String("Z-"))
            s->InZeugnisZeigen(false);
        else
            s->FHRKursMarkieren(b);
        EXPECT_EQ(mark(f.fach, f.feld), QString::fromLatin1(f.erwartet));
        EXPECT_EQ(fhr("GesamtPunktzahl").toInt() == 100, f.ergebnisBleibt);
        EXPECT_EQ(gefragt.contains(FHRNichtAktivMeldung()), f.meldungNichtAktiv)
            << gefragt.join('|').toStdString();
        // Refused and accepted commands alike must leave no transaction open.
        EXPECT_FALSE(conn().inTransaction());
    }
}

TEST_P(PruefungsSeitenTest, FHRTitleClicksChooseHalfYears)
{
    // two grade levels per year: the chosen pair is reset first, then chosen one by one
    admin = true;
    TFHRSeite *s = fhrZeigen(1);
    ASSERT_NE(s, nullptr);
    // Two half-years are chosen already, so this click only resets: both years turn positive and
    // the mark of Mathematics in 2_2 falls back from "+" to "-". SII_3_1 itself is not chosen by
    // it.
    s->TitelKlick(QStringLiteral("SII_3_1"));
    EXPECT_GT(fhr("JSII_2_1").toInt(), 0);
    EXPECT_GT(fhr("JSII_2_2").toInt(), 0);
    EXPECT_EQ(mark(21, "RSII_2_2"), QStringLiteral("-"));
    s->TitelKlick(QStringLiteral("SII_2_1"));
    EXPECT_EQ(fhr("JSII_2_1").toInt(), -2024);
    gefragt.clear();
    // SII_2_1 is chosen and SII_3_1 is not its neighbour, so the click is refused and the year of
    // SII_3_1 stays positive.
    s->TitelKlick(QStringLiteral("SII_3_1"));
    EXPECT_TRUE(gefragt.contains(FHRUnzulaessigMeldung()));
    EXPECT_GT(fhr("JSII_3_1").toInt(), 0);
    s->TitelKlick(QStringLiteral("SII_2_2"));
    EXPECT_LT(fhr("JSII_2_2").toInt(), 0);
    EXPECT_LT(fhr("JSII_2_1").toInt(), 0);
    EXPECT_EQ(mark(20, "RSII_2_1"), QStringLiteral("+")); // German with points in a chosen half-year

    // without the right nothing changes
    admin = false;
    // With the right, this click would reset the chosen pair, so the year staying negative shows
    // that it was refused.
    s->TitelKlick(QStringLiteral("SII_3_1"));
    EXPECT_LT(fhr("JSII_2_1").toInt(), 0);

    // one grade level per year: the last shown column has no partner
    admin = true;
    exec("UPDATE EigeneSchule SET AnzJGS_Jahr=1");
    // The school object keeps the values it has read, so it must read again before the page
    // follows the changed setting.
    EigeneSchuleObj->Lese_Daten(true);
    gefragt.clear();
    s->TitelKlick(QStringLiteral("SII_3_1"));
    EXPECT_TRUE(gefragt.contains(FHRKeinZweiterMeldung()));
    EXPECT_LT(fhr("JSII_2_1").toInt(), 0);
    // With one level a single click sets the whole new pair: SII_2_2 is joined by SII_3_1, the
    // next later half-year, and SII_2_1 is released.
    s->TitelKlick(QStringLiteral("SII_2_2"));
    EXPECT_GT(fhr("JSII_2_1").toInt(), 0);
    EXPECT_LT(fhr("JSII_2_2").toInt(), 0);
    EXPECT_LT(fhr("JSII_3_1").toInt(), 0);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_P(PruefungsSeitenTest, FHRRecomputeAsksForChosenHalfYears)
{
    admin = true;
    // Making the year positive leaves SII_2_1 as the only chosen half-year, too few for a
    // computation. The old total must then remain.
    exec("UPDATE SchuelerFHR SET JSII_2_2=2024 WHERE ID=1");
    TFHRSeite *s = fhrZeigen(1);
    ASSERT_NE(s, nullptr);
    gefragt.clear();
    s->NeuBerechnen();
    ASSERT_EQ(gefragt.size(), 1);
    EXPECT_TRUE(gefragt.first().startsWith(QStringLiteral("Keine relevanten Abschnitte definiert!")));
    EXPECT_EQ(fhr("GesamtPunktzahl").toInt(), 100);
}

TEST_P(PruefungsSeitenTest, ZP10TagFollowsEveryStudentShown)
{
    jahrgang(1, "10");
    jahrgang(2, "EF");
    jahrgang(3, "09");
    TZP10Seite *s = inhalt<TZP10Seite>("tsZP10");
    ASSERT_NE(s, nullptr);
    // Grade 10 gives the tag 10, EF gives 11 and 09 gives 0; with 0 both actions are hidden.
    struct Fall
    {
        qint64 id;
        int tag;
    };
    // the 10 first, so a stale tag would show at the student of 09
    for (const Fall f : {Fall{1, 10}, Fall{3, 0}, Fall{2, 11}, Fall{3, 0}}) {
        listeAuf(f.id);
        s->Zeigen();
        EXPECT_EQ(s->Tag(), f.tag) << f.id;
        EXPECT_EQ(s->Act_ZP10_AbschlussnotenErmitteln->isVisible(), f.tag != 0) << f.id;
        EXPECT_EQ(s->Act_ZP10_MuendlPruefungenFestlegen->isVisible(), f.tag != 0) << f.id;
    }
}

TEST_P(PruefungsSeitenTest, ZP10GradeWritesNeedTheRight)
{
    jahrgang(1, "10");
    exec("INSERT INTO SchuelerZP10 (ID, Schueler_ID, Schuljahresabschnitts_ID, Fach_ID, Vornote, "
         "NoteAbschluss) VALUES (1, 1, 1, 20, '3', '2'), (2, 1, 1, 21, '4', '4')");
    TZP10Seite *s = inhalt<TZP10Seite>("tsZP10");
    ASSERT_NE(s, nullptr);
    // Counts afresh at each call, so it shows the table after the deletion just tried.
    const auto zeilen = [this] { return anzahl(QStringLiteral("select count(*) from SchuelerZP10")); };
    struct Fall
    {
        const char *name;
        bool admin;
        int antwort;
        int bleiben;
    };
    // The order matters: the rows are inserted once, so the case that deletes them must come last.
    // The first case answers yes as well, so that only the missing right can have stopped it.
    const Fall faelle[] = {
        {"no right", false, schuelertest::Ja, 2},
        {"declined", true, schuelertest::Nein, 2},
        {"allowed", true, schuelertest::Ja, 0},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        admin = f.admin;
        antworten = {{QStringLiteral("Alle Fächer löschen?"), f.antwort}};
        listeAuf(1);
        AktSchueler->setSichtbareDetails({sdZP10});
        s->Zeigen();
        s->AlleFaecherLoeschen();
        EXPECT_EQ(zeilen(), f.bleiben);
    }
    // copying the final grades: refused without the right before anything is read
    admin = false;
    // Earlier messages are cleared, otherwise a refusal from the loop above could satisfy the
    // check.
    gefragt.clear();
    s->AbschlussNotenInLeistungsDaten();
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Sie haben keine Berechtigung für diese Funktion.")));
    // an engine run without the right starts nothing
    gefragt.clear();
    s->AbschlussnotenErmitteln();
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Sie haben keine Berechtigung für diese Funktion.")));
}

// Runs each parameterised test on both database kinds, including those of this fixture that are
// defined further down.
INSTANTIATE_TEST_SUITE_P(Kinds, PruefungsSeitenTest,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);

} // namespace

namespace {

TEST_P(PruefungsSeitenTest, PromotionCheckOfTheTermPageTestsTheRightAgain)
{
    listeAuf(1);
    AktSchueler->ID = 1;
    auto *a = karte->findChild<QAction *>(QStringLiteral("Act_ZeugnisAbs_Versetzungs"));
    ASSERT_NE(a, nullptr);
    // The count is taken before and compared afterwards, so the check does not depend on how many
    // decisions the test data already holds.
    const int vorher = anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where "
                                             "VersetzungKrz is not null"));
    gefragt.clear();
    a->trigger();
    EXPECT_TRUE(gefragt.contains(QStringLiteral("Sie haben keine Berechtigung für diese Funktion.")))
        << gefragt.join('|').toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where VersetzungKrz is "
                                    "not null")),
              vorher);
}

// "Ergebnis Versetzungs-/Abschluss-Berechnung" shows the result text the last check stored for the
// shown term, read-only; a term without a check shows nothing.
TEST_P(PruefungsSeitenTest, ResultPageShowsTheCheckStoredForTheShownTerm)
{
    const QString text = QStringLiteral("Datum: 01.02.2027 08:00:00\nMuster, Anna (5b)\n"
                                        "Prüfungsordnung: Versetzung\nVersetzt!");
    ASSERT_TRUE(conn().execute(
        QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET PruefAlgoErgebnis=? WHERE ID=10"), {text}));
    auto *felder = inhalt<TAktAbschnittFelder>("tsAktHJ");
    ASSERT_NE(felder, nullptr);
    auto *memo = karte->findChild<QPlainTextEdit *>(QStringLiteral("memPruefAlgoErgebnis"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    // Follows the path of a real change of student: move the list, request the term details, load
    // them, let pending events run, and only then adjust the fields and read the text.
    const auto zeigen = [&](qint64 id) {
        listeAuf(id);
        AktSchueler->setSichtbareDetails({sdAbschnitt});
        AktSchueler->WeitereDatenZeigen(id);
        QApplication::processEvents();
        felder->SchuelerAbschnittAnpassen();
        return memo->toPlainText();
    };
    EXPECT_EQ(zeigen(1), text);
    // Student 3 has no stored check, so the text of student 1 must disappear; going back must
    // bring it up again.
    EXPECT_TRUE(zeigen(3).isEmpty());
    EXPECT_EQ(zeigen(1), text);
}

} // namespace
