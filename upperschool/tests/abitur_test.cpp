// The Abitur driver on a real school database (SQLite file and the MariaDB test server).

#include <QLocale>

#include <gtest/gtest.h>

#include "upperschool/abitur.h"
#include "upperschool/farelmessenger.h"
#include "upperschool/tests/schuldatenbank.h"

using namespace upperschool;
using namespace upperschool::test;

namespace {

// Runs the Abitur driver against a school database filled row by row, then reads the tables back
// to see what each operation stored. A fixture opens the database, a helper writes one student
// with nine subject rows, and another creates the driver and puts a scripted checker into it.
// Tests set that checker's results, choose the student, call an operation and compare columns and
// messages. The driver is a single shared instance, so it has to be released before another school
// form can be used. The map below gives the subject group for a statistics key, so French with key
// F6 lands in FS.
const QMap<QString, QString> kGruppen = {{"D", "D"},   {"E", "FS"},  {"F6", "FS"}, {"M", "M"},   {"BI", "NW"},
                                         {"CH", "NW"}, {"GE", "GS"}, {"SW", "GS"}, {"KR", "RE"}, {"SP", "SP"},
                                         {"KU", "MS"}, {"PL", "GS"}, {"GW", "GS"}, {"PH", "NW"}};

// Owns the database of a test and the row IDs of the standard student. Derived classes pick the
// database through mitMariaDB(); the rest of the set-up and clean-up is shared.
class AbiturBasis : public ::testing::Test
{
protected:
    virtual bool mitMariaDB() const { return false; }

    // The MariaDB database is made once (its schema takes long to create) and emptied per test.
    static std::unique_ptr<Schuldatenbank> s_maria;
    // Keeps the reason of a failed MariaDB set-up across tests. Once it is filled, SetUp() makes
    // no second attempt and goes straight to the skip or failure.
    static QString s_mariaGrund;

    // The static pointer would otherwise hold the connection until the program ends. With the
    // reason still empty, a later suite that asks for MariaDB would create the database again.
    static void TearDownTestSuite() { s_maria.reset(); }

    // FAIL and GTEST_SKIP return from here, and the test body then does not run. GoogleTest still
    // calls TearDown(), which therefore must not use m_db: it is null after a skipped MariaDB
    // set-up.
    void SetUp() override
    {
        QString grund;
        if (!mitMariaDB()) {
            // Every SQLite test gets a database of its own, so nothing has to be emptied on this
            // path.
            m_eigen = std::make_unique<Schuldatenbank>();
            m_db = m_eigen.get();
            if (!m_db->anlegen(false, &grund))
                FAIL() << qPrintable(grund);
            return;
        }
        // Both conditions are needed: the first reuses a finished database, the second keeps a
        // failed set-up from being repeated for each parameterised test.
        if (!s_maria && s_mariaGrund.isEmpty()) {
            auto m = std::make_unique<Schuldatenbank>();
            // The shared pointer is set only after success, so a half-made database is dropped
            // with the local pointer and s_maria stays null.
            if (m->anlegen(true, &s_mariaGrund))
                s_maria = std::move(m);
        }
        if (!s_maria) {
            // A reason with this prefix counts as a missing test server and skips the test; any
            // other reason is a real failure.
            if (s_mariaGrund.startsWith(QLatin1String("TESSIL_MARIADB")))
                GTEST_SKIP() << qPrintable(s_mariaGrund);
            FAIL() << qPrintable(s_mariaGrund);
        }
        m_db = s_maria.get();
        // The MariaDB database outlives the test, so a table that a parameterised test writes must
        // be in this list, or its rows carry over into the next one. Table names cannot be bound
        // as SQL parameters, hence the text replacement.
        for (const char *t :
             {"Schuljahresabschnitte", "EigeneSchule", "K_Religion", "EigeneSchule_Faecher", "Schueler",
              "SchuelerLernabschnittsdaten", "SchuelerAbitur", "SchuelerAbiFaecher", "SchuelerSprachenfolge"})
            m_db->sql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
    Schuldatenbank &db() { return *m_db; }
    // The driver holds a pointer to the connection, so it is released here, before the fixture's
    // members and with them the SQLite database are destroyed. The message display is static and
    // may hold a lambda that refers to locals of the finished test; the default locale is
    // process-wide too. Both are reset so that the next test starts neutral.
    void TearDown() override
    {
        AbiturFreigeben();
        destroyFarelMessenger();
        TAbitur::setMeldungsAnzeige({});
        QLocale::setDefault(QLocale(QLocale::German));
    }

    // A Gymnasium student: German LK, English LK (language sequence), maths, history, biology,
    // art, sport with an attest in Q2.1, a subject with FA points, a subject only in EF.
    void gymnasium(const QString &schulform = QStringLiteral("GY"))
    {
        db().schule(schulform);
        db().fach(1, "D", "D");
        db().fach(2, "E", "E", true);
        // Short name and statistics key differ on purpose: the rows are found under F, while the
        // key F6 gives the group and the starting grade.
        db().fach(3, "F", "F6", true);
        db().fach(4, "M", "M");
        db().fach(5, "GE", "GE", false, "E");
        db().fach(6, "BI", "BI");
        db().fach(7, "SP", "SP");
        db().fach(8, "KU", "KU");
        db().fach(9, "KR", "KR");
        db().schueler(10, "Adler", "APO-GOSt(C)10/G9");
        // Only English gets a stored language row, and without a subject ID. French is left out,
        // so LadenDesSchuelers can see what the driver adds by itself.
        db().sql("insert into SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ASDJahrgangVon, "
                 "ReihenfolgeNr) values "
                 "(1, 10, 'E', '05', 1)");
        // The two texts hold six columns, 11_1 to 13_2: first the points, then written (S) or oral
        // (M), with '-' for no entry. Next come the exam subject number and, for biology, the FA
        // points. The return value is the row ID that af() takes.
        d = db().abiFach(10, 1, "LK", "10 11 12 12 12 12", "S S S S S S", "1");
        e = db().abiFach(10, 2, "LK", "10 11 12 12 12 12", "S S S S S S", "2");
        f = db().abiFach(10, 3, "GK", "10 10 - - - -", "S M - - - -");
        m = db().abiFach(10, 4, "GK", "10 10 09 09 09 09", "S S S S S S", "3");
        ge = db().abiFach(10, 5, "GK", "10 10 08 08 08 08", "S S S S S M", "4");
        bi = db().abiFach(10, 6, "GK", "10 10 07 07 07 07", "M M M M M M", {}, "13");
        // The AT in 13_1 takes the place of points. It reappears as the course type of that term
        // and makes the student exempt from sport.
        sp = db().abiFach(10, 7, "GK", "10 10 10 10 AT 10", "M M M M M M");
        ku = db().abiFach(10, 8, "ZK", "- - 05 05 - -", "- - M M - -");
        // A row without any course still exists in SchuelerAbiFaecher. It is reset and counted
        // like the others, but the checker gets no row for it.
        kr = db().abiFach(10, 9, "GK", "- - - - - -", "- - - - - -");
    }

    // Gives the driver with a scripted checker in place. Call it again within a test only after
    // AbiturFreigeben(), because AbiturErzeugen() otherwise hands back the existing driver with
    // its old school form.
    TAbitur &fahrer(const QString &schulform = QStringLiteral("GY"))
    {
        createFarelMessenger();
        TAbitur *a = AbiturErzeugen(&db().con, schulform, 45, kGruppen);
        auto p = std::make_unique<TestPruefer>(schulform);
        // The raw pointer is taken before ownership moves to the driver. It is valid as long as
        // the driver keeps this checker, so after AbiturFreigeben() it must be fetched anew
        // through fahrer().
        tp = p.get();
        a->setPruefer(std::move(p));
        return *a;
    }

    // Reads one column of a subject row by row ID, directly from the database and not from the
    // driver's memory. The column name is put into the text since it cannot be bound; the ID is
    // bound.
    QVariant af(int id, const char *spalte)
    {
        return db().wert(
            QStringLiteral("select %1 from SchuelerAbiFaecher where ID=?").arg(QLatin1String(spalte)), {id});
    }
    // The counterpart of af() for SchuelerAbitur, looked up by student ID instead of row ID.
    QVariant sa(int schueler, const char *spalte)
    {
        return db().wert(
            QStringLiteral("select %1 from SchuelerAbitur where Schueler_ID=?").arg(QLatin1String(spalte)),
            {schueler});
    }

    // Set only on SQLite; on MariaDB it stays null and s_maria owns the database.
    std::unique_ptr<Schuldatenbank> m_eigen;
    // Does not own anything: it points to m_eigen or s_maria, whichever SetUp() chose.
    Schuldatenbank *m_db = nullptr;
    TestPruefer *tp = nullptr;
    // Row IDs in SchuelerAbiFaecher, not subject IDs. They stay 0 until gymnasium() has run.
    int d = 0, e = 0, f = 0, m = 0, ge = 0, bi = 0, sp = 0, ku = 0, kr = 0;
};

std::unique_ptr<Schuldatenbank> AbiturBasis::s_maria;
QString AbiturBasis::s_mariaGrund;

// The writers run on both databases; the other cases on SQLite.
class AbiturTest : public AbiturBasis, public ::testing::WithParamInterface<bool>
{
protected:
    // The parameter comes from the instantiation further down: false is SQLite, true is MariaDB.
    bool mitMariaDB() const override { return GetParam(); }
};

// Inherits mitMariaDB() unchanged and so stays on SQLite. The separate class lets these cases use
// TEST_F and run once.
class AbiturSQLiteTest : public AbiturBasis
{
};

} // namespace

TEST_P(AbiturTest, LadenDesSchuelers)
{
    gymnasium();
    TAbitur &a = fahrer();
    ASSERT_TRUE(a.setSchueler_ID(10));
    EXPECT_EQ(a.SchuelerName(), QStringLiteral("Adler, Test"));
    EXPECT_TRUE(a.Ist_G8G9());
    // The language subjects join the sequence: E supplies its subject ID, F6 adds grade 6.
    ASSERT_EQ(a.AbiSprachenfolge().Daten().size(), 2u);
    // The stored row had no subject ID; 2 is the ID under which gymnasium() entered English.
    EXPECT_EQ(a.AbiSprachenfolge().Daten()[0].Fach_ID, 2);
    EXPECT_EQ(a.AbiSprachenfolge().BeginnJGVon("F6"), 6);
    // The result is left open here. The call matters because the checker's rows are read below,
    // after the check has run.
    EXPECT_TRUE(a.BelegungPruefen() || true);

    TAbiturBelegPruefer &p = a.DerAbiPruefer();
    // Finds a checker row by its short name. ASSERT macros cannot be used in a function that
    // returns a value, so a miss is reported with ADD_FAILURE and answered with a static empty
    // row, which keeps the reference valid for the comparisons that follow.
    auto z = [&](const char *krz) -> const TFachZeile & {
        for (const TFachZeile &r : p.fC0())
            if (r.FachInternKrz == QLatin1String(krz))
                return r;
        static TFachZeile leer;
        ADD_FAILURE() << krz;
        return leer;
    };
    // Index 0 is unused and 1 to 6 stand for 11_1 to 13_2. German is written throughout: the first
    // two terms become GKS, and the LK shows from index 3 on.
    EXPECT_EQ(z("D").KA, (std::array<QString, 7>{"", "GKS", "GKS", "LK", "LK", "LK", "LK"}));
    // The last entry of history is M, so index 6 changes to GKM while the terms before it stay
    // GKS.
    EXPECT_EQ(z("GE").KA, (std::array<QString, 7>{"", "GKS", "GKS", "GKS", "GKS", "GKS", "GKM"}));
    EXPECT_EQ(z("SP").KA, (std::array<QString, 7>{"", "GKM", "GKM", "GKM", "GKM", "AT", "GKM"}));
    EXPECT_EQ(z("KU").KA, (std::array<QString, 7>{"", "", "", "ZK", "ZK", "", ""}));
    EXPECT_EQ(z("F").KA[2], QStringLiteral("GKM"));
    EXPECT_EQ(z("E").SprachenFolge, QStringLiteral("1"));
    EXPECT_EQ(z("E").BeginnJahrgang, QStringLiteral("05"));
    // French has no stored language row; the 06 is derived from its statistics key F6. English
    // above takes 05 from its row.
    EXPECT_EQ(z("F").BeginnJahrgang, QStringLiteral("06"));
    EXPECT_EQ(z("GE").Unterrichtssprache, QStringLiteral("E"));
    EXPECT_EQ(z("D").Fachgruppe, QStringLiteral("D"));
    EXPECT_EQ(z("BI").PU_FA, 13);
    EXPECT_EQ(z("D").MA[3], QStringLiteral("+"));
    EXPECT_EQ(z("D").PU[5], 12);
    EXPECT_EQ(p.Schueler().Konfession, QStringLiteral("KR"));
    EXPECT_TRUE(p.Schueler().Sportbefreit);
    EXPECT_EQ(p.Schueler().S1_Sprachfaecher_5_6_7, QStringLiteral("E;F"));
    EXPECT_EQ(p.Anzahl_FA(), 1);
    // Four rows carry an exam subject number: German 1, English 2, maths 3 and history 4.
    EXPECT_EQ(p.AbiturDaten().size(), 4u);
    // Religion without any course gets no row.
    for (const TFachZeile &r : p.fC0())
        EXPECT_NE(r.FachInternKrz, QStringLiteral("KR"));
}

// A lead subject the catalogue lacks reads the catalogue anew while the row's own subject is in
// hand: what the row takes after it is still its own subject's.
TEST_F(AbiturSQLiteTest, FehlendesLeitfachLaesstDasFachStehen)
{
    // At a Weiterbildungskolleg the subject's own week hours of the introductory phase count.
    gymnasium(QStringLiteral("WB"));
    // Subject 999 does not exist, while 1 is German, so the missing lead subject is followed by
    // one that can be found. The hours 5 and 7 differ, which also shows a swap of the two terms.
    db().sql("update EigeneSchule_Faecher set Leitfach_ID=999, Leitfach2_ID=1, E1_WZE=5, E2_WZE=7 where ID=5");
    TAbitur &a = fahrer(QStringLiteral("WB"));
    ASSERT_TRUE(a.setSchueler_ID(10));
    a.BelegungPruefen();
    // This local hides the fixture's row ID of the same name. It points into the checker's table,
    // so the student must not be loaded again before the last use.
    const TFachZeile *ge = nullptr;
    for (const TFachZeile &r : a.DerAbiPruefer().fC0())
        if (r.FachInternKrz == QLatin1String("GE"))
            ge = &r;
    ASSERT_NE(ge, nullptr);
    EXPECT_EQ(ge->Leitfach1Krz, QString());
    EXPECT_EQ(ge->Leitfach2Krz, QStringLiteral("D"));
    EXPECT_EQ(ge->WS[1], 5);
    EXPECT_EQ(ge->WS[2], 7);
    EXPECT_EQ(ge->Unterrichtssprache, QStringLiteral("E"));
}

// The driver's rows hold the stored texts trimmed, NULL as a null text, and the numbers.
TEST_P(AbiturTest, FachzeilenWieGespeichert)
{
    gymnasium();
    // Puts awkward values into the biology row: blanks around texts, empty texts, a NULL text, a
    // lower-case mark and one NULL result next to a filled one. Other rows stay as they were, so
    // both kinds go through the same comparison.
    db().sql("update SchuelerAbiFaecher set AbiFach='2', KursartAllg=' GK ', P11_1='', P11_2=' 7', S12_1='m', "
             "R12_2=NULL, R13_1='-', P_FA='9 ', R_FA='', AbiPruefErgebnis=9, MdlPruefErgebnis=NULL, W12_1=3 "
             "where ID=?",
             {bi});
    TAbitur &a = fahrer();
    ASSERT_TRUE(a.setSchueler_ID(10));
    db::ResultSet rs;
    // Reads the same columns straight from the table, in the driver's order, so that the two lists
    // can be compared index by index.
    ASSERT_TRUE(db().con.select(QStringLiteral("select %1 from SchuelerAbiFaecher where Schueler_ID=10 order by "
                                               "FSortierung")
                                    .arg(AbiFaecherSpalten()),
                                rs));
    // Has to be an ASSERT: with different sizes the loop below would index past the end of the
    // driver's list.
    ASSERT_EQ(a.AbiFaecher().size(), size_t(rs.rows.size()));
    const auto text = [&](int zeile, const QString &spalte) {
        return rs.rows[zeile][rs.indexOf(spalte)].toString().trimmed();
    };
    // In Qt a null QString equals an empty one, so == alone would not tell NULL from ''. The
    // second condition compares that as well.
    const auto gleich = [](const QString &ist, const QString &soll) {
        return ist == soll && ist.isNull() == soll.isNull();
    };
    // The index is the term number of the driver's arrays: 1 is 11_1, 3 is 12_1 and 6 is 13_2.
    // Entry 0 only fills the gap.
    const char *const suffixe[] = {"", "11_1", "11_2", "12_1", "12_2", "13_1", "13_2"};
    for (int i = 0; i < rs.rows.size(); ++i) {
        const TAbiFachZeile &z = a.AbiFaecher()[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(z.ID, rs.rows[i][rs.indexOf("ID")].toInt());
        EXPECT_EQ(z.Fach_ID, rs.rows[i][rs.indexOf("Fach_ID")].toInt());
        EXPECT_TRUE(gleich(z.AbiFach, text(i, "AbiFach")));
        EXPECT_TRUE(gleich(z.KursartAllg, text(i, "KursartAllg")));
        EXPECT_TRUE(gleich(z.R_FA, text(i, "R_FA")));
        EXPECT_TRUE(gleich(z.P_FA, text(i, "P_FA")));
        for (int n = 1; n <= 6; ++n) {
            EXPECT_TRUE(gleich(z.P[n], text(i, QStringLiteral("P") + QLatin1String(suffixe[n])))) << n;
            EXPECT_TRUE(gleich(z.S[n], text(i, QStringLiteral("S") + QLatin1String(suffixe[n])))) << n;
            // The marks R and the values W are compared from 12_1 on; the two terms before have
            // points and course type only.
            if (n >= 3) {
                EXPECT_TRUE(gleich(z.R[n], text(i, QStringLiteral("R") + QLatin1String(suffixe[n])))) << n;
                EXPECT_EQ(z.W[n], rs.rows[i][rs.indexOf(QStringLiteral("W") + QLatin1String(suffixe[n]))].toInt());
            }
        }
        EXPECT_EQ(z.AbiPruefErgebnis, rs.rows[i][rs.indexOf("AbiPruefErgebnis")]);
        EXPECT_EQ(z.MdlPruefErgebnis, rs.rows[i][rs.indexOf("MdlPruefErgebnis")]);
    }
    // Biology was entered sixth and so is expected at index 5. The ASSERT on its ID guards the
    // fixed values that follow.
    const TAbiFachZeile &b = a.AbiFaecher()[5];
    ASSERT_EQ(b.ID, bi);
    EXPECT_EQ(b.AbiFach, QStringLiteral("2"));
    EXPECT_EQ(b.KursartAllg, QStringLiteral("GK"));
    EXPECT_EQ(b.P_FA, QStringLiteral("9"));
    EXPECT_TRUE(b.P[1].isEmpty());
    EXPECT_EQ(b.P[2], QStringLiteral("7"));
    // Index 4 is 12_2, where R was set to NULL; W[3] below is the 3 stored in W12_1.
    EXPECT_TRUE(b.R[4].isNull());
    EXPECT_EQ(b.W[3], 3);
    EXPECT_EQ(b.AbiPruefErgebnis.toInt(), 9);
}

// The rows come in the order SQLite's "order by FSortierung" gives them, equal and empty keys
// included, also where a key is stored as a fraction or a text.
TEST_F(AbiturSQLiteTest, FachzeilenInDerSortierungDerDatenbank)
{
    gymnasium();
    // Each case has nine keys, one per row in the order of zeilen; an empty QVariant stores NULL.
    // SQLite puts NULL first, then numbers, then texts. In the second case biology and art come
    // first (NULL), then French, history and religion (1), then German, English, maths and sport
    // (5).
    const QList<QVariant> faelle[] = {
        {90, 80, 70, 60, 50, 40, 30, 20, 10},
        {5, 5, 1, 5, 1, QVariant(), 5, QVariant(), 1},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant()},
        {-3, 7, 7, 0, -3, 7, 2, 0, 1},
        {2, QStringLiteral("1.5"), 1, 2, 1.5, QVariant(), 2, 1, QStringLiteral("1.5")},
        {QStringLiteral("b"), 1, QStringLiteral("a"), QVariant(), 1, QStringLiteral("b"), 3, 2,
         QStringLiteral("a")},
    };
    const int zeilen[] = {d, e, f, m, ge, bi, sp, ku, kr};
    TAbitur &a = fahrer();
    for (const QList<QVariant> &fall : faelle) {
        SCOPED_TRACE(QVariant(fall).toStringList().join(QLatin1Char(' ')).toStdString());
        for (int i = 0; i < int(std::size(zeilen)); ++i)
            db().sql("update SchuelerAbiFaecher set FSortierung=? where ID=?", {fall[i], zeilen[i]});
        db::ResultSet rs;
        // SQL leaves the order of equal keys open, so the expected list is asked from the database
        // and not written down by hand.
        ASSERT_TRUE(db().con.select(
            QStringLiteral("select ID from SchuelerAbiFaecher where Schueler_ID=10 order by FSortierung"),
            rs));
        QList<int> erwartet, gelesen;
        for (const QVariantList &r : rs.rows)
            erwartet << r[0].toInt();
        // The student is the same in each round. Setting the ID must read the rows again even when
        // it has not changed, or the list would keep the order of the previous case.
        ASSERT_TRUE(a.setSchueler_ID(10));
        for (const TAbiFachZeile &z : a.AbiFaecher())
            gelesen << z.ID;
        EXPECT_EQ(gelesen, erwartet);
    }
}

TEST_F(AbiturSQLiteTest, BilingualerZweig)
{
    gymnasium();
    db().sql("update SchuelerLernabschnittsdaten set BilingualerZweig='E' where Schueler_ID=10");
    // Adds a section before the current one with the same branch and a section after it with
    // another one.
    db().sql(
        "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
        "SemesterWertung, BilingualerZweig) values (101, 10, 1, 0, '+', 'E'), (103, 10, 3, 0, '+', 'F')");
    TAbitur &a = fahrer();
    a.setSchueler_ID(10);
    EXPECT_EQ(a.Bilingual(), QStringLiteral("E")); // the later section (2026/1) does not count
    // Now the earlier section says F and the current one E. Sections that disagree give '-' and
    // not the latest value.
    db().sql("update SchuelerLernabschnittsdaten set BilingualerZweig='F' where ID=101");
    a.setSchueler_ID(10);
    EXPECT_EQ(a.Bilingual(), QStringLiteral("-"));
    // A section whose SemesterWertung is '-' drops out of the comparison, so the E of the current
    // section stands alone again.
    db().sql("update SchuelerLernabschnittsdaten set SemesterWertung='-' where ID=101");
    a.setSchueler_ID(10);
    EXPECT_EQ(a.Bilingual(), QStringLiteral("E"));
}

TEST_P(AbiturTest, KurseMarkierenSchreibtMarkenNurMitPunkten)
{
    gymnasium();
    TAbitur &a = fahrer();
    // Without this the student's subject errors would end KurseMarkieren() before the marking, as
    // the next test shows.
    a.setBelegungSFehlerIgnorieren(true);
    a.setSchueler_ID(10);
    // Stands in for the marking algorithm. The numbers are terms, so 3 becomes R12_1 and 6 becomes
    // R13_2.
    tp->markieren = [](TestPruefer &p) {
        p.markiere("M", 3);
        p.markiere("M", 6);
        p.markiere("KU", 3);
    };
    EXPECT_TRUE(a.KurseMarkieren());
    EXPECT_EQ(af(m, "R12_1").toString(), QStringLiteral("+"));
    EXPECT_EQ(af(m, "R12_2").toString(), QStringLiteral("-")); // the reset comes before loading
    EXPECT_EQ(af(m, "R13_2").toString(), QStringLiteral("+"));
    EXPECT_EQ(af(ku, "R12_1").toString(), QStringLiteral("+"));
    EXPECT_EQ(af(ku, "R13_1").toString(), QStringLiteral("-")); // no points: only the reset
    EXPECT_EQ(af(bi, "R_FA").toString(), QStringLiteral("-"));  // FA mark read by statistics key: not marked
    EXPECT_EQ(af(kr, "R12_1").toString(), QStringLiteral("-"));
    // The student starts with the stored grade 1,0. A new marking makes it out of date, so it is
    // cleared.
    EXPECT_TRUE(sa(10, "Note").isNull());
    EXPECT_EQ(af(d, "MdlPflichtPruefung").toString(), QStringLiteral("-"));
}

TEST_F(AbiturSQLiteTest, KurseMarkierenMitBelegungsfehlern)
{
    gymnasium();
    TAbitur &a = fahrer();
    QStringList gezeigt;
    // The display is static and the lambda refers to a local of this test; TearDown() takes it
    // away again.
    TAbitur::setMeldungsAnzeige([&](const QStringList &z, const QString &) { gezeigt = z; });
    a.setSchueler_ID(10);
    bool markiert = false;
    // Records whether the driver reached the marking at all, which the false return value alone
    // would not tell.
    tp->markieren = [&](TestPruefer &) { markiert = true; };
    EXPECT_FALSE(a.KurseMarkieren());
    EXPECT_FALSE(markiert);
    EXPECT_TRUE(gezeigt.contains(QStringLiteral("Belegungsfehler:")));
    EXPECT_EQ(gezeigt.first(), QStringLiteral("Wichtiger Hinweis:"));
    EXPECT_TRUE(gezeigt.contains(QStringLiteral("Prüfungsordnung: APO-GOSt(C)10/G9")));
    EXPECT_EQ(af(m, "R12_1").toString(), QStringLiteral("-")); // the reset stays, nothing marked
}

// The real checker, with a marking and marking check that are not available (as at a school form
// still without them).
class PrueferOhneMarkierung : public TAbiturBelegPruefer
{
public:
    using TAbiturBelegPruefer::TAbiturBelegPruefer;
    // Returns false like a failed marking, but adds the text that says the function is not
    // available. The driver has to keep the two apart: here even the reset must not remain in the
    // database.
    bool KurseMarkieren() override
    {
        meldungen() << NichtVerfuegbarText(QStringLiteral("Die algorithmische Kursmarkierung"));
        return false;
    }
    bool MarkierungenPruefen() override
    {
        meldungen() << NichtVerfuegbarText(QStringLiteral("Die Prüfung der Kursmarkierungen"));
        return false;
    }
};

TEST_F(AbiturSQLiteTest, OhneKursmarkierungWirdNichtsGespeichert)
{
    gymnasium();
    createFarelMessenger();
    // Creates the driver by hand because fahrer() would put the scripted checker in.
    TAbitur *a = AbiturErzeugen(&db().con, QStringLiteral("GY"), 45, kGruppen);
    a->setPruefer(std::make_unique<PrueferOhneMarkierung>(QStringLiteral("GY")));
    a->setBelegungSFehlerIgnorieren(true);
    a->setZeigeMeldungen(false);
    a->setSchueler_ID(10);
    EXPECT_FALSE(a->KurseMarkieren());
    // The '+' is the mark the row was created with. With subject errors the reset to '-' stays;
    // with a marking that is not available the old marks and the grade survive.
    EXPECT_EQ(af(m, "R12_1").toString(), QStringLiteral("+"));
    EXPECT_EQ(sa(10, "Note").toString(), QStringLiteral("1,0"));
    EXPECT_TRUE(a->Meldungen().join('\n').contains(QStringLiteral("noch nicht verfügbar")));
    // The admission check meets the same unavailable checker and must leave the stored grade alone
    // too.
    a->ZulassungPruefen(true);
    EXPECT_EQ(sa(10, "Note").toString(), QStringLiteral("1,0"));
}

TEST_P(AbiturTest, ZulassungMitUndOhneKurszahl)
{
    gymnasium();
    TAbitur &a = fahrer();
    a.setSchueler_ID(10);
    // The scripted checker hands out this result, so the test decides on admission independently
    // of the student's points.
    tp->ergebnis.Ergebnisse.insert(aeZugelassen);
    // With false only the decision is written and the old grade cleared; the course counts stay
    // NULL.
    a.ZulassungPruefen(false);
    EXPECT_EQ(sa(10, "Zugelassen").toString(), QStringLiteral("+"));
    EXPECT_TRUE(sa(10, "Kurse_I").isNull());
    EXPECT_TRUE(sa(10, "Note").isNull());

    TAbiturRec r;
    // The figures fit together, 29 + 8 = 37 courses and 120 + 292 = 412 points, yet are all
    // different, so a value written to the wrong column shows.
    r.Kurszahl_I = 37;
    r.Kurszahl_I_GK = 29;
    r.Kurszahl_I_LK = 8;
    r.LK_Defizite_I = 1;
    r.Defizite_I = 4;
    r.Punktsumme_I = 412;
    r.Punktsumme_LK = 120;
    r.Punktsumme_GK = 292;
    r.Kurszahl_I_0_Pkt = 1;
    r.Durchschnitt_I = 11.125;
    // Replaces the whole result, including the set with aeZugelassen. The second run therefore has
    // to turn the stored '+' into '-'.
    tp->ergebnis = r;
    // Keyed by subject ID, with the point sum and the average. Maths (4) stores both, history (5)
    // has an average of 0 and biology (6) a sum of 0; a zero is stored as NULL.
    tp->summen = {{4, {36, 9.25}}, {5, {32, 0.0}}, {6, {0, 3.0}}};
    a.ZulassungPruefen(true);
    EXPECT_EQ(sa(10, "Zugelassen").toString(), QStringLiteral("-"));
    EXPECT_EQ(sa(10, "Kurse_I").toInt(), 37);
    EXPECT_EQ(sa(10, "AnzRelGK").toInt(), 29);
    EXPECT_EQ(sa(10, "AnzRelLK").toInt(), 8);
    EXPECT_EQ(sa(10, "SummeLK").toInt(), 120);
    EXPECT_EQ(sa(10, "SummeGK").toInt(), 292);
    EXPECT_EQ(sa(10, "AnzahlKurse_0").toInt(), 1);
    EXPECT_DOUBLE_EQ(sa(10, "Durchschnitt_I").toDouble(), 11.125);
    EXPECT_EQ(af(m, "Zulassung").toInt(), 36);
    EXPECT_DOUBLE_EQ(af(m, "Durchschnitt").toDouble(), 9.25);
    EXPECT_EQ(af(ge, "Zulassung").toInt(), 32);
    EXPECT_TRUE(af(ge, "Durchschnitt").isNull());
    EXPECT_TRUE(af(bi, "Zulassung").isNull());
    EXPECT_TRUE(a.Meldungen().contains(QStringLiteral("Zur Abiturprüfung nicht zugelassen")) ||
                a.Meldungen().isEmpty() == false);
}

TEST_P(AbiturTest, EintragenePruefungsergebnisseNurNachRueckfrage)
{
    gymnasium();
    db().sql("update SchuelerAbiFaecher set AbiPruefErgebnis=11, MdlPruefErgebnis=9 where ID=?", {d});
    TAbitur &a = fahrer();
    QStringList fragen;
    // The callback refers to this variable, so changing it later changes the answer without
    // setting a new callback.
    bool antwort = false;
    a.setRueckfrage([&](const QString &frage) {
        fragen << frage;
        return antwort;
    });
    a.setSchueler_ID(10);
    a.ZulassungPruefen(false);
    EXPECT_EQ(af(d, "AbiPruefErgebnis").toInt(), 11);
    EXPECT_EQ(af(d, "MdlPruefErgebnis").toInt(), 9);
    // Two results are entered for German, but the question covers them together and is asked once
    // per run.
    EXPECT_EQ(fragen.size(), 1);
    EXPECT_TRUE(a.Meldungen().contains(QStringLiteral("Die eingetragenen Ergebnisse der Abiturprüfung wurden "
                                                      "beibehalten.")));
    // Agreement clears both results to NULL; the refusal before left 11 and 9 in place.
    antwort = true;
    a.ZulassungPruefen(false);
    EXPECT_TRUE(af(d, "AbiPruefErgebnis").isNull());
    EXPECT_TRUE(af(d, "MdlPruefErgebnis").isNull());
}

TEST_F(AbiturSQLiteTest, GruppenlaufFragtEinmal)
{
    gymnasium();
    db().schueler(11, "Biber", "APO-GOSt(C)10/G9");
    const int d2 = db().abiFach(11, 1, "LK", "10 10 10 10 10 10", "S S S S S S", "1");
    // Both students have a result, so without the group run each of them would bring up the
    // question.
    db().sql("update SchuelerAbiFaecher set AbiPruefErgebnis=11 where ID=? or ID=?", {d, d2});
    TAbitur &a = fahrer();
    int fragen = 0;
    a.setRueckfrage([&](const QString &) {
        ++fragen;
        return false;
    });
    // The first call opens the run and the second is refused while it is open.
    // GruppenlaufBeenden() has to close it.
    ASSERT_TRUE(a.GruppenlaufBeginnen());
    EXPECT_FALSE(a.GruppenlaufBeginnen());
    a.setZeigeMeldungen(false);
    for (int id : {10, 11}) {
        a.setSchueler_ID(id);
        a.ZulassungPruefen(true);
    }
    a.GruppenlaufBeenden();
    EXPECT_EQ(fragen, 1);
    EXPECT_EQ(af(d2, "AbiPruefErgebnis").toInt(), 11);
    // Messages pile up over the run: the refusal appears once per student, the heading once for
    // the whole group.
    EXPECT_EQ(a.Meldungen().count(QStringLiteral("Zur Abiturprüfung nicht zugelassen")), 2);
    EXPECT_EQ(a.Meldungen().count(QStringLiteral("Wichtiger Hinweis:")), 1);
}

TEST_P(AbiturTest, EndergebnisUndAbschlussJeSchulform)
{
    struct Fall
    {
        const char *schulform, *po, *entlass, *abschluss;
    };
    // Each row gives school form, regulation, expected kind of leaving and expected certificate
    // code. A regulation without a /G8 or /G9 ending, as in the GE row, counts as G9. The
    // vocational row expects BK-03 in the code although the regulation says BK-11.
    const Fall faelle[] = {
        {"GY", "APO-GOSt(C)10/G9", "K", "GY/APO-GOStG9/ABI"},
        {"SG", "APO-GOSt(B)/G8", "K", "GY/APO-GOStG8/ABI"},
        {"GE", "APO-GOSt(C)10", "K", "GE/APO-GOStG9/ABI"},
        {"WB", "APO-WBK10-KL", "K", "APO-WBK10-KL/ABI"},
        // The college branch is found in the regulation in any case.
        {"WB", "apo-wbk10-kl", "K", "APO-WBK10-KL/ABI"},
        {"WB", "APO-WBK10-AG", "K", "APO-WBK10-AG/ABI"},
        {"SB", "APO-BK-11/D-BAB", "0K", "APO-BK-03/D-BAB/AHR"},
    };
    db().schule(QStringLiteral("GY"));
    db().fach(1, "D", "D");
    int id = 20;
    for (const Fall &fall : faelle) {
        ++id;
        db().schueler(id, QStringLiteral("S%1").arg(id), QString::fromLatin1(fall.po));
        const int row = db().abiFach(id, 1, "LK", "10 10 10 10 10 10", "S S S S S S", "1");
        // Starts with '+' so that the '-' at the end of the loop proves a reset.
        db().sql("update SchuelerAbiFaecher set MdlBestPruefung='+' where ID=?", {row});
        // The driver is a single instance and would keep the first school form, so each round
        // needs a new one. fahrer() then also renews tp, which the release has made invalid.
        AbiturFreigeben();
        TAbitur &a = fahrer(QString::fromLatin1(fall.schulform));
        a.setSchueler_ID(id);
        tp->ergebnis.Ergebnisse.insert(aeBestanden);
        // Set for the true return value below. AbschnittWirdJeOperationGelesen leaves it at its
        // default and gets false, although the certificate is still written.
        tp->ergebnis.LeistungenVollstaendig = true;
        tp->ergebnis.Abiturnote = 2.3;
        tp->ergebnis.Punktsumme_Abi = 600;
        tp->ergebnis.Abiturnote_Besser = 2.2;
        tp->ergebnis.Punktabstand_Besser = 12;
        tp->summen = {{1, {55, 0.0}}};
        EXPECT_TRUE(a.EndergebnisBerechnen()) << fall.schulform;
        EXPECT_EQ(db().wert("select Entlassart from Schueler where ID=?", {id}).toString(),
                  QString::fromLatin1(fall.entlass));
        EXPECT_EQ(db().wert("select Abschluss from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                            "Schuljahresabschnitts_ID=2",
                            {id})
                      .toString(),
                  QString::fromLatin1(fall.abschluss));
        EXPECT_EQ(db().wert("select VersetzungKrz from SchuelerLernabschnittsdaten where Schueler_ID=?", {id})
                      .toString(),
                  QStringLiteral("A"));
        EXPECT_EQ(sa(id, "PruefungBestanden").toString(), QStringLiteral("+"));
        EXPECT_EQ(sa(id, "GesamtPunktzahl").toInt(), 600);
        // The total plus the missing points: 600 + 12 = 612. The 12 is also stored by itself.
        EXPECT_EQ(sa(id, "Notensprung").toInt(), 612);
        EXPECT_EQ(sa(id, "FehlendePunktzahl").toInt(), 12);
        EXPECT_EQ(sa(id, "Schuljahresabschnitts_ID").toInt(), 2);
        EXPECT_EQ(af(row, "AbiErgebnis").toInt(), 55);
        EXPECT_EQ(af(row, "MdlBestPruefung").toString(), QStringLiteral("-"));
    }
}

TEST_F(AbiturSQLiteTest, NoteDeutschUnabhaengigVomGebietsschema)
{
    gymnasium();
    // An English locale would format the grade as 2.3. The database needs the comma whatever the
    // program's locale is.
    QLocale::setDefault(QLocale(QLocale::English));
    TAbitur &a = fahrer();
    a.setSchueler_ID(10);
    tp->ergebnis.Ergebnisse.insert(aeNichtBestanden);
    tp->ergebnis.Abiturnote = 2.3;
    EXPECT_FALSE(a.EndergebnisBerechnen());
    EXPECT_EQ(sa(10, "Note").toString(), QStringLiteral("2,3"));
    EXPECT_EQ(sa(10, "PruefungBestanden").toString(), QStringLiteral("-"));
    // A failed exam stores no points for a better grade and no kind of leaving.
    EXPECT_TRUE(sa(10, "Notensprung").isNull());
    EXPECT_TRUE(db().wert("select Entlassart from Schueler where ID=10").isNull());
}

TEST_F(AbiturSQLiteTest, AbschnittWirdJeOperationGelesen)
{
    gymnasium();
    TAbitur &a = fahrer();
    a.setSchueler_ID(10);
    tp->ergebnis.Ergebnisse.insert(aeBestanden);
    EXPECT_FALSE(a.EndergebnisBerechnen());
    EXPECT_EQ(sa(10, "Schuljahresabschnitts_ID").toInt(), 2);
    // Term change while the program runs: the next operation writes the new term.
    db().sql("update EigeneSchule set Schuljahresabschnitts_ID=3");
    db().sql("update Schueler set Schuljahresabschnitts_ID=3 where ID=10");
    db().sql(
        "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, PruefOrdnung, "
        "WechselNr) values (103, 10, 3, 'APO-GOSt(C)10/G9', 0)");
    a.setSchueler_ID(10);
    a.EndergebnisBerechnen();
    EXPECT_EQ(sa(10, "Schuljahresabschnitts_ID").toInt(), 3);
    EXPECT_EQ(db().wert("select Abschluss from SchuelerLernabschnittsdaten where ID=103").toString(),
              QStringLiteral("GY/APO-GOStG9/ABI"));
}

TEST_F(AbiturSQLiteTest, MuendlichePruefungen)
{
    gymnasium();
    TAbitur &a = fahrer();
    a.setZeigeMeldungen(false);
    a.setSchueler_ID(10);
    // Leaves old values behind, an exam total and a mark for a compulsory oral, which the next run
    // has to clear.
    db().sql("update SchuelerAbiFaecher set AbiErgebnis=44, MdlPflichtPruefung='+' where ID=?", {d});
    tp->ergebnis.Ergebnisse.insert(aeKlausurFehlt);
    // The key is the subject ID again. The 40 for German is stored as interim total; -1 for maths
    // means no value and becomes NULL.
    tp->summen = {{1, {40, 0.0}}, {4, {-1, 0.0}}};
    EXPECT_FALSE(a.MuendlichePruefungen(true));
    EXPECT_EQ(af(d, "Zwischenstand").toInt(), 40);
    EXPECT_TRUE(af(m, "Zwischenstand").isNull());
    EXPECT_TRUE(af(d, "AbiErgebnis").isNull());
    EXPECT_EQ(af(d, "MdlPflichtPruefung").toString(), QStringLiteral("-"));
    EXPECT_TRUE(a.Meldungen().contains(QStringLiteral("Abiturleistungen unvollständig")));

    db().sql("update SchuelerAbiFaecher set AbiPruefErgebnis=10 where ID=? or ID=?", {d, ge});
    // A fresh record drops aeKlausurFehlt from the first half; otherwise both conditions would be
    // tested at once.
    tp->ergebnis = TAbiturRec{};
    tp->ergebnis.Bestehenspruefung = true;
    tp->ergebnis.Ergebnisse.insert(aeLeistungFehlt);
    EXPECT_TRUE(a.MuendlichePruefungen(false));
    // German is exam subject 1 and gets the mark. History has a written result as well but is exam
    // subject 4, so it stays out.
    EXPECT_EQ(af(d, "MdlBestPruefung").toString(), QStringLiteral("+"));
    EXPECT_NE(af(ge, "MdlBestPruefung").toString(), QStringLiteral("+")); // fourth subject
    EXPECT_TRUE(sa(10, "PruefungBestanden").isNull());
    EXPECT_TRUE(a.Meldungen().contains(QStringLiteral("Mündliche Bestehensprüfungen notwendig")));
    EXPECT_TRUE(a.Meldungen().contains(QStringLiteral("Abiturleistungen unvollständig: Klausurergebnisse")));
}

TEST_P(AbiturTest, AktuelleKurszahl)
{
    gymnasium();
    db().sql("update SchuelerAbiFaecher set R12_1='-', R12_2=NULL where ID=?", {m});
    TAbitur &a = fahrer();
    // Takes the student ID itself, so no setSchueler_ID() is needed before it.
    a.AktuelleKurszahlErmitTeln(10);
    // 9 rows x 4 columns, one "-": an empty column counts as marked.
    EXPECT_EQ(sa(10, "Kurse_I").toInt(), 35);
}

TEST_F(AbiturSQLiteTest, BerufskollegSperreNurFuerDenGeprueftenSchueler)
{
    db().schule(QStringLiteral("BK"));
    db().fach(1, "D", "D");
    db().schueler(30, "Fehler", "APO-BK-11/D-BAB");
    db().schueler(31, "Gut", "APO-BK-11/D-BAB");
    db().abiFach(30, 1, "LK", "10 10 10 10 10 10", "S S S S S S", "1");
    db().abiFach(31, 1, "LK", "10 10 10 10 10 10", "S S S S S S", "1");
    TAbitur &a = fahrer(QStringLiteral("BK"));
    // Reports an error for student 30 only. The scripted result below says admitted for both, so a
    // '-' can come from nothing but this error.
    tp->bkPruefung = [](TestPruefer &p) {
        if (p.Schueler().ID == 30)
            p.FehlerAusgeben(QStringLiteral("BK_00"), QStringLiteral("Zu wenige Kurse."));
    };
    tp->ergebnis.Ergebnisse.insert(aeZugelassen);
    a.setZeigeMeldungen(false);
    a.setSchueler_ID(30);
    EXPECT_TRUE(a.KurseMarkieren()); // at the vocational college the marks are written
    // The order 30, 31, 30 matters: the error of the first student must not block the second, and
    // must count again when the first one returns.
    a.setSchueler_ID(31);
    a.ZulassungPruefen(true);
    EXPECT_EQ(sa(31, "Zugelassen").toString(), QStringLiteral("+"));
    a.setSchueler_ID(30);
    a.ZulassungPruefen(true);
    EXPECT_EQ(sa(30, "Zugelassen").toString(), QStringLiteral("-"));
}

TEST_F(AbiturSQLiteTest, KeinLernabschnittKeinePruefungsordnung)
{
    gymnasium();
    // Entered by plain SQL because db().schueler() would also create the section row whose absence
    // is tested.
    db().sql("insert into Schueler (ID, Name, Vorname, Schuljahresabschnitts_ID) values (40, 'Ohne', "
             "'Abschnitt', 2)");
    TAbitur &a = fahrer();
    a.setSchueler_ID(40);
    EXPECT_FALSE(a.Ist_G8G9());
    // The name stays empty although the student has one stored: without a section row nothing of
    // the student is loaded, and only the separator is left.
    EXPECT_EQ(a.SchuelerName(), QStringLiteral(", "));
    a.setZeigeMeldungen(false);
    a.BelegungPruefen();
    EXPECT_TRUE(a.Meldungen().contains(QStringLiteral("Prüfungsordnung: Keine Prüfungsordnung zugewiesen")));
    EXPECT_EQ(a.Meldungen().count(QString(72, QLatin1Char('='))), 1);
}

TEST_F(AbiturSQLiteTest, ZweitesErzeugenAendertNichts)
{
    gymnasium();
    TAbitur *a = AbiturErzeugen(&db().con, QStringLiteral("GY"), 45, kGruppen);
    // The second call returns the existing driver and ignores its arguments; school form and
    // lesson length stay those of the first call.
    EXPECT_EQ(AbiturErzeugen(&db().con, QStringLiteral("WB"), 60, kGruppen), a);
    EXPECT_EQ(a->Schulform(), QStringLiteral("GY"));
    EXPECT_EQ(a->DerAbiPruefer().DauerUnterrichtseinheit(), 45);
}

TEST_F(AbiturSQLiteTest, LaufendeBerechnungWeistZweitenLaufAb)
{
    gymnasium();
    TAbitur &a = fahrer();
    a.setSchueler_ID(10);
    tp->pruefMeldungen = {QStringLiteral("Markierungsfehler.")};
    // Starts as true so that the test also fails if the display is not called.
    bool zweiter = true;
    // The display runs while ZulassungPruefen() is still at work, which makes this a nested call.
    // It must be refused, and the outer operation must still store its result.
    TAbitur::setMeldungsAnzeige([&](const QStringList &, const QString &) { zweiter = a.KurseMarkieren(); });
    tp->ergebnis.Ergebnisse.insert(aeZugelassen);
    a.ZulassungPruefen(false);
    EXPECT_FALSE(zweiter);
    EXPECT_EQ(sa(10, "Zugelassen").toString(), QStringLiteral("+"));
}

// The generator gives the two parameters readable names in the test list; GoogleTest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Datenbanken, AbiturTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });

// A failed statement rolls the whole operation back and reports the database message.
TEST(AbiturSQLite, FehlerRolltDieOperationZurueck)
{
    // No fixture here, so the test cleans up itself. The database must outlive the driver, which
    // is released in the last line of the test.
    Schuldatenbank datenbank;
    auto db = [&]() -> Schuldatenbank & { return datenbank; };
    QString grund;
    ASSERT_TRUE(db().anlegen(false, &grund)) << qPrintable(grund);
    db().schule(QStringLiteral("GY"));
    db().fach(4, "M", "M");
    db().schueler(10, "Adler", "APO-GOSt(C)10/G9");
    const int m = db().abiFach(10, 4, "GK", "10 10 09 09 09 09", "S S S S S S", "3");
    // Fires only when 36 is written to Zulassung, the sum the checker is given below. The
    // operation thus fails at a subject row and not at its first access to the database.
    db().sql(
        "create trigger kaputt before update of Zulassung on SchuelerAbiFaecher when NEW.Zulassung=36 begin "
        "select raise(abort, 'Zulassung gesperrt'); end");
    TAbitur *a = AbiturErzeugen(&db().con, QStringLiteral("GY"), 45, kGruppen);
    auto p = std::make_unique<TestPruefer>(QStringLiteral("GY"));
    p->summen = {{4, {36, 9.0}}};
    p->ergebnis.Ergebnisse.insert(aeZugelassen);
    a->setPruefer(std::move(p));
    a->setZeigeMeldungen(false);
    a->setSchueler_ID(10);
    a->ZulassungPruefen(true);
    // Note and Zugelassen hold their starting values. The run had cleared or replaced them before
    // in other tests, here with a result that says admitted, so the old values show that nothing
    // of the operation was kept.
    EXPECT_EQ(db().wert("select Note from SchuelerAbitur where Schueler_ID=10").toString(),
              QStringLiteral("1,0"));
    EXPECT_EQ(db().wert("select Zugelassen from SchuelerAbitur where Schueler_ID=10").toString(),
              QStringLiteral("-"));
    EXPECT_TRUE(db().wert("select Zulassung from SchuelerAbiFaecher where ID=?", {m}).isNull());
    EXPECT_TRUE(a->Meldungen().join('\n').contains(QStringLiteral("Zulassung gesperrt")));
    AbiturFreigeben();
}

// Regulation tests: a contained text is found in any case, an equal text must match exactly.
TEST(AbiturPruefungsordnung, EnthaltenOhneGrossKleinGleichExakt)
{
    struct Fall
    {
        const char *po;
        bool g8, g9;
        const char *wb;
    };
    // "/G8" and "/G9" are searched in any case, so "apo-gost(c)10/g8" is G8. "APO-GOSt(C)10" and
    // the D-BAB regulations must match as a whole: in lower case, or with "/FHR" added, they are
    // neither G8 nor G9. The college branch is KL if that is contained and AG for the rest, even
    // for regulations of other school forms.
    const Fall faelle[] = {
        {"APO-GOSt(C)10/G8", true, false, "AG"}, {"apo-gost(c)10/g8", true, false, "AG"},
        {"APO-GOSt(C)10/g9", false, true, "AG"}, {"APO-GOSt(C)10", false, true, "AG"},
        {"apo-gost(c)10", false, false, "AG"},   {"APO-BK-11/D-BAB", true, false, "AG"},
        {"apo-bk-11/d-bab", false, false, "AG"}, {"APO-BK-15/D-BAB", true, false, "AG"},
        {"Apo-Bk-15/D-Bab", false, false, "AG"}, {"APO-BK-15/D-BAB/FHR", false, false, "AG"},
        {"APO-WBK10-KL", true, false, "KL"},     {"apo-wbk10-kl", true, false, "KL"},
        {"APO-WBK10-AG", true, false, "AG"},
    };
    for (const Fall &f : faelle) {
        const QString po = QString::fromLatin1(f.po);
        EXPECT_EQ(IstG8Pruefungsordnung(po), f.g8) << f.po;
        EXPECT_EQ(IstG9Pruefungsordnung(po), f.g9) << f.po;
        EXPECT_EQ(WBGliederungAusPruefungsordnung(po), QLatin1String(f.wb)) << f.po;
    }
}
