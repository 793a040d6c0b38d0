/*
 * Runs TSchuelerAbiFaecher, the class behind a student's Abitur subject rows, against a database
 * and checks the rows, messages and object state it leaves. A test inserts a student with sections
 * and grades, or ready rows in SchuelerAbiFaecher, puts calculation rules into the in-memory rule
 * table where they are needed, calls one stage of the class and reads the columns back by SQL. The
 * fixture must first start the program modules and install the message handlers, since the texts
 * shown to the user are collected and compared as part of the result. The last fixture-free test
 * checks the object that the registry of student object kinds makes.
 */
#include <QStringList>
#include <memory>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "students/schuelerabifaecher.h"
#include "students/schuelerobjekte.h"
#include "students/tests/abschnittfixture.h"

namespace {

// The regulation key that schuelerMitAbi() writes by default. It is kept as a plain character
// pointer, so the tests convert it with fromLatin1 where a QString is needed.
const char *const kG8 = "APO-GOSt(C)10/G8";

// Fixture for the tests that need a database. It adds the two half-years of 2022 and the second
// one of 2024 to the terms of the base class, so that a student can run through EF, Q1 and Q2 with
// two sections each.
class AbiFaecher : public abschnittfix::StudentDetailTest
{
protected:
    void SetUp() override
    {
        StudentDetailTest::SetUp();
        // A skip or a fatal failure in the base class ends only the base SetUp(), so it has to be
        // asked for here; otherwise the following lines would use a connection that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both tables are emptied before each test, because the tests count rows and compare whole
        // results. Table names cannot be bound as SQL parameters, hence the text replacement.
        for (const char *t : {"SchuelerAbiFaecher", "SchuelerAbitur"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QLatin1String(t))));
        // Together with sja of the base class the terms are used in this order: sja2022 for EF,
        // sja[0] and sja[1] for Q1, sja[2] and sja2024_2 for Q2.
        sja2022 = {fx->term(2022, 1), fx->term(2022, 2)};
        sja2024_2 = fx->term(2024, 2);
        SchuelerProgrammStart();
        rest::CreateDM_REST();
        // List messages are gathered in liste, title first and then the lines, so that a test can
        // demand that none was shown.
        util::SetMessageListHandler([this](const QStringList &zeilen, const QString &titel) {
            liste << titel;
            liste << zeilen;
        });
        // Answers each dialog with antwort instead of waiting for a user. It also notes whether a
        // transaction was open at that moment, since a dialog waiting for an answer would hold the
        // locks of the transaction for as long as the user takes.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            if (conn().inTransaction())
                meldungInTransaktion = true;
            return antwort;
        });
        // The object comes last because it takes its query from DM2, and because the handlers are
        // then already in place for whatever it reports. Table name, link field and parent student
        // are set by hand here.
        af = std::make_unique<TSchuelerAbiFaecher>(DM2->qrySchuelerAbiFaecher);
        af->setTabellenname(QStringLiteral("SchuelerAbiFaecher"));
        af->LinkFeld = QStringLiteral("Schueler_ID");
        af->Parent = schueler.get();
    }
    // Googletest calls this after a skipped or failed SetUp() too, so af may still be empty, which
    // reset() accepts. The object goes first because it works on the query from DM2 and on the
    // modules that are shut down below it. The list handler captures this fixture and must not
    // outlive it.
    void TearDown() override
    {
        af.reset();
        util::SetMessageListHandler({});
        rest::FreeDM_REST();
        SchuelerProgrammEnde();
        StudentDetailTest::TearDown();
    }

    // Rule rows: regulation, group, family, key, text.
    void regeln(const QList<QVariantList> &zeilen)
    {
        // Each call replaces the whole rule table, so a stage sees just the rules listed last. The
        // table belongs to DM_REST and can be used between CreateDM_REST() and FreeDM_REST().
        db::MemTable *t = rest::DM_REST->mtblAbiInfos;
        t->emptyTable();
        ASSERT_TRUE(t->loadRows(zeilen));
    }

    // Inserts a subject and returns its ID. sortS2 goes into both sort columns. The statistics key
    // is separate from the short name, so two subjects can share one: GE and GEbili both carry
    // "GE" and differ in the teaching language.
    int fach(const QString &krz, int sortS2, const QString &statistik, const QString &sprache = "D")
    {
        return fx->insert(QStringLiteral("EigeneSchule_Faecher"),
                          {"FachKrz", "Bezeichnung", "Sortierung", "SortierungS2", "AufZeugnis", "Sichtbar",
                           "StatistikKrz", "Unterichtssprache"},
                          {krz, QStringLiteral("Fach ") + krz, sortS2, sortS2, "+", "+", statistik, sprache});
    }

    // A student of Q2 whose current section carries the regulation key.
    int schuelerMitAbi(const QString &pruefOrdnung = QString::fromLatin1(kG8))
    {
        // The student is created in the first half of Q2, and its section for that term is made
        // right here. A test that needs this section must look it up rather than create a second
        // one.
        const int id = fx->schueler(QStringLiteral("Abi"), sja[2], QStringLiteral("Q2"), jg.value("Q2"));
        abschnitt(id, sja[2], "Q2");
        // The update addresses the sections by student, but at this point there is just the one
        // made above. Sections a test adds later are not reached by it.
        EXPECT_TRUE(
            conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set PruefOrdnung=? where "
                                          "Schueler_ID=?"),
                           {pruefOrdnung, id}));
        // Results such as Defizite_I and Thema_PJK are read from this table, so the student gets
        // its row before any calculation.
        EXPECT_TRUE(
            conn().execute(QStringLiteral("insert into SchuelerAbitur (Schueler_ID) values (?)"), {id}));
        return id;
    }
    // Takes the ID of a term and returns the ID of the new student section. The two must not be
    // mixed up: kurs() expects the section ID.
    int abschnitt(int schuelerId, int sjaId, const char *jgKrz)
    {
        return abschnittAnlegen(schuelerId, sjaId, 0, jg.value(QString::fromLatin1(jgKrz)));
    }
    // Enters a course with its grade in a section. An empty grade or an empty lernentw is stored
    // as NULL and not as an empty string.
    void kurs(int abschnittId, int fachId, const QString &note, const QString &kursart,
              const QString &lernentw = {})
    {
        fx->insert(QStringLiteral("SchuelerLeistungsdaten"),
                   {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Kursart", "AufZeugnis", "Hochrechnung",
                    "Wochenstunden", "Lernentw"},
                   {abschnittId, fachId, note.isEmpty() ? QVariant() : QVariant(note), kursart, "+", 0, 3,
                    lernentw.isEmpty() ? QVariant() : QVariant(lernentw)});
    }
    // A subject row with the given columns.
    int zeile(int schuelerId, int fachId, const QVariantMap &werte)
    {
        QStringList spalten{"Schueler_ID", "Fach_ID"};
        QVariantList v{schuelerId, fachId};
        // Column names and values are appended in the same pass, so they stay paired although the
        // map yields its keys sorted. Columns that are not named are left to the defaults of the
        // database.
        for (auto it = werte.cbegin(); it != werte.cend(); ++it) {
            spalten << it.key();
            v << it.value();
        }
        return fx->insert(QStringLiteral("SchuelerAbiFaecher"), spalten, v);
    }
    QString text(const QString &sql, const QVariantList &p)
    {
        const QVariant v = conn().scalar(sql, p);
        // Returns the word NULL for a null value, so a comparison can tell a cleared column from
        // an empty text or a zero.
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
    QString spalte(int id, const char *name)
    {
        // The column name is put into the SQL text because an identifier cannot be bound; the ID
        // is bound as usual.
        return text(QStringLiteral("select %1 from SchuelerAbiFaecher where ID=?").arg(QLatin1String(name)),
                    {id});
    }

    std::unique_ptr<TSchuelerAbiFaecher> af;
    QList<int> sja2022;
    int sja2024_2 = 0;
    QStringList liste;
    // Stays true once a message came up inside a transaction. Googletest makes a new fixture
    // object for each test, so it starts as false every time.
    bool meldungInTransaktion = false;
};

// Covers the whole path from grades to subject rows. Grades become two-digit points, for example
// "5-" gives 01, "5" gives 02, "3" gives 08, "2" gives 11 and "1-" gives 13, and each term lands
// in its own column from P11_1 to P13_2.
TEST_P(AbiFaecher, RebuildTakesTheUpperSchoolGradesMergesDoublesAndCountsDeficits)
{
    const int s = schuelerMitAbi();
    const int d = fach("DE", 10, "D"), m = fach("MA", 20, "M"), pk = fach("PK", 25, "PK"),
              ge = fach("GE", 30, "GE");
    const int geBili = fach("GEbili", 40, "GE", "E"), sp = fach("SP", 50, "SP"), inf = fach("IF", 60, "IF");
    const int ef1 = abschnitt(s, sja2022[0], "EF"), ef2 = abschnitt(s, sja2022[1], "EF");
    const int q11 = abschnitt(s, sja[0], "Q1"), q12 = abschnitt(s, sja[1], "Q1");
    // The section for the first half of Q2 already exists from schuelerMitAbi(), so its ID is read
    // back instead of calling abschnitt() again.
    const int q21 =
        int(conn()
                .scalar(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? "
                                       "and Schuljahresabschnitts_ID=?"),
                        {s, sja[2]})
                .toLongLong());
    const int q22 = abschnitt(s, sja2024_2, "Q2");
    // German: advanced course 1 in the qualification phase, one deficit.
    kurs(ef1, d, "3", "GKS");
    kurs(ef2, d, "3", "GKS");
    const QStringList dNoten{"5-", "2-", "2+", "1-"};
    const QList<int> q{q11, q12, q21, q22};
    for (int i = 0; i < 4; ++i)
        kurs(q[i], d, dNoten[i], "LK1");
    // Maths: "AK3" only in an older section gives no Abitur subject (and no written kind).
    kurs(q11, m, "5", "GKS");
    kurs(q12, m, "3", "GKS");
    kurs(q21, m, "3", "AK3");
    kurs(q22, m, "3", "GKS");
    // Project course graded only in the last half-year.
    kurs(q22, pk, "2", "PJK", "Thema\r\nZwei");
    // History twice: in German in Q1, bilingual in Q2; one row remains.
    kurs(q11, ge, "3", "GKM");
    kurs(q12, ge, "3", "GKM");
    kurs(q21, geBili, "2", "GKM");
    kurs(q22, geBili, "2", "GKM");
    // Sport with a grade without points.
    kurs(q11, sp, "T1", "GKM");
    kurs(q12, sp, "3", "GKM");
    // Only in EF: no row.
    kurs(ef1, inf, "2", "GKS");

    // The student has no subject rows yet, so this load builds them from the grades entered above.
    af->Lese_Daten(s);

    db::ResultSet rs;
    ASSERT_TRUE(conn().select(
        QStringLiteral(
            "select FachKrz, AbiFach, KursartAllg, P11_1, P11_2, P12_1, P12_2, P13_1, P13_2, S11_1, S12_1, "
            "S13_1, S13_2, R12_1, MdlPflichtPruefung from SchuelerAbiFaecher where Schueler_ID=? order by "
            "FachKrz"),
        rs, {s}));
    // The result set is flattened to one line of text per subject, with a tilde for NULL and the
    // columns in the order of the select. The comparison is then a single one, and a mismatch
    // shows the complete table.
    QStringList ist;
    for (const QVariantList &r : rs.rows) {
        QStringList w;
        for (const QVariant &v : r)
            w << (v.isNull() ? QStringLiteral("~") : v.toString());
        ist << w.join(QLatin1Char('|'));
    }
    // Read by column: the German row has 08 twice for EF, then 01, 10, 12 and 13. Maths shows "-"
    // as the kind for Q2.1, the section with "AK3", while its points still count as 08. The
    // project course, graded in Q2.2, has 11 in both halves of Q2. The sport grade "T1" has no
    // points and appears as "--".
    const QStringList soll{
        "DE|1|LK|08|08|01|10|12|13|S|S|S|S|-|-", "GE|~|GK|~|~|08|08|11|11|~|M|M|M|-|-",
        "MA|~|GK|~|~|02|08|08|08|~|S|-|S|-|-",   "PK|~|PJK|~|~|~|~|11|11|~|~|M|M|-|-",
        "SP|~|GK|~|~|--|08|~|~|~|M|~|~|-|-",
    };
    EXPECT_EQ(ist.join(QLatin1Char('\n')).toStdString(), soll.join(QLatin1Char('\n')).toStdString());
    // The topic was entered with a line break in the course text and must arrive as one line with
    // a blank in its place.
    EXPECT_EQ(text(QStringLiteral("select Thema_PJK from SchuelerAbitur where Schueler_ID=?"), {s}),
              QStringLiteral("Thema Zwei"));
    // The two deficits are the 01 of German and the 02 of Maths, both in Q1.1. Only the German one
    // belongs to an advanced course, which gives the 1 below. The "--" of sport is not a deficit.
    EXPECT_EQ(text(QStringLiteral("select Defizite_I from SchuelerAbitur where Schueler_ID=?"), {s}), "2");
    EXPECT_EQ(text(QStringLiteral("select LK_Defizite_I from SchuelerAbitur where Schueler_ID=?"), {s}), "1");
    EXPECT_TRUE(liste.isEmpty()) << liste.join(QLatin1Char('\n')).toStdString();

    // The rows are shown with the captions of the regulation and protected.
    db::Query *qry = af->Datenquelle();
    ASSERT_TRUE(qry->isActive());
    EXPECT_EQ(qry->recordCount(), 5);
    EXPECT_EQ(qry->fieldByName(QStringLiteral("P12_1"))->displayLabel(), QStringLiteral("Q1.1"));
    EXPECT_EQ(qry->fieldByName(QStringLiteral("P13_2"))->displayLabel(), QStringLiteral("Q2.2"));
    EXPECT_TRUE(qry->fieldByName(QStringLiteral("Zulassung"))->isReadOnly());

    // A second rebuild replaces the rows; in group mode the rows stay closed for the caller.
    af->fGruppenProzess = true;
    // The row count of 5 afterwards shows that the old rows were removed first; a rebuild that
    // merely added rows would leave 10.
    EXPECT_TRUE(af->Aktualisiere_Daten(s, QString::fromLatin1(kG8)));
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerAbiFaecher where Schueler_ID=?"), {s}), 5);
    EXPECT_FALSE(qry->isActive());
}

// Under this regulation key the grade levels of the test school do not yield enough Abitur levels.
// The load must then say so, leave the query closed and write no row.
TEST_P(AbiFaecher, TooFewAbiturGradeLevelsStopTheLoad)
{
    const int s = schuelerMitAbi(QStringLiteral("APO-GOSt(B)"));
    af->Lese_Daten(s);
    EXPECT_TRUE(meldungen.contains(QStringLiteral("Zu wenig Abitur-Jahrgänge definiert")));
    EXPECT_FALSE(af->Datenquelle()->isActive());
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerAbiFaecher where Schueler_ID=?"), {s}), 0);

    // A rebuild asked for under that key after loading under another one keeps the rows.
    const int g8 = schuelerMitAbi();
    // This row has no grades behind it, so a rebuild would lose it. The following load leaves it
    // alone, and it remains when the rebuild is refused, which shows that the grade levels are
    // checked before anything is deleted.
    zeile(g8, fach("DE", 10, "D"), {{"P12_1", "10"}});
    meldungen.clear();
    af->Lese_Daten(g8);
    EXPECT_TRUE(meldungen.isEmpty());
    EXPECT_FALSE(af->Aktualisiere_Daten(g8, QStringLiteral("APO-GOSt(B)")));
    // The list is compared as a whole, so the text must come exactly once.
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Zu wenig Abitur-Jahrgänge definiert")});
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerAbiFaecher where Schueler_ID=?"), {g8}), 1);
}

// Whether the three levels are found depends on the regulation and the statistics keys of the
// school together. The G9 key accepts both EF, Q1, Q2 and 11, 12, 13, the G8 key just the first
// set, and E1, E2, E3 is not accepted.
TEST_P(AbiFaecher, AbiturGradeLevelsFollowTheRegulationAndTheCatalogue)
{
    struct Fall
    {
        const char *pruefOrdnung;
        QStringList asd; // statistics keys of the grade levels EF, Q1 and Q2 of the school
        bool gefunden;
    };
    const QList<Fall> faelle = {
        {kG8, {"EF", "Q1", "Q2"}, true},
        {"APO-GOSt(C)10/G9", {"EF", "Q1", "Q2"}, true},
        {"APO-GOSt(C)10/G9", {"11", "12", "13"}, true},
        {kG8, {"11", "12", "13"}, false},
        {"APO-GOSt(C)10/G9", {"E1", "E2", "E3"}, false},
    };
    const int s = schuelerMitAbi();
    const QStringList stufen{"EF", "Q1", "Q2"};
    for (const Fall &f : faelle) {
        // The three existing grade levels are rewritten in place, so their IDs stay valid for the
        // expected list. Key and title receive the same text, so the third part of an entry does
        // not reveal which of the two columns it came from.
        for (int i = 0; i < stufen.size(); ++i)
            ASSERT_TRUE(conn().execute(
                QStringLiteral("update EigeneSchule_Jahrgaenge set ASDJahrgang=?, Spaltentitel=? where ID=?"),
                {f.asd.at(i), f.asd.at(i), jg.value(stufen.at(i))}));
        meldungen.clear();
        af->fPrfOrdnung = QString::fromLatin1(f.pruefOrdnung);
        EXPECT_EQ(af->AbiJahrgaengeErmitteln(s), f.gefunden)
            << f.pruefOrdnung << " " << f.asd.join(',').toStdString();
        if (f.gefunden) {
            QStringList erwartet;
            // An entry has the form ID;SII-n;title, with n counting from 1 for the lowest of the
            // three levels.
            for (int i = 0; i < stufen.size(); ++i)
                erwartet
                    << QStringLiteral("%1;SII-%2;%3").arg(jg.value(stufen.at(i))).arg(i + 1).arg(f.asd.at(i));
            EXPECT_EQ(af->slAbiJG, erwartet) << f.pruefOrdnung;
            EXPECT_TRUE(meldungen.isEmpty());
        } else {
            EXPECT_EQ(meldungen, QStringList{QStringLiteral("Zu wenig Abitur-Jahrgänge definiert")});
        }
    }
}

// Sets the regulation and the grade level list directly, without a student or a load. The form
// "Q1.1" appears under the C regulations even where the levels are titled 11 to 13. The B
// regulation uses the titles themselves, such as "12/1", and its list of two entries still gives
// the P12 columns the SII-2 level.
TEST_P(AbiFaecher, CaptionsFollowTheRegulationAndTheGradeLevelTitles)
{
    struct Fall
    {
        const char *pruefOrdnung;
        QStringList jahrgaenge;
        QStringList titel;
    };
    const QList<Fall> faelle = {
        {kG8, {"1;SII-1;EF", "2;SII-2;Q1", "3;SII-3;Q2"}, {"Q1.1", "Q1.2", "Q2.1", "Q2.2"}},
        {"APO-GOSt(C)10", {"1;SII-1;11", "2;SII-2;12", "3;SII-3;13"}, {"Q1.1", "Q1.2", "Q2.1", "Q2.2"}},
        {"APO-GOSt(B)", {"2;SII-2;12", "3;SII-3;13"}, {"12/1", "12/2", "13/1", "13/2"}},
    };
    for (const Fall &f : faelle) {
        af->fPrfOrdnung = QString::fromLatin1(f.pruefOrdnung);
        af->slAbiJG = f.jahrgaenge;
        const QHash<QString, QString> t = af->SpaltenTitel();
        EXPECT_EQ((QStringList{t.value("P12_1"), t.value("P12_2"), t.value("P13_1"), t.value("P13_2")}),
                  f.titel)
            << f.pruefOrdnung;
    }
}

// The titles reach the fields when what they are made of changes, and again where a field lost its title.
TEST_P(AbiFaecher, FieldTitlesFollowTheGradeLevelsAndComeBackWhereLost)
{
    TDMQuery *q = DM2->qrySchuelerAbiFaecher;
    q->setParam(QStringLiteral("S_ID"), schuelerMitAbi());
    // The titles are attached to the fields of the query, so it must be open before they can be
    // set or read.
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    const auto titel = [q](const char *feld) {
        return q->fieldByName(QString::fromLatin1(feld))->displayLabel();
    };
    af->fPrfOrdnung = QString::fromLatin1(kG8);
    af->slAbiJG = QStringList{"1;SII-1;EF", "2;SII-2;Q1", "3;SII-3;Q2"};
    af->SpaltenTitelSetzen();
    EXPECT_EQ(titel("P12_1"), QStringLiteral("Q1.1"));
    EXPECT_EQ(titel("PS13_2"), QStringLiteral("Q2.2"));
    af->fPrfOrdnung = QStringLiteral("APO-GOSt(B)");
    af->slAbiJG = QStringList{"2;SII-2;12", "3;SII-3;13"};
    af->SpaltenTitelSetzen();
    EXPECT_EQ(titel("P12_2"), QStringLiteral("12/2"));
    EXPECT_EQ(titel("PS13_1"), QStringLiteral("13/1"));
    // Spoils one title while regulation and grade levels stay the same. Skipping the work because
    // the inputs are unchanged would leave the wrong title, so the fields themselves have to be
    // checked too.
    q->fieldByName(QStringLiteral("PS13_1"))->setDisplayLabel(QStringLiteral("PS13_1"));
    af->SpaltenTitelSetzen();
    EXPECT_EQ(titel("PS13_1"), QStringLiteral("13/1"));
}

// Runs two steps of the rebuild on the working table mdAF alone, filled by hand and without a load
// from the database.
TEST_P(AbiFaecher, WorkingTableStepsMergeSubjectsAndCompleteYearEleven)
{
    // The running number doubles as Fach_ID, which makes it possible to see which of two merged
    // rows survived. value() gives an empty string for a position missing from the list.
    auto z = [](int lfd, const char *code, const char *sprache, const char *abiFach, QStringList p) {
        TAbiArbeitsZeile r;
        r.LfdNr = lfd;
        r.Fach_ID = lfd;
        r.StatistikKrz = QString::fromLatin1(code);
        r.Unterrichtssprache = QString::fromLatin1(sprache);
        r.AbiFach = QString::fromLatin1(abiFach);
        for (int i = 0; i < 6; ++i)
            r.P[i] = p.value(i);
        return r;
    };
    // The bilingual row comes first but has no Abitur subject: the second stays and takes its points.
    af->mdAF = {z(1, "GE", "E", "", {"", "", "", "", "11", "12"}),
                z(2, "GE", "D", "", {"", "", "08", "09", "05", ""}),
                z(3, "PX", "D", "", {"", "", "", "", "10", "10"}),
                z(4, "PX", "D", "", {"", "", "", "", "", "09"})};
    af->DoppelteFaecherZusammenfassen();
    // Four rows become three: the two GE rows are merged, while the two PX rows stay separate
    // although they also share key and language.
    ASSERT_EQ(af->mdAF.size(), 3u);
    EXPECT_EQ(af->mdAF[0].Fach_ID, 2);
    // The surviving row keeps its own 08 and 09 for Q1. In Q2 the values of the removed row win:
    // 11 replaces the 05 that was already there, and 12 fills the gap.
    EXPECT_EQ((QStringList{af->mdAF[0].P[2], af->mdAF[0].P[3], af->mdAF[0].P[4], af->mdAF[0].P[5]}),
              (QStringList{"08", "09", "11", "12"}));

    af->mdAF = {z(1, "GW", "D", "", {"07", "", "", "", "", ""}),
                z(2, "SL", "D", "3", {"", "", "10", "10", "10", "10"}),
                z(3, "PA", "D", "", {"", "", "", "", "", ""}),
                z(4, "PS", "D", "4", {"", "", "09", "09", "09", "09"})};
    af->WBJahrgang11Ergaenzen();
    // SL is an Abitur subject without points for year eleven, and the 07 of GW gives it an 8 and
    // the kind "M" in the first half. The value is written without a leading zero. The second half
    // stays empty because GW has no points there.
    EXPECT_EQ(af->mdAF[1].P[0], "8");
    EXPECT_EQ(af->mdAF[1].S[0], "M");
    EXPECT_EQ(af->mdAF[1].P[1], "");
    EXPECT_EQ(af->mdAF[3].P[0], ""); // "PA" had no year-eleven points
}

// The sum takes the half-years marked "+", "R" or "/", and counts double for subjects 1 and 2.
// With all four marked, 10+11+12+13 is 46, so subject 1 gets 92 and subject 3 gets 46.
TEST_P(AbiFaecher, PointSumsOfASubject)
{
    const int s = schuelerMitAbi();
    const int d = fach("DE", 10, "D");
    struct Fall
    {
        const char *abiFach;
        const char *r13_2;
        int summe;
        double schnitt;
    };
    // In the last case 13/2 is unmarked, which leaves 33 points: the sum is 66, and the average
    // 33/4 = 8.25 still divides by four. Subject 4 gets a sum but no average.
    const Fall faelle[] = {
        {"1", "+", 92, 11.5}, {"3", "+", 46, 11.5}, {"4", "+", 46, 0}, {"2", "-", 66, 8.25}};
    for (const Fall &f : faelle) {
        const int id = zeile(s, d,
                             {{"AbiFach", f.abiFach},
                              {"P12_1", "10"},
                              {"P12_2", "11"},
                              {"P13_1", "12"},
                              {"P13_2", "13"},
                              {"R12_1", "+"},
                              {"R12_2", "R"},
                              {"R13_1", "/"},
                              {"R13_2", f.r13_2}});
        // Both start at -1, a value no case expects, so a result that was not written is noticed.
        int summe = -1;
        double schnitt = -1;
        af->PunktSummeFuerFachBerechnen(id, summe, schnitt);
        EXPECT_EQ(summe, f.summe) << f.abiFach;
        EXPECT_DOUBLE_EQ(schnitt, f.schnitt) << f.abiFach;
        EXPECT_TRUE(af->PunktSummeFuerFachSpeichern(id, summe, schnitt));
        EXPECT_EQ(spalte(id, "Zulassung"), QString::number(f.summe));
        EXPECT_EQ(spalte(id, "Durchschnitt").toDouble(), f.schnitt == 0 ? 0 : f.schnitt);
        if (f.schnitt == 0) {
            EXPECT_EQ(spalte(id, "Durchschnitt"), "NULL");
        }
    }
}

// Calculates admission points, averages and counts from rule texts, once with and once without the
// token for subject 4. Only the points of subject 4 differ between the passes: 40 with the token
// and 30 without it.
TEST_P(AbiFaecher, AdmissionValuesAndCountsComeFromTheRules)
{
    const QString po = QString::fromLatin1(kG8);
    for (const char *token : {"-;-;-;4", "-;-;-;-"}) {
        const int s = schuelerMitAbi();
        // The student ID is part of the short names because both passes create their subjects in
        // the same database.
        const int d = fach(QStringLiteral("D%1").arg(s), 10, "D"),
                  m = fach(QStringLiteral("M%1").arg(s), 20, "M");
        const int e = fach(QStringLiteral("E%1").arg(s), 30, "E"),
                  b = fach(QStringLiteral("B%1").arg(s), 40, "BI");
        // Advanced course: 03 and "AT" count as deficits; basic course without Abitur number: 04.
        const int lk = zeile(s, d,
                             {{"AbiFach", "1"},
                              {"P12_1", "03"},
                              {"P12_2", "10"},
                              {"P13_1", "AT"},
                              {"P13_2", "12"},
                              {"R12_1", "+"},
                              {"R12_2", "+"},
                              {"R13_1", "R"},
                              {"R13_2", "-"},
                              {"Zwischenstand", 40}});
        // This row has no Abitur number, so the rules of group "S" apply to it. Its points are 4+8
        // = 12, and without a DSBer rule for that group the average remains NULL.
        const int gk = zeile(s, m, {{"P12_1", "04"}, {"P12_2", "08"}, {"R12_1", "+"}, {"R12_2", "+"}});
        // Subject 3 has no row of the deficit rule: it counts nothing.
        zeile(s, e, {{"AbiFach", "3"}, {"P12_1", "02"}, {"R12_1", "+"}});
        // Subject 4: its unmarked 13/2 counts only with the token "4".
        const int vier = zeile(s, b,
                               {{"AbiFach", "4"},
                                {"P12_1", "10"},
                                {"P12_2", "10"},
                                {"P13_1", "10"},
                                {"P13_2", "10"},
                                {"R12_1", "+"},
                                {"R12_2", "+"},
                                {"R13_1", "+"},
                                {"R13_2", "-"}});
        // The placeholders %0 to %3 stand for the half-years from 12/1 to 13/2. The JG_DefizitBer
        // rules list which half-years are counted for a group; there is none for subject 3.
        regeln({{po, "1", "ABI", "AbiFInZulBer", token},
                {po, "1", "ABI", "ZulBer", "(%0+%1+%2+%3)*2"},
                {po, "4", "ABI", "ZulBer", "%0+%1+%2+%3"},
                {po, "S", "ABI", "ZulBer", "%0+%1"},
                {po, "1", "ABI", "DSBer", "(%0+%1+%2+%3)/4"},
                {po, "1", "ABI", "JG_DefizitBer", "12_1;12_2;13_1;13_2"},
                {po, "4", "ABI", "JG_DefizitBer", "12_1;12_2;13_1;13_2"},
                {po, "S", "ABI", "JG_DefizitBer", "12_1;12_2"}});
        ASSERT_TRUE(af->ZulassungswerteBerechnen(s, po)) << token << " " << meldungen.join(' ').toStdString();
        EXPECT_EQ(spalte(lk, "Zulassung"), "26") << token; // (3+10+0+0)*2
        // The average includes the unmarked half-year, unlike the admission points: (3+10+0+12)/4
        // = 6.25, with "AT" as 0.
        EXPECT_DOUBLE_EQ(spalte(lk, "Durchschnitt").toDouble(), 6.25) << token;
        // The intermediate result of 40 rested on the earlier admission points, so the new
        // calculation clears it.
        EXPECT_EQ(spalte(lk, "Zwischenstand"), "NULL");
        EXPECT_EQ(spalte(lk, "MdlPflichtPruefung"), "-");
        EXPECT_EQ(spalte(gk, "Zulassung"), "12");
        EXPECT_EQ(spalte(gk, "Durchschnitt"), "NULL");
        EXPECT_EQ(spalte(vier, "Zulassung"), QString::fromLatin1(token) == "-;-;-;4" ? "40" : "30") << token;
        // Three marked half-years of the advanced course, "R" included, and two of them are
        // deficits: 03 and "AT".
        EXPECT_EQ(af->fAnzZulLK, 3);
        EXPECT_EQ(af->fAnzDefLK, 2);
        // Two half-years of the course without Abitur number and three of subject 4. The token
        // does not raise this count, though it adds the 10 points of 13/2 to the sum.
        EXPECT_EQ(af->fAnzZulGK, 2 + 3);
        EXPECT_EQ(af->fAnzDefGK, 1);
        EXPECT_TRUE(af->Datenquelle()->fieldByName(QStringLiteral("Zulassung"))->isReadOnly());
        EXPECT_FALSE(af->Automatic);
    }
}

// The stored 77 cannot come from these rules, so finding it again shows that nothing was written.
// A division by zero and an incomplete formula are both reported with the key of the rule, whereas
// a missing mark has its own text.
TEST_P(AbiFaecher, AdmissionStopsWithoutMarkedCoursesOrOnARuleWithoutANumber)
{
    const QString po = QString::fromLatin1(kG8);
    const int d = fach("DE", 10, "D");
    struct Fall
    {
        const char *mark;
        const char *zulBer;
        const char *meldung;
    };
    const Fall faelle[] = {
        {"-", "%0", "Es sind keine für die Zulassung relevanten Kurse markiert"},
        {"+", "0/0", "ZulBer"},
        {"+", "%0 +", "ZulBer"},
    };
    for (const Fall &f : faelle) {
        meldungen.clear();
        const int s = schuelerMitAbi();
        const int id = zeile(s, d, {{"AbiFach", "1"}, {"P12_1", "10"}, {"R12_1", f.mark}, {"Zulassung", 77}});
        regeln({{po, "1", "ABI", "ZulBer", f.zulBer}});
        EXPECT_FALSE(af->ZulassungswerteBerechnen(s, po)) << f.zulBer;
        EXPECT_EQ(spalte(id, "Zulassung"), "77") << f.zulBer;
        ASSERT_FALSE(meldungen.isEmpty()) << f.zulBer;
        EXPECT_TRUE(meldungen.last().contains(QString::fromUtf8(f.meldung)))
            << meldungen.last().toStdString();
    }
}

// Uses the exam result directly as intermediate result and checks which subjects get an oral exam.
// Passing without one needs a total of 100 and two subjects above 24, one of them subject 1 or 2.
TEST_P(AbiFaecher, IntermediateResultDecidesTheOralExams)
{
    const QString po = QString::fromLatin1(kG8);
    struct Fall
    {
        const char *name;
        int pruefung[4];
        const char *pflicht; // subjects 1 to 4
        const char *bestehen;
    };
    // Intermediate result = exam result; subject 2 has a mandatory exam below 10 exam points.
    const Fall faelle[] = {
        {"Summe 99", {25, 25, 25, 24}, "----", "+++-"},
        {"genug", {30, 20, 26, 24}, "----", "----"},
        {"nur ein Fach ueber 24", {30, 24, 24, 24}, "----", "+++-"},
        {"weder 1 noch 2 ueber 24", {24, 24, 30, 30}, "----", "+++-"},
        {"Pflichtpruefung", {30, 5, 30, 20}, "-+--", "+-+-"},
    };
    // The rules are loaded once and serve all cases as well as the check after the loop.
    regeln({{po, "1", "ABI", "ZwStand", "%0"},
            {po, "2", "ABI", "ZwStand", "%0"},
            {po, "3", "ABI", "ZwStand", "%0"},
            {po, "4", "ABI", "ZwStand", "%0"},
            {po, "2", "BLL", "MdlPrf", "%1 < 10"},
            {po, "2", "ABI", "MdlPrf", "%1 < 10"}});
    int n = 0;
    for (const Fall &f : faelle) {
        const int s = schuelerMitAbi();
        QList<int> ids;
        for (int i = 0; i < 4; ++i)
            ids << zeile(s, fach(QStringLiteral("F%1_%2").arg(++n).arg(i), 10 + i, "F"),
                         {{"AbiFach", QString::number(i + 1)},
                          {"AbiPruefErgebnis", f.pruefung[i]},
                          {"MdlPflichtPruefung", "-"},
                          {"MdlBestPruefung", "-"},
                          {"MdlFreiwPruefung", "-"}});
        ASSERT_TRUE(af->ZwischenstandFaecherBerechnen(s, po)) << f.name << meldungen.join(' ').toStdString();
        QString pflicht, bestehen;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(spalte(ids[i], "Zwischenstand"), QString::number(f.pruefung[i])) << f.name;
            pflicht += spalte(ids[i], "MdlPflichtPruefung");
            bestehen += spalte(ids[i], "MdlBestPruefung");
        }
        EXPECT_EQ(pflicht, QString::fromLatin1(f.pflicht)) << f.name;
        EXPECT_EQ(bestehen, QString::fromLatin1(f.bestehen)) << f.name;
    }

    // With a special learning achievement five exam results are needed.
    meldungen.clear();
    const int s = schuelerMitAbi();
    for (int i = 0; i < 4; ++i)
        zeile(s, fach(QStringLiteral("G%1").arg(i), 10 + i, "F"),
              {{"AbiFach", QString::number(i + 1)}, {"AbiPruefErgebnis", 30}});
    // The special learning achievement is a row with "B" as its Abitur number and no real subject.
    // It carries no exam result, so the four results of 30 are one too few.
    zeile(s, -1, {{"AbiFach", "B"}});
    EXPECT_FALSE(af->ZwischenstandFaecherBerechnen(s, po));
    ASSERT_FALSE(meldungen.isEmpty());
    EXPECT_EQ(meldungen.last(),
              QStringLiteral("PrüfungsNoten unvollständig (Hinweis: ein Fach ist als besondere "
                             "Lernleistung eingetragen)"));
}

// Goes through the stage that turns intermediate and oral results into the final ones: refused at
// first, then successful, then with a broken rule and finally for a locked student.
TEST_P(AbiFaecher, FinalResultNeedsTheOralResultsUnlessAutomatic)
{
    const QString po = QString::fromLatin1(kG8);
    const int s = schuelerMitAbi();
    QList<int> ids;
    for (int i = 0; i < 4; ++i)
        ids << zeile(s, fach(QStringLiteral("F%1").arg(i), 10 + i, "F"),
                     {{"AbiFach", QString::number(i + 1)},
                      {"AbiPruefErgebnis", 10},
                      {"Zwischenstand", 20},
                      {"MdlPflichtPruefung", i == 0 ? "+" : "-"},
                      {"P13_2", "07"}});
    // %0 is the intermediate result of 20 and %1 the oral result. %2 and %3 together bring in the
    // exam result 10 and the 07 of P13_2, which gives subject 3 its 17.
    regeln({{po, "1", "ABI", "GesErg", "%0 + %1 + %2 * 0 + %3 * 0"},
            {po, "2", "ABI", "GesErg", "%1 + 10"},
            {po, "3", "ABI", "GesErg", "%2 + %3"},
            {po, "4", "ABI", "GesErg", "%0 / 8"}});
    af->Automatic = false;
    EXPECT_FALSE(af->EndstandBerechnen(s, po));
    // Subject 1 has a mandatory oral exam without a result, which stops the stage. value() returns
    // an empty string if there was no message at all, so the comparison fails instead of reading
    // outside the list.
    EXPECT_EQ(meldungen.value(meldungen.size() - 1), QStringLiteral("Mündl. PrüfungsNoten unvollständig"));
    EXPECT_EQ(spalte(ids[1], "AbiErgebnis"), "NULL");

    ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerAbiFaecher set MdlPruefErgebnis=5 where ID=?"),
                               {ids[0]}));
    EXPECT_TRUE(af->EndstandBerechnen(s, po));
    // Subject 2 without oral result gets -1; 20 / 8 = 2.5 rounds to 2.
    EXPECT_EQ((QStringList{spalte(ids[0], "AbiErgebnis"), spalte(ids[1], "AbiErgebnis"),
                           spalte(ids[2], "AbiErgebnis"), spalte(ids[3], "AbiErgebnis")}),
              (QStringList{"25", "9", "17", "2"}));
    EXPECT_FALSE(af->Automatic);

    // A rule of a later subject without a number: nothing of the stage stays, the key is named.
    ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerAbiFaecher set MdlPruefErgebnis=8 where ID=?"),
                               {ids[0]}));
    // With the new oral result subject 1 would reach 20+8 = 28. The 25 found below proves that its
    // value was withdrawn when the rule of subject 2 failed.
    regeln({{po, "1", "ABI", "GesErg", "%0 + %1"}, {po, "2", "ABI", "GesErg", "0/0"}});
    EXPECT_FALSE(af->EndstandBerechnen(s, po));
    EXPECT_EQ(spalte(ids[0], "AbiErgebnis"), "25");
    EXPECT_TRUE(af->RegelFehler().contains(QStringLiteral("GesErg"))) << af->RegelFehler().toStdString();
    EXPECT_EQ(meldungen.last(), af->RegelFehler());
    // The message about the failed rule must appear after the transaction has ended, not while it
    // is still open.
    EXPECT_FALSE(meldungInTransaktion);

    // A locked student keeps his results.
    regeln({{po, "1", "ABI", "GesErg", "%0 + %1"}});
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Gesperrt='+' where ID=?"), {s}));
    EXPECT_FALSE(af->EndstandBerechnen(s, po));
    EXPECT_EQ(spalte(ids[0], "AbiErgebnis"), "25");
    EXPECT_EQ(meldungen.last(),
              QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt"));
}

// Tries out the final results as if each planned oral exam ended with 0 points. Subjects 1 and 2
// have an exam and get 10*2+0 = 20, subjects 3 and 4 have none and get 10*2-1 = 19. The total of
// 78 puts passing at risk, and the user is asked.
TEST_P(AbiFaecher, OralEffectTestLeavesTheWorstCaseAndAsksWhenPassingIsAtRisk)
{
    const QString po = QString::fromLatin1(kG8);
    const int s = schuelerMitAbi();
    QList<int> ids;
    for (int i = 0; i < 4; ++i)
        ids << zeile(s, fach(QStringLiteral("F%1").arg(i), 10 + i, "F"),
                     {{"AbiFach", QString::number(i + 1)},
                      {"AbiPruefErgebnis", 10},
                      {"Zwischenstand", 10},
                      {"AbiErgebnis", 30},
                      {"MdlPflichtPruefung", i == 0 ? "+" : "-"},
                      {"MdlBestPruefung", "-"},
                      {"MdlFreiwPruefung", i == 1 ? "+" : "-"}});
    // Oral result 0 where an exam applies, -1 where none.
    QList<QVariantList> r;
    for (const char *n : {"1", "2", "3", "4"})
        r << QVariantList{po, n, "ABI", "GesErg", "%0 * 2 + %1"};
    regeln(r);
    af->Lese_Daten(s);
    // The cursor is placed on subject 2 so that the end of the test can check that it returned
    // there after the run through the rows.
    ASSERT_TRUE(af->Datenquelle()->locate(QStringLiteral("ID"), ids[1]));
    // The answer has to be set before the call, because the question comes up inside it.
    antwort = util::mrYes;
    af->Automatic = true;
    af->MdlPruefungenAuswirkungenTesten(false);

    EXPECT_TRUE(meldungen.join('\n').contains(QStringLiteral("Bestehen des Abiturs gefährdet")))
        << meldungen.join(' ').toStdString();
    // The test run must not leave traces in the first three subjects: their intermediate result is
    // back at 10 and no oral result is stored.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(spalte(ids[i], "Zwischenstand"), "10") << i;
        EXPECT_EQ(spalte(ids[i], "MdlPruefErgebnis"), "NULL") << i;
    }
    // Kept as the test leaves it: subject 4 holds the worst case as intermediate result.
    EXPECT_EQ(spalte(ids[3], "Zwischenstand"), "19");
    EXPECT_EQ((QStringList{spalte(ids[0], "AbiErgebnis"), spalte(ids[1], "AbiErgebnis"),
                           spalte(ids[2], "AbiErgebnis"), spalte(ids[3], "AbiErgebnis")}),
              (QStringList{"20", "20", "19", "19"}));
    // Ja: the voluntary exam stays, the pass-deciding one of that subject goes.
    EXPECT_EQ(spalte(ids[1], "MdlFreiwPruefung"), "+");
    EXPECT_EQ(spalte(ids[1], "MdlBestPruefung"), "-");
    EXPECT_EQ(spalte(ids[2], "MdlBestPruefung"), "+");
    EXPECT_FALSE(meldungInTransaktion);
    // The working state of the object is reset after the run, so the next action does not take it
    // for a running check.
    EXPECT_EQ(af->fActID, -1);
    EXPECT_FALSE(af->fAutoCheck);
    EXPECT_EQ(af->Datenquelle()->fieldByName(QStringLiteral("ID"))->value().toInt(), ids[1]);
}

// Hiding turns "-" into "/" and showing turns it back, while "+" and "R" stay as they are. Nothing
// changes without points, and nothing for the sport subject even though it has 10 points.
TEST_P(AbiFaecher, CertificateMarks)
{
    const int s = schuelerMitAbi();
    const int d = fach("DE", 10, "D"), sp = fach("SP", 20, "SP");
    struct Fall
    {
        int fach;
        const char *vorher;
        const char *punkte;
        bool zeigen;
        const char *nachher;
    };
    const Fall faelle[] = {
        {d, "-", "10", false, "/"}, {d, "/", "10", true, "-"}, {d, "+", "10", false, "+"},
        {d, "R", "10", true, "R"},  {d, "-", "", false, "-"},  {sp, "-", "10", false, "-"},
    };
    for (const Fall &f : faelle) {
        ASSERT_TRUE(
            conn().execute(QStringLiteral("delete from SchuelerAbiFaecher where Schueler_ID=?"), {s}));
        const int id = zeile(s, f.fach, {{"P12_1", f.punkte}, {"R12_1", f.vorher}});
        // The row was replaced by SQL behind the back of the query. Closing it makes the load
        // fetch the new row instead of keeping the deleted one.
        af->Datenquelle()->close();
        af->Lese_Daten(s);
        ASSERT_TRUE(af->Datenquelle()->locate(QStringLiteral("ID"), id));
        af->InZeugnisZeigen(QStringLiteral("P12_1"), f.zeigen);
        EXPECT_EQ(spalte(id, "R12_1"), QString::fromLatin1(f.nachher)) << f.vorher << f.zeigen << f.fach;
    }
}

// Loeschen() acts on the current row of the query, so that row is located first.
// AlleZeilenLoeschen() goes by the student ID and must leave the row of the second student in
// place.
TEST_P(AbiFaecher, DeletingOneRowClosesTheRowsAndAllRowsGoWithTheStudent)
{
    const int s = schuelerMitAbi(), andere = schuelerMitAbi();
    const int d = fach("DE", 10, "D"), m = fach("MA", 20, "M");
    const int eins = zeile(s, d, {{"P12_1", "10"}}), zwei = zeile(s, m, {{"P12_1", "11"}});
    zeile(andere, d, {{"P12_1", "09"}});
    af->Lese_Daten(s);
    ASSERT_TRUE(af->Datenquelle()->locate(QStringLiteral("ID"), eins));
    af->Loeschen();
    EXPECT_FALSE(af->Datenquelle()->isActive());
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerAbiFaecher where ID in (?, ?)"), {eins, zwei}), 1);
    EXPECT_TRUE(af->AlleZeilenLoeschen(s));
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerAbiFaecher where Schueler_ID=?"), {s}), 0);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerAbiFaecher where Schueler_ID=?"), {andere}),
              1);
}

TEST_P(AbiFaecher, ALockedStudentKeepsItsCertificateMarks)
{
    const int s = schuelerMitAbi();
    // The lock is written before the student is shown, so that what is loaded for the display
    // already includes it.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Gesperrt='+' where ID=?"), {s}));
    schuelerZeigen(s);
    const int id = zeile(s, fach("DE", 10, "D"), {{"P12_1", "10"}, {"R12_1", "-"}});
    af->Lese_Daten(s);
    ASSERT_TRUE(af->Datenquelle()->locate(QStringLiteral("ID"), id));
    af->InZeugnisZeigen(QStringLiteral("P12_1"), false);
    EXPECT_EQ(spalte(id, "R12_1"), "-");
    EXPECT_TRUE(
        meldungen.contains(QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt")))
        << meldungen.join(' ').toStdString();
}

// A plain test without fixture or database: the object is made with no parent. The cast checks the
// actual class, and the raw pointer it yields stays owned by objekt.
TEST(AbiFaecherArt, TheGraphMakesTheClassForItsKind)
{
    const TSchuelerObjektArt *art = SchuelerObjektArt(QStringLiteral("AbiFaecher"));
    ASSERT_NE(art, nullptr);
    ASSERT_TRUE(art->erzeugen);
    const std::unique_ptr<TSchuelerAbhaengigeDaten> objekt = art->erzeugen(nullptr);
    auto *af = dynamic_cast<TSchuelerAbiFaecher *>(objekt.get());
    ASSERT_NE(af, nullptr);
    EXPECT_TRUE(af->Automatic);
    EXPECT_FALSE(af->fAutoCheck);
    EXPECT_EQ(af->fActID, -1);
}

// Runs each parameterised test once per backend, which holds the SQL of the class to both
// dialects. The plain test above is not part of this and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, AbiFaecher,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
