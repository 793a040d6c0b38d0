// The school part of the technical-college qualification: half-years from the sections, the
// subject rows rebuilt from the upper-school grades, which half-years count, and the result from
// rule texts (synthetic ones, written for these tests). A rule that fails leaves nothing written.

#include <QLocale>
#include <algorithm>
#include <map>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "students/schuelerfhr.h"
#include "students/tests/abschnittfixture.h"
#include "students/tests/schuelertestsupport.h"
#include "ui/modalhook.h"

using abschnittfix::StudentDetailTest;

namespace {

// The same key is stored as PruefOrdnung in the sections and used to load the rule texts, so both
// have to change together.
const QString kFhrPO = QStringLiteral("APO-T/G9");

// Sum rules that let the counts through; single keys are replaced per case.
std::map<QString, QString> fhrStandardRegeln()
{
    // With the marks set in the result tests the basic sum comes to 51 and the advanced sum to 27
    // * 2 = 54. The decision is then 51 + 54 - 100 = 5, above zero and so a yes, the total is 105
    // and the grade 105 / 45 = 2.33. AnzDefOK lets one deficit pass, which is what the maths
    // course with 2 points needs.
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

// Fixture for the suites below that run against a real connection. It builds the two FHR objects
// by hand, hangs them under the student object of the base class, and offers helpers that enter
// sections and courses and read the stored columns back by SQL.
class FHRTest : public StudentDetailTest
{
protected:
    // The order matters: the base class supplies connection and student list, then come the
    // program start and the REST module, then the subjects, and last the objects that are linked
    // to the student.
    void SetUp() override
    {
        // A skip or a fatal failure in the base class only leaves the base method, so it has to be
        // asked for here before anything uses the connection.
        StudentDetailTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both tables start empty because the tests count rows and compare exact key numbers.
        for (const char *t : {"SchuelerFHR", "SchuelerFHRFaecher"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
        SchuelerProgrammStart();
        rest::CreateDM_REST();
        // Dialogs are answered with 1 and counted in modale, so no test waits for a user. The
        // lambda holds this, which is why TearDown has to take it out again.
        ui::setModalAnswerer([this](const ui::ModalRequest &) -> QVariant {
            ++modale;
            return QVariant(1);
        });

        // The list shows the regulation of the current section, as the program's list does.
        schuelerQuery->setSql(QStringLiteral(
            "select S.*, A.PruefOrdnung from Schueler S left join SchuelerLernabschnittsdaten A on "
            "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 "
            "order by S.ID"));

        // The last number is the upper-school order. It comes back as FSortierung in the rebuilt
        // rows, 130 for E up to 160 for SP.
        fachE = fach(QStringLiteral("E"), 30, 130);
        fachBI = fach(QStringLiteral("BI"), 40, 140);
        fachPX = fach(QStringLiteral("PX"), 50, 150);
        fachSP = fach(QStringLiteral("SP"), 60, 160);
        // The statistics code is copied here once. A test that pads FachKrz later therefore still
        // has the unpadded code in StatistikKrz.
        ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule_Faecher set StatistikKrz=FachKrz")));

        // The chain is student, FHR row, subject rows: each object names the one above as Parent,
        // and the upper ones hold plain pointers downwards. The fixture owns both objects through
        // its unique_ptr members.
        fhr = std::make_unique<TSchuelerFHR>(DM2->qrySchuelerFHR);
        fhr->setTabellenname(QStringLiteral("SchuelerFHR"));
        fhr->LinkFeld = QStringLiteral("Schueler_ID");
        faecher = std::make_unique<TSchuelerFHRFaecher>(DM2->qrySchuelerFHRFaecher);
        faecher->setTabellenname(QStringLiteral("SchuelerFHRFaecher"));
        faecher->LinkFeld = QStringLiteral("Schueler_ID");
        fhr->Parent = schueler.get();
        faecher->Parent = fhr.get();
        fhr->fFHRFaecher = faecher.get();
        // Quiet by default. The tests for the warning and for the closing dialog switch messages
        // on themselves.
        fhr->fShowMsg = false;
        schueler->FHR = fhr.get();
        schueler->FHRFaecher = faecher.get();
        regelnLaden(fhrStandardRegeln());
    }

    // GoogleTest calls this even when SetUp was skipped or broke off, so the student object may be
    // missing here.
    void TearDown() override
    {
        if (schueler) {
            schueler->FHR = nullptr;
            schueler->FHRFaecher = nullptr;
        }
        // The links in the student object are cleared first, then the subject object goes before
        // the FHR object that it has as its Parent.
        faecher.reset();
        fhr.reset();
        ui::setModalAnswerer({});
        rest::FreeDM_REST();
        SchuelerProgrammEnde();
        StudentDetailTest::TearDown();
    }

    // Callers pass a complete rule set, made from a fresh copy of the standard rules, so that a
    // change from one case is not carried into the next.
    void regelnLaden(const std::map<QString, QString> &regeln) { schuelertest::FHRRegelnLaden(kFhrPO, regeln); }

    // Adds one section and returns its ID. term is an index into sja: 0 and 1 are the half-years
    // of 2023, 2 is the first one of 2024. wdh "+" makes it a repeated half-year. The '+' in
    // SemesterWertung is the value that the tests find again in the WSII columns.
    int abschnitt(int sid, int term, const char *stufe, const QString &wdh = QStringLiteral("-"))
    {
        const int id = abschnittAnlegen(sid, sja[term], klasseQ1, jg.value(QString::fromLatin1(stufe)));
        EXPECT_TRUE(conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set Wiederholung=?, "
                                                  "SemesterWertung='+', PruefOrdnung=? where ID=?"),
                                   {wdh, kFhrPO, id}));
        return id;
    }
    // Enters one graded course in a section. aufZeugnis "-" keeps it off the certificate, and with
    // that its points out of the subject rows.
    void kurs(int abschnittId, int fachId, const QString &kursart, const QString &noten,
              const QString &aufZeugnis = QStringLiteral("+"))
    {
        fx->insert(QStringLiteral("SchuelerLeistungsdaten"),
                   {"Abschnitt_ID", "Fach_ID", "Kursart", "NotenKrz", "AufZeugnis", "Hochrechnung"},
                   {abschnittId, fachId, kursart, noten, aufZeugnis, 0});
    }

    // Q1 in 2023 (two half-years) and Q2 in 2024/1 with the courses of the checks below.
    int qualifikationsphase(const QString &name)
    {
        // The student's current section is 2024/1, the same as section c below. The average and
        // the qualification are later looked for in that section.
        const int sid = fx->schueler(name, sja[2], QStringLiteral("Q1"), jg.value("Q2"));
        EXPECT_TRUE(conn().execute(QStringLiteral("update Schueler set ASDJahrgang='Q2' where ID=?"), {sid}));
        const int a = abschnitt(sid, 0, "Q1"), b = abschnitt(sid, 1, "Q1"), c = abschnitt(sid, 2, "Q2");
        // The grades turn into points as the checks expect them: "1+" 15, "1" 14, "2+" 12, "2" 11,
        // "3" 8, "5" 2 and "6" 0. Maths with 0 and 2 points supplies the zero that may not be
        // marked and the one deficit that counts.
        kurs(a, fachD, "GKS", "2"), kurs(b, fachD, "GKS", "3"), kurs(c, fachD, "GKS", "1");
        kurs(a, fachM, "GKM", "6"), kurs(b, fachM, "GKM", "5");
        kurs(a, fachE, "LK1", "1+"), kurs(b, fachE, "LK1", "2+");
        kurs(a, fachBI, "GKS", "6"), kurs(b, fachBI, "GKS", "3");
        // The project course exists in the second half-year only, so the columns of the first one
        // have to stay empty for it.
        kurs(b, fachPX, "PJK", "2");
        kurs(a, fachSP, "PUK", "2");                     // no exam course kind
        kurs(b, fachSP, "VTF", "2");                     // left out by name
        kurs(c, fachE, "LK1", "2", QStringLiteral("-")); // not on the certificate
        // Comes last, so that the student is shown with all sections and courses already stored.
        schuelerZeigen(sid);
        return sid;
    }

    // Reads from the table and not from the dataset, so a value that was set but never posted does
    // not pass.
    QVariant fhrWert(int sid, const QString &spalte)
    {
        return conn().scalar(QStringLiteral("select %1 from SchuelerFHR where Schueler_ID=?").arg(spalte),
                             {sid});
    }
    // As text, NULL and a missing row both give an empty string. Some checks use this to show that
    // a subject has no row at all.
    QString fachWert(int sid, int fachId, const QString &spalte)
    {
        return conn()
            .scalar(QStringLiteral("select %1 from SchuelerFHRFaecher where Schueler_ID=? and Fach_ID=?")
                        .arg(spalte),
                    {sid, fachId})
            .toString();
    }
    // Moves the subject dataset to a subject. RelevanzAktivieren and InZeugnisZeigen take no
    // subject and work on the current row, so this has to come before them, and a false result
    // must stop the test.
    bool aufFach(int fachId) { return faecher->Datenquelle()->locate(QStringLiteral("Fach_ID"), fachId); }

    int fachE = 0, fachBI = 0, fachPX = 0, fachSP = 0;
    // Number of dialogs answered since SetUp or since a test last set it to 0.
    int modale = 0;
    // Declared before faecher, so that the subject object is destroyed first here too if TearDown
    // did not release them.
    std::unique_ptr<TSchuelerFHR> fhr;
    std::unique_ptr<TSchuelerFHRFaecher> faecher;
};

using FHRDaten = FHRTest;

// A single Lese_Daten for a student without an FHR row has to create the row, fill the half-year
// columns from the sections and build the subject rows from the grades.
TEST_P(FHRDaten, FirstDisplayCreatesTheRowAndTheSubjectsFromTheGrades)
{
    const int sid = qualifikationsphase(QStringLiteral("Fhr"));
    fhr->Lese_Daten(sid);
    // The regulation is not passed in; it has to be found from the student's current section.
    EXPECT_EQ(fhr->fPrfOrdnung, kFhrPO);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerFHR where Schueler_ID=?"), {sid}), 1);
    // For each half-year the J column holds the year, the A column the section within the year and
    // the W column the section's rating flag.
    EXPECT_EQ(fhrWert(sid, "JSII_2_1").toInt(), 2023);
    EXPECT_EQ(fhrWert(sid, "ASII_2_2").toInt(), 2);
    EXPECT_EQ(fhrWert(sid, "JSII_3_1").toInt(), 2024);
    EXPECT_EQ(fhrWert(sid, "WSII_3_1").toString(), QStringLiteral("+"));
    // The columns ending in _W belong to repeated half-years. This student has none, and no
    // section in 2024/2 either, so both checks expect NULL.
    EXPECT_TRUE(fhrWert(sid, "JSII_2_1_W").isNull());
    EXPECT_TRUE(fhrWert(sid, "JSII_3_2").isNull());

    // Expected subject row: the points of three half-years, the course kind in the first one and
    // the general kind that covers the whole row.
    struct Zeile
    {
        int fach;
        const char *p21, *p22, *p31, *k21, *allg;
    };
    // English has no points in 3_1 because that course is not on the certificate. GKS and GKM are
    // summed up as GK, LK1 as LK, while PJK stays as it is. The project course has no kind in 2_1,
    // where it was not taken.
    const Zeile zeilen[] = {
        {fachD, "11", "8", "14", "GKS", "GK"}, {fachM, "0", "2", "", "GKM", "GK"},
        {fachE, "15", "12", "", "LK1", "LK"},  {fachBI, "0", "8", "", "GKS", "GK"},
        {fachPX, "", "11", "", "", "PJK"},
    };
    // Six subjects were entered but only five get a row: SP has just the kinds PUK and VTF, and
    // neither counts.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerFHRFaecher where Schueler_ID=?"), {sid}), 5);
    for (const Zeile &z : zeilen) {
        SCOPED_TRACE(z.fach);
        EXPECT_EQ(fachWert(sid, z.fach, "PSII_2_1"), QString::fromLatin1(z.p21));
        EXPECT_EQ(fachWert(sid, z.fach, "PSII_2_2"), QString::fromLatin1(z.p22));
        EXPECT_EQ(fachWert(sid, z.fach, "PSII_3_1"), QString::fromLatin1(z.p31));
        EXPECT_EQ(fachWert(sid, z.fach, "KSII_2_1"), QString::fromLatin1(z.k21));
        EXPECT_EQ(fachWert(sid, z.fach, "KursartAllg"), QString::fromLatin1(z.allg));
        // A half-year with a grade starts with "-", not yet counted. Marks are set later by
        // RelevanzSetzen or by hand.
        EXPECT_EQ(fachWert(sid, z.fach, "RSII_2_2"), QStringLiteral("-"));
    }
    // Shown again: nothing added, no warning for a quiet rebuild.
    fhr->Lese_Daten(sid);
    // A second display must find the existing row and not insert another one.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerFHR where Schueler_ID=?"), {sid}), 1);
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join('|').toStdString();
    EXPECT_FALSE(conn().inTransaction());
}

// The rebuilt rows as a post of each would store them: keys from the key manager, the subject's
// code trimmed and its upper-school order, the section's projection flag per half-year; the
// student's old rows go, another student's stay; the shown rows are the new ones.
TEST_P(FHRDaten, RebuiltRowsCarryEveryColumnAsAPostWouldStoreIt)
{
    // The stored code gets trailing blanks, and the row is still expected to hold the plain "E".
    ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule_Faecher set FachKrz='E  ' where ID=?"),
                               {fachE}));
    const int sid = qualifikationsphase(QStringLiteral("Spalten"));
    const int anderer = fx->schueler(QStringLiteral("Anderer"), sja[2], QStringLiteral("Q1"), jg.value("Q1"));
    // Only the second half-year is a projection, so the H columns must differ: "0" for 2_1 and "1"
    // for 2_2. A flag taken once per student would fail here.
    ASSERT_TRUE(conn().execute(
        QStringLiteral("update SchuelerLernabschnittsdaten set Hochrechnung=case when "
                       "Schuljahresabschnitts_ID=? then 1 else 0 end where Schueler_ID=?"),
        {sja[1], sid}));
    // Key 900 belongs to another student and stays, 950 belongs to this student and is deleted by
    // the rebuild. The new keys start at 901, which holds only if they are drawn after the
    // deletion; otherwise they would start at 951.
    ASSERT_TRUE(conn().execute(
        QStringLiteral("insert into SchuelerFHRFaecher (ID, Schueler_ID, Fach_ID) values (900, ?, ?), "
                       "(950, ?, ?)"),
        {anderer, fachD, sid, fachSP}));
    ASSERT_TRUE(fhr->DatenAktualisieren(sid, kFhrPO, true));

    struct Zeile
    {
        int fach;
        const char *krz;
        int sortierung;
        const char *h21, *h22;
    };
    // The numbers 110 to 150 are the upper-school order of the subjects. The project course has no
    // flag in 2_1 because it has no course there.
    const Zeile zeilen[] = {
        {fachD, "D", 110, "0", "1"},  {fachM, "M", 120, "0", "1"},   {fachE, "E", 130, "0", "1"},
        {fachBI, "BI", 140, "0", "1"}, {fachPX, "PX", 150, "", "1"}, // PX only in the second half-year
    };
    QList<int> ids;
    for (const Zeile &z : zeilen) {
        SCOPED_TRACE(z.krz);
        ids << fachWert(sid, z.fach, "ID").toInt();
        EXPECT_EQ(fachWert(sid, z.fach, "FachKrz"), QString::fromLatin1(z.krz));
        EXPECT_EQ(fachWert(sid, z.fach, "FSortierung").toInt(), z.sortierung);
        EXPECT_EQ(fachWert(sid, z.fach, "HSII_2_1"), QString::fromLatin1(z.h21));
        EXPECT_EQ(fachWert(sid, z.fach, "HSII_2_2"), QString::fromLatin1(z.h22));
        EXPECT_EQ(fachWert(sid, z.fach, "RSII_3_2"), QString()) << "half-years without a grade stay empty";
    }
    // Sorted first, because which subject gets which key is not part of the check, only that the
    // five keys follow each other without a gap.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{901, 902, 903, 904, 905})) << "keys after the highest one kept";
    EXPECT_EQ(fachWert(sid, fachSP, "ID"), QString()) << "the student's old rows went";
    EXPECT_EQ(fachWert(anderer, fachD, "ID").toInt(), 900);
    db::Query *q = faecher->Datenquelle();
    // The dataset must be open again after the rebuild and show the new rows without a further
    // call.
    ASSERT_TRUE(q->isActive());
    QList<int> gezeigt;
    for (q->first(); !q->eof(); q->next())
        gezeigt << q->fieldByName(QStringLiteral("Fach_ID"))->asInteger();
    // The shown order follows FSortierung.
    EXPECT_EQ(gezeigt, (QList<int>{fachD, fachM, fachE, fachBI, fachPX}));
    EXPECT_FALSE(conn().inTransaction());
}

// A repeated half-year must not overwrite the normal one; it has its own set of columns ending in
// _W.
TEST_P(FHRDaten, RepeatedHalfYearsFillTheirOwnColumns)
{
    // gefuellt and leer hold column names without their first letter. The loops put "J" in front
    // for the year in the FHR row and "P" for the points in the subject row, so both tables are
    // checked with one list.
    struct Fall
    {
        const char *was;
        QList<std::pair<int, const char *>> abschnitte; // term index, repeated
        QStringList gefuellt, leer;
    };
    // In the second case 2023/1 is normal and 2024/1 is repeated. Both are first halves of Q1, so
    // they share the half-year and differ only by _W. The first case shows that a repeated
    // half-year goes to _W even when there is no normal one.
    const Fall faelle[] = {
        {"only the repeated one", {{0, "+"}}, {"SII_2_1_W"}, {"SII_2_1", "SII_2_2"}},
        {"normal, then repeated", {{0, "-"}, {2, "+"}}, {"SII_2_1", "SII_2_1_W"}, {"SII_2_2"}},
        {"both halves", {{0, "-"}, {1, "-"}}, {"SII_2_1", "SII_2_2"}, {"SII_2_1_W", "SII_2_2_W"}},
    };
    // Gives each case a student of its own, so columns filled by an earlier case cannot show up in
    // a later one.
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const int sid =
            fx->schueler(QStringLiteral("Wdh%1").arg(++n), sja[2], QStringLiteral("Q1"), jg.value("Q1"));
        for (const auto &[term, wdh] : f.abschnitte)
            kurs(abschnitt(sid, term, "Q1", QString::fromLatin1(wdh)), fachD, "GKS", "2");
        schuelerZeigen(sid);
        ASSERT_TRUE(fhr->DatenAktualisieren(sid, kFhrPO, true));
        for (const QString &h : f.gefuellt) {
            EXPECT_FALSE(fhrWert(sid, "J" + h).isNull()) << h.toStdString();
            EXPECT_EQ(fachWert(sid, fachD, "P" + h), QStringLiteral("11")) << h.toStdString();
        }
        for (const QString &h : f.leer) {
            EXPECT_TRUE(fhrWert(sid, "J" + h).isNull()) << h.toStdString();
            EXPECT_EQ(fachWert(sid, fachD, "P" + h), QString()) << h.toStdString();
        }
    }
}

// With two grade levels per year the section number no longer tells the half. The ending of
// SekStufe does: "SII-2a" leads to 2_1 and "SII-2b" to 2_2.
TEST_P(FHRDaten, TwoGradeLevelsPerYearTakeTheHalfFromTheLevel)
{
    ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule set AnzJGS_Jahr=2")));
    ASSERT_TRUE(conn().execute(
        QStringLiteral("update EigeneSchule_Jahrgaenge set SekStufe='SII-2a' where ID=?"), {jg.value("Q1")}));
    ASSERT_TRUE(conn().execute(
        QStringLiteral("update EigeneSchule_Jahrgaenge set SekStufe='SII-2b' where ID=?"), {jg.value("Q2")}));
    // The school object already exists, so it has to read the changed tables again. The check
    // after it makes sure that the setting arrived before the rebuild relies on it.
    EigeneSchuleObj->Lese_Daten(true);
    ASSERT_EQ(EigeneSchuleObj->AnzJGS_Jahr(), 2);
    const int sid = fx->schueler(QStringLiteral("Halb"), sja[2], QStringLiteral("Q1"), jg.value("Q2"));
    // both in the first section of their year: the level decides the half
    kurs(abschnitt(sid, 0, "Q1"), fachD, "GKS", "2");
    // 2024/1 is a first section, yet it has to land in 2_2. Going by the section number it would
    // be taken for a first half.
    kurs(abschnitt(sid, 2, "Q2"), fachD, "GKS", "3");
    schuelerZeigen(sid);
    ASSERT_TRUE(fhr->DatenAktualisieren(sid, kFhrPO, true));
    EXPECT_EQ(fhrWert(sid, "JSII_2_1").toInt(), 2023);
    EXPECT_EQ(fhrWert(sid, "JSII_2_2").toInt(), 2024);
    EXPECT_EQ(fachWert(sid, fachD, "PSII_2_1"), QStringLiteral("11"));
    EXPECT_EQ(fachWert(sid, fachD, "PSII_2_2"), QStringLiteral("8"));
}

// Finding no exam course is no failure: the call returns true and only tells the user, and that
// only with messages switched on.
TEST_P(FHRDaten, NoExamCoursesGiveTheWarning)
{
    const int sid = fx->schueler(QStringLiteral("Leer"), sja[2], QStringLiteral("Q1"), jg.value("Q1"));
    kurs(abschnitt(sid, 0, "Q1"), fachSP, "PUK", "2");
    schuelerZeigen(sid);
    fhr->fShowMsg = true;
    EXPECT_TRUE(fhr->DatenAktualisieren(sid, kFhrPO, true));
    EXPECT_EQ(meldungen,
              QStringList{QStringLiteral("Keine Daten geholt, bitte überprüfen Sie die Kursarten")});
    // an empty key does nothing
    meldungen.clear();
    // Without a regulation the call returns before the warning, although messages are still on and
    // the student still has no exam course.
    EXPECT_TRUE(fhr->DatenAktualisieren(sid, QString(), true));
    EXPECT_TRUE(meldungen.isEmpty());
}

using FHRRelevanz = FHRTest;

// Follows the marks through their whole life: set by rule for two half-years, changed by hand,
// hidden on the certificate and finally cleared.
TEST_P(FHRRelevanz, TwoHalfYearsMarkGermanMathsAndAdvancedCoursesWithPoints)
{
    const int sid = qualifikationsphase(QStringLiteral("Rel"));
    ASSERT_TRUE(fhr->DatenAktualisieren(sid, kFhrPO, true));
    ASSERT_TRUE(fhr->RelevanzSetzen(QStringLiteral("PSII_2_1"), QStringLiteral("PSII_2_2")));
    // A half-year counts as relevant when its year is stored negative, here -2023. Code that reads
    // a J column as a year has to reckon with the sign.
    EXPECT_LT(fhrWert(sid, "JSII_2_1").toInt(), 0);
    EXPECT_LT(fhrWert(sid, "JSII_2_2").toInt(), 0);
    EXPECT_GT(fhrWert(sid, "JSII_3_1").toInt(), 0);
    EXPECT_TRUE(fhr->RelevanzGesetzt());

    struct Zeile
    {
        int fach;
        const char *r21, *r22;
    };
    const Zeile zeilen[] = {
        {fachD, "+", "+"},  // German, a basic course
        {fachM, "-", "+"},  // Maths: 0 points are never marked
        {fachE, "+", "+"},  // advanced course
        {fachBI, "-", "-"}, // other basic course
        {fachPX, "-", "-"},
    };
    for (const Zeile &z : zeilen) {
        EXPECT_EQ(fachWert(sid, z.fach, "RSII_2_1"), QString::fromLatin1(z.r21)) << z.fach;
        EXPECT_EQ(fachWert(sid, z.fach, "RSII_2_2"), QString::fromLatin1(z.r22)) << z.fach;
        // The half-year 2024/1 was not chosen, so nothing is marked there, not even German with
        // its 14 points.
        EXPECT_EQ(fachWert(sid, z.fach, "RSII_3_1"), QStringLiteral("-")) << z.fach;
    }

    // The user's toggles: only in a relevant half-year, only on points.
    ASSERT_TRUE(aufFach(fachBI));
    EXPECT_TRUE(faecher->RelevanzAktivieren(QStringLiteral("PSII_2_2")));
    EXPECT_EQ(fachWert(sid, fachBI, "RSII_2_2"), QStringLiteral("+"));
    ASSERT_TRUE(aufFach(fachD));
    // German has 14 points in 3_1, so the refusal comes from the half-year not being relevant and
    // not from missing points.
    EXPECT_FALSE(faecher->RelevanzAktivieren(QStringLiteral("PSII_3_1")));
    EXPECT_EQ(fachWert(sid, fachD, "RSII_3_1"), QStringLiteral("-"));
    // The mark was "+", so the same call takes it away again.
    EXPECT_TRUE(faecher->RelevanzAktivieren(QStringLiteral("PSII_2_1")));
    EXPECT_EQ(fachWert(sid, fachD, "RSII_2_1"), QStringLiteral("-"));
    // With a second argument that sign is stored in place of "+". "D" stands for a course that is
    // counted twice.
    EXPECT_TRUE(faecher->RelevanzAktivieren(QStringLiteral("PSII_2_1"), QStringLiteral("D")));
    EXPECT_EQ(fachWert(sid, fachD, "RSII_2_1"), QStringLiteral("D"));

    // Certificate: hidden and shown again; a counted course stays counted.
    ASSERT_TRUE(aufFach(fachD));
    // Hiding is stored in the same R column as the marks, as "/". Showing the course again brings
    // back "-", so a subject is either hidden or counted, never both.
    EXPECT_TRUE(faecher->InZeugnisZeigen(QStringLiteral("CPSII_3_1"), false));
    EXPECT_EQ(fachWert(sid, fachD, "RSII_3_1"), QStringLiteral("/"));
    EXPECT_TRUE(faecher->InZeugnisZeigen(QStringLiteral("CPSII_3_1"), true));
    EXPECT_EQ(fachWert(sid, fachD, "RSII_3_1"), QStringLiteral("-"));
    // The call succeeds, but the "+" stays: the counted course may not lose its mark through the
    // certificate.
    EXPECT_TRUE(faecher->InZeugnisZeigen(QStringLiteral("CPSII_2_2"), false));
    EXPECT_EQ(fachWert(sid, fachD, "RSII_2_2"), QStringLiteral("+"));

    // One relevant half-year is not enough; going back clears every mark.
    ASSERT_TRUE(fhr->RelevanzSetzen(QStringLiteral("PSII_2_1"), QString()))
        << meldungen.join('|').toStdString() << fhr->Datenquelle()->lastError().toStdString()
        << faecher->Datenquelle()->lastError().toStdString();
    // Both half-years have to be chosen before the relevance counts as set.
    EXPECT_FALSE(fhr->RelevanzGesetzt());
    ASSERT_TRUE(fhr->RelevanzZurueck());
    // Clearing also turns the year positive again, not just the marks in the subject rows.
    EXPECT_GT(fhrWert(sid, "JSII_2_1").toInt(), 0);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerFHRFaecher where Schueler_ID=? and "
                                  "(RSII_2_1<>'-' or RSII_2_2<>'-')"),
                   {sid}),
              0);
    EXPECT_FALSE(conn().inTransaction());
}

// Checks the counts before any rule text is applied. The marks stay the same and only the
// regulation passed in changes.
TEST_P(FHRRelevanz, CountsWithProjectCourseAndTheBestBasicCourseTwice)
{
    const int sid = qualifikationsphase(QStringLiteral("Zahl"));
    ASSERT_TRUE(fhr->DatenAktualisieren(sid, kFhrPO, true));
    ASSERT_TRUE(fhr->RelevanzSetzen(QStringLiteral("PSII_2_1"), QStringLiteral("PSII_2_2")));
    // Neither subject is marked by RelevanzSetzen, so the basic course and the project course are
    // added by hand.
    for (int f : {fachBI, fachPX}) {
        ASSERT_TRUE(aufFach(f));
        ASSERT_TRUE(faecher->RelevanzAktivieren(QStringLiteral("PSII_2_2")));
    }
    // Expected sums, numbers of courses and deficits for basic and advanced courses, the project
    // bonus, and the mark of German in 2_1 afterwards.
    struct Fall
    {
        const char *po;
        int sumGK, anzGK, defGK, sumLK, anzLK, px;
        const char *dRSII_2_1;
    };
    // Basic courses: 11 + 8 + 2 + 8 = 29 from four courses, and the project raises the number to
    // 6. Its points are not in the sum but in the bonus, 2 * 11 = 22. Advanced courses: 15 + 12 =
    // 27, not yet doubled. Under the second regulation the sum is 29 + 11 = 40 while the number
    // stays 6. The repeated case shows that an existing "D" does not add the points once more.
    const Fall faelle[] = {
        // D 11+8, M 2 (deficit), BI 8; project 11 counts as two basic courses, doubled as bonus
        {"APO-T/G9", 29, 6, 1, 27, 2, 22, "+"},
        // the best basic course (D 2/1, 11 points) once more and marked; again the same
        {"APO-WbK-00/KL", 40, 6, 1, 27, 2, 22, "D"},
        {"APO-WbK-00/KL", 40, 6, 1, 27, 2, 22, "D"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.po);
        ASSERT_TRUE(faecher->ErgebnisBerechnen(sid, QString::fromLatin1(f.po)));
        EXPECT_EQ(faecher->fSumGK, f.sumGK);
        EXPECT_EQ(faecher->fAnzGK, f.anzGK);
        EXPECT_EQ(faecher->fDefGK, f.defGK);
        EXPECT_EQ(faecher->fSumLK, f.sumLK);
        EXPECT_EQ(faecher->fAnzLK, f.anzLK);
        EXPECT_EQ(faecher->fDefLK, 0);
        EXPECT_EQ(faecher->FPX_Zusatz, f.px);
        EXPECT_EQ(fachWert(sid, fachD, "RSII_2_1"), QString::fromLatin1(f.dRSII_2_1));
    }
}

using FHRErgebnis = FHRTest;

// The whole way from the marks through the rule texts to the FHR row, the student and his current
// section.
TEST_P(FHRErgebnis, RuleTextsDecideAndWriteGradeAverageAndQualification)
{
    // Keeps the default locale for the end of the test. Under the C locale a decimal comma can
    // only come from the code under test, not from the settings of the machine.
    const QLocale vorher;
    QLocale::setDefault(QLocale::c());
    struct Fall
    {
        const char *was;
        std::map<QString, QString> geaendert;
        const char *erreicht, *note, *durchschnitt;
        int summeGK, summeLK, gesamt; // -1: NULL
    };
    // The basic sum is 29 plus the project bonus 22 = 51. With 200 in the decision rule the result
    // is 105 - 200 = -95, so it is not reached and no total is stored. The fourth case differs
    // from the third by AnzDefKurse alone: with 1 there, the 0 from AnzDefOK no longer stops the
    // result. A whole grade stays "1" in Note but is written "1,0" as average.
    const Fall faelle[] = {
        {"reached", {}, "+", "2,3", "2,3", 51, 54, 105},
        {"sums too small", {{"A/ZulEntscheidung", "%0 + %1 - 200"}}, "-", "", "", 51, 54, -1},
        {"too many deficits", {{"A/AnzDefOK", "0"}}, "-", "", "", 51, 54, -1},
        {"deficits without any deficit rule",
         {{"A/AnzDefKurse", "1"}, {"A/AnzDefOK", "0"}},
         "+",
         "2,3",
         "2,3",
         51,
         54,
         105},
        {"whole grade", {{"A/GesNote", "1"}}, "+", "1", "1,0", 51, 54, 105},
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        // A new student per case, so that a "-" cannot be hidden by the result of the case before.
        const int sid = qualifikationsphase(QStringLiteral("Erg%1").arg(++n));
        ASSERT_TRUE(fhr->DatenAktualisieren(sid, kFhrPO, true));
        ASSERT_TRUE(fhr->RelevanzSetzen(QStringLiteral("PSII_2_1"), QStringLiteral("PSII_2_2")));
        // Without these two marks the basic sum would be 21, and 21 + 54 - 100 would miss the
        // standard decision.
        for (int fach : {fachBI, fachPX}) {
            ASSERT_TRUE(aufFach(fach));
            ASSERT_TRUE(faecher->RelevanzAktivieren(QStringLiteral("PSII_2_2")));
        }
        auto regeln = fhrStandardRegeln();
        for (const auto &[k, v] : f.geaendert)
            regeln[k] = v;
        regelnLaden(regeln);
        schuelerZeigen(sid);
        ASSERT_TRUE(fhr->ErgebnisBerechnen(sid, kFhrPO)) << meldungen.join('|').toStdString();
        EXPECT_EQ(fhrWert(sid, "FHRErreicht").toString(), QString::fromLatin1(f.erreicht));
        EXPECT_EQ(fhrWert(sid, "Note").toString(), QString::fromLatin1(f.note));
        EXPECT_EQ(fhrWert(sid, "SummeGK").toInt(), f.summeGK);
        EXPECT_EQ(fhrWert(sid, "SummeLK").toInt(), f.summeLK);
        // Six basic and two advanced courses. Both numbers are stored even when the qualification
        // is not reached.
        EXPECT_EQ(fhrWert(sid, "AnzRelOK").toInt(), 8);
        EXPECT_EQ(fhrWert(sid, "AnzRelGK").toInt(), 6);
        // NULL, not 0: without the qualification there is no total.
        if (f.gesamt < 0)
            EXPECT_TRUE(fhrWert(sid, "GesamtPunktzahl").isNull());
        else
            EXPECT_EQ(fhrWert(sid, "GesamtPunktzahl").toInt(), f.gesamt);
        const QString ds = QString::fromLatin1(f.durchschnitt);
        // The average has to agree in two places, the student and his current section. Both are
        // compared as text, so an empty value and NULL are equal here.
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral("select DurchschnittsnoteFHR from Schueler where ID=?"), {sid})
                      .toString(),
                  ds);
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral(
                                  "select DSNote from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                  "Schuljahresabschnitts_ID=?"),
                              {sid, sja[2]})
                      .toString(),
                  ds);
        // The section gets the qualification only together with a "+" in the FHR row.
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral(
                                  "select Abschluss from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                  "Schuljahresabschnitts_ID=?"),
                              {sid, sja[2]})
                      .toString(),
                  *f.erreicht == '+' ? QStringLiteral("FHR") : QString());
        // Missing the qualification is a valid result and gives no message; only a failing rule
        // does.
        EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join('|').toStdString();
        EXPECT_FALSE(conn().inTransaction());
    }
    QLocale::setDefault(vorher);

    // "Fertig" when messages are on
    fhr->fShowMsg = true;
    // The last student of the loop is still loaded together with the last rule set, so the
    // computation can simply run again. Exactly one dialog may come from it.
    modale = 0;
    EXPECT_TRUE(fhr->ErgebnisBerechnen(fhr->GeladeneID(), kFhrPO))
        << meldungen.join('|').toStdString() << fhr->Datenquelle()->lastError().toStdString();
    EXPECT_EQ(modale, 1);
    // nothing for an empty key
    EXPECT_TRUE(fhr->ErgebnisBerechnen(fhr->GeladeneID(), QString()));
    EXPECT_EQ(modale, 1);
}

// A rule can fail early or after the counts and the decision are done. In either case the stored
// row must look as it did before the call.
TEST_P(FHRErgebnis, AFailingRuleLeavesNothingWrittenAndNoPendingEdit)
{
    const int sid = qualifikationsphase(QStringLiteral("Fehler"));
    ASSERT_TRUE(fhr->DatenAktualisieren(sid, kFhrPO, true));
    ASSERT_TRUE(fhr->RelevanzSetzen(QStringLiteral("PSII_2_1"), QStringLiteral("PSII_2_2")));
    ASSERT_TRUE(aufFach(fachD));
    // A "D" is set on purpose: the computation for this regulation turns it into "+", so it shows
    // whether that change was taken back too.
    ASSERT_TRUE(faecher->RelevanzAktivieren(QStringLiteral("PSII_2_1"), QStringLiteral("D")));
    struct Fall
    {
        const char *krz, *text;
        bool erreicht; // the decision says yes, so the grade rules run
    };
    // GesNote is the late failure. Its decision rule is replaced by "1", so that the run gets past
    // the decision and has results that must be dropped again.
    const Fall faelle[] = {
        {"A/ZulEntscheidung", "0/0", false}, // no number: never a "yes"
        {"A/GesNote", "%0 +", true},         // does not compile
        {"L/ZulBerSumme", "'NaN'", false},   // a text, no number
    };
    // a change the user has not saved yet is kept, not rolled back with the computation
    ASSERT_TRUE(aufFach(fachBI));
    // Left unposted on purpose. The first computation has to store this edit before its own work
    // begins, otherwise taking that work back would lose the "/".
    ASSERT_TRUE(faecher->Datenquelle()->edit());
    faecher->Datenquelle()->fieldByName(QStringLiteral("RSII_3_1"))->setValue(QStringLiteral("/"));
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.krz);
        auto regeln = fhrStandardRegeln();
        if (f.erreicht)
            regeln[QStringLiteral("A/ZulEntscheidung")] = QStringLiteral("1");
        regeln[QString::fromLatin1(f.krz)] = QString::fromLatin1(f.text);
        regelnLaden(regeln);
        meldungen.clear();
        EXPECT_FALSE(fhr->ErgebnisBerechnen(sid, kFhrPO));
        // Messages are switched off through fShowMsg, yet a failing rule is still reported, and
        // only once.
        ASSERT_EQ(meldungen.size(), 1);
        // The text after the slash, for example "GesNote", has to be in the message so the user
        // can find the rule.
        EXPECT_TRUE(meldungen.first().contains(QString::fromLatin1(f.krz).section('/', 1)))
            << meldungen.first().toStdString();
        // nothing of the stopped computation stays, also not the counted "D" turned into "+"
        EXPECT_TRUE(fhrWert(sid, "AnzRelOK").isNull());
        EXPECT_TRUE(fhrWert(sid, "SummeGK").isNull());
        EXPECT_TRUE(fhrWert(sid, "FHRErreicht").isNull());
        EXPECT_EQ(fachWert(sid, fachD, "RSII_2_1"), QStringLiteral("D"));
        EXPECT_EQ(fachWert(sid, fachBI, "RSII_3_1"), QStringLiteral("/"));
        // An edit left open would write the dropped values with the next post, so both datasets
        // must be back in browse state.
        EXPECT_EQ(fhr->Datenquelle()->state(), db::DatasetState::Browse);
        EXPECT_EQ(faecher->Datenquelle()->state(), db::DatasetState::Browse);
        // The dataset in memory has to match the table again; otherwise the form would go on
        // showing results that were never stored.
        EXPECT_TRUE(fhr->Datenquelle()->fieldByName(QStringLiteral("AnzRelOK"))->isNull());
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_TRUE(conn()
                        .scalar(QStringLiteral("select DurchschnittsnoteFHR from Schueler where ID=?"), {sid})
                        .isNull());
    }
}

TEST_P(FHRErgebnis, AverageGoesIntoStudentAndCurrentSectionAtEverySchoolForm)
{
    // The grade as a number, and what has to be stored for it as digits and as a word. A null
    // pointer asks for NULL, not for an empty text.
    struct Fall
    {
        const char *schulform;
        double x;
        const char *note, *wort; // nullptr: NULL
    };
    // Of these school forms BK and SB also get the grade in words. 0 and -1 stand for no average
    // and have to clear the columns.
    const Fall faelle[] = {
        {"GY", 2.3333, "2,3", nullptr}, {"BK", 2.3333, "2,3", "gut"}, {"SB", 3.0, "3,0", "befriedigend"},
        {"GE", 0, nullptr, nullptr},    {"BK", -1, nullptr, nullptr},
    };
    const int sid = qualifikationsphase(QStringLiteral("Schnitt"));
    const QLocale vorher;
    QLocale::setDefault(QLocale::c());
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.schulform) + " " + std::to_string(f.x));
        ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule set SchulformKrz=?"), {f.schulform}));
        // Setting the column is not enough: the object is replaced and its query closed, so that
        // the new school form is really read.
        delete EigeneSchuleObj; // the school form is read once per object
        schulQuery->close();
        EigeneSchuleObj = new TEigeneSchule(schulQuery.get());
        ASSERT_EQ(EigeneSchuleObj->SchulformKrz(), QString::fromLatin1(f.schulform));
        // The "x" makes a missing write visible. If nothing were written for 0 or -1, it would
        // still be there and the check for NULL would fail.
        ASSERT_TRUE(
            conn().execute(QStringLiteral("update Schueler set DurchschnittsnoteFHR='x', DSN_FHR_Text=NULL "
                                          "where ID=?"),
                           {sid}));
        fhr->Lese_Daten(sid);
        EXPECT_EQ(fhr->DurchschnittSchreiben(f.x), f.note ? QString::fromLatin1(f.note) : QString());
        const QVariant note =
            conn().scalar(QStringLiteral("select DurchschnittsnoteFHR from Schueler where ID=?"), {sid});
        const QVariant wort =
            conn().scalar(QStringLiteral("select DSN_FHR_Text from Schueler where ID=?"), {sid});
        const QVariant ds =
            conn().scalar(QStringLiteral("select DSNote from SchuelerLernabschnittsdaten where "
                                         "Schueler_ID=? and Schuljahresabschnitts_ID=? and WechselNr=0"),
                          {sid, sja[2]});
        // Asked with isNull, because as text NULL and an empty string could not be told apart.
        // DSNote is not reset between the cases, so the GE case also shows that the "3,0" from the
        // case before is cleared.
        EXPECT_EQ(note.isNull(), !f.note);
        EXPECT_EQ(ds.isNull(), !f.note);
        EXPECT_EQ(wort.isNull(), !f.wort);
        if (f.note) {
            EXPECT_EQ(note.toString(), QString::fromLatin1(f.note));
            EXPECT_EQ(ds.toString(), QString::fromLatin1(f.note));
        }
        if (f.wort) {
            EXPECT_EQ(wort.toString(), QString::fromUtf8(f.wort));
        }
        // earlier sections keep theirs
        EXPECT_EQ(
            zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                "DSNote is not null and Schuljahresabschnitts_ID<>?"),
                 {sid, sja[2]}),
            0);
    }
    QLocale::setDefault(vorher);
}

TEST_P(FHRErgebnis, AverageTextHasACommaWhateverTheLocale)
{
    const QLocale vorher;
    QLocale::setDefault(QLocale::c());
    // The second decimal is cut off, not rounded: 3.96 gives "3,9" where rounding would give
    // "4,0". Whole numbers get ",0".
    const std::pair<double, const char *> faelle[] = {
        {2.3333, "2,3"}, {1.0, "1,0"}, {3.96, "3,9"}, {4, "4,0"}};
    for (const auto &[x, soll] : faelle)
        EXPECT_EQ(TSchuelerFHR::DurchschnittText(x), QString::fromLatin1(soll)) << x;
    QLocale::setDefault(vorher);
    EXPECT_EQ(TSchuelerFHR::RelevanzSpalte(2), QStringLiteral("RSII_2_1_W"));
    EXPECT_EQ(TSchuelerFHR::RelevanzSpalte(7), QStringLiteral("RSII_3_2"));
    // An index without a column gives back the second argument.
    EXPECT_EQ(TSchuelerFHR::RelevanzSpalte(9, QStringLiteral("x")), QStringLiteral("x"));
}

using FHREinstieg = FHRTest;

// The two entry points of the student list take no ID and work on the student shown in the list.
TEST_P(FHREinstieg, TheStudentListStartsRebuildAndResultForItsCurrentRow)
{
    const int sid = qualifikationsphase(QStringLiteral("Liste"));
    // without the object (a school without upper school) nothing happens
    schueler->FHR = nullptr;
    schueler->FHRDatenAktualisieren();
    schueler->FHRZulassungBerechnen();
    // Counts the whole table, so it also shows that showing the student in the list did not create
    // a row by itself.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerFHR")), 0);

    schueler->FHR = fhr.get();
    schueler->FHRDatenAktualisieren();
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerFHRFaecher where Schueler_ID=?"), {sid}), 5);
    ASSERT_TRUE(fhr->RelevanzSetzen(QStringLiteral("PSII_2_1"), QStringLiteral("PSII_2_2")));
    schueler->FHRZulassungBerechnen();
    // No hand marks this time: German 11 + 8 and maths 2 give 21, and 21 + 54 - 100 = -25 is a no.
    EXPECT_EQ(fhrWert(sid, "FHRErreicht").toString(), QStringLiteral("-"));
    EXPECT_EQ(fhrWert(sid, "SummeLK").toInt(), 54);

    // a locked student's subject rows are not changed by hand
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Gesperrt='+' where ID=?"), {sid}));
    // The student is shown again so that the lock just written to the table takes effect.
    schuelerZeigen(sid);
    ASSERT_TRUE(aufFach(fachD));
    // The lock has to hold for direct changes to the dataset as well as for the rebuild below,
    // which returns false and tells the user.
    EXPECT_FALSE(faecher->Datenquelle()->edit());
    EXPECT_FALSE(faecher->Datenquelle()->remove());
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerFHRFaecher where Schueler_ID=?"), {sid}), 5);
    EXPECT_FALSE(fhr->DatenAktualisieren(sid, kFhrPO, true));
    EXPECT_TRUE(
        meldungen.contains(QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt")));
    // While a student is being deleted completely the lock must give way, or his subject rows
    // could not be removed. The edit is cancelled and the flag reset, so nothing is changed.
    schueler->LoescheTotal = true;
    EXPECT_TRUE(faecher->Datenquelle()->edit());
    faecher->Datenquelle()->cancel();
    schueler->LoescheTotal = false;
}

// At a school with an upper school the graph holds both objects, wired, and showing the FHR
// page gives the student his row.
using FHRImGraph = schuelertest::SchuelerTest;

// Here the program's own setup creates the objects, not the fixture above, so the links between
// them are checked as well.
TEST_P(FHRImGraph, BothObjectsAreMadeAndTheRowAppearsOnDisplay)
{
    db::Query schule(&conn());
    schule.setSql(QStringLiteral("select * from EigeneSchule"));
    // The school object has to exist while the student objects are made. It is deleted before the
    // local query it was built on goes out of scope.
    EigeneSchuleObj = new TEigeneSchule(&schule);
    SchuelerObjekteErzeugen();
    delete EigeneSchuleObj;
    EigeneSchuleObj = nullptr;
    ASSERT_NE(AktSchueler, nullptr);
    auto *f = TSchueler::Als<TSchuelerFHR>(AktSchueler->FHR);
    ASSERT_NE(f, nullptr);
    // Both directions have to be set: the FHR row knows its subject rows, and these have it as
    // their Parent.
    EXPECT_EQ(f->fFHRFaecher, AktSchueler->FHRFaecher);
    EXPECT_EQ(AktSchueler->FHRFaecher->Parent, f);
    f->fShowMsg = false;
    // Only the FHR page is visible, so the row created below comes from showing this page.
    AktSchueler->setSichtbareDetails({sdFHR});
    listeAuf(2);
    AktSchueler->WeitereDatenZeigen(2);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerFHR where Schueler_ID=2")), 1);
    EXPECT_FALSE(conn().inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Kinds, FHRImGraph, testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB),
                         dm1test::kindName);

// To GoogleTest each alias of the fixture is a suite of its own, and its tests run only if it is
// instantiated here. A new alias needs its own entry to run on both databases.
INSTANTIATE_TEST_SUITE_P(Backends, FHRDaten,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB));
INSTANTIATE_TEST_SUITE_P(Backends, FHRRelevanz,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB));
INSTANTIATE_TEST_SUITE_P(Backends, FHRErgebnis,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB));
INSTANTIATE_TEST_SUITE_P(Backends, FHREinstieg,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB));

} // namespace
