// The FHR run over a real database: a Q-phase student through the FHR student object with
// synthetic rule texts; the best pair is stored, a failing rule leaves the student's rows as they were.

#include <functional>
#include <map>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "server/ovrakserver.h"
#include "server/testsupport/testsupport.h"
#include "students/schuelerfhr.h"
#include "students/tests/abschnittfixture.h"
#include "students/tests/schuelertestsupport.h"
#include "ui/gridhelpers.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"
#include "upperschool/fhralgorithmus.h"

using abschnittfix::StudentDetailTest;

namespace {

// The sections of the test students and the rule texts must carry the same key, otherwise the run
// finds no rules for them.
const QString kLaufPO = QStringLiteral("APO-GOSt(C)10/G9");

// Small formulas in place of the real ones; the keys pair a letter with the name of the quantity.
// %0 and %1 are replaced by numbers before the text is evaluated: AnzDefOK gives 1 for a total of
// 0 or 1 and 0 from 2 on, and GesNote turns 450 into 10. The map is returned by value so that a
// test can spoil one rule.
std::map<QString, QString> laufRegeln()
{
    return {
        {"A/AnzRelKurse", "%0 + %1"},
        {"A/AnzDefKurse", "0"},
        {"A/AnzDefOK", "IIF(%0 + %1 <= 1, 1, 0)"},
        {"G/ZulBerSumme", "%0 + %1 * 0"},
        {"L/ZulBerSumme", "%0 * 2"},
        {"A/ZulEntscheidung", "%0 + %1 - 100"},
        {"A/GesPunktZahl", "%0 + %1"},
        {"A/GesNote", "%0 / 45"},
    };
}

// Builds the object chain student, FHR, FHR subjects on top of the student fixture and runs
// against a real database. Tests add a student with schuelerQPhase, start a run with lauf and then
// read the stored rows back by SQL, not through the objects that wrote them.
class FHRLaufTest : public StudentDetailTest
{
protected:
    void SetUp() override
    {
        StudentDetailTest::SetUp();
        // A skip or a fatal failure in the base SetUp only ends that function. Without this check
        // the lines below would work on a connection that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *t : {"SchuelerFHR", "SchuelerFHRFaecher"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
        SchuelerProgrammStart();
        // Answers every modal question with 1, so no dialog can stop the test.
        ui::setModalAnswerer([](const ui::ModalRequest &) -> QVariant { return QVariant(1); });
        // The run's message list lands in the fixture instead of a window. The lambda keeps this,
        // so TearDown has to remove it before the fixture goes.
        util::SetMessageListHandler([this](const QStringList &zeilen, const QString &titel) {
            liste = zeilen;
            listenTitel = titel;
        });
        // D and M come from the base fixture. The last number is the SortierungS2 of the subject;
        // the rerun test puts KU back to 160 by hand, so the two places must agree.
        fachE = fach(QStringLiteral("E"), 30, 130);
        fachGE = fach(QStringLiteral("GE"), 40, 140);
        fachBI = fach(QStringLiteral("BI"), 50, 150);
        fachKU = fach(QStringLiteral("KU"), 60, 160);
        // Without a where clause, so that the subjects of the base fixture get their key as well.
        ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule_Faecher set StatistikKrz=FachKrz")));

        fhr = std::make_unique<TSchuelerFHR>(DM2->qrySchuelerFHR);
        fhr->setTabellenname(QStringLiteral("SchuelerFHR"));
        fhr->LinkFeld = QStringLiteral("Schueler_ID");
        faecher = std::make_unique<TSchuelerFHRFaecher>(DM2->qrySchuelerFHRFaecher);
        faecher->setTabellenname(QStringLiteral("SchuelerFHRFaecher"));
        faecher->LinkFeld = QStringLiteral("Schueler_ID");
        // The links run both ways as plain pointers: Parent leads up, fFHRFaecher and the two
        // fields of the student lead down. The fixture's unique_ptrs own the objects, the links do
        // not.
        fhr->Parent = schueler.get();
        faecher->Parent = fhr.get();
        fhr->fFHRFaecher = faecher.get();
        schueler->FHR = fhr.get();
        schueler->FHRFaecher = faecher.get();
        regelnLaden(laufRegeln());
    }

    void TearDown() override
    {
        // The student can be missing when SetUp stopped early. His links are cleared before the
        // objects go, so that nothing in the base TearDown follows a pointer to a deleted object.
        if (schueler) {
            schueler->FHR = nullptr;
            schueler->FHRFaecher = nullptr;
        }
        // Child before parent, the reverse of the order in which they were made.
        faecher.reset();
        fhr.reset();
        util::SetMessageListHandler({});
        ui::setModalAnswerer({});
        // DM_REST is program-wide; what the server test loads into it must not reach the next
        // test.
        rest::FreeDM_REST();
        SchuelerProgrammEnde();
        StudentDetailTest::TearDown();
    }

    void regelnLaden(const std::map<QString, QString> &regeln) { schuelertest::FHRRegelnLaden(kLaufPO, regeln); }

    // Adds one section in the half-year sja[term], with 0 as the first. The class is the same in
    // all terms, only the grade level changes, and the returned ID is needed to attach courses.
    int laufAbschnitt(int sid, int term, const char *stufe)
    {
        const int id = abschnittAnlegen(sid, sja[term], klasseQ1, jg.value(QString::fromLatin1(stufe)));
        // A section takes part only with these values: the test for missing half-years clears
        // SemesterWertung and gets "no valid sections", and the rerun test sets Wiederholung to
        // '+' and gets other rows.
        EXPECT_TRUE(conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set Wiederholung='-', "
                                                  "SemesterWertung='+', PruefOrdnung=? where ID=?"),
                                   {kLaufPO, id}));
        return id;
    }
    // Adds one graded course. AufZeugnis must be '+', since a grade left off the certificate
    // changes the result.
    void laufKurs(int abschnittId, int fachId, const char *kursart, const char *noten)
    {
        fx->insert(QStringLiteral("SchuelerLeistungsdaten"),
                   {"Abschnitt_ID", "Fach_ID", "Kursart", "NotenKrz", "AufZeugnis", "Hochrechnung"},
                   {abschnittId, fachId, QString::fromLatin1(kursart), QString::fromLatin1(noten), "+", 0});
    }

    // Q1 in 2023 and Q2 in 2024/1: LKs D and E, M, GE, BI, KU; the Q2 half-year is weaker.
    int schuelerQPhase(const QString &name, const char *q2 = "4", const char *q2Kunst = nullptr)
    {
        // The student stands in the third half-year, sja[2]. The tests for the qualification look
        // it up in that section.
        const int sid = fx->schueler(name, sja[2], QStringLiteral("Q1"), jg.value("Q2"));
        const int a = laufAbschnitt(sid, 0, "Q1"), b = laufAbschnitt(sid, 1, "Q1"),
                  c = laufAbschnitt(sid, 2, "Q2");
        // Both Q1 half-years get the same grades, so the first pair has no weaker half. A "2"
        // counts 11 points and a "3" counts 8.
        for (int abs : {a, b}) {
            laufKurs(abs, fachD, "LK1", "2");
            laufKurs(abs, fachE, "LK2", "2");
            laufKurs(abs, fachM, "GKS", "3");
            laufKurs(abs, fachGE, "GKS", "3");
            laufKurs(abs, fachBI, "GKS", "3");
            laufKurs(abs, fachKU, "GKM", "1");
        }
        laufKurs(c, fachD, "LK1", q2);
        laufKurs(c, fachE, "LK2", q2);
        laufKurs(c, fachM, "GKS", q2);
        laufKurs(c, fachGE, "GKS", q2);
        laufKurs(c, fachBI, "GKS", q2);
        // Without a grade for KU the course is missing in the third half-year, which weakens the
        // second pair further.
        if (q2Kunst)
            laufKurs(c, fachKU, "GKM", q2Kunst);
        // The FHR objects hang on the displayed student, so he has to be loaded after his rows are
        // complete.
        schuelerZeigen(sid);
        return sid;
    }

    // Creates a fresh run object on the fixture's connection. The map assigns subjects to their
    // groups, for example E to the languages and BI to the sciences. The caller owns the object
    // and can read its attempts and messages after the run.
    std::unique_ptr<upperschool::TFHRAlgorithmus> lauf()
    {
        auto a = std::make_unique<upperschool::TFHRAlgorithmus>(
            fhr.get(), true, &conn(),
            QMap<QString, QString>{{"E", "FS"}, {"BI", "NW"}, {"D", "DE"}, {"M", "MA"}});
        // True lets the run read the grades and rebuild the subject rows where needed; with false
        // it works on the stored subject rows.
        a->setLeistungsDatenHolen(true);
        return a;
    }

    // The column name cannot be bound as a parameter and goes into the text, so pass only names
    // written in the test. NULL comes back as an empty string.
    QString fhrSpalte(int sid, const QString &spalte)
    {
        return conn()
            .scalar(QStringLiteral("select %1 from SchuelerFHR where Schueler_ID=?").arg(spalte), {sid})
            .toString();
    }
    // Expects a single row per student and subject; the query has no order that would choose
    // between several.
    QString fachSpalte(int sid, int fachId, const QString &spalte)
    {
        return conn()
            .scalar(QStringLiteral("select %1 from SchuelerFHRFaecher where Schueler_ID=? and Fach_ID=?")
                        .arg(spalte),
                    {sid, fachId})
            .toString();
    }
    // A fingerprint of everything stored for one student in the two FHR tables. The key columns
    // are included on purpose: rows that were deleted and written again with the same content
    // would still count as changed.
    QString zeilenText(int sid)
    {
        QStringList out;
        db::ResultSet rs;
        EXPECT_TRUE(
            conn().select(QStringLiteral("select * from SchuelerFHR where Schueler_ID=?"), rs, {sid}));
        for (const QVariantList &z : rs.rows)
            for (const QVariant &v : z)
                out << v.toString();
        EXPECT_TRUE(conn().select(
            QStringLiteral("select * from SchuelerFHRFaecher where Schueler_ID=? order by ID"), rs, {sid}));
        for (const QVariantList &z : rs.rows)
            for (const QVariant &v : z)
                out << v.toString();
        return out.join(QLatin1Char('|'));
    }

    int fachE = 0, fachGE = 0, fachBI = 0, fachKU = 0;
    // Filled by the handler from SetUp, and empty as long as a run shows no list.
    QStringList liste;
    QString listenTitel;
    // Declared before faecher, so that it would also be destroyed after it if TearDown did not
    // run.
    std::unique_ptr<TSchuelerFHR> fhr;
    std::unique_ptr<TSchuelerFHRFaecher> faecher;
};

// Runs two students in one call, the second without any section, to check the list as a whole and
// the stored rows of the first.
TEST_P(FHRLaufTest, TheBestPairIsStoredWithItsMarksAndCourseKinds)
{
    const int sid = schuelerQPhase(QStringLiteral("Lauf"));
    const int ohne = fx->schueler(QStringLiteral("Ohne"), sja[2], QStringLiteral("Q1"), jg.value("Q2"));
    auto a = lauf();
    // AuSFuehren takes the IDs as one comma-separated text and works through them in that order.
    a->AuSFuehren(QStringLiteral("%1,%2").arg(sid).arg(ohne));

    ASSERT_EQ(a->Versuche.size(), 0u); // the second student's run left none
    EXPECT_EQ(listenTitel, QStringLiteral("Ergebnisse des Prüfungsalgorithmus"));
    // Fatal, because the lines up to index 12 are read next.
    ASSERT_GE(liste.size(), 13);
    EXPECT_EQ(liste[0], QStringLiteral("Gegenanzeige:"));
    EXPECT_EQ(liste[8], QStringLiteral("Kontrolle des von Tessil gelieferten Vorschlags."));
    EXPECT_EQ(liste[9], QString());
    EXPECT_EQ(liste[11], QString(72, QLatin1Char('=')));
    EXPECT_EQ(liste[12], QStringLiteral("Prüfungsordnung: ") + kLaufPO);
    EXPECT_TRUE(liste.contains(QStringLiteral("Schulischer Teil der Fachhochschulreife erreicht")))
        << liste.join('\n').toStdString();
    // The preamble belongs to the run and not to a student, so two students must not produce it
    // twice.
    EXPECT_EQ(liste.count(QStringLiteral("Gegenanzeige:")), 1); // once per run
    // The text ends after the colon because the second student has no section from which a
    // regulation could come. His failure must not affect what was stored for the first.
    EXPECT_TRUE(liste.contains(QStringLiteral("Fehler: Keine oder falsche Prüfungsordnung: ")))
        << liste.join('\n').toStdString();

    // Q1 (11/11 LKs) beats the pair with the weaker Q2 half-year.
    EXPECT_EQ(fhrSpalte(sid, "FHRErreicht"), QStringLiteral("+"));
    // The sign carries the choice: the year of a chosen half-year is stored negative, that of an
    // unused one positive. A reader who wants the plain year has to drop the sign.
    EXPECT_LT(fhrSpalte(sid, "JSII_2_1").toInt(), 0);
    EXPECT_LT(fhrSpalte(sid, "JSII_2_2").toInt(), 0);
    EXPECT_GT(fhrSpalte(sid, "JSII_3_1").toInt(), 0);
    // Each of the six subjects has both its Q1 half-years marked and the third one explicitly set
    // to "-".
    for (int fach : {fachD, fachE, fachM, fachGE, fachBI, fachKU}) {
        SCOPED_TRACE(fach);
        EXPECT_EQ(fachSpalte(sid, fach, "RSII_2_1"), QStringLiteral("+"));
        EXPECT_EQ(fachSpalte(sid, fach, "RSII_2_2"), QStringLiteral("+"));
        EXPECT_EQ(fachSpalte(sid, fach, "RSII_3_1"), QStringLiteral("-"));
    }
    // The numbered or more exact kind is reduced to its general one for storing: LK1 becomes LK
    // and GKM becomes GK.
    EXPECT_EQ(fachSpalte(sid, fachD, "KursartAllg"), QStringLiteral("LK"));
    EXPECT_EQ(fachSpalte(sid, fachKU, "KursartAllg"), QStringLiteral("GK"));
    EXPECT_FALSE(conn().inTransaction());
}

TEST_P(FHRLaufTest, PairsTriedAndTheEarlierOfEqualTotalsStays)
{
    struct Fall
    {
        // Grade for all courses of the third half-year except KU, and the grade for KU, where
        // nullptr means no course.
        const char *was, *q2, *q2Kunst;
        bool gleich;
    };
    const Fall faelle[] = {
        {"weaker Q2", "4", nullptr, false},
        {"Q2 as good as Q1", "3", "1", true}, // LKs 8 in place of 11, but every course counts
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const int sid = schuelerQPhase(QStringLiteral("Paare%1").arg(++n), f.q2, f.q2Kunst);
        // Gives D and E an 11 in all three half-years. With 8 for M, GE and BI and the top grade
        // for KU everywhere, both pairs come to the same total.
        if (f.gleich) {
            // the same courses and points in both pairs
            ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerLeistungsdaten set NotenKrz='2' where "
                                                      "Fach_ID in (?, ?) and Abschnitt_ID in (select ID from "
                                                      "SchuelerLernabschnittsdaten where Schueler_ID=?)"),
                                       {fachD, fachE, sid}));
        }
        auto a = lauf();
        a->setZeigeMeldungen(false);
        a->AuSFuehren(QString::number(sid));
        // Three graded half-years are found. F_A_Fld counts from 1, so index 3 is the last one.
        ASSERT_EQ(a->F_A_Anzahl, 3);
        EXPECT_EQ(a->F_A_Fld[1], QStringLiteral("SII_2_1"));
        EXPECT_EQ(a->F_A_Fld[3], QStringLiteral("SII_3_1"));
        // pairs (1,2), (2,3), then the best once more
        ASSERT_EQ(a->Versuche.size(), 3u);
        // Only neighbouring half-years form a pair: three of them give (1,2) and (2,3), never
        // (1,3).
        EXPECT_EQ(a->Versuche[0].k1, 1);
        EXPECT_EQ(a->Versuche[1].k1, 2);
        if (f.gleich)
            EXPECT_EQ(a->Versuche[0].punkte, a->Versuche[1].punkte);
        else
            EXPECT_GT(a->Versuche[0].punkte, a->Versuche[1].punkte);
        // Holds in both cases. On equal totals the first pair has to stay, so a later one may
        // replace it only when it is really greater.
        EXPECT_EQ(a->FHR_1, 1);
        EXPECT_EQ(a->Versuche[2].k1, 1);
        EXPECT_EQ(a->FHR_GesamtPunkte, a->Versuche[0].punkte);
        // With the messages switched off the handler from SetUp must not be called at all.
        EXPECT_TRUE(liste.isEmpty());
    }
}

// Every pair is computed on the rows in memory: what is stored must be what the FHR object itself
// computes from the stored rows, also when the later pair wins over marks the earlier one set in a
// shared half-year, and under the regulation whose best basic course counts twice ("D").
TEST_P(FHRLaufTest, TheStoredPairIsWhatTheFHRObjectComputesFromTheStoredRows)
{
    struct Fall
    {
        const char *was, *q2, *q2Kunst, *po;
        // Number of the winning pair: 1 is made of SII_2_1 and SII_2_2, 2 of SII_2_2 and SII_3_1.
        int bestesPaar;
        bool mitD;
    };
    // The second case is the delicate one: SII_2_2 belongs to both pairs, so marks from the first
    // attempt could survive in it when the second wins.
    const Fall faelle[] = {
        {"Q1 wins", "4", nullptr, "APO-GOSt(C)10/G9", 1, false},
        {"Q2 wins after Q1 was marked", "1", "1", "APO-GOSt(C)10/G9", 2, false},
        {"best basic course counts twice", "4", nullptr, "APO-WbK-00/KL", 1, true},
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const QString po = QString::fromLatin1(f.po);
        // The rules are stored per regulation, so the third case needs the same texts loaded under
        // its own key.
        schuelertest::FHRRegelnLaden(po, laufRegeln());
        const int sid = schuelerQPhase(QStringLiteral("Gespeichert%1").arg(++n), f.q2, f.q2Kunst);
        ASSERT_TRUE(conn().execute(
            QStringLiteral("update SchuelerLernabschnittsdaten set PruefOrdnung=? where Schueler_ID=?"),
            {po, sid}));
        // the grade level of the regulation's FHR option: the run enters the qualification
        ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set ASDJahrgang='Q2' where ID=?"), {sid}));
        auto a = lauf();
        a->setZeigeMeldungen(false);
        a->AuSFuehren(QString::number(sid));
        ASSERT_EQ(a->FErrCnt, 0) << a->slMsg.join('\n').toStdString();
        ASSERT_EQ(a->Versuche.size(), 3u);
        EXPECT_EQ(a->FHR_1, f.bestesPaar);
        EXPECT_EQ(a->Versuche[2].punkte, a->FHR_GesamtPunkte);
        // The index turns with the winner: for pair 1 it compares [0] with [1], for pair 2 [1]
        // with [0]. The winner must be strictly better, or the case would only test the rule for
        // ties.
        EXPECT_GT(a->Versuche[size_t(f.bestesPaar - 1)].punkte, a->Versuche[size_t(2 - f.bestesPaar)].punkte);

        // Collects what a run leaves in four tables: the FHR row, the marks of the subjects, the
        // student's average, and the average and qualification of the current section. It is
        // called three times below, so all three calculations are measured by the same text.
        const auto stand = [&] {
            QStringList out;
            for (const char *c : {"FHRErreicht", "GesamtPunktzahl", "SummeGK", "SummeLK", "AnzRelGK",
                                  "AnzRelLK", "AnzDefGK", "Note", "JSII_2_1", "JSII_2_2", "JSII_3_1"})
                out << QString::fromLatin1(c) + QLatin1Char('=') + fhrSpalte(sid, QString::fromLatin1(c));
            db::ResultSet rs;
            EXPECT_TRUE(
                conn().select(QStringLiteral("select Fach_ID, RSII_2_1, RSII_2_2, RSII_3_1 from "
                                             "SchuelerFHRFaecher where Schueler_ID=? order by Fach_ID"),
                              rs, {sid}));
            for (const QVariantList &z : rs.rows)
                out << z.value(0).toString() + QLatin1Char(':') + z.value(1).toString() +
                           z.value(2).toString() + z.value(3).toString();
            out << conn()
                       .scalar(QStringLiteral("select DurchschnittsnoteFHR from Schueler where ID=?"), {sid})
                       .toString();
            EXPECT_TRUE(conn().select(
                QStringLiteral("select DSNote, Abschluss from SchuelerLernabschnittsdaten where "
                               "Schueler_ID=? and Schuljahresabschnitts_ID=?"),
                rs, {sid, sja[2]}));
            for (const QVariantList &z : rs.rows)
                out << z.value(0).toString() << z.value(1).toString();
            return out.join(QLatin1Char(' '));
        };
        const QString gespeichert = stand();
        EXPECT_EQ(fhrSpalte(sid, "FHRErreicht"), QStringLiteral("+"));
        EXPECT_EQ(fhrSpalte(sid, "GesamtPunktzahl").toInt(), a->FHR_GesamtPunkte);
        EXPECT_FALSE(fhrSpalte(sid, "Note").isEmpty());
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral(
                                  "select Abschluss from SchuelerLernabschnittsdaten where Schueler_ID=? "
                                  "and Schuljahresabschnitts_ID=?"),
                              {sid, sja[2]})
                      .toString(),
                  QStringLiteral("FHR"));
        // Only the chosen pair's half-years carry marks.
        const QString ohne = f.bestesPaar == 1 ? QStringLiteral("RSII_3_1") : QStringLiteral("RSII_2_1");
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral(
                                  "select count(*) from SchuelerFHRFaecher where Schueler_ID=? and %1<>'-'")
                                  .arg(ohne),
                              {sid})
                      .toInt(),
                  0);
        // A "D" marks the course that counts twice. It may stand in one subject row only, and
        // under the other regulation in none.
        const int d =
            conn()
                .scalar(QStringLiteral("select count(*) from SchuelerFHRFaecher where Schueler_ID=? and "
                                       "(RSII_2_1='D' or RSII_2_2='D' or RSII_3_1='D')"),
                        {sid})
                .toInt();
        EXPECT_EQ(d, f.mitD ? 1 : 0);

        // Silences the FHR object for the direct calculation and sets it back afterwards, as the
        // same object serves the next case.
        fhr->fShowMsg = false;
        // Second calculation, this time by the FHR object from the rows just stored. Any
        // difference from the calculation in memory would change the text of stand.
        ASSERT_TRUE(fhr->ErgebnisBerechnen(sid, po));
        fhr->fShowMsg = true;
        EXPECT_EQ(stand(), gespeichert);

        // Again on the stored subject rows, as the card's command runs it.
        auto wieder = lauf();
        wieder->setZeigeMeldungen(false);
        // Third calculation: a new run that starts from the stored subject rows and not from the
        // grades. It must choose the same pair and leave the same values.
        wieder->setLeistungsDatenHolen(false);
        wieder->AuSFuehren(QString::number(sid));
        EXPECT_EQ(wieder->FHR_1, f.bestesPaar);
        EXPECT_EQ(stand(), gespeichert);
    }
}

// The state's rule texts as the program gets them: from the administration server over HTTPS.
// A rerun reads the grades and rebuilds the subject rows only when they would come out
// differently: whatever the rebuild reads changed, the rows are those of a run without subject rows.
TEST_P(FHRLaufTest, ARerunStoresWhatARunWithoutSubjectRowsStoresWhateverItsSourcesChanged)
{
    struct Fall
    {
        // The percent names are replaced by the real IDs before the statement runs, as those are
        // known only at run time; nullptr means no change.
        const char *was, *sql;
        bool aendert;
    };
    // One case for each kind of source: the grade, course kind, subject and certificate flag of a
    // course, the repetition flag of a section, and the order and short name in the subject
    // catalogue. If the rebuild comes to read a further column, it needs a case here, or a stale
    // subject row could go unnoticed.
    const Fall faelle[] = {
        {"nothing changed", nullptr, false},
        {"a grade", "update SchuelerLeistungsdaten set NotenKrz='1' where Fach_ID=%M and Abschnitt_ID in "
                    "(select ID from SchuelerLernabschnittsdaten where Schueler_ID=%S)", true},
        {"a course kind", "update SchuelerLeistungsdaten set Kursart='GKM' where Fach_ID=%GE and Abschnitt_ID in "
                          "(select ID from SchuelerLernabschnittsdaten where Schueler_ID=%S)", true},
        {"a grade's subject", "update SchuelerLeistungsdaten set Fach_ID=%KU where Fach_ID=%BI and Abschnitt_ID in "
                              "(select ID from SchuelerLernabschnittsdaten where Schueler_ID=%S and "
                              "Schuljahresabschnitts_ID=%T2)", true},
        {"a grade left off the certificate", "update SchuelerLeistungsdaten set AufZeugnis='-' where Fach_ID=%BI "
                                             "and Abschnitt_ID in (select ID from SchuelerLernabschnittsdaten "
                                             "where Schueler_ID=%S and Schuljahresabschnitts_ID=%T2)", true},
        {"a section repeated", "update SchuelerLernabschnittsdaten set Wiederholung='+' where Schueler_ID=%S "
                               "and Schuljahresabschnitts_ID=%T2", true},
        {"the catalogue's order", "update EigeneSchule_Faecher set SortierungS2=10 where ID=%KU", true},
        {"the catalogue's key", "update EigeneSchule_Faecher set FachKrz='KUN' where ID=%KU", true},
    };
    // Both row sets without their keys, the subject rows in the order the page shows them.
    const auto zeilen = [&](int sid) {
        QStringList out;
        for (const char *sql : {"select * from SchuelerFHR where Schueler_ID=?",
                                "select * from SchuelerFHRFaecher where Schueler_ID=? order by FSortierung, Fach_ID"}) {
            db::ResultSet rs;
            EXPECT_TRUE(conn().select(QString::fromLatin1(sql), rs, {sid}));
            for (const QVariantList &z : std::as_const(rs.rows))
                for (int i = 0; i < rs.columns.size(); ++i)
                    if (rs.columns[i].name.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                        out << rs.columns[i].name + QLatin1Char('=') + z.value(i).toString();
            out << QStringLiteral("--");
        }
        return out.join(QLatin1Char('\n')).toStdString();
    };
    const auto laufen = [&](int sid) {
        auto a = lauf();
        a->setZeigeMeldungen(false);
        a->AuSFuehren(QString::number(sid));
        EXPECT_EQ(a->FErrCnt, 0) << a->slMsg.join('\n').toStdString();
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const int sid = schuelerQPhase(QStringLiteral("Neu%1").arg(++n));
        laufen(sid);
        const std::string vorher = zeilen(sid);
        // The smallest key shows whether the subject rows were kept. Their content alone could not
        // tell a kept row from one written again with the same values.
        const QVariant ersteID =
            conn().scalar(QStringLiteral("select min(ID) from SchuelerFHRFaecher where Schueler_ID=?"), {sid});
        if (f.sql) {
            QString sql = QString::fromLatin1(f.sql);
            // No placeholder is the beginning of another, so the order of the replacements does
            // not matter. A new one such as %G would have to come after %GE.
            sql.replace(QLatin1String("%M"), QString::number(fachM))
                .replace(QLatin1String("%GE"), QString::number(fachGE))
                .replace(QLatin1String("%KU"), QString::number(fachKU))
                .replace(QLatin1String("%BI"), QString::number(fachBI))
                .replace(QLatin1String("%T2"), QString::number(sja[2]))
                .replace(QLatin1String("%S"), QString::number(sid));
            ASSERT_TRUE(conn().execute(sql)) << conn().lastErrorText().toStdString();
        }
        laufen(sid);
        const std::string wieder = zeilen(sid);
        // A changed source has to show in the rows, otherwise the comparison further down would
        // pass without having tested anything.
        if (f.aendert)
            EXPECT_NE(wieder, vorher);
        else // the rows stayed, not written again
            EXPECT_EQ(conn().scalar(QStringLiteral("select min(ID) from SchuelerFHRFaecher where Schueler_ID=?"),
                                    {sid}),
                      ersteID);
        // without subject rows the run rebuilds them whatever it compares
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerFHRFaecher where Schueler_ID=?"), {sid}));
        laufen(sid);
        EXPECT_EQ(wieder, zeilen(sid));
        // the catalogue as it was for the next student
        ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule_Faecher set SortierungS2=160, FachKrz='KU' "
                                                  "where ID=?"),
                                   {fachKU}));
    }
}

// The page's run reads the stored subject rows; a student without any gets them built, as the
// FHR object's reading builds them.
TEST_P(FHRLaufTest, ARunWithoutTheRebuildBuildsMissingSubjectRows)
{
    const int sid = schuelerQPhase(QStringLiteral("OhneFaecher"));
    // Reads a selection of columns in the order of the subjects: points, course kind and marks of
    // different half-years. The ID is absent because the rows are deleted and made anew in
    // between.
    const auto faecherText = [&] {
        QStringList out;
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(QStringLiteral("select Fach_ID, FachKrz, PSII_2_1, KSII_3_1_W, RSII_2_1, RSII_3_1_W, "
                                                 "KursartAllg from SchuelerFHRFaecher where Schueler_ID=? order by Fach_ID"),
                                  rs, {sid}));
        for (const QVariantList &z : std::as_const(rs.rows))
            for (const QVariant &v : z)
                out << v.toString();
        return out.join(QLatin1Char('|')).toStdString();
    };
    auto a = lauf();
    a->setZeigeMeldungen(false);
    a->AuSFuehren(QString::number(sid));
    const std::string gespeichert = faecherText();
    // Guards the comparison below, which would also hold between two empty texts.
    ASSERT_FALSE(gespeichert.empty());
    ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerFHRFaecher where Schueler_ID=?"), {sid}));
    auto b = lauf();
    b->setZeigeMeldungen(false);
    b->setLeistungsDatenHolen(false);
    b->AuSFuehren(QString::number(sid));
    EXPECT_EQ(faecherText(), gespeichert);
    // The built rows must be used by the same run and not just stored: the result and the total
    // agree with the first run.
    EXPECT_TRUE(b->FHR_Erreicht);
    EXPECT_EQ(b->FHR_GesamtPunkte, a->FHR_GesamtPunkte);
}

// A rerun writes only what differs from what is stored: whatever was changed behind its back is
// stored again as the first run left it.
TEST_P(FHRLaufTest, ARerunStoresAgainWhatWasChangedSinceTheLastRun)
{
    struct Fall
    {
        const char *was, *sql;
    };
    // Each case damages one stored place while the grades stay as they are. The last one puts the
    // qualification into an earlier section, so the rerun has to clear it there and not just write
    // it in the right one.
    const Fall faelle[] = {
        {"the FHR row's grade", "update SchuelerFHR set Note='9,9' where Schueler_ID=%S"},
        {"the FHR row's total", "update SchuelerFHR set GesamtPunktzahl=1, SummeGK=NULL where Schueler_ID=%S"},
        {"a half-year's year", "update SchuelerFHR set JSII_2_1=-JSII_2_1 where Schueler_ID=%S"},
        {"a subject row's mark", "update SchuelerFHRFaecher set RSII_2_1='-' where Schueler_ID=%S"},
        {"a general course kind", "update SchuelerFHRFaecher set KursartAllg=NULL where Schueler_ID=%S"},
        {"the student's average", "update Schueler set DurchschnittsnoteFHR='9,9' where ID=%S"},
        {"the section's average", "update SchuelerLernabschnittsdaten set DSNote=NULL where Schueler_ID=%S"},
        {"the qualification", "update SchuelerLernabschnittsdaten set Abschluss=NULL, AbschlussArt=NULL "
                              "where Schueler_ID=%S"},
        {"the qualification's kind", "update SchuelerLernabschnittsdaten set AbschlussArt=2 where "
                                     "Schueler_ID=%S and Abschluss='FHR'"},
        {"the key in an earlier section", "update SchuelerLernabschnittsdaten set Abschluss='FHR', "
                                          "AbschlussArt=1 where Schueler_ID=%S and Schuljahresabschnitts_ID=%T0"},
    };
    // Covers all tables the cases touch, including the text of the average in the student's row.
    // Here the IDs are included, so rows that were right must stay and not be replaced.
    const auto stand = [&](int sid) {
        QStringList out;
        for (const char *sql :
             {"select * from SchuelerFHR where Schueler_ID=?",
              "select * from SchuelerFHRFaecher where Schueler_ID=? order by ID",
              "select DurchschnittsnoteFHR, DSN_FHR_Text from Schueler where ID=?",
              "select DSNote, Abschluss, AbschlussArt from SchuelerLernabschnittsdaten where Schueler_ID=? "
              "order by ID"}) {
            db::ResultSet rs;
            EXPECT_TRUE(conn().select(QString::fromLatin1(sql), rs, {sid}));
            for (const QVariantList &z : std::as_const(rs.rows))
                for (int i = 0; i < rs.columns.size(); ++i)
                    out << rs.columns[i].name + QLatin1Char('=') + z.value(i).toString();
        }
        return out.join(QLatin1Char('\n')).toStdString();
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const int sid = schuelerQPhase(QStringLiteral("Geaendert%1").arg(++n));
        // the grade level of the regulation's FHR option: the run enters the qualification
        ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set ASDJahrgang='Q2' where ID=?"), {sid}));
        // the first run stores, the second finds it all stored
        for (int lauf2 = 0; lauf2 < 2; ++lauf2) {
            auto a = lauf();
            a->setZeigeMeldungen(false);
            a->AuSFuehren(QString::number(sid));
            ASSERT_EQ(a->FErrCnt, 0) << a->slMsg.join('\n').toStdString();
            ASSERT_TRUE(a->FHR_Erreicht);
        }
        const std::string gespeichert = stand(sid);
        QString sql = QString::fromLatin1(f.sql);
        sql.replace(QLatin1String("%T0"), QString::number(sja[0])).replace(QLatin1String("%S"), QString::number(sid));
        ASSERT_TRUE(conn().execute(sql)) << conn().lastErrorText().toStdString();
        // Proves that the statement hit a stored value. A condition that matched no row would let
        // the final comparison pass for nothing.
        EXPECT_NE(stand(sid), gespeichert);
        auto a = lauf();
        a->setZeigeMeldungen(false);
        a->AuSFuehren(QString::number(sid));
        EXPECT_EQ(stand(sid), gespeichert);
    }
}

// The only test here that does not use the short formulas: it fetches the real texts into the same
// tables the run reads, then checks one student who passes and one who fails.
TEST_P(FHRLaufTest, RuleTextsOfTheServerDecide)
{
    ::test::TestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    // Creates an empty school schema on the test server, because the handler asks for its data by
    // schema name.
    auto res =
        server.rootClient()->Post("/api/schema/root/create/fhrschule",
                                  R"({"user":"schule_db","password":"Db-Kennwort 1"})", "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    rest::TTessilRESTHandler handler;
    // The test server has a certificate of its own. It has to be made known to the handler before
    // the first request, or the HTTPS connection is refused.
    ASSERT_TRUE(handler.AddTrustedCaFile(server.server().certificateFile()));
    handler.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
    handler.FSchema = QStringLiteral("fhrschule");
    handler.SetUserData(QStringLiteral("root"), server.rootPassword());
    handler.FEigeneSchulform = QStringLiteral("GY");
    handler.FAktSchuljahr = 2024;
    // Throws away what SetUp loaded and starts with empty tables. Otherwise the short formulas
    // could still answer for a rule the server does not supply.
    rest::FreeDM_REST();
    rest::CreateDM_REST();
    ASSERT_TRUE(handler.AbiInfosHolen(*rest::DM_REST->mtblAbiInfos));
    ASSERT_TRUE(handler.PruefungOrd_OptionenHolen(*rest::DM_REST->mtblPruefOrd_Optionen, QStringLiteral("GY"),
                                                  QStringLiteral("'GY'")));

    struct Fall
    {
        const char *name, *note; // one grade for every course (nullptr: as made)
        bool erreicht;
    };
    // The second student gets a "5" in every course of all his half-years, so no pair can save
    // him.
    for (const Fall &f : {Fall{"Server", nullptr, true}, Fall{"Mangelhaft", "5", false}}) {
        SCOPED_TRACE(f.name);
        const int sid = schuelerQPhase(QString::fromLatin1(f.name));
        if (f.note) {
            ASSERT_TRUE(conn().execute(
                QStringLiteral("update SchuelerLeistungsdaten set NotenKrz=? where Abschnitt_ID "
                               "in (select ID from SchuelerLernabschnittsdaten where "
                               "Schueler_ID=?)"),
                {QString::fromLatin1(f.note), sid}));
        }
        auto a = lauf();
        a->setZeigeMeldungen(false);
        a->AuSFuehren(QString::number(sid));
        const std::string meldungen = a->slMsg.join('\n').toStdString();
        EXPECT_TRUE(a->slMsg.contains(
            f.erreicht ? QStringLiteral("Schulischer Teil der Fachhochschulreife erreicht")
                       : QStringLiteral("Schulischer Teil der Fachhochschulreife nicht erreicht")))
            << meldungen;
        // Not reaching the qualification is a result and not an error, so the counter stays at 0
        // for both students.
        EXPECT_EQ(a->FErrCnt, 0) << meldungen;
        EXPECT_EQ(fhrSpalte(sid, "FHRErreicht") == QLatin1String("+"), f.erreicht);
        if (f.erreicht) {
            // The server's total is the sum of both course sums; Q1 is the chosen pair.
            EXPECT_EQ(fhrSpalte(sid, "GesamtPunktzahl").toInt(),
                      fhrSpalte(sid, "SummeGK").toInt() + fhrSpalte(sid, "SummeLK").toInt());
            EXPECT_EQ(fhrSpalte(sid, "GesamtPunktzahl").toInt(), a->FHR_GesamtPunkte);
            EXPECT_LT(fhrSpalte(sid, "JSII_2_1").toInt(), 0);
            EXPECT_LT(fhrSpalte(sid, "JSII_2_2").toInt(), 0);
        }
    }
    EXPECT_FALSE(conn().inTransaction());
}

// Breaks the last step of the calculation, when much of the result already exists in memory, and
// checks that none of it was stored.
TEST_P(FHRLaufTest, AFailingRuleLeavesTheStudentsRowsAsTheyWere)
{
    const int sid = schuelerQPhase(QStringLiteral("Regel"));
    // Stores the student's rows first; without them the comparison would be between two empty
    // states.
    ASSERT_TRUE(fhr->DatenAktualisieren(sid, kLaufPO, true));
    const QString vorher = zeilenText(sid);
    auto regeln = laufRegeln();
    // The formula lacks its second operand, so it cannot be evaluated for any pair of half-years.
    regeln["A/GesPunktZahl"] = QStringLiteral("%0 +");
    regelnLaden(regeln);
    auto a = lauf();
    a->setZeigeMeldungen(false);
    a->AuSFuehren(QString::number(sid));
    EXPECT_EQ(zeilenText(sid), vorher);
    // One error for each of the two pairs tried. The message checked below names the first pair.
    EXPECT_EQ(a->FErrCnt, 2);
    EXPECT_TRUE(a->slMsg.contains(QStringLiteral(
        "Fehler: Das Ergebnis der Halbjahre SII_2_1 und SII_2_2 konnte nicht berechnet werden")))
        << a->slMsg.join('\n').toStdString();
    EXPECT_FALSE(conn().inTransaction());
}

// The qualification is entered in the student's transaction: when it cannot be, his result does
// not stay behind without it.
TEST_P(FHRLaufTest, AQualificationThatCannotBeEnteredLeavesTheStudentsRowsAsTheyWere)
{
    const int sid = schuelerQPhase(QStringLiteral("Abschluss"));
    // The grade level has to fit, or the run would not try to enter the qualification and the
    // trigger would never fire.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set ASDJahrgang='Q2' where ID=?"), {sid}));
    ASSERT_TRUE(fhr->DatenAktualisieren(sid, kLaufPO, true));
    const QString vorher = zeilenText(sid);
    const bool sqlite = GetParam() == dbtest::Backend::SQLite;
    // The trigger rejects only the update that enters "FHR", so everything stored before it in the
    // same transaction succeeds and then has to be rolled back. SQLite puts the condition in the
    // head with WHEN, MariaDB needs it in the body and stops with SIGNAL.
    ASSERT_TRUE(conn().execute(
        sqlite
            ? QStringLiteral("CREATE TRIGGER AbschlussGesperrt BEFORE UPDATE OF Abschluss ON "
                             "SchuelerLernabschnittsdaten WHEN NEW.Abschluss='FHR' BEGIN SELECT "
                             "RAISE(ABORT, 'gesperrt'); END")
            : QStringLiteral("CREATE TRIGGER AbschlussGesperrt BEFORE UPDATE ON SchuelerLernabschnittsdaten "
                             "FOR EACH ROW BEGIN IF NEW.Abschluss='FHR' THEN SIGNAL SQLSTATE '45000' SET "
                             "MESSAGE_TEXT='gesperrt'; END IF; END")))
        << conn().lastErrorText().toStdString();
    auto a = lauf();
    a->setZeigeMeldungen(false);
    a->AuSFuehren(QString::number(sid));
    // Removed straight after the run and before the checks, so that the trigger does not stay in
    // the database for later tests.
    EXPECT_TRUE(conn().execute(QStringLiteral("DROP TRIGGER AbschlussGesperrt")));
    EXPECT_EQ(zeilenText(sid), vorher);
    EXPECT_TRUE(a->slMsg.contains(
        QStringLiteral("Fehler: Die FHR-Berechnung wurde abgebrochen, nichts wurde gespeichert.")))
        << a->slMsg.join('\n').toStdString();
    EXPECT_TRUE(
        conn()
            .scalar(QStringLiteral("select Abschluss from SchuelerLernabschnittsdaten where Schueler_ID=? "
                                   "and Schuljahresabschnitts_ID=?"),
                    {sid, sja[2]})
            .toString()
            .isEmpty());
    EXPECT_FALSE(conn().inTransaction());
}

// Both cases have to end before any pair is calculated, each with its own message as the last one.
TEST_P(FHRLaufTest, StudentsWithoutTwoGradedHalfYearsGetTheirMessage)
{
    struct Fall
    {
        const char *was;
        // A fatal assertion inside the function leaves only that function, and the case would
        // carry on with an unchanged student.
        std::function<void(int sid)> aendern;
        const char *meldung;
    };
    const Fall faelle[] = {
        {"no section weighted",
         [this](int sid) {
             ASSERT_TRUE(conn().execute(
                 QStringLiteral(
                     "update SchuelerLernabschnittsdaten set SemesterWertung=NULL where Schueler_ID=?"),
                 {sid}));
         },
         "Fehler: Keine gültigen Abschnitte gefunden"},
        {"only the first half-year graded",
         [this](int sid) {
             // Takes the grades out of the second and third half-years but leaves the sections in
             // place, so sections exist and still only one of them is graded.
             ASSERT_TRUE(conn().execute(
                 QStringLiteral(
                     "delete from SchuelerLeistungsdaten where Abschnitt_ID in (select ID from "
                     "SchuelerLernabschnittsdaten where Schueler_ID=? and Schuljahresabschnitts_ID<>?)"),
                 {sid, sja[0]}));
         },
         "Fehler: Keine FHR-Berechnung möglich, da noch nicht mindestens zwei Abschnitte der 12 bzw. der Q1 "
         "belegt und bewertet worden sind"},
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const int sid = schuelerQPhase(QStringLiteral("Ohne%1").arg(++n));
        f.aendern(sid);
        auto a = lauf();
        a->setZeigeMeldungen(false);
        a->AuSFuehren(QString::number(sid));
        EXPECT_EQ(a->slMsg.last(), QString::fromUtf8(f.meldung)) << a->slMsg.join('\n').toStdString();
        EXPECT_TRUE(a->Versuche.empty());
        // Compares with "not equal", because it may be that no FHR row exists, or that one exists
        // with another value; both are right here.
        EXPECT_NE(fhrSpalte(sid, "FHRErreicht"), QStringLiteral("+"));
    }
}

// At an adult-education college every student gets his own branch: from the branch key, else
// from the regulation, never the previous student's.
TEST_P(FHRLaufTest, EveningSchoolBranchPerStudent)
{
    // Comes before the run object is made, so that the object cannot have picked up the former
    // school form.
    ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule set SchulformKrz='WB'")));
    struct Fall
    {
        const char *gliederung, *po, *erwartet;
    };
    // The branch key wins over the regulation in rows 1 and 3, where the two disagree; with an
    // empty key the ending of the regulation decides. Rows 2 and 4 expect a different branch from
    // the row before them, so a value carried over would be noticed.
    const Fall faelle[] = {
        {"K02", "APO-WBK10-AG", "KL"},
        {"", "APO-WBK10-AG", "AG"},
        {"G02", "APO-WBK10-KL", "AG"},
        {"", "APO-WBK10-KL", "KL"},
    };
    // One object for all four students, unlike in the other tests, since only then can something
    // of the previous student remain.
    auto a = lauf();
    a->setZeigeMeldungen(false);
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.gliederung);
        const int sid =
            fx->schueler(QStringLiteral("Wb%1").arg(++n), sja[2], QStringLiteral("Q1"), jg.value("Q2"));
        // A single section without courses is enough: the run fails to find a pair, but it settles
        // the branch before that.
        const int ab = laufAbschnitt(sid, 2, "Q2");
        ASSERT_TRUE(conn().execute(
            QStringLiteral(
                "update SchuelerLernabschnittsdaten set ASDSchulgliederung=?, PruefOrdnung=? where ID=?"),
            {QString::fromLatin1(f.gliederung), QString::fromLatin1(f.po), ab}));
        a->AuSFuehren(QString::number(sid));
        EXPECT_EQ(a->FGliederung, QString::fromLatin1(f.erwartet));
        EXPECT_EQ(a->FGesellschaft, QStringLiteral("GE;GW;SL;EK;PA;PL;VW;PS"));
    }
}

// Every computation of a pair gives its messages, the best pair's once more before it is stored;
// whether that pair was the last one tried (Q2 wins) or not (Q1 wins).
TEST_P(FHRLaufTest, TheBestPairGivesItsMessagesAgainBeforeItIsStored)
{
    ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule set SchulformKrz='WB'")));
    const QString po = QStringLiteral("APO-WbK-00/KL");
    schuelertest::FHRRegelnLaden(po, laufRegeln());
    struct Fall
    {
        const char *was, *q2, *q2Kunst;
        int bestesPaar;
    };
    // With "4" the first pair wins and must be calculated again after the second; with "1" the
    // winner is also the last one tried, and must still not be skipped.
    const Fall faelle[] = {{"Q1 wins", "4", nullptr, 1}, {"Q2 wins", "1", "1", 2}};
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        // No language sequence: the first foreign language is not found, a message per pair.
        const int sid = schuelerQPhase(QStringLiteral("WbMeldung%1").arg(++n), f.q2, f.q2Kunst);
        ASSERT_TRUE(conn().execute(
            QStringLiteral("update SchuelerLernabschnittsdaten set PruefOrdnung=? where Schueler_ID=?"),
            {po, sid}));
        auto a = lauf();
        a->setZeigeMeldungen(false);
        a->AuSFuehren(QString::number(sid));
        const std::string meldungen = a->slMsg.join('\n').toStdString();
        ASSERT_TRUE(a->FHR_Erreicht) << meldungen;
        EXPECT_EQ(a->FHR_1, f.bestesPaar);
        ASSERT_EQ(a->Versuche.size(), 3u) << meldungen;
        EXPECT_EQ(a->Versuche[2].k1, f.bestesPaar);
        EXPECT_EQ(a->Versuche[2].punkte, a->Versuche[size_t(f.bestesPaar - 1)].punkte);
        // Three times: once for each of the two pairs and once for the repeated winner. It is a
        // remark only and does not count as an error, as the last check shows.
        EXPECT_EQ(a->slMsg.count(QStringLiteral("Erste Fremdsprache konnte nicht ermittelt werden")), 3)
            << meldungen;
        EXPECT_EQ(a->FErrCnt, 0) << meldungen;
    }
}

// The run's list in the program's message-list window; TESSIL_UI_SCREENSHOTS keeps a picture.
TEST_P(FHRLaufTest, ScreenshotsMessageListOfTheRun)
{
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "the window is the same on every database";
    const int sid = schuelerQPhase(QStringLiteral("Fenster"));
    // Replaces the handler from SetUp with the program's own, so that the run opens the real
    // window and the modal hook below gets to see it.
    ui::installDialogHandlers();
    QStringList gezeigt;
    QString titel;
    // The hook writes into two local variables, so it may be called only while this test body
    // runs; TearDown takes it out again.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        // Other dialogs are answered with 1 as well, but only the message list is read. The
        // content has to be taken here, because the window is gone after the answer.
        if (auto *w = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            gezeigt = w->lines();
            titel = w->windowTitle();
            if (!uitest::screenshotDir().isEmpty()) {
                w->resize(760, 420);
                uitest::shootWindow(w, QStringLiteral("fhr-meldungsliste"));
            }
        }
        return QVariant(1);
    });
    // The messages stay switched on, unlike in most tests above. The temporary run object lives
    // until the end of this statement, and the window is closed by then.
    lauf()->AuSFuehren(QString::number(sid));
    ui::removeDialogHandlers();
    EXPECT_EQ(titel, QStringLiteral("Ergebnisse des Prüfungsalgorithmus"));
    ASSERT_GE(gezeigt.size(), 14);
    EXPECT_EQ(gezeigt.first(), QStringLiteral("Gegenanzeige:"));
    // After the preamble the student's name opens his block; in the list of the first test the
    // same place is followed by the line of equals signs.
    EXPECT_TRUE(gezeigt[10].startsWith(QStringLiteral("Fenster, ")));
    EXPECT_EQ(gezeigt.last(), QStringLiteral("Schulischer Teil der Fachhochschulreife erreicht"));
}

// Each test above runs once per database, and GetParam tells it which one.
INSTANTIATE_TEST_SUITE_P(Backends, FHRLaufTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB));

} // namespace
