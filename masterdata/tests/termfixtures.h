#pragma once

// Small school databases for the term-change tests: terms (also with a gap), grade levels of
// the school forms GY, G, S and BK with follow-up levels, branches and terms left, classes with
// follow-up class names, students with a main section carrying each promotion mark, and
// teachers' term data with side rows. Every row is inserted with bound values and the database
// gives its ID. Works on SQLite and MariaDB alike.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/schema/schemadescription.h"
#include "server/testsupport/schematestdatabase.h"

namespace termfix {

enum class Form { GY, G, S, BK };

// The school form's abbreviation as stored in EigeneSchule.SchulformKrz.
inline QString formKrz(Form form)
{
    switch (form) {
    case Form::GY:
        return QStringLiteral("GY");
    case Form::G:
        return QStringLiteral("G");
    case Form::S:
        return QStringLiteral("S");
    case Form::BK:
        return QStringLiteral("BK");
    }
    return {};
}

// One grade level of a fixture: `folge` names the follow-up level by InternKrz (empty: none).
struct Level
{
    QString intern, asd, folge, sgl, sek;
    int rest = 0;
};

// The grade levels of a school form, in Sortierung order.
//  GY: 05..10, EF, Q1, Q2 (branch "***").
//  G:  E1, E2, E3, 03, 04; E2 moves on to 03, E3 is the repeated entry year also leading to 03.
//  S:  E1, E2, E3, 03..10 and "8x", a level without a follow-up level between 08 and 09.
//  BK: A01 (trade classes, three years) and C01 (three years); the last year has one term left.
inline QList<Level> levels(Form form)
{
    switch (form) {
    case Form::GY:
        return {{"05", "05", "06", "***", "SI", 18},   {"06", "06", "07", "***", "SI", 16},
                {"07", "07", "08", "***", "SI", 14},   {"08", "08", "09", "***", "SI", 12},
                {"09", "09", "10", "***", "SI", 10},   {"10", "10", "EF", "***", "SI", 8},
                {"EF", "EF", "Q1", "***", "SII-1", 6}, {"Q1", "Q1", "Q2", "***", "SII-2", 4},
                {"Q2", "Q2", "", "***", "SII-3", 2}};
    case Form::G:
        return {{"E1", "E1", "E2", "***", "Pr", 8},
                {"E2", "E2", "03", "***", "Pr", 6},
                {"E3", "E3", "03", "***", "Pr", 6},
                {"03", "03", "04", "***", "Pr", 4},
                {"04", "04", "", "***", "Pr", 2}};
    case Form::S:
        return {{"E1", "E1", "E2", "***", "Pr", 20}, {"E2", "E2", "03", "***", "Pr", 18},
                {"E3", "E3", "03", "***", "Pr", 18}, {"03", "03", "04", "***", "Pr", 16},
                {"04", "04", "05", "***", "Pr", 14}, {"05", "05", "06", "***", "SI", 12},
                {"06", "06", "07", "***", "SI", 10}, {"07", "07", "08", "***", "SI", 8},
                {"08", "08", "09", "***", "SI", 6},  {"8x", "8x", "", "***", "SI", 6},
                {"09", "09", "10", "***", "SI", 4},  {"10", "10", "", "***", "SI", 2}};
    case Form::BK:
        return {{"A01-1", "01", "A01-2", "A01", "SII-BK", 5}, {"A01-2", "02", "A01-3", "A01", "SII-BK", 3},
                {"A01-3", "03", "", "A01", "SII-BK", 1},      {"C01-1", "01", "C01-2", "C01", "SII-BK", 5},
                {"C01-2", "02", "C01-3", "C01", "SII-BK", 3}, {"C01-3", "03", "", "C01", "SII-BK", 1}};
    }
    return {};
}

// The promotion marks, and the empty mark as "".
inline QStringList allMarks()
{
    return {"V", "VP", "VN", "VV", "BE", "FR", "N", "NP", "A", ""};
}

// Builds rows into one open school database.
class Builder
{
public:
    explicit Builder(db::Connection &c) : m_c(c) {}

    db::Connection &conn() { return m_c; }

    // Inserts one row and returns the ID the database gave it (0 after a failure, which fails
    // the test).
    int insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        auto st = m_c.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        if (!st) {
            ADD_FAILURE() << table.toStdString() << ": " << m_c.lastErrorText().toStdString();
            return 0;
        }
        st->bindAll(values);
        if (!st->exec()) {
            ADD_FAILURE() << table.toStdString() << ": " << st->error().message.toStdString();
            return 0;
        }
        return int(st->lastInsertId());
    }

    // Terms: inserted unlinked; linkTerms() then chains all stored terms in (Jahr, Abschnitt)
    // order as the terms manager would.
    int term(int jahr, int abschnitt)
    {
        return insert(QStringLiteral("Schuljahresabschnitte"), {"Jahr", "Abschnitt"}, {jahr, abschnitt});
    }
    void linkTerms()
    {
        db::ResultSet rs;
        ASSERT_TRUE(
            m_c.select(QStringLiteral("select ID from Schuljahresabschnitte order by Jahr, Abschnitt"), rs));
        for (int i = 0; i < rs.rows.size(); ++i) {
            const QVariant prev = i > 0 ? rs.rows.at(i - 1).at(0) : QVariant();
            const QVariant next = i + 1 < rs.rows.size() ? rs.rows.at(i + 1).at(0) : QVariant();
            ASSERT_TRUE(m_c.execute(QStringLiteral("update Schuljahresabschnitte set VorigerAbschnitt_ID=?, "
                                                   "FolgeAbschnitt_ID=? where ID=?"),
                                    {prev, next, rs.rows.at(i).at(0)}));
        }
    }
    // 2023/1, 2023/2 and 2025/1, linked: the year 2024 is missing.
    QList<int> termsWithGap()
    {
        QList<int> ids{term(2023, 1), term(2023, 2), term(2025, 1)};
        linkTerms();
        return ids;
    }

    // The own school's row (one row, ID by the database).
    int ownSchool(const QString &schulformKrz, int currentTerm, int anzJGS_Jahr = 1, int anzahlAbschnitte = 2)
    {
        return insert(QStringLiteral("EigeneSchule"),
                      {"SchulNr", "Bezeichnung1", "SchulformKrz", "Schuljahresabschnitts_ID", "AnzJGS_Jahr",
                       "AnzahlAbschnitte"},
                      {"123456", "Testschule", schulformKrz, currentTerm, anzJGS_Jahr, anzahlAbschnitte});
    }

    // The grade levels of a form with their follow-up links; IDs by InternKrz.
    QMap<QString, int> gradeLevels(Form form)
    {
        const QList<Level> list = levels(form);
        QMap<QString, int> ids;
        int sort = 0;
        for (const Level &l : list)
            ids[l.intern] = insert(QStringLiteral("EigeneSchule_Jahrgaenge"),
                                   {"InternKrz", "ASDJahrgang", "ASDBezeichnung", "SGL", "SekStufe",
                                    "Restabschnitte", "Sichtbar", "Sortierung", "IstChronologisch"},
                                   {l.intern, l.asd, QStringLiteral("Jahrgang ") + l.intern, l.sgl, l.sek,
                                    l.rest, "+", ++sort, "+"});
        for (const Level &l : list) {
            if (l.folge.isEmpty())
                continue;
            EXPECT_TRUE(m_c.execute(
                QStringLiteral("update EigeneSchule_Jahrgaenge set Folgejahrgang_ID=? where ID=?"),
                {ids.value(l.folge), ids.value(l.intern)}));
        }
        return ids;
    }

    // A branch row; at BK the branches A01 and C01.
    int branch(const QString &sgl, const QString &schulformKrz, int bkIndex = 0)
    {
        return insert(QStringLiteral("EigeneSchule_Schulformen"),
                      {"SGL", "SF_SGL", "Schulform", "BKIndex", "Sichtbar", "Sortierung"},
                      {sgl, schulformKrz + sgl, QStringLiteral("Gliederung ") + sgl,
                       bkIndex > 0 ? QVariant(bkIndex) : QVariant(), "+", 1});
    }

    // A trade class (vocational class of the dual system).
    int tradeClass(const QString &fks = QStringLiteral("101"), const QString &ap = QStringLiteral("01"))
    {
        return insert(QStringLiteral("EigeneSchule_Fachklassen"),
                      {"BKIndex", "BKIndexTyp", "FKS", "AP", "FKS_AP_SIM", "Kennung", "Bezeichnung",
                       "Sichtbar", "Sortierung"},
                      {10, "A01", fks, ap, fks + ap, QStringLiteral("10-%1-%2").arg(fks, ap),
                       "Fachinformatiker/-in", "+", 1});
    }

    struct ClassDef
    {
        QString klasse{};
        int jahrgangId = 0;
        QString fklasse{}; // follow-up class name, empty: none
        QString sichtbar = "+";
        int fachklasseId = 0;     // 0: none
        QVariant sommerSem{};     // NULL unless set
        QString asdSchulformNr{}; // branch, empty: none
    };
    int klasse(int sjaId, const ClassDef &k)
    {
        return insert(QStringLiteral("Klassen"),
                      {"Klasse", "ASDKlasse", "Bezeichnung", "Schuljahresabschnitts_ID", "Jahrgang_ID",
                       "FKlasse", "Sichtbar", "Fachklasse_ID", "SommerSem", "ASDSchulformNr", "Sortierung"},
                      {k.klasse, k.klasse, QStringLiteral("Klasse ") + k.klasse, sjaId,
                       k.jahrgangId > 0 ? QVariant(k.jahrgangId) : QVariant(), orNull(k.fklasse), k.sichtbar,
                       k.fachklasseId > 0 ? QVariant(k.fachklasseId) : QVariant(), k.sommerSem,
                       orNull(k.asdSchulformNr), ++m_classSort});
    }

    // A student (status 2: active) pointing to the term, class and grade level.
    int schueler(const QString &name, int sjaId, const QString &klasse, int jahrgangId, int status = 2)
    {
        return insert(
            QStringLiteral("Schueler"),
            {"Name", "Vorname", "Status", "Schuljahresabschnitts_ID", "Klasse", "Jahrgang_ID", "Geloescht"},
            {name, "Test", status, sjaId, klasse, jahrgangId > 0 ? QVariant(jahrgangId) : QVariant(), "-"});
    }

    struct SectionDef
    {
        int schuelerId = 0;
        int sjaId = 0;
        int klassenId = 0;
        int jahrgangId = 0;
        QString versetzungKrz{}; // empty: NULL
        int wechselNr = 0;
        int folgeklasseId = 0; // 0: none
        QString asdJahrgang{};
        QString sgl{}; // ASDSchulgliederung
        int fachklasseId = 0;
        int schulbesuchsjahre = 0; // 0: NULL
    };
    int section(const SectionDef &s)
    {
        int jahr = 0, abschnitt = 0;
        db::ResultSet rs;
        if (m_c.select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), rs,
                       {s.sjaId}) &&
            !rs.rows.isEmpty()) {
            jahr = rs.rows.at(0).at(0).toInt();
            abschnitt = rs.rows.at(0).at(1).toInt();
        }
        return insert(QStringLiteral("SchuelerLernabschnittsdaten"),
                      {"Schueler_ID", "Schuljahresabschnitts_ID", "Jahr", "Abschnitt", "WechselNr",
                       "Hochrechnung", "Klassen_ID", "Jahrgang_ID", "VersetzungKrz", "Folgeklasse_ID",
                       "ASDJahrgang", "ASDSchulgliederung", "Fachklasse_ID", "Schulbesuchsjahre",
                       "SemesterWertung", "Wiederholung"},
                      {s.schuelerId, s.sjaId, jahr, abschnitt, s.wechselNr, 0,
                       s.klassenId > 0 ? QVariant(s.klassenId) : QVariant(),
                       s.jahrgangId > 0 ? QVariant(s.jahrgangId) : QVariant(), orNull(s.versetzungKrz),
                       s.folgeklasseId > 0 ? QVariant(s.folgeklasseId) : QVariant(), orNull(s.asdJahrgang),
                       orNull(s.sgl), s.fachklasseId > 0 ? QVariant(s.fachklasseId) : QVariant(),
                       s.schulbesuchsjahre > 0 ? QVariant(s.schulbesuchsjahre) : QVariant(), "+", "-"});
    }

    // One student per promotion mark (and one without) in the class, each with a main section
    // of the term; the section IDs by mark ("" for none).
    QMap<QString, int> sectionsWithEveryMark(int sjaId, int klassenId, const QString &klasse, int jahrgangId,
                                             const QString &asdJahrgang = {})
    {
        QMap<QString, int> ids;
        for (const QString &mark : allMarks()) {
            const int sid =
                schueler(QStringLiteral("Mark_") + (mark.isEmpty() ? QStringLiteral("ohne") : mark), sjaId,
                         klasse, jahrgangId);
            SectionDef s;
            s.schuelerId = sid;
            s.sjaId = sjaId;
            s.klassenId = klassenId;
            s.jahrgangId = jahrgangId;
            s.versetzungKrz = mark;
            s.asdJahrgang = asdJahrgang;
            ids[mark] = section(s);
        }
        return ids;
    }

    // A teacher; hidden when `sichtbar` is false.
    int lehrer(const QString &kuerzel, bool sichtbar = true)
    {
        return insert(
            QStringLiteral("K_Lehrer"), {"Kuerzel", "Nachname", "Vorname", "Sichtbar", "Sortierung"},
            {kuerzel, QStringLiteral("Lehrer ") + kuerzel, "Test", sichtbar ? "+" : "-", ++m_teacherSort});
    }

    // A teacher's term data; with side rows, one row in each of LehrerAnrechnung,
    // LehrerEntlastung and LehrerMehrleistung and two in LehrerFunktionen.
    int lehrerAbschnitt(int lehrerId, int sjaId, bool sideRows = true, double pflichtStd = 25.5)
    {
        const int id = insert(QStringLiteral("LehrerAbschnittsdaten"),
                              {"Lehrer_ID", "Schuljahresabschnitts_ID", "PflichtstdSoll", "Rechtsverhaeltnis",
                               "Beschaeftigungsart", "Einsatzstatus", "StammschulNr"},
                              {lehrerId, sjaId, pflichtStd, "B", "V", "A", "123456"});
        if (!sideRows || id == 0)
            return id;
        insert(QStringLiteral("LehrerAnrechnung"),
               {"Abschnitt_ID", "Lehrer_ID", "AnrechnungsgrundKrz", "AnrechnungStd"},
               {id, lehrerId, "200", 1.5});
        insert(QStringLiteral("LehrerEntlastung"),
               {"Abschnitt_ID", "Lehrer_ID", "EntlastungsgrundKrz", "EntlastungStd"},
               {id, lehrerId, "300", 2.0});
        insert(QStringLiteral("LehrerMehrleistung"),
               {"Abschnitt_ID", "Lehrer_ID", "MehrleistungsgrundKrz", "MehrleistungStd"},
               {id, lehrerId, "100", 0.5});
        insert(QStringLiteral("LehrerFunktionen"), {"Abschnitt_ID", "Funktion_ID"}, {id, 1});
        insert(QStringLiteral("LehrerFunktionen"), {"Abschnitt_ID", "Funktion_ID"}, {id, 2});
        return id;
    }

    int count(const QString &sql, const QVariantList &params = {}) { return m_c.scalar(sql, params).toInt(); }

private:
    static QVariant orNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

    db::Connection &m_c;
    int m_classSort = 0;
    int m_teacherSort = 0;
};

// The tables a term-change test writes; emptied before each test.
inline QStringList termTables()
{
    return {"Schuljahresabschnitte",
            "EigeneSchule",
            "EigeneSchule_Schulformen",
            "EigeneSchule_Jahrgaenge",
            "EigeneSchule_Fachklassen",
            "Klassen",
            "KlassenLehrer",
            "EigeneSchule_Abteilungen",
            "EigeneSchule_Abt_Kl",
            "K_Lehrer",
            "LehrerAbschnittsdaten",
            "LehrerAnrechnung",
            "LehrerEntlastung",
            "LehrerMehrleistung",
            "LehrerFunktionen",
            "Schueler",
            "SchuelerLernabschnittsdaten",
            "SchuelerLeistungsdaten",
            "SchuelerLD_PSFachBem",
            "Kurse",
            "Kurs_Schueler"};
}

// A school database of either kind with the full schema, created once per backend for the whole
// run (creating it takes long on MariaDB); every test starts with all tables emptied.
class TermDbTest : public testing::TestWithParam<dbtest::Backend>
{
protected:
    void SetUp() override
    {
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        if (!m_db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        // Every table, not only the term tables: a row that an earlier test left in any of them
        // would meet a later test's students, whose IDs start again at 1.
        ASSERT_TRUE(conn().begin());
        for (const ovrak::SchemaTable &table : ovrak::SchemaDescription::schoolDatabase().tables())
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(table.name)))
                << table.name.toStdString() << ": " << conn().lastErrorText().toStdString();
        ASSERT_TRUE(conn().commit());
        m_builder = std::make_unique<Builder>(conn());
    }
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    db::Connection &conn() { return m_db->conn; }
    Builder &fx() { return *m_builder; }
    bool isMariaDb() const { return GetParam() == dbtest::Backend::MariaDB; }

private:
    dbtest::TestDatabase *m_db = nullptr;
    std::unique_ptr<Builder> m_builder;
};

} // namespace termfix
