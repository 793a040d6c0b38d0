// The prognosis wrapper over a real SQLite table as the what-if dialog's data: mapping of the
// subject rows, extra slots, result, re-examination names and the lookups per row.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "rules/pm2wrapper.h"

using namespace rules;

namespace {

struct ZeileDaten
{
    const char *fach;
    QVariant note;
    const char *kursart, *intern, *gruppe, *name;
};

class PM2WrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = m_dir.filePath(QStringLiteral("prognose.sqlite"));
        p.options.insert(QStringLiteral("create"), true);
        ASSERT_TRUE(m_conn.open(p)) << m_conn.lastErrorText().toStdString();
        ASSERT_TRUE(
            m_conn.execute(QStringLiteral("CREATE TABLE Noten (ID INTEGER PRIMARY KEY, Fach TEXT, Note TEXT, "
                                          "Kursart TEXT, FachIntern TEXT, Fachgruppe TEXT, FachName TEXT)")));
    }

    void Zeilen(std::initializer_list<ZeileDaten> zeilen)
    {
        ASSERT_TRUE(m_conn.execute(QStringLiteral("DELETE FROM Noten")));
        for (const ZeileDaten &z : zeilen) {
            ASSERT_TRUE(m_conn.execute(
                QStringLiteral(
                    "INSERT INTO Noten (Fach, Note, Kursart, FachIntern, Fachgruppe, FachName) VALUES "
                    "(?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(z.fach), z.note, QString::fromUtf8(z.kursart), QString::fromUtf8(z.intern),
                 QString::fromUtf8(z.gruppe), QString::fromUtf8(z.name)}))
                << m_conn.lastErrorText().toStdString();
        }
        m_query = std::make_unique<db::Query>(&m_conn);
        m_query->setSql(QStringLiteral("SELECT * FROM Noten ORDER BY ID"));
        ASSERT_TRUE(m_query->open());
    }

    std::unique_ptr<TPM2Wrapper> Wrapper(bool html = true)
    {
        auto w = std::make_unique<TPM2Wrapper>(m_query.get(), html);
        w->PrognoseBerechnung().setUhr([] { return QDateTime(QDate(2026, 6, 19), QTime(9, 5, 7)); });
        w->setNachname("Muster");
        w->setVorname("Mia");
        w->setJahrgang("09");
        return w;
    }

    QTemporaryDir m_dir;
    db::Connection m_conn;
    std::unique_ptr<db::Query> m_query;
};

} // namespace

TEST_F(PM2WrapperTest, FaecherZuordnen)
{
    Zeilen({
        {"D", "3", "E", "D1", "DE", "Deutsch"},
        {"D", "4", "ZK", "D2", "DE", "Deutsch Förder"}, // second D with a course kind not allowed
        {"E", "2-", "G", "E1", "FS", "Englisch"},       // foreign language: letter E
        {"M", "4", "E", "M1", "MA", "Mathematik"},
        {"IF", "3", "wp1", "IF1", "WP", "Informatik"},  // course kind WP in any case: WPU
        {"KR", "2", "", "KR1", "RE", "Kath. Religion"}, // religious education: RePP
        {"F", "3", "", "F1", "FS", "Französisch"},      // no prognosis code: extra foreign language
        {"SP", QVariant(), "", "SP1", "SP", "Sport"},   // no grade: skipped
        {"KU", "2", "", "KU1", "KU", "Kunst"},
        {"BI", "3", "", "BI1", "NW", "Biologie"},
    });
    auto w = Wrapper();
    w->Ausfuehren();
    const struct
    {
        const char *intern, *pm2, *gruppe;
    } erwartet[] = {{"D1", "D", "HF"},     {"E1", "E", "HF"},   {"M1", "M", "HF"},   {"IF1", "WPU", "HF"},
                    {"KR1", "RePP", "SF"}, {"D2", "EF1", "EF"}, {"F1", "EF2", "EF"}, {"KU1", "KU", "SF"},
                    {"sp1", "", ""},       {"bi1", "BI", "NW"}};
    for (const auto &e : erwartet) {
        EXPECT_EQ(w->PM2Fach(e.intern), QString::fromUtf8(e.pm2)) << e.intern;
        EXPECT_EQ(w->PM2Fachgruppe(e.intern), QString::fromUtf8(e.gruppe)) << e.intern;
    }
    tPrognoseBerechnung &p = w->PrognoseBerechnung();
    EXPECT_EQ(p.GetFach(1).NoteOrg, "3");
    EXPECT_EQ(p.GetFach(1).NiveauOrg, "E");
    EXPECT_EQ(p.GetFach(2).Note, "2-");
    EXPECT_EQ(p.GetFach(2).Niveau, "G");
    EXPECT_EQ(p.GetFach(4).Niveau, "");
    EXPECT_EQ(p.GetFach(26).Note, "3");
    EXPECT_EQ(p.GetFach(26).Niveau, ""); // extra subjects carry no level
    EXPECT_EQ(p.ZusaetzlicheFS(), "EF2;EF2-Fach");
    // the additional foreign language is set aside for ESA, the other extra subject counts in FG2
    const QString bericht = w->EinzelProtokoll().join('\n');
    EXPECT_TRUE(bericht.contains("Ignoriere Fächer: LBNW,WP,LBAL,TC,HW,EF2-Fach<BR>"))
        << bericht.toStdString();
    EXPECT_TRUE(bericht.contains("KU(2),EF1(4)<BR>")) << bericht.toStdString();
    EXPECT_EQ(p.PruefOrdID(), 0);
    EXPECT_EQ(m_query->recNo(), 1); // the cursor is back on the first row

    // without the foreign language the next run has no additional foreign language left over
    ASSERT_TRUE(m_query->locate("FachIntern", "F1"));
    ASSERT_TRUE(m_query->remove());
    w->Ausfuehren();
    EXPECT_EQ(p.ZusaetzlicheFS(), "");
    EXPECT_EQ(w->PM2Fach("F1"), "");
}

TEST_F(PM2WrapperTest, ErgebnisUndNachpruefungsfaecher)
{
    Zeilen({
        {"D", "5", "", "D", "DE", "Deutsch"},
        {"M", "4", "", "M", "MA", "Mathematik"},
        {"E", "3", "G", "E", "FS", "Englisch"},
        {"IF", "5", "WP", "IF", "WP", "Informatik"},
        {"KU", "5", "", "KU", "KU", "Kunst"},
        {"BI", "3", "", "BI", "NW", "Biologie"},
    });
    auto w = Wrapper(false);
    w->setGesamtnoteNW("4");
    w->setGesamtnoteGS("3");
    w->Ausfuehren();
    EXPECT_EQ(w->Ergebnis(), "OA");
    // grade 9: the ESA list names the subjects
    EXPECT_EQ(w->NPFaecher(), "Deutsch, Informatik, Kunst");
    EXPECT_EQ(w->EinzelProtokoll().value(0), "Name :Muster, Mia, (Jg:09)");
    EXPECT_EQ(w->EinzelProtokoll().value(1), "Prognose :OA");
    EXPECT_FALSE(w->EinzelProtokoll().join('\n').contains('<'));

    // grade 10 passes ESA at once; EESA is next and its list is named (no re-examination in D)
    w->setJahrgang("10");
    w->Ausfuehren();
    EXPECT_EQ(w->Ergebnis(), "ESA");
    EXPECT_EQ(w->NPFaecher(), "Informatik, Kunst");
}

TEST_F(PM2WrapperTest, RegelungsversionUndNeuerLauf)
{
    Zeilen({
        {"D", "3", "G", "D", "DE", "Deutsch"},
        {"E", "3", "E", "E", "FS", "Englisch"},
        {"M", "5", "E", "M", "MA", "Mathematik"},
        {"IF", "3", "WP", "IF", "WP", "Informatik"},
        {"BI", "3", "", "BI", "NW", "Biologie"},
        {"PH", "3", "G", "PH", "NW", "Physik"},
        {"GL", "4", "", "GL", "GL", "Gesellschaftslehre"},
        {"SP", "2", "", "SP", "SP", "Sport"},
        {"KU", "3", "", "KU", "KU", "Kunst"},
        {"PP", "2", "", "PP", "PP", "Praktische Philosophie"},
    });
    auto w = Wrapper();
    w->setJahrgang("10");
    w->setGesamtnoteNW("3");
    w->setPruefOrdnung("Gesamtschule apo-si20");
    w->Ausfuehren();
    EXPECT_EQ(w->PrognoseBerechnung().PruefOrdID(), 1);
    EXPECT_EQ(w->Ergebnis(), "MSA");
    EXPECT_EQ(w->PM2Fach("PP"), "RePP");
    EXPECT_TRUE(w->EinzelProtokoll().contains("<A href=\"APOVer\">APOVer</A>   : <B>APO-SI20</B>"));

    // the caller changes a grade in its table; the next run reads it again
    m_query->locate("FachIntern", "M");
    m_query->edit();
    m_query->fieldByName("Note")->setValue("4");
    ASSERT_TRUE(m_query->post());
    w->setPruefOrdnung(QString());
    w->Ausfuehren();
    EXPECT_EQ(w->PrognoseBerechnung().PruefOrdID(), 0);
    EXPECT_EQ(w->Ergebnis(), "MSA");
    EXPECT_EQ(m_query->recNo(), 1);
}
