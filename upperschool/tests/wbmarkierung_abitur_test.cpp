// The evening-school marking through the Abitur driver on a real school database (SQLite file and
// the MariaDB test server): the marks the driver writes into SchuelerAbiFaecher.

#include <gtest/gtest.h>

#include "upperschool/abitur.h"
#include "upperschool/farelmessenger.h"
#include "upperschool/tests/schuldatenbank.h"

using namespace upperschool;
using namespace upperschool::test;

namespace {

// Subject key to subject group, handed to AbiturErzeugen as its last argument. PX, the key of the
// project course in the college test, has no entry here.
const QMap<QString, QString> kWBGruppen = {{"D", "D"},   {"E", "FS"},  {"F", "FS"},  {"M", "M"},
                                           {"GW", "GS"}, {"BI", "NW"}, {"PH", "NW"}, {"KU", "MS"},
                                           {"KR", "RE"}, {"SW", "GS"}};

// The parameter picks the backend, false for SQLite and true for the MariaDB server, so the same
// expectations hold for both.
class WBAbiturTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QString grund;
        if (!m_db.anlegen(GetParam(), &grund)) {
            // A reason that begins with TESSIL_MARIADB skips the test, any other one fails it. The
            // test body runs in neither case, but TearDown does, then without a driver having been
            // created.
            if (grund.startsWith(QLatin1String("TESSIL_MARIADB")))
                GTEST_SKIP() << qPrintable(grund);
            FAIL() << qPrintable(grund);
        }
    }
    void TearDown() override
    {
        // Released in reverse order of creation, the driver before the messenger. The message
        // display is static state of TAbitur and is emptied so that it does not reach into the
        // next test.
        AbiturFreigeben();
        destroyFarelMessenger();
        TAbitur::setMeldungsAnzeige({});
    }
    // Joins the four mark columns in the order Q1.1 to Q2.2, for example "++--". The column name
    // is put into the text because a bound parameter cannot stand for an identifier. An empty
    // column adds nothing, so the string gets shorter than four and the comparison fails.
    QString marken(int id)
    {
        QString out;
        for (const char *s : {"R12_1", "R12_2", "R13_1", "R13_2"})
            out +=
                m_db.wert(
                        QStringLiteral("select %1 from SchuelerAbiFaecher where ID=?").arg(QLatin1String(s)),
                        {id})
                    .toString();
        return out;
    }

    Schuldatenbank m_db;
};

} // namespace

// The evening-grammar student of the marking table, read from the database: the deficit fill-up
// takes F Q2.2, so F is marked in every half-year, KU only in Q1.1 and PH nowhere.
TEST_P(WBAbiturTest, AbendgymnasiumSchreibtDieMarken)
{
    m_db.schule(QStringLiteral("WB"), 60);
    const char *faecher[] = {"D", "E", "F", "M", "GW", "BI", "PH", "KU"};
    // The ids run from 1 in the order of the list, which is what the first number of each row
    // below refers to. The last argument is true for E and F.
    for (int i = 0; i < 8; ++i)
        m_db.fach(i + 1, QString::fromLatin1(faecher[i]), QString::fromLatin1(faecher[i]), i == 1 || i == 2);
    m_db.schueler(10, QStringLiteral("Abend"), QStringLiteral("APO-WBK10-AG"));
    m_db.sql(QStringLiteral("insert into SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ASDJahrgangVon, "
                            "ReihenfolgeNr) values (1, 10, 'E', '05', 1), (2, 10, 'F', '11', 2)"));
    // The strings punkte and sm hold six entries from EF.1 to Q2.2, with "-" for no course;
    // erwartet covers the four Q half-years.
    struct Zeile
    {
        int fach;
        const char *kursart, *punkte, *sm, *abi, *erwartet;
    };
    const Zeile zeilen[] = {
        {1, "LK", "10 10 10 10 10 10", "S S S S S S", "1", "++++"},
        {2, "LK", "10 10 08 08 08 08", "S S S S S S", "2", "++++"},
        {3, "GK", "10 10 09 09 09 08", "S S S S S S", "", "++++"},
        {4, "GK", "10 10 04 09 09 09", "S S S S S S", "3", "++++"},
        {5, "GK", "10 10 04 04 04 04", "S S S S S M", "4", "++++"},
        {6, "GK", "10 10 12 11 - -", "M M M M - -", "", "++--"},
        {7, "GK", "10 10 06 06 06 06", "M M M M M M", "", "----"},
        {8, "GK", "10 10 13 04 04 04", "M M M M M M", "", "+---"},
    };
    // Filled in row order, so that ids[i], zeilen[i] and faecher[i] belong to the same subject.
    std::vector<int> ids;
    for (const Zeile &z : zeilen)
        ids.push_back(m_db.abiFach(10, z.fach, QString::fromLatin1(z.kursart), QString::fromLatin1(z.punkte),
                                   QString::fromLatin1(z.sm), QString::fromLatin1(z.abi)));

    createFarelMessenger();
    TAbitur *a = AbiturErzeugen(&m_db.con, QStringLiteral("WB"), 60, kWBGruppen);
    a->setBelegungSFehlerIgnorieren(true);
    a->setSchueler_ID(10);
    EXPECT_TRUE(a->KurseMarkieren()) << qPrintable(a->Meldungen().join(QLatin1Char('\n')));
    // The test passes AG nowhere but in the student's regulation APO-WBK10-AG, so this shows that
    // the student was really read.
    EXPECT_EQ(a->DerAbiPruefer().Gliederung(), QStringLiteral("AG"));
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(marken(ids[i]), QString::fromLatin1(zeilen[i].erwartet)) << faecher[i];
}

// The college student of the marking table with SW at 5 points, read from the database with its
// weekly hours. In 45-minute lessons field II (12 hours from GW) needs SW Q1.1 and Q1.2; in 60-minute
// lessons 12 hours count as 16 and the fill-up takes BI instead. Both times the run with the project
// course wins.
TEST_P(WBAbiturTest, KollegMitWochenstundenAusDerDatenbank)
{
    m_db.schule(QStringLiteral("WB"), 45);
    const char *faecher[] = {"D", "E", "F", "M", "GW", "KR", "PH", "BI", "SW", "KU", "PK"};
    // PK is the one subject whose two keys differ: its second key is PX.
    for (int i = 0; i < 11; ++i)
        m_db.fach(i + 1, QString::fromLatin1(faecher[i]), QString::fromLatin1(i == 10 ? "PX" : faecher[i]),
                  i == 1 || i == 2);
    m_db.schueler(20, QStringLiteral("Kolleg"), QStringLiteral("APO-WBK10-KL"));
    m_db.sql(QStringLiteral("insert into SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ASDJahrgangVon, "
                            "ReihenfolgeNr) values (1, 20, 'E', '05', 1), (2, 20, 'F', '11', 2)"));
    struct Zeile
    {
        int fach;
        const char *kursart, *punkte, *sm, *abi;
        int w;
        const char *bei45, *bei60;
    };
    // Both columns add up to 28 marked courses: the two of SW at 45 minutes are replaced by the
    // two of BI at 60.
    const Zeile zeilen[] = {
        {1, "LK", "10 10 10 10 10 10", "S S S S S S", "1", 4, "++++", "++++"},
        {2, "LK", "10 10 10 10 10 10", "S S S S S S", "2", 4, "++++", "++++"},
        {3, "GK", "10 10 09 09 09 09", "S S S S S S", "", 3, "++++", "++++"},
        {4, "GK", "10 10 10 10 10 10", "S S S S S S", "3", 4, "++++", "++++"},
        {5, "GK", "10 10 10 10 10 10", "S S S S S M", "4", 3, "++++", "++++"},
        {6, "GK", "10 10 11 - - -", "M M M - - -", "", 2, "----", "----"},
        {7, "GK", "10 10 09 09 11 12", "M M M M M M", "", 2, "++++", "++++"},
        {8, "GK", "- - 07 07 - -", "- - M M - -", "", 2, "----", "++--"},
        {9, "GK", "10 10 05 05 05 05", "M M M M M M", "", 2, "++--", "----"},
        {10, "GK", "10 10 03 03 03 03", "M M M M M M", "", 2, "----", "----"},
        {11, "PJK", "- - 10 10 - -", "- - M M - -", "", 2, "++--", "++--"},
    };
    std::vector<int> ids;
    for (const Zeile &z : zeilen) {
        const int id = m_db.abiFach(20, z.fach, QString::fromLatin1(z.kursart), QString::fromLatin1(z.punkte),
                                    QString::fromLatin1(z.sm), QString::fromLatin1(z.abi));
        // The hours go into all four Q columns, even where the subject has no course, as with BI
        // in Q2.1 and Q2.2.
        m_db.sql(
            QStringLiteral("update SchuelerAbiFaecher set W12_1=?, W12_2=?, W13_1=?, W13_2=? where ID=?"),
            {z.w, z.w, z.w, z.w, id});
        ids.push_back(id);
    }
    // Both lengths run on the same rows. The second run finds the marks of the first and has to
    // replace them, for example "++--" of SW by "----".
    for (const int dauer : {45, 60}) {
        AbiturFreigeben();
        destroyFarelMessenger();
        createFarelMessenger();
        // The school was created with 45 minutes and stays so; the 60-minute expectations rest on
        // the length passed here.
        TAbitur *a = AbiturErzeugen(&m_db.con, QStringLiteral("WB"), dauer, kWBGruppen);
        a->setBelegungSFehlerIgnorieren(true);
        a->setSchueler_ID(20);
        EXPECT_TRUE(a->KurseMarkieren()) << dauer << qPrintable(a->Meldungen().join(QLatin1Char('\n')));
        EXPECT_EQ(a->DerAbiPruefer().Gliederung(), QStringLiteral("KL"));
        for (size_t i = 0; i < ids.size(); ++i) {
            // KR left the marking (one half-year only): its marks are only reset.
            const char *erwartet = dauer == 45 ? zeilen[i].bei45 : zeilen[i].bei60;
            EXPECT_EQ(marken(ids[i]), QString::fromLatin1(erwartet)) << faecher[i] << " bei " << dauer;
        }
    }
}

// The generator gives the test names a readable ending, SQLite or MariaDB, in place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, WBAbiturTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? "MariaDB" : "SQLite";
                         });
