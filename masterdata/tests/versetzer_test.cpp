// The promotion engine on small school databases of both kinds: target terms, student
// selection, the within-year step, the year step with its rules per mark and school form, the
// subject copy and the all-or-nothing run of a whole change.

#include <tuple>

#include "core/school/sjaverwalter.h"
#include "masterdata/faecherkopieren.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/tests/termfixtures.h"
#include "masterdata/versetzer.h"

namespace {

using termfix::Form;

// One class to create: its name, the grade level code that is looked up in jg, and the name of the
// follow-up class as stored in FKlasse. An empty fklasse means the class names no successor, as
// 05x and Q2 do in kGyKlassen.
struct KlasseDef
{
    QString name;
    QString jahrgang; // InternKrz
    QString fklasse;
};

// Fixture shared by the tests below. A test first calls schule(), which fills the ID maps, then
// schueler(), which looks IDs up in them, and only then runs the engine. With QMap::value() an
// unknown name gives 0 instead of an error, so a mistyped class name shows up only as a wrong ID
// later.
class VersetzerTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        TermDbTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns from that function only, so it has
        // to be asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The copy tests count rows and rely on these two tables holding nothing but what they
        // insert themselves.
        for (const char *t : {"SchuelerZuweisungen", "EigeneSchule_Faecher"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QLatin1String(t))));
    }
    // The tester is released through a free function, so its state lives outside the fixture and
    // would otherwise carry over to the next test, which may use another school form.
    void TearDown() override { JahrgangTesterFreigeben(); }

    // Terms (2024, 1), (2024, 2), (2025, 1); the school stands in (2024, abschnitt). The classes
    // exist in the current term and, unless `ohneZiel`, with the same names in the target term.
    void schule(Form form, const QString &krz, int abschnitt, int anzJgs, const QList<KlasseDef> &klassen,
                bool ohneZiel = false)
    {
        // The order matters: terms first, then their links, then the school and grade levels, and
        // the classes last because they need the IDs of both. Within this method `abschnitt` is
        // the parameter and hides the map member of the same name.
        const int t1 = fx().term(2024, 1), t2 = fx().term(2024, 2), t3 = fx().term(2025, 1);
        fx().linkTerms();
        // Section 1 gives the step (2024, 1) to (2024, 2); section 2 gives (2024, 2) to (2025, 1).
        // The tests compare the engine's results with these two IDs.
        alt = abschnitt == 1 ? t1 : t2;
        neu = abschnitt == 1 ? t2 : t3;
        // The stored school form code `krz` is separate from `form`, which only picks the grade
        // levels. That lets a test store "SB" or "GE" without depending on a matching form.
        fx().ownSchool(krz, alt, anzJgs);
        jg = fx().gradeLevels(form);
        for (const KlasseDef &k : klassen) {
            // The same class name has one ID per term: kl holds the one in the current term, zk
            // the one in the target term. With `ohneZiel` zk stays empty.
            kl[k.name] = fx().klasse(alt, {k.name, jg.value(k.jahrgang), k.fklasse});
            if (!ohneZiel)
                zk[k.name] = fx().klasse(neu, {k.name, jg.value(k.jahrgang), k.fklasse});
        }
    }
    // A student of the class with a main section carrying the mark.
    int schueler(const QString &klasse, const QString &mark, int folgeklasse = 0, int besuchsjahre = 0,
                 const QString &jahrgang = QString())
    {
        // The grade level follows the class unless the caller names another one.
        const QString jgKrz = jahrgang.isEmpty() ? jahrgangVon(klasse) : jahrgang;
        // The name is built from class and mark, so two students of 05x with mark V are both
        // called "S_05xV". Only the returned ID tells them apart.
        const int id = fx().schueler(QStringLiteral("S_") + klasse + mark, alt, klasse, jg.value(jgKrz));
        termfix::Builder::SectionDef s;
        s.schuelerId = id;
        s.sjaId = alt;
        s.klassenId = kl.value(klasse);
        s.jahrgangId = jg.value(jgKrz);
        s.versetzungKrz = mark;
        // This is an ID from zk, as the follow-up class belongs to the target term; 0 means that
        // none was entered.
        s.folgeklasseId = folgeklasse;
        s.schulbesuchsjahre = besuchsjahre;
        // The section ID is kept so that tests can change or check the old section of a student
        // directly.
        abschnitt[id] = fx().section(s);
        return id;
    }
    QString jahrgangVon(const QString &klasse)
    {
        // The class row gives the grade level ID, and the reverse lookup in jg turns it back into
        // the code. An unknown class leads to ID 0 and so to an empty code.
        const int jgId =
            conn().scalar("select Jahrgang_ID from Klassen where ID=?", {kl.value(klasse)}).toInt();
        return jg.key(jgId);
    }
    // Class name and grade level (InternKrz) of the student's main section in the target term;
    // empty when there is none.
    std::pair<QString, QString> neuerAbschnitt(int schuelerId)
    {
        db::ResultSet rs;
        // The left join keeps a section without a class in the result; its class name then comes
        // back empty while the grade level is still reported. The condition on WechselNr limits
        // the search to main sections, where 0 and null mean the same.
        EXPECT_TRUE(
            conn().select("select K.Klasse, LA.Jahrgang_ID from SchuelerLernabschnittsdaten LA left join "
                          "Klassen K on K.ID=LA.Klassen_ID where LA.Schueler_ID=? and "
                          "LA.Schuljahresabschnitts_ID=? and (LA.WechselNr=0 or LA.WechselNr is null)",
                          rs, {schuelerId, neu}));
        if (rs.rows.isEmpty())
            return {};
        // A student may have at most one main section per term. A second one fails the test here,
        // whichever test asked.
        EXPECT_EQ(rs.rows.size(), 1);
        return {rs.rows.at(0).at(0).toString(), jg.key(rs.rows.at(0).at(1).toInt())};
    }
    // Also used to read a single integer, such as a Status or a term ID, and not just for counts.
    int anzahl(const QString &sql, const QVariantList &params = {}) { return fx().count(sql, params); }
    // Rows of the student tables, to see that nothing was written.
    QString stand()
    {
        // The values are joined into one string, so a before and after comparison is a single
        // EXPECT_EQ. It covers row counts, the sum of status and term over the students, the old
        // sections' marks for leavers and repeaters, and the school's own term. Other changes to
        // existing rows do not show.
        QStringList parts;
        for (const char *sql : {"select count(*) from SchuelerLernabschnittsdaten",
                                "select count(*) from "
                                "SchuelerLD_PSFachBem",
                                "select count(*) from SchuelerLeistungsdaten",
                                "select sum(Status) + sum(Schuljahresabschnitts_ID) from Schueler",
                                "select count(*) from SchuelerLernabschnittsdaten where VersetzungKrz='A' or "
                                "SemesterWertung='-'",
                                "select Schuljahresabschnitts_ID from EigeneSchule"})
            parts << conn().scalar(QString::fromLatin1(sql)).toString();
        return parts.join(QLatin1Char('/'));
    }

    // IDs of the current and the target term. `neu` is no longer valid once a test deletes the
    // target term and must then be read from the engine again.
    int alt = 0, neu = 0;
    QMap<QString, int> jg, kl, zk;
    QMap<int, int> abschnitt; // student -> current section
};

// Mostly a chain in which each class names the next, for example 05a, 06a, 07a. 05x and Q2 end
// without a successor, which makes a promoted student there a leaver unless a follow-up class is
// entered for them.
const QList<KlasseDef> kGyKlassen{{"05a", "05", "06a"}, {"06a", "06", "07a"}, {"07a", "07", "08a"},
                                  {"08a", "08", "09a"}, {"EF", "EF", "Q1"},   {"Q1", "Q1", "Q2"},
                                  {"Q2", "Q2", ""},     {"05x", "05", ""}};

// Whether the step changes the grade level depends on anzJgs as well as on the term. From (2024,
// 1) to (2024, 2) it does not with anzJgs 1, but it does with anzJgs 2, although the school year
// stays the same.
TEST_P(VersetzerTest, TargetTermAndYearChangeFollowTheTermsPerYear)
{
    struct Case
    {
        int abschnitt, anzJgs;
        int jahrNeu, abschnittNeu;
        bool jahrgangswechsel;
    };
    for (const Case &c : {Case{1, 1, 2024, 2, false}, Case{2, 1, 2025, 1, true}, Case{1, 2, 2024, 2, true},
                          Case{2, 2, 2025, 1, true}}) {
        // The trace number shows both inputs: section 1 with anzJgs 2 reads 12.
        SCOPED_TRACE(c.abschnitt * 10 + c.anzJgs);
        // The framework calls SetUp() once per test, so each further school in the loop needs its
        // own call before schule() builds it.
        SetUp();
        schule(Form::GY, "GY", c.abschnitt, c.anzJgs, {});
        TTessilVersetzer v(&conn());
        ASSERT_TRUE(v.Bereit()) << v.MessageText().toStdString();
        EXPECT_EQ(v.SJA_ID(), alt);
        EXPECT_EQ(v.SchuljahrAktuell(), 2024);
        EXPECT_EQ(v.AbschnittAktuell(), c.abschnitt);
        EXPECT_EQ(v.SchuljahrNeu(), c.jahrNeu);
        EXPECT_EQ(v.AbschnittNeu(), c.abschnittNeu);
        EXPECT_EQ(v.Jahrgangswechsel(), c.jahrgangswechsel);
        // Saving is on by default for a step within the year and off when the grade level changes,
        // so a caller who wants setSchueler_ID() to write at a year change must switch it on.
        EXPECT_EQ(v.AutoSpeichern, !c.jahrgangswechsel);
        EXPECT_EQ(v.AnzahlAbschnitte(), 2);
        // The target term exists here, yet its ID stays 0 after construction: building the object
        // works out year and section only.
        EXPECT_EQ(v.SJA_ID_Neu(), 0);
    }
}

TEST_P(VersetzerTest, SchoolFormCodesAreMapped)
{
    for (const auto &[krz, expected] : {std::pair{"SB", "BK"}, {"SG", "GY"}, {"SR", "R"}, {"GE", "GE"}}) {
        SetUp();
        // The grade levels stay those of GY in all four cases, so the result can depend only on
        // the stored code. SB, SG and SR are translated, while GE is kept.
        schule(Form::GY, krz, 1, 1, {});
        TTessilVersetzer v(&conn());
        EXPECT_EQ(v.Schulform(), expected);
    }
}

TEST_P(VersetzerTest, ASchoolInNoKnownTermIsRefused)
{
    schule(Form::GY, "GY", 1, 1, kGyKlassen);
    schueler("05a", "V");
    // An ID 100 above the target term matches none of the three terms. The student and classes are
    // valid, so the term alone is the reason for the refusal.
    ASSERT_TRUE(conn().execute("update EigeneSchule set Schuljahresabschnitts_ID=?", {neu + 100}));
    const int terms = anzahl("select count(*) from Schuljahresabschnitte");
    const QString vorher = stand();
    TTessilVersetzer v(&conn());
    EXPECT_FALSE(v.Bereit());
    EXPECT_FALSE(v.Ausfuehren({}));
    EXPECT_TRUE(v.MessageText().contains("nicht in der Liste")) << v.MessageText().toStdString();
    EXPECT_EQ(stand(), vorher);
    // The refused run must not create a term for the unknown ID either, which stand() would not
    // show.
    EXPECT_EQ(anzahl("select count(*) from Schuljahresabschnitte"), terms);
}

TEST_P(VersetzerTest, SelectionOnlyChecksAndRespectsTheChoice)
{
    schule(Form::GY, "GY", 1, 1, kGyKlassen);
    const int a = schueler("05a", "V"), b = schueler("06a", "V"), c = schueler("07a", "V");
    TTessilVersetzer v(&conn());
    // With the second argument true the result is a marker and no list: the single entry "-1" when
    // students fit, an empty list when none do. The real IDs come only with false.
    ASSERT_TRUE(v.Schueler_IDs_Ermitteln(smOhneLernabschnitt, true)) << v.MessageText().toStdString();
    EXPECT_EQ(v.Schueler_IDs(), QStringList{"-1"});
    ASSERT_TRUE(v.Schueler_IDs_Ermitteln(smOhneLernabschnitt, false));
    QStringList all = v.Schueler_IDs();
    // Both lists are sorted as strings before comparing, because the order of the selection is not
    // part of the check.
    all.sort();
    QStringList expected{QString::number(a), QString::number(b), QString::number(c)};
    expected.sort();
    EXPECT_EQ(all, expected);
    // Blanks around the entries are accepted. For the IDs 1 and 3 the text " 1 , 3" selects both
    // and is later returned as "1 , 3", with only the outer blank removed.
    ASSERT_TRUE(v.setSchuelerAuswahl_IDs(QStringLiteral(" %1 , %2").arg(a).arg(c)));
    ASSERT_TRUE(v.Schueler_IDs_Ermitteln(smOhneLernabschnitt, false));
    all = v.Schueler_IDs();
    all.sort();
    expected = QStringList{QString::number(a), QString::number(c)};
    expected.sort();
    EXPECT_EQ(all, expected);
    ASSERT_TRUE(v.Schueler_IDs_Ermitteln(smNochNichtVersetzt, true));
    EXPECT_TRUE(v.Schueler_IDs().isEmpty());

    // An entry that is no number is refused before anything runs; the old choice stays.
    QString shown;
    // Meldung receives the text meant for the user, so the test can check that it names the
    // refused entry.
    v.Meldung = [&](const QString &m) { shown = m; };
    const QString vorher = stand();
    EXPECT_FALSE(v.setSchuelerAuswahl_IDs(QStringLiteral("%1,1 or 1=1").arg(a)));
    EXPECT_TRUE(shown.contains("1 or 1=1")) << shown.toStdString();
    EXPECT_EQ(v.SchuelerAuswahl_IDs(), QStringLiteral("%1 , %2").arg(a).arg(c));
    EXPECT_EQ(stand(), vorher);
}

TEST_P(VersetzerTest, WithinYearChangeKeepsClassAndGradeLevel)
{
    schule(Form::GY, "GY", 1, 1, kGyKlassen);
    // 05x has no counterpart in the target term
    ASSERT_TRUE(conn().execute("delete from Klassen where ID=?", {zk.value("05x")}));
    const int a = schueler("05a", "V", 0, 0);
    const int b = schueler("05x", "V", 0, 4);
    // The mark N has no effect within the year: this student goes on in Q1 like the others. The
    // columns set next are the ones that must reach the new section unchanged.
    const int c = schueler("Q1", "N");
    ASSERT_TRUE(conn().execute("update SchuelerLernabschnittsdaten set Wiederholung='+', OrgFormKrz='G', "
                               "Klassenart='RK', Schwerbehinderung='+', Foerderschwerpunkt_ID=3 where ID=?",
                               {abschnitt.value(c)}));
    TTessilVersetzer v(&conn());
    ASSERT_FALSE(v.Jahrgangswechsel());
    v.setSchueler_ID(a);
    EXPECT_EQ(v.SchulBesuchsJahre, 1); // NULL counts as 1
    ASSERT_TRUE(v.NeueAbschnitteAnlegen()) << v.MessageText().toStdString();
    EXPECT_EQ(neuerAbschnitt(a), std::make_pair(QString("05a"), QString("05")));
    // Without a class of the same name in the target term the section is still created, with the
    // grade level kept and the class left empty.
    EXPECT_EQ(neuerAbschnitt(b), std::make_pair(QString(), QString("05")));
    EXPECT_EQ(neuerAbschnitt(c), std::make_pair(QString("Q1"), QString("Q1")));
    // The years of attendance do not go up within a school year, so the 4 stays 4.
    EXPECT_EQ(anzahl("select Schulbesuchsjahre from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                     "Schuljahresabschnitts_ID=?",
                     {b, neu}),
              4);
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select("select Wiederholung, SemesterWertung, OrgFormKrz, Klassenart, Schwerbehinderung, "
                      "Foerderschwerpunkt_ID, WechselNr, Hochrechnung from SchuelerLernabschnittsdaten where "
                      "Schueler_ID=? and Schuljahresabschnitts_ID=?",
                      rs, {c, neu}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toString(), "+");
    EXPECT_EQ(rs.rows.at(0).at(1).toString(), "+");
    EXPECT_EQ(rs.rows.at(0).at(2).toString(), "G");
    EXPECT_EQ(rs.rows.at(0).at(3).toString(), "RK");
    EXPECT_EQ(rs.rows.at(0).at(4).toString(), "+");
    EXPECT_EQ(rs.rows.at(0).at(5).toInt(), 3);
    EXPECT_EQ(rs.rows.at(0).at(6).toInt(), 0);
    EXPECT_EQ(rs.rows.at(0).at(7).toInt(), 0);
    // every new section has its remark row; nothing is moved yet
    EXPECT_EQ(anzahl("select count(*) from SchuelerLD_PSFachBem B, SchuelerLernabschnittsdaten LA where "
                     "B.Abschnitt_ID=LA.ID and LA.Schuljahresabschnitts_ID=?",
                     {neu}),
              3);
    EXPECT_EQ(anzahl("select count(*) from Schueler where Schuljahresabschnitts_ID=?", {neu}), 0);

    // a second run adds nothing
    const QString vorher = stand();
    ASSERT_TRUE(v.NeueAbschnitteAnlegen());
    EXPECT_EQ(stand(), vorher);

    // The change has three steps: new sections, then the students, then the school. Each one is
    // checked on its own, since the students still point to the old term after the first.
    ASSERT_TRUE(v.SchuelerInNeuenAbschnittUebertragen()) << v.MessageText().toStdString();
    ASSERT_TRUE(v.SchuleInNeuenAbschnittUebertragen()) << v.MessageText().toStdString();
    EXPECT_EQ(anzahl("select count(*) from Schueler where Schuljahresabschnitts_ID=?", {neu}), 3);
    EXPECT_EQ(anzahl("select Schuljahresabschnitts_ID from EigeneSchule"), neu);
}

// The year step at a school of any other form, one student per mark.
TEST_P(VersetzerTest, YearStepByMark)
{
    schule(Form::GY, "GY", 2, 1, kGyKlassen);
    struct Case
    {
        QString klasse, mark;
        QString folgeklasse;      // entered follow-up class of the target term
        QString klasseNeu, jgNeu; // empty class: leaver
        QString krz;              // VersetzungKrz afterwards
        int besuchsjahre;         // SchulBesuchsjahre afterwards (from 5)
    };
    // The grade level and the class are worked out separately. For "VV" the class moves two steps,
    // 05a to 06a to 07a, while the grade level moves one, 05 to 06. Repeaters keep both but still
    // gain a year of attendance, 5 to 6; "BE" moves on without gaining one. An empty mark counts
    // as "V" here.
    const QList<Case> cases{
        {"05a", "V", "", "06a", "06", "V", 6},
        {"05a", "VP", "", "06a", "06", "VP", 6},
        {"05a", "VN", "", "06a", "06", "VN", 6},
        {"05a", "BE", "", "06a", "06", "BE", 5},
        {"05a", "", "", "06a", "06", "V", 6},
        {"05a", "VV", "", "07a", "06", "VV", 6},
        {"07a", "N", "08a", "07a", "07", "N", 6}, // the follow-up class of grade 8 is ignored
        {"07a", "NP", "", "07a", "07", "NP", 6},
        {"07a", "FR", "", "07a", "07", "FR", 6},
        {"05a", "A", "", "", "", "A", 5},
        {"05x", "V", "", "", "", "A", 5},         // no FKlasse, no follow-up class
        {"05x", "V", "06a", "06a", "06", "V", 6}, // an entered follow-up class helps
        {"Q1", "V", "", "Q2", "Q2", "V", 6},
        {"Q2", "V", "", "", "", "A", 5},
    };
    // One object serves all students, so the loop also shows that nothing from the previous
    // student is left in the result fields, for example the status 8 of a leaver.
    TTessilVersetzer v(&conn());
    ASSERT_TRUE(v.Jahrgangswechsel());
    ASSERT_FALSE(v.AutoSpeichern);
    const QString vorher = stand();
    for (const Case &c : cases) {
        SCOPED_TRACE((c.klasse + " " + c.mark).toStdString());
        // An empty folgeklasse is not in zk and gives 0, which stands for no entered follow-up
        // class.
        const int id = schueler(c.klasse, c.mark, zk.value(c.folgeklasse), 5);
        ASSERT_TRUE(v.setSchueler_ID(id)) << v.MessageText().toStdString();
        EXPECT_EQ(v.FolgeKlasse_ID, zk.value(c.klasseNeu));
        // For a leaver klasseNeu and jgNeu are empty, so both lookups give 0 and the expected
        // follow-up IDs are 0 too.
        EXPECT_EQ(v.FolgeJahrgang_ID, jg.value(c.jgNeu));
        EXPECT_EQ(v.FolgeASDJahrgang, c.jgNeu);
        EXPECT_EQ(v.VersetzungKrz, c.krz);
        EXPECT_EQ(v.SchulBesuchsJahre, c.besuchsjahre);
        EXPECT_EQ(v.FolgeStatus, c.klasseNeu.isEmpty() ? 8 : 0); // reset per student
    }
    // without AutoSpeichern no student row is written (the target term may be made)
    EXPECT_EQ(
        anzahl("select count(*) from SchuelerLernabschnittsdaten where Schuljahresabschnitts_ID=?", {neu}),
        0);
    EXPECT_EQ(anzahl("select count(*) from Schueler where Status=8 or Schuljahresabschnitts_ID<>?", {alt}),
              0);
    // Three cases end with "A", but only one student was stored with that mark. The other two,
    // from 05x and Q2, became leavers in the object's fields alone, so the count in the table
    // stays 1.
    EXPECT_EQ(anzahl("select count(*) from SchuelerLernabschnittsdaten where VersetzungKrz='A'"), 1);
    (void)vorher;
}

TEST_P(VersetzerTest, YearStepWritesPromotionRepetitionAndLeaver)
{
    schule(Form::S, "S", 2, 1,
           {{"E2a", "E2", ""}, {"6a", "06", "7a"}, {"7a", "07", "8a"}, {"E1a", "E1", "E2a"}});
    zk["E3a"] = fx().klasse(neu, {"E3x", jg.value("E3"), ""});
    // grade level 06 without a configured successor: the code sequence gives 07
    ASSERT_TRUE(conn().execute("update EigeneSchule_Jahrgaenge set Folgejahrgang_ID=null where ID=?",
                               {jg.value("06")}));
    const int e1 = schueler("E1a", "", 0, 2);
    const int e2 = schueler("E2a", "N", 0, 2);
    // The follow-up class 7a is entered directly, and only the grade level has to be found without
    // the configured successor.
    const int sechs = schueler("6a", "V", zk.value("7a"), 6);
    const int leaver = schueler("7a", "V", 0, 7);
    // With neither FKlasse nor an entered follow-up class, a student marked V has nowhere to go
    // and is written as a leaver below.
    ASSERT_TRUE(conn().execute("update Klassen set FKlasse=null where ID=?", {kl.value("7a")}));
    TTessilVersetzer v(&conn());
    // A year change starts with saving off. Switched on, setSchueler_ID() not only computes the
    // result but writes the section, the student and the marks in the old section.
    v.AutoSpeichern = true;
    ASSERT_TRUE(v.setSchueler_ID(e1)) << v.MessageText().toStdString();
    EXPECT_EQ(v.SchulBesuchsJahre, 2); // the empty mark counts as "BE" at E1
    EXPECT_EQ(neuerAbschnitt(e1), std::make_pair(QString("E2a"), QString("E2")));
    ASSERT_TRUE(v.setSchueler_ID(e2));
    // The repeater stays in class E2a but moves from grade level E2 to E3. The old section is
    // marked with SemesterWertung '-' and the new one with Wiederholung '+'.
    EXPECT_EQ(neuerAbschnitt(e2), std::make_pair(QString("E2a"), QString("E3")));
    EXPECT_EQ(anzahl("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                     "Schuljahresabschnitts_ID=? and SemesterWertung='-'",
                     {e2, alt}),
              1);
    EXPECT_EQ(anzahl("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                     "Schuljahresabschnitts_ID=? and Wiederholung='+'",
                     {e2, neu}),
              1);
    ASSERT_TRUE(v.setSchueler_ID(sechs));
    EXPECT_EQ(neuerAbschnitt(sechs), std::make_pair(QString("7a"), QString("07")));
    ASSERT_TRUE(v.setSchueler_ID(leaver));
    EXPECT_EQ(v.FolgeStatus, 8);
    EXPECT_EQ(neuerAbschnitt(leaver), std::make_pair(QString(), QString()));
    EXPECT_EQ(anzahl("select Status from Schueler where ID=?", {leaver}), 8);
    EXPECT_EQ(anzahl("select count(*) from SchuelerLernabschnittsdaten where ID=? and VersetzungKrz='A'",
                     {abschnitt.value(leaver)}),
              1);
    // the promoted students are in the new term, the leaver stays in the old one
    EXPECT_EQ(anzahl("select count(*) from Schueler where Schuljahresabschnitts_ID=?", {neu}), 3);
    ASSERT_TRUE(v.setSchueler_ID(e2)); // again: no second section
    EXPECT_EQ(anzahl("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                     "Schuljahresabschnitts_ID=?",
                     {e2, neu}),
              1);
}

TEST_P(VersetzerTest, PrimarySchoolStepsThroughItsGradeLevels)
{
    schule(Form::G, "G", 2, 1,
           {{"E1a", "E1", "E2a"},
            {"E2a", "E2", "3a"},
            {"E3a", "E3", "3a"},
            {"3a", "03", "4a"},
            {"4a", "04", ""}});
    // no configured successors: the tester's steps decide
    ASSERT_TRUE(conn().execute("update EigeneSchule_Jahrgaenge set Folgejahrgang_ID=null"));
    struct Case
    {
        QString klasse, mark, klasseNeu, jgNeu;
    };
    // E2 has two ways on: "V" leads straight to 3a in 03, while "BE" keeps the class E2a and moves
    // the student to E3. From E3 the next step is 03 again. 4a has no follow-up class, so its
    // student leaves.
    const QList<Case> cases{{"E1a", "V", "E2a", "E2"},  {"E1a", "", "E2a", "E2"}, {"E2a", "V", "3a", "03"},
                            {"E2a", "BE", "E2a", "E3"}, {"E3a", "V", "3a", "03"}, {"3a", "V", "4a", "04"},
                            {"4a", "V", "", ""}};
    TTessilVersetzer v(&conn());
    for (const Case &c : cases) {
        SCOPED_TRACE((c.klasse + " " + c.mark).toStdString());
        ASSERT_TRUE(v.setSchueler_ID(schueler(c.klasse, c.mark))) << v.MessageText().toStdString();
        EXPECT_EQ(v.FolgeKlasse_ID, zk.value(c.klasseNeu));
        EXPECT_EQ(v.FolgeJahrgang_ID, jg.value(c.jgNeu));
        EXPECT_EQ(v.FolgeStatus, c.klasseNeu.isEmpty() ? 8 : 0);
    }
}

TEST_P(VersetzerTest, VocationalBranchChangeTakesTradeClassAndRegulationFromTheClass)
{
    schule(Form::BK, "SB", 2, 1, {{"A1", "A01-1", "A2"}, {"A2", "A01-2", "A3"}});
    const int fk = fx().tradeClass();
    // Trade class and regulation are set on the current class A1 only, not on A2, so the expected
    // values can come only from there.
    ASSERT_TRUE(conn().execute("update Klassen set Fachklasse_ID=?, PruefOrdnung='APO-BK-A' where ID=?",
                               {fk, kl.value("A1")}));
    const int s = schueler("A1", "V");
    // These values differ from the expected ones on purpose: if the engine took branch or
    // regulation from the old section, "XYZ" or "alt" would appear below.
    ASSERT_TRUE(conn().execute("update SchuelerLernabschnittsdaten set ASDSchulgliederung='XYZ', "
                               "PruefOrdnung='alt' where ID=?",
                               {abschnitt.value(s)}));
    TTessilVersetzer v(&conn());
    ASSERT_EQ(v.Schulform(), "BK");
    ASSERT_TRUE(v.setSchueler_ID(s));
    EXPECT_EQ(v.FolgeKlasse_ID, zk.value("A2"));
    // A01 is the part before the dash in the grade level codes A01-1 and A01-2.
    EXPECT_EQ(v.FolgeGliederung, "A01");
    EXPECT_EQ(v.FolgeFachklasse_ID, fk);
    EXPECT_EQ(v.FolgePrfOrdnung, "APO-BK-A");
}

TEST_P(VersetzerTest, VocationalWithinYearLeaversByTermsLeft)
{
    // This is a step within the year, from (2024, 1) to (2024, 2), and yet students can leave: the
    // one in A01-3 does despite the mark V, while the one in A01-2 stays.
    schule(Form::BK, "BK", 1, 1, {{"A2", "A01-2", "A3"}, {"A3", "A01-3", ""}});
    const int fk = fx().tradeClass();
    const int bleibt = schueler("A2", "V");
    const int geht = schueler("A3", "V");
    const int markA = schueler("A2", "A");
    // Within the year the trade class is carried over from the old section; the class A2 has none
    // set in this test.
    ASSERT_TRUE(conn().execute("update SchuelerLernabschnittsdaten set Fachklasse_ID=? where ID=?",
                               {fk, abschnitt.value(bleibt)}));
    TTessilVersetzer v(&conn());
    ASSERT_TRUE(v.NeueAbschnitteAnlegen()) << v.MessageText().toStdString();
    EXPECT_EQ(neuerAbschnitt(bleibt), std::make_pair(QString("A2"), QString("A01-2")));
    EXPECT_EQ(anzahl("select Fachklasse_ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                     "Schuljahresabschnitts_ID=?",
                     {bleibt, neu}),
              fk);
    // Both leavers, by grade level and by the mark "A", must end the same way: no section in the
    // target term and status 8.
    for (int id : {geht, markA}) {
        EXPECT_EQ(neuerAbschnitt(id), std::make_pair(QString(), QString()));
        EXPECT_EQ(anzahl("select Status from Schueler where ID=?", {id}), 8);
    }
}

TEST_P(VersetzerTest, YearChangeGivesALeaverNoNewSection)
{
    schule(Form::GY, "GY", 2, 1, kGyKlassen);
    const int leaver = schueler("05a", "A");
    const int promoted = schueler("05a", "V");
    TTessilVersetzer v(&conn());
    ASSERT_TRUE(v.NeueAbschnitteAnlegen()) << v.MessageText().toStdString();
    EXPECT_EQ(neuerAbschnitt(leaver), std::make_pair(QString(), QString()));
    EXPECT_EQ(anzahl("select Status from Schueler where ID=?", {leaver}), 8);
    // A leaver keeps pointing to the old term, as that is where the last section is.
    EXPECT_EQ(anzahl("select Schuljahresabschnitts_ID from Schueler where ID=?", {leaver}), alt);
    EXPECT_EQ(neuerAbschnitt(promoted), std::make_pair(QString("06a"), QString("06")));
}

// Subjects without a course go along; rows with a course stay for the full copy; a repeater out
// of term 2 gets none.
TEST_P(VersetzerTest, SubjectsAreCopiedIntoTheNewSection)
{
    schule(Form::GY, "GY", 2, 1, kGyKlassen);
    const int d =
        fx().insert("EigeneSchule_Faecher", {"FachKrz", "Bezeichnung", "Sortierung"}, {"D", "Deutsch", 1});
    const int m =
        fx().insert("EigeneSchule_Faecher", {"FachKrz", "Bezeichnung", "Sortierung"}, {"M", "Mathe", 2});
    const int promoted = schueler("05a", "V");
    const int repeater = schueler("06a", "N");
    // Both students get the same three rows: D without a course, M with course 99, and M as a
    // projection. Only the first is copied, so the promoted student ends with one subject and the
    // repeater with none.
    for (int id : {promoted, repeater}) {
        fx().insert("SchuelerLeistungsdaten",
                    {"Abschnitt_ID", "Fach_ID", "Kursart", "Wochenstunden", "NotenKrz", "Fachlehrer_ID",
                     "Hochrechnung"},
                    {abschnitt.value(id), d, "PUK", 4, "2", 7, 0});
        fx().insert("SchuelerLeistungsdaten", {"Abschnitt_ID", "Fach_ID", "Kurs_ID", "Hochrechnung"},
                    {abschnitt.value(id), m, 99, 0});
        fx().insert("SchuelerLeistungsdaten", {"Abschnitt_ID", "Fach_ID", "Hochrechnung"},
                    {abschnitt.value(id), m, 1}); // a projection
    }
    TTessilVersetzer v(&conn());
    v.FaecherKopieren = true;
    ASSERT_TRUE(v.NeueAbschnitteAnlegen()) << v.MessageText().toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select("select L.Fach_ID, L.Kursart, L.Wochenstunden, L.NotenKrz, L.Fachlehrer_ID, "
                      "L.AufZeugnis, L.VorherAbgeschl from SchuelerLeistungsdaten L, "
                      "SchuelerLernabschnittsdaten LA where LA.ID=L.Abschnitt_ID and LA.Schueler_ID=? and "
                      "LA.Schuljahresabschnitts_ID=?",
                      rs, {promoted, neu}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), d);
    EXPECT_EQ(rs.rows.at(0).at(1).toString(), "PUK");
    EXPECT_EQ(rs.rows.at(0).at(2).toInt(), 4);
    EXPECT_TRUE(rs.rows.at(0).at(3).isNull()); // grades do not go along
    EXPECT_EQ(rs.rows.at(0).at(4).toInt(), 7);
    EXPECT_EQ(rs.rows.at(0).at(5).toString(), "-");
    EXPECT_EQ(rs.rows.at(0).at(6).toString(), "-");
    EXPECT_EQ(anzahl("select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten LA where "
                     "LA.ID=L.Abschnitt_ID and LA.Schueler_ID=? and LA.Schuljahresabschnitts_ID=?",
                     {repeater, neu}),
              0);

    // only into an empty section, and never a section into itself
    TEinfacherFachKopierer k(&conn());
    // The new section's ID is needed because the copier works on pairs of sections and not on
    // terms.
    const int neuId = conn()
                          .scalar("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                  "Schuljahresabschnitts_ID=?",
                                  {promoted, neu})
                          .toInt();
    TFachKopierInfo von{promoted, abschnitt.value(promoted), alt, {}, {}};
    TFachKopierInfo nach{promoted, neuId, neu, {}, {}};
    // The target already holds D from the run above, so with the last flag set nothing is copied.
    EXPECT_EQ(k.FaecherKopieren(von, nach, false, false, false, true, true), 0);
    // Source and target are the same here. The result 0 alone would not tell this from an empty
    // copy, so the message in Fehler is checked before the next call.
    EXPECT_EQ(k.FaecherKopieren(von, von, false, false, false, true, false), 0);
    EXPECT_EQ(k.Fehler, "Sie haben als Ursprung und Ziel den gleichen Abschnitt gewählt");
    EXPECT_EQ(k.FaecherKopieren(von, nach, false, true, false, true, false), 0); // subject held already
}

// At a comprehensive school the assignments set the course kind; without course data the course's
// teachers go as well, by their IDs too.
TEST_P(VersetzerTest, AssignedCourseKindClearsTheCourseTeacher)
{
    schule(Form::GY, "GE", 1, 1, kGyKlassen);
    const int e =
        fx().insert("EigeneSchule_Faecher", {"FachKrz", "Bezeichnung", "Sortierung"}, {"E", "Englisch", 1});
    const int s = schueler("07a", "V");
    fx().insert("SchuelerLeistungsdaten",
                {"Abschnitt_ID", "Fach_ID", "Kursart", "Fachlehrer_ID", "Zusatzkraft_ID", "Fachlehrer",
                 "Hochrechnung"},
                {abschnitt.value(s), e, "GKM", 11, 12, "ABC", 0});
    // The assignment names kind E for the same subject that the section holds as GKM. This
    // difference is what triggers the rule under test.
    fx().insert("SchuelerZuweisungen", {"Abschnitt_ID", "Fach_ID", "Kursart"}, {abschnitt.value(s), e, "E"});
    TTessilVersetzer v(&conn());
    v.FaecherKopieren = true;
    // With this switch the changed kind also drops the teacher IDs: 11 and 12 come out as null,
    // while the kind becomes "E".
    v.KurseNichtUebernehmenBeiZuweisungswechsel = true;
    ASSERT_TRUE(v.NeueAbschnitteAnlegen()) << v.MessageText().toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select("select L.Kursart, L.Fachlehrer_ID, L.Zusatzkraft_ID from SchuelerLeistungsdaten L, "
                      "SchuelerLernabschnittsdaten LA where LA.ID=L.Abschnitt_ID and LA.Schueler_ID=? and "
                      "LA.Schuljahresabschnitts_ID=?",
                      rs, {s, neu}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toString(), "E");
    EXPECT_TRUE(rs.rows.at(0).at(1).isNull());
    EXPECT_TRUE(rs.rows.at(0).at(2).isNull());
}

// A refused insert in the middle takes the whole change back; the rerun completes, and a run after
// success adds nothing.
TEST_P(VersetzerTest, AFailureInTheMiddleLeavesNothingBehind)
{
    // The target classes are left out so that the run has to create them too, which gives the
    // rollback classes as well as sections to take back.
    schule(Form::GY, "GY", 2, 1, kGyKlassen, true);
    const int vorherAbschnitte = anzahl("select count(*) from Schuljahresabschnitte");
    QList<int> ids;
    for (const char *k : {"05a", "06a", "07a", "Q1", "EF"})
        ids << schueler(k, "V");
    // the target term does not exist yet
    ASSERT_TRUE(conn().execute("delete from Schuljahresabschnitte where ID=?", {neu}));
    ASSERT_TRUE(conn().execute("update Schuljahresabschnitte set FolgeAbschnitt_ID=null where ID=?", {alt}));
    // The third of five students is refused, so there are students on both sides of the failing
    // one in the list.
    const int refused = ids.at(2);
    // The trigger makes the database itself refuse the insert for one student. The two systems
    // need different syntax: MariaDB raises an error with signal, SQLite with raise(abort).
    const QString trigger =
        isMariaDb()
            ? QStringLiteral("create trigger LA_Verweigert before insert on SchuelerLernabschnittsdaten for "
                             "each row begin if NEW.Schueler_ID = %1 then signal sqlstate '45000' set "
                             "message_text = 'verweigert'; end if; end")
                  .arg(refused)
            : QStringLiteral("create trigger LA_Verweigert before insert on SchuelerLernabschnittsdaten when "
                             "NEW.Schueler_ID = %1 begin select raise(abort, 'verweigert'); end")
                  .arg(refused);
    ASSERT_TRUE(conn().execute(trigger)) << conn().lastErrorText().toStdString();
    const QString vorher = stand();
    const int klassenVorher = anzahl("select count(*) from Klassen");

    TSJA_Verwalter verwalter;
    verwalter.setConnection(&conn());
    // SJA_Verwalter is a global pointer to an object on this test's stack, so it has to be reset
    // before the test ends.
    SJA_Verwalter = &verwalter;
    {
        TTessilVersetzer v(&conn());
        QStringList shown;
        v.Meldung = [&](const QString &m) { shown << m; };
        EXPECT_FALSE(v.Ausfuehren({}));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().contains("verweigert")) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(QString::number(refused))) << shown.first().toStdString();
        EXPECT_EQ(v.SJA_ID_Neu(), 0);
        EXPECT_EQ(stand(), vorher);
        // The first count was taken before the target term was deleted, hence one less: with 3
        // terms at first, 2 must remain after the rollback.
        EXPECT_EQ(anzahl("select count(*) from Schuljahresabschnitte"), vorherAbschnitte - 1);
        EXPECT_EQ(anzahl("select count(*) from Klassen"), klassenVorher);
        // the terms manager forgot the term as well
        EXPECT_EQ(verwalter.JahrAusSJA_ID(alt), 2024);
        EXPECT_EQ(verwalter.NachbarSJA_IDOhneAnlegen(alt, 1), 0);
    }
    ASSERT_TRUE(conn().execute("drop trigger LA_Verweigert"));
    TTessilVersetzer v(&conn());
    // The result is stored first because ASSERT_TRUE leaves the test on failure, and the global
    // pointer must be cleared before that happens.
    const bool ok = v.Ausfuehren({});
    SJA_Verwalter = nullptr;
    ASSERT_TRUE(ok) << v.MessageText().toStdString();
    // The term was created anew by this run, so the checks below need its ID and not the one from
    // schule().
    neu = v.SJA_ID_Neu();
    for (int id : ids)
        EXPECT_EQ(anzahl("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                         "Schuljahresabschnitts_ID=?",
                         {id, neu}),
                  1);
    EXPECT_EQ(anzahl("select count(*) from Schueler where Schuljahresabschnitts_ID=?", {neu}),
              int(ids.size()));
    EXPECT_EQ(anzahl("select Schuljahresabschnitts_ID from EigeneSchule"), neu);
    const QString danach = stand();
    const int klassenDanach = anzahl("select count(*) from Klassen");
    ASSERT_TRUE(v.Ausfuehren({})) << v.MessageText().toStdString();
    EXPECT_EQ(stand(), danach);
    EXPECT_EQ(anzahl("select count(*) from Klassen"), klassenDanach);
}

// A step called alone is one transaction; inside the caller's transaction it joins it, and after the
// caller's rollback a fresh run starts clean.
TEST_P(VersetzerTest, AStepAloneIsOneTransactionAndJoinsAnOpenOne)
{
    schule(Form::GY, "GY", 1, 1, kGyKlassen);
    QList<int> ids;
    for (const char *k : {"05a", "06a", "07a"})
        ids << schueler(k, "V");
    const QString trigger =
        isMariaDb()
            ? QStringLiteral("create trigger LA_Verweigert before insert on SchuelerLernabschnittsdaten for "
                             "each row begin if NEW.Schueler_ID = %1 then signal sqlstate '45000' set "
                             "message_text = 'verweigert'; end if; end")
                  .arg(ids.last())
            : QStringLiteral("create trigger LA_Verweigert before insert on SchuelerLernabschnittsdaten when "
                             "NEW.Schueler_ID = %1 begin select raise(abort, 'verweigert'); end")
                  .arg(ids.last());
    ASSERT_TRUE(conn().execute(trigger)) << conn().lastErrorText().toStdString();
    const QString vorher = stand();
    {
        TTessilVersetzer v(&conn());
        EXPECT_FALSE(v.NeueAbschnitteAnlegen());
        EXPECT_TRUE(v.MessageText().contains("verweigert")) << v.MessageText().toStdString();
        EXPECT_EQ(stand(), vorher);
        // On failure the step has to close the transaction it opened, or the next statements would
        // run inside it.
        EXPECT_FALSE(conn().inTransaction());
    }
    // The trigger goes before begin(): in MariaDB a drop trigger commits an open transaction
    // implicitly, and the rollback below would then have nothing to undo.
    ASSERT_TRUE(conn().execute("drop trigger LA_Verweigert"));
    TTessilVersetzer v(&conn());
    ASSERT_TRUE(conn().begin());
    ASSERT_TRUE(v.NeueAbschnitteAnlegen()) << v.MessageText().toStdString();
    // A step that joins the caller's transaction must not commit it. The rows are visible on this
    // connection, yet the caller can still take them back.
    EXPECT_TRUE(conn().inTransaction());
    EXPECT_NE(stand(), vorher);
    ASSERT_TRUE(conn().rollback());
    EXPECT_EQ(stand(), vorher);
    // The same object runs again after the rollback, so it must not rely on sections it created
    // before; otherwise students would be missing from the count of 3.
    ASSERT_TRUE(v.NeueAbschnitteAnlegen()) << v.MessageText().toStdString();
    EXPECT_EQ(neuerAbschnitt(ids.at(1)), std::make_pair(QString("06a"), QString("06")));
    EXPECT_EQ(
        anzahl("select count(*) from SchuelerLernabschnittsdaten where Schuljahresabschnitts_ID=?", {neu}),
        3);
}

// Runs every test above once per database system, with the system's name in the test name. SQL in
// the tests must therefore work on both, or branch on isMariaDb() as the triggers do.
INSTANTIATE_TEST_SUITE_P(Backends, VersetzerTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
