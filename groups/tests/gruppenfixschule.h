/*
 * Supplies a fixture that runs each group test once per database backend. SetUp takes the shared
 * test database, empties the tables listed by tabellen(), creates the global helper objects and
 * fills in terms, school row and grade levels; TearDown frees the globals in reverse order. A test
 * then adds subjects, students, sections and grades through the small insert helpers and hands the
 * student ids to aufruf(), which returns the call object for an operation. The steps of SetUp
 * build on each other: schule() needs the terms in sja, and schueler() needs the grade levels in
 * jg.
 */
#pragma once

// A small school for the group operations: three terms (2023/1, 2023/2 and the current 2024/1),
// the grade levels of a Gymnasium, a class per term, subjects and students, on a real SQLite file
// or the MariaDB test server. The own school and the settings stand as in the program.

#include <QStringList>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "core/util/messagedialog.h"
#include "groups/gruppenlauf.h"
#include "groups/gruppenoperationen.h"
#include "masterdata/tests/termfixtures.h"
#include "signin/settings.h"

namespace gruppenfix {

// TearDown deletes no rows, so a table that a test fills but that is absent from this list would
// carry its rows into the next test.
inline QStringList tabellen()
{
    QStringList t = termfix::termTables();
    t << "SchuelerEinzelleistungen"
      << "SchuelerFehlstunden"
      << "SchuelerAnkreuzfloskeln"
      << "SchuelerFoerderempfehlungen"
      << "SchuelerZuweisungen"
      << "SchuelerSprachenfolge"
      << "SchuelerVermerke"
      << "SchuelerMerkmale"
      << "Schueler_ST_Merkmale"
      << "SchuelerFotos"
      << "SchuelerGSDaten"
      << "SchuelerAbgaenge"
      << "SchuelerAbitur"
      << "SchuelerZP10"
      << "SchuelerAbiFaecher"
      << "SchuelerBKFaecher"
      << "SchuelerListe_Inhalt"
      << "EigeneSchule_Faecher"
      << "EigeneSchule_FachTeilleistungen"
      << "K_Foerderschwerpunkt";
    return t;
}

class GruppenSchule : public testing::TestWithParam<dbtest::Backend>
{
protected:
    void SetUp() override
    {
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        if (!m_db) {
            // A null database means either "not available here" or "broken": a skip text skips the
            // test, otherwise the error text fails it. Both macros return from SetUp, so nothing
            // below runs without a connection.
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        if (!mariadb())
            con().execute(QStringLiteral("PRAGMA synchronous=OFF")); // a test file: no waiting for the disk
        for (const QString &table : tabellen())
            ASSERT_TRUE(con().execute(QStringLiteral("delete from %1").arg(table)))
                << table.toStdString() << ": " << con().lastErrorText().toStdString();
        fx = std::make_unique<termfix::Builder>(con());
        createTransactionHandler()->setConnection(&con());
        createTessilSettings()->FSJA_ID = 0;
        createSJA_Verwalter();
        // Messages are collected in meldungen and answered with 1, so no dialog waits for a click.
        // The handler captures this, which is why TearDown has to remove it.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return 1;
        });
        // The positions matter to the callers: 0 is 2023/1, 1 is 2023/2 and 2 is 2024/1. Helpers
        // taking a termIndex index into this list, and sja.at(2) is used as the current term.
        sja = {fx->term(2023, 1), fx->term(2023, 2), fx->term(2024, 1)};
        fx->linkTerms();
        SJA_Verwalter->setConnection(&con());
        schule(QStringLiteral("GY"));
        jg = fx->gradeLevels(termfix::Form::GY);
    }

    void TearDown() override
    {
        lauf.reset();
        // The school object was built on schulQuery, so it goes before the query does.
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        schulQuery.reset();
        destroySJA_Verwalter();
        destroyTessilSettings();
        destroyTransactionHandler();
        util::SetMessageDialogHandler({});
    }

    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    db::Connection &con() { return m_db->conn; }
    bool mariadb() const { return GetParam() == dbtest::Backend::MariaDB; }

    // The own school (replaces the row), read by EigeneSchuleObj.
    void schule(const QString &sf, int wechselProJahr = 1, int abschnitte = 2)
    {
        ASSERT_TRUE(con().execute(QStringLiteral("delete from EigeneSchule")));
        fx->ownSchool(sf, sja.at(2), wechselProJahr, abschnitte);
        // Year and section are set to 2024/1 so that they agree with sja.at(2), the term passed to
        // ownSchool() just before.
        ASSERT_TRUE(
            con().execute(QStringLiteral("update EigeneSchule set Schuljahr=2024, SchuljahrAbschnitt=1")));
        // The old object must go first, because the assignment to schulQuery destroys the query it
        // was built on. This also lets a test call schule() again with another school form.
        delete EigeneSchuleObj;
        schulQuery = std::make_unique<db::Query>(&con());
        EigeneSchuleObj = new TEigeneSchule(schulQuery.get());
        EigeneSchuleObj->Lese_Daten(true);
    }

    // A failed ASSERT returns only from this helper: the test is marked as failed but carries on
    // with its next statement.
    void sql(const QString &text, const QVariantList &werte = {})
    {
        ASSERT_TRUE(con().execute(text, werte))
            << text.toStdString() << ": " << con().lastErrorText().toStdString();
    }
    QVariant wert(const QString &text, const QVariantList &werte = {}) { return con().scalar(text, werte); }
    // A missing or NULL value converts to 0, so the result alone can't tell "no row" from a stored
    // zero.
    int anzahl(const QString &text, const QVariantList &werte = {}) { return wert(text, werte).toInt(); }

    // Without stat the statistics code equals krz. The sort number counts up per test, so subjects
    // sort in the order of their creation: 1, 2, 3.
    int fach(const QString &krz, const QString &stat = {}, bool sprache = false, bool abgeschl = false)
    {
        return fx->insert(QStringLiteral("EigeneSchule_Faecher"),
                          {"FachKrz", "Bezeichnung", "StatistikKrz", "IstSprache", "AbgeschlFaecherHolen",
                           "Sortierung", "Sichtbar"},
                          {krz, QStringLiteral("Fach ") + krz, stat.isEmpty() ? krz : stat,
                           sprache ? "+" : "-", abgeschl ? "+" : "-", ++m_fachSort, "+"});
    }
    // A student with its current term (the last one) and a main section there, in grade level `stufe`.
    int schueler(const QString &name, const QString &stufe = QStringLiteral("07"), int termIndex = 2)
    {
        // jg.value() yields 0 for a grade level that isn't in the map, so stufe must be one that
        // gradeLevels() returned.
        const int sid = fx->schueler(name, sja.at(termIndex), stufe, jg.value(stufe));
        abschnitt(sid, termIndex, stufe);
        return sid;
    }
    // A main section of the student in term sja[termIndex].
    int abschnitt(int sid, int termIndex, const QString &stufe, int wechselNr = 0)
    {
        termfix::Builder::SectionDef s;
        s.schuelerId = sid;
        s.sjaId = sja.at(termIndex);
        s.jahrgangId = jg.value(stufe);
        s.asdJahrgang = stufe;
        s.wechselNr = wechselNr;
        s.klassenId = klasse(termIndex, stufe);
        return fx->section(s);
    }
    // Creates a class at its first use and keeps it under term index and grade level: key "2/07"
    // stands for class "07a" in term sja[2]. Two students with the same key therefore share one
    // class.
    int klasse(int termIndex, const QString &stufe)
    {
        const QString key = QStringLiteral("%1/%2").arg(termIndex).arg(stufe);
        if (!m_klassen.contains(key))
            m_klassen.insert(key,
                             fx->klasse(sja.at(termIndex), {stufe + QStringLiteral("a"), jg.value(stufe)}));
        return m_klassen.value(key);
    }
    // An empty note or kursart is stored as NULL, not as an empty text.
    int leistung(int abschnittId, int fachId, const QString &note, const QString &kursart = {},
                 const QVariant &hochrechnung = 0)
    {
        return fx->insert(QStringLiteral("SchuelerLeistungsdaten"),
                          {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Kursart", "Hochrechnung", "Sortierung"},
                          {abschnittId, fachId, note.isEmpty() ? QVariant() : QVariant(note),
                           kursart.isEmpty() ? QVariant() : QVariant(kursart), hochrechnung, 10});
    }

    // A call of an operation over the students; all permitted unless given.
    groups::TGruppenAufruf &aufruf(const QList<qint64> &ids,
                                   std::optional<QList<qint64>> erlaubt = std::nullopt)
    {
        // Each call replaces the previous run and call object, so a reference returned earlier
        // must not be used afterwards. Leaving out erlaubt permits all ids, while passing an empty
        // list permits none.
        lauf = std::make_unique<groups::TGruppenLauf>(con());
        m_aufruf = std::make_unique<groups::TGruppenAufruf>(
            groups::TGruppenAufruf{*lauf, ids, erlaubt.value_or(ids), erlaubt.value_or(ids), sja.at(2), {}});
        return *m_aufruf;
    }

    // Not owned: the pointer comes from SchemaTestDatabases, which is released once after the
    // whole suite. con() dereferences it unchecked.
    dbtest::TestDatabase *m_db = nullptr;
    std::unique_ptr<termfix::Builder> fx;
    std::unique_ptr<db::Query> schulQuery;
    std::unique_ptr<groups::TGruppenLauf> lauf;
    std::unique_ptr<groups::TGruppenAufruf> m_aufruf;
    QList<int> sja;
    QMap<QString, int> jg;
    QMap<QString, int> m_klassen;
    QStringList meldungen;
    int m_fachSort = 0;
};

} // namespace gruppenfix
