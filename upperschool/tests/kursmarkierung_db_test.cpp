// The course marking through the Abitur driver on a real school database (SQLite file and the
// MariaDB test server): the driver loads the student, the checker marks, the driver writes R12_1
// to R13_2.

#include <QMap>
#include <QString>
#include <QTextStream>
#include <algorithm>

#include <gtest/gtest.h>

#include "upperschool/abitur.h"
#include "upperschool/app/abiturbefehle.h"
#include "upperschool/farelmessenger.h"
#include "upperschool/tests/schuldatenbank.h"

using namespace upperschool;
using namespace upperschool::test;

namespace {

const QMap<QString, QString> kMarkierGruppen = {{"D", "D"},   {"E", "FS"},  {"F6", "FS"}, {"M", "M"},
                                                {"BI", "NW"}, {"CH", "NW"}, {"GE", "GS"}, {"SW", "GS"},
                                                {"KR", "RE"}, {"SP", "SP"}, {"KU", "MS"}, {"PL", "GS"}};

class KursmarkierungDB : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QString grund;
        if (!m_db.anlegen(GetParam(), &grund)) {
            if (grund.startsWith(QLatin1String("TESSIL_MARIADB")))
                GTEST_SKIP() << qPrintable(grund);
            FAIL() << qPrintable(grund);
        }
    }
    void TearDown() override
    {
        AbiturFreigeben();
        destroyFarelMessenger();
    }

    // The typical student of the checker tests as database rows; returns the row IDs per subject.
    QMap<QString, int> typisch(const char *deutsch = "10 10 11 12 10 13",
                               const char *englisch = "10 10 9 10 8 11")
    {
        m_db.schule(QStringLiteral("GY"));
        struct Zeile
        {
            const char *krz, *stat;
            bool sprache;
            const char *kursart, *punkte, *sm, *abi;
        };
        const Zeile zeilen[] = {
            {"D", "D", false, "LK", deutsch, "S S S S S S", "1"},
            {"E", "E", true, "LK", englisch, "S S S S S S", "2"},
            {"F", "F6", true, "GK", "10 10 7 8 9 6", "S S S S S M", ""},
            {"M", "M", false, "GK", "10 10 10 9 11 12", "S S S S S S", "3"},
            {"GE", "GE", false, "GK", "10 10 12 11 13 12", "S S S S S M", "4"},
            {"BI", "BI", false, "GK", "10 10 8 9 7 10", "S S S S S M", ""},
            {"CH", "CH", false, "GK", "10 10 5 6 - -", "M M M M - -", ""},
            {"KU", "KU", false, "GK", "10 10 13 12 - -", "M M M M - -", ""},
            {"SW", "SW", false, "GK", "10 10 9 8 10 9", "M M M M M M", ""},
            {"KR", "KR", false, "GK", "10 10 11 10 12 13", "M M M M M M", ""},
            {"SP", "SP", false, "GK", "10 10 12 13 14 12", "M M M M M M", ""},
            {"PL", "PL", false, "GK", "- - - - 10 11", "- - - - M M", ""},
        };
        m_db.schueler(10, QStringLiteral("Adler"), QStringLiteral("APO-GOSt(C)10/G9"));
        m_db.sql(
            QStringLiteral("insert into SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ASDJahrgangVon, "
                           "ReihenfolgeNr) values (1, 10, 'E', '05', 1), (2, 10, 'F', '06', 2)"));
        QMap<QString, int> ids;
        int fachId = 0;
        for (const Zeile &z : zeilen) {
            m_db.fach(++fachId, QString::fromLatin1(z.krz), QString::fromLatin1(z.stat), z.sprache);
            ids.insert(QString::fromLatin1(z.krz),
                       m_db.abiFach(10, fachId, QString::fromLatin1(z.kursart), QString::fromLatin1(z.punkte),
                                    QString::fromLatin1(z.sm), QString::fromLatin1(z.abi)));
        }
        return ids;
    }

    QString marken(int id)
    {
        QString out;
        for (const char *s : {"R12_1", "R12_2", "R13_1", "R13_2"}) {
            const QVariant v = m_db.wert(
                QStringLiteral("select %1 from SchuelerAbiFaecher where ID=?").arg(QLatin1String(s)), {id});
            out += v.isNull() ? QStringLiteral("_") : v.toString();
        }
        return out;
    }

    Schuldatenbank m_db;
};

} // namespace

// The markings worked out by hand for the checker's typical student (see kursmarkierung_test.cpp),
// now read from the database and written back by the driver.
TEST_P(KursmarkierungDB, FahrerSchreibtDieMarkierung)
{
    const QMap<QString, int> ids = typisch();
    createFarelMessenger();
    TAbitur *a = AbiturErzeugen(&m_db.con, QStringLiteral("GY"), 45, kMarkierGruppen);
    a->setZeigeMeldungen(false);
    a->setBelegungSFehlerIgnorieren(true);
    a->setSchueler_ID(10);
    EXPECT_TRUE(a->KurseMarkieren()) << qPrintable(a->Meldungen().join('\n'));
    const QMap<QString, QString> erwartet{{"D", "++++"},  {"E", "++++"},  {"F", "--++"},  {"M", "++++"},
                                          {"GE", "++++"}, {"BI", "++++"}, {"CH", "----"}, {"KU", "++--"},
                                          {"SW", "--++"}, {"KR", "++++"}, {"SP", "++++"}, {"PL", "---+"}};
    for (auto it = erwartet.cbegin(); it != erwartet.cend(); ++it)
        EXPECT_EQ(marken(ids.value(it.key())), it.value()) << qPrintable(it.key());
    EXPECT_FALSE(a->DerAbiPruefer().Abbruch());
}

// The command's "markieren --baum" lists the search tree as the marking's search left it: its header,
// the root and the nodes of the runs, the best of them with its result. The marking resets the tree
// afterwards; printed from there, only the header had stood under "Suchbaum:".
TEST_P(KursmarkierungDB, DerBefehlZeigtDenSuchbaumDerMarkierung)
{
    typisch();
    createFarelMessenger();
    TAbitur *a = AbiturErzeugen(&m_db.con, QStringLiteral("GY"), 45, kMarkierGruppen);
    QString text;
    QTextStream out(&text);
    ASSERT_TRUE(AbiturBefehlAusfuehren(*a, m_db.con, AbiturBefehl::Markieren, {10}, {false, true}, out));
    out.flush();
    ASSERT_TRUE(text.contains(QStringLiteral("\nMarkierungen übernommen\n"))) << qPrintable(text);
    const QStringList baum = text.section(QStringLiteral("Suchbaum:\n"), 1)
                                 .section(QStringLiteral("Meldungen:"), 0, 0)
                                 .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(baum.size(), 3) << qPrintable(text);
    EXPECT_TRUE(baum[0].startsWith(QStringLiteral("  Zähler;Durchlauf;Node_ID;"))) << qPrintable(baum[0]);
    EXPECT_TRUE(baum[1].startsWith(QStringLiteral("  1;"))) << qPrintable(baum[1]);
    // a complete run carries its result in the last column
    EXPECT_TRUE(std::any_of(baum.cbegin() + 1, baum.cend(), [](const QString &z) {
        return !z.section(u';', 14).isEmpty();
    })) << qPrintable(text);
}

// Four LK half-years below 5 points: the driver shows the reason and writes no marks.
TEST_P(KursmarkierungDB, VierLKDefiziteSchreibenNichts)
{
    const QMap<QString, int> ids = typisch("10 10 4 3 10 10", "10 10 9 4 4 11");
    createFarelMessenger();
    TAbitur *a = AbiturErzeugen(&m_db.con, QStringLiteral("GY"), 45, kMarkierGruppen);
    a->setZeigeMeldungen(false);
    a->setBelegungSFehlerIgnorieren(true);
    a->setSchueler_ID(10);
    EXPECT_FALSE(a->KurseMarkieren());
    EXPECT_TRUE(a->Meldungen().contains(QStringLiteral(
        "Keine Zulassung, da die Anzahl der Defizite im Leistungskursbereich überschritten ist.")))
        << qPrintable(a->Meldungen().join('\n'));
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        EXPECT_EQ(marken(it.value()), QStringLiteral("----")) << qPrintable(it.key());
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, KursmarkierungDB, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });
