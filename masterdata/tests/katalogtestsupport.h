/*
 * A gtest fixture that runs each test of a suite once per database backend. The databases are
 * static and shared by the tests of a suite, so SetUp opens one on first use, empties a fixed list
 * of tables and points the program's global objects at its connection. Tests then insert rows
 * through the helpers and build objects whose queries the fixture owns. TearDown takes everything
 * apart again, objects before the queries they stand on. Changes to the schema, such as triggers,
 * outlive the test that made them.
 */
#pragma once

// The school database of either kind with the full schema for the master-data objects, the
// program's statement executor and key manager on it, a message box that answers from a
// script, private settings, and catalogue objects set up with the registry's definitions.

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/school/sjaverwalter.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "server/schema/ddlgenerator.h"
#include "server/schema/schemadescription.h"
#include "server/schooldatabase.h"

namespace katalogtest {

// One message box call as the handler received it; the handler's fourth argument is not kept.
struct Meldung
{
    QString text;
    int type;
    int buttons;
};

// What the registry gives an object: name, table, definitions and rules.
struct Definition
{
    QString name;
    QString tabelle;
    QStringList felder;
    // Each entry is a column and its display text joined by a semicolon, e.g. "Klasse;Interne
    // Bezeichnung".
    QStringList sortierFelder;
    QString required;
    QString idFeld = QStringLiteral("ID");
    QString schluesselFeld;
    QString zusatzbedingung;
};

// Derived fixtures that override SetUp must call this one and then check IsSkipped() and
// HasFatalFailure(), because a return from here does not end their own SetUp.
class KatalogTest : public testing::TestWithParam<dbtest::Backend>
{
protected:
    void SetUp() override
    {
        // Both scopes go to the temporary directory, so a test does not touch the settings of the
        // user running it. QSettings objects that already exist are not affected by setPath, hence
        // this comes first.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settingsDir.filePath("system"));
        util::RegDone();
        // Each box is recorded, then answered from the front of antworten; once that is empty it
        // gets the default for its buttons. With antworten = {mrNo} the first box returns mrNo and
        // the second the default. The lambda captures this, so TearDown has to remove it.
        util::SetMessageDialogHandler([this](const QString &text, int type, int buttons, int) {
            meldungen.push_back({text, type, buttons});
            if (antworten.empty())
                return util::DefaultMessageDialogResult(buttons);
            const int answer = antworten.front();
            antworten.pop_front();
            return answer;
        });
        // A reference to the static slot, so that filling it below makes the database available to
        // later tests of the same backend.
        auto &slot = GetParam() == dbtest::Backend::MariaDB ? maria() : sqlite();
        if (!slot) {
            // Held locally until the schema is complete: if a step fails, the slot stays empty and
            // the next test tries again from the start.
            auto fresh = std::make_unique<dbtest::TestDatabase>(GetParam());
            QString reason;
            if (!fresh->open(&reason)) {
                // A reason text means the backend cannot be used here, which skips the test;
                // without one the failure counts. Both macros return from SetUp and leave m_db
                // null.
                if (!reason.isEmpty())
                    GTEST_SKIP() << reason.toStdString();
                FAIL() << "test database could not be opened";
            }
            QString error;
            ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(
                fresh->conn, isMariaDb() ? ovrak::SqlDialect::MariaDB : ovrak::SqlDialect::SQLite, &error))
                << error.toStdString();
            slot = std::move(fresh);
        }
        m_db = slot.get();
        // Triggers stay in the shared database after a test, so these go before the deletes, which
        // they might otherwise hinder.
        conn().execute(QStringLiteral("drop trigger if exists sja_sperre"));
        conn().execute(QStringLiteral("drop trigger if exists es_sperre"));
        // A table that tests write to belongs in this list, or its rows are still there for the
        // next test.
        for (const char *table : {"Schuljahresabschnitte",
                                  "EigeneSchule",
                                  "EigeneSchule_Schulformen",
                                  "EigeneSchule_Jahrgaenge",
                                  "Klassen",
                                  "KlassenLehrer",
                                  "K_Lehrer",
                                  "Schueler",
                                  "SchuelerLernabschnittsdaten",
                                  "EigeneSchule_Abteilungen",
                                  "EigeneSchule_Abt_Kl",
                                  "Stundentafel",
                                  "Stundentafel_Faecher",
                                  "EigeneSchule_Kursart",
                                  "K_Ort",
                                  "K_Religion",
                                  "K_Ankreuzfloskeln",
                                  "K_Vermerkart",
                                  "K_ErzieherArt",
                                  "SchuelerErzAdr",
                                  "EigeneSchule_Faecher",
                                  "Fach_Gliederungen",
                                  "EigeneSchule_Fachklassen"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        // The global managers are made anew for each test on this test's connection. SJA_Verwalter
        // gets its connection later, in eigeneSchule().
        createTransactionHandler()->setConnection(&conn());
        createPrimaryKeyManager()->setConnection(&conn());
        createSJA_Verwalter();
    }

    // gtest calls this after a skipped or failed SetUp too, so no step may rely on SetUp having
    // finished.
    void TearDown() override
    {
        // The global names are cleared while the objects still exist, so no name is left pointing
        // at a destroyed object.
        for (const QString &name : std::as_const(m_globaleNamen))
            KatalogObjektSetzen(name, nullptr);
        m_objekte.clear();
        m_queries.clear();
        // The school objects were built on raw pointers into m_schulQueries, so they are released
        // before those queries.
        SchulObjekteFreigeben();
        m_schulQueries.clear();
        destroySJA_Verwalter();
        destroyPrimaryKeyManager();
        destroyTransactionHandler();
        util::SetMessageDialogHandler({});
        util::RegDone();
    }

    // Both backends are instantiated under one suite, so both databases live until its last test
    // and are closed here instead of at program exit.
    static void TearDownTestSuite()
    {
        sqlite().reset();
        maria().reset();
    }
    // Makes a table or view of the school database again as the schema has it (after a test
    // replaced or dropped it), with its indexes.
    void schemaObjektNeuAnlegen(const QString &name)
    {
        // Group 1 is the table or view concerned. For "CREATE UNIQUE INDEX ix ON Klassen" the
        // optional part consumes "ix ON ", so the index counts under Klassen just as "CREATE TABLE
        // Klassen" does.
        static const QRegularExpression create(
            QStringLiteral(
                "^CREATE\\s+(?:UNIQUE\\s+)?(?:TABLE|VIEW|INDEX)\\s+(?:\\S+\\s+ON\\s+)?[`\"]?(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        int anzahl = 0;
        for (const QString &sql :
             ovrak::createStatements(ovrak::SchemaDescription::schoolDatabase(),
                                     isMariaDb() ? ovrak::SqlDialect::MariaDB : ovrak::SqlDialect::SQLite)) {
            // The whole name is compared, so "Klassen" does not also pick up the statements of
            // KlassenLehrer.
            if (create.match(sql).captured(1).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // Only create statements are run; an object still present under the name has to be
            // dropped by the caller first.
            exec(sql);
            ++anzahl;
        }
        // Catches a misspelt name, which would otherwise create nothing without notice.
        ASSERT_GT(anzahl, 0) << name.toStdString();
    }

    db::Connection &conn() { return m_db->conn; }
    bool isMariaDb() const { return GetParam() == dbtest::Backend::MariaDB; }
    // A failing statement is a fatal failure showing the SQL and the database's error, but ASSERT
    // returns only from this helper; the calling test goes on.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(conn().execute(sql, params))
            << sql.toStdString() << ": " << conn().lastErrorText().toStdString();
    }
    QVariant wert(const QString &sql, const QVariantList &params = {}) { return conn().scalar(sql, params); }
    int anzahl(const QString &table)
    {
        // A placeholder cannot stand for a table name, so it is pasted into the text.
        return wert(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }

    // The own school of a form, with a current term; returns the term's ID.
    int eigeneSchule(const QString &schulformKrz, int jahr = 2026, int abschnitt = 1)
    {
        // The database assigns the ID, so it is read back through year and term.
        exec(QStringLiteral("insert into Schuljahresabschnitte (Jahr, Abschnitt) values (?, ?)"),
             {jahr, abschnitt});
        const int sja =
            wert(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=? and Abschnitt=?"),
                 {jahr, abschnitt})
                .toInt();
        // The row has the fixed ID 1 and EigeneSchuleObj is assigned without freeing an earlier
        // object, so call this once per test and use schulformSetzen() for a later change of form.
        exec(QStringLiteral("insert into EigeneSchule (ID, SchulNr, SchulformKrz, SchulformNr, "
                            "Schuljahresabschnitts_ID) values (1, '187240', ?, '10', ?)"),
             {schulformKrz, sja});
        // The fixture keeps the query alive for the object. Through unique_ptr its address stays
        // the same when the vector grows.
        m_schulQueries.push_back(std::make_unique<db::Query>(&conn()));
        EigeneSchuleObj = new TEigeneSchule(m_schulQueries.back().get());
        SJA_Verwalter->setConnection(&conn());
        return sja;
    }
    // The own school changes its form (the object keeps the form it read once, so it is made anew).
    void schulformSetzen(const QString &schulformKrz)
    {
        exec(QStringLiteral("update EigeneSchule set SchulformKrz=?"), {schulformKrz});
        // The old object goes first; its query remains in m_schulQueries until TearDown.
        delete EigeneSchuleObj;
        m_schulQueries.push_back(std::make_unique<db::Query>(&conn()));
        EigeneSchuleObj = new TEigeneSchule(m_schulQueries.back().get());
    }
    // Grade levels (ID, ASDJahrgang) and the grade-level object over them.
    void jahrgaenge(const std::vector<std::pair<int, QString>> &rows)
    {
        // The statistics code also serves as the internal one: {5, "05"} gives the row (5, '05',
        // '05', '+').
        for (const auto &[id, asd] : rows)
            exec(QStringLiteral("insert into EigeneSchule_Jahrgaenge (ID, ASDJahrgang, InternKrz, Sichtbar) "
                                "values (?, ?, ?, '+')"),
                 {id, asd, asd});
        m_schulQueries.push_back(std::make_unique<db::Query>(&conn()));
        db::Query *q = m_schulQueries.back().get();
        JahrgangObj = new TJahrgang(q);
        q->setSql(QStringLiteral("select * from EigeneSchule_Jahrgaenge order by ID"));
        ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    }
    // The branches of the school and the branch object over them.
    void gliederungen(const QStringList &sgl)
    {
        // Unlike in jahrgaenge(), the IDs are left to the database.
        for (const QString &g : sgl)
            exec(QStringLiteral("insert into EigeneSchule_Schulformen (SGL, Sichtbar) values (?, '+')"), {g});
        m_schulQueries.push_back(std::make_unique<db::Query>(&conn()));
        db::Query *q = m_schulQueries.back().get();
        SchulgliederungObj = new TSchulgliederung(q);
        q->setSql(QStringLiteral("select * from EigeneSchule_Schulformen order by ID"));
        ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    }

    // An object of the class on a query of its own, set up like the registry does; with a global
    // name it is entered under that name until the test ends.
    template <class T> T *objekt(const Definition &d, const QString &globalerName = {})
    {
        // The query is not opened here; the test has the object read its data when it needs it.
        m_queries.push_back(std::make_unique<db::Query>(&conn()));
        auto o = std::make_unique<T>(m_queries.back().get());
        o->Name = d.name;
        o->setTabellenname(d.tabelle);
        o->Felder() = d.felder;
        o->SortierFelder() = d.sortierFelder;
        o->RequiredFields = d.required;
        o->IDFeld = d.idFeld;
        o->Zusatzbedingung = d.zusatzbedingung;
        // Taken before the move: the fixture owns the object, and the returned pointer is valid
        // until TearDown.
        T *p = o.get();
        m_objekte.push_back(std::move(o));
        if (!globalerName.isEmpty()) {
            KatalogObjektSetzen(globalerName, p);
            m_globaleNamen.append(globalerName);
        }
        return p;
    }

    // A trigger that refuses every delete of the table, and its removal.
    void loeschSperre(const QString &table)
    {
        // The two databases refuse in different syntax, signal against raise. Both triggers fire
        // per row, so a delete that matches no row still succeeds.
        if (isMariaDb())
            exec(QStringLiteral("create trigger test_loeschsperre before delete on %1 for each row "
                                "signal sqlstate '45000' set message_text='Löschen gesperrt'")
                     .arg(table));
        else
            exec(QStringLiteral("create trigger test_loeschsperre before delete on %1 begin "
                                "select raise(abort, 'Löschen gesperrt'); end")
                     .arg(table));
    }
    // The test that sets the trigger has to lift it: SetUp does not drop it, and it would refuse
    // the deletes there.
    void loeschSperreAufheben() { exec(QStringLiteral("drop trigger if exists test_loeschsperre")); }

    std::vector<Meldung> meldungen;
    // Answers in the order the boxes will appear; unused ones remain for later boxes of the same
    // test.
    std::deque<int> antworten;

private:
    // Static because gtest builds a new fixture object for each test, while the database is to
    // last for the suite.
    static std::unique_ptr<dbtest::TestDatabase> &sqlite()
    {
        static std::unique_ptr<dbtest::TestDatabase> slot;
        return slot;
    }
    static std::unique_ptr<dbtest::TestDatabase> &maria()
    {
        static std::unique_ptr<dbtest::TestDatabase> slot;
        return slot;
    }

    QTemporaryDir m_settingsDir;
    // Not owned; points into one of the static slots. It is null after a skipped or failed SetUp,
    // and conn() must not be called then.
    dbtest::TestDatabase *m_db = nullptr;
    std::vector<std::unique_ptr<db::Query>> m_schulQueries;
    // Declared before m_objekte: members are destroyed in reverse order, so here too the objects
    // would go before their queries.
    std::vector<std::unique_ptr<db::Query>> m_queries;
    std::vector<std::unique_ptr<TBasisObjekt>> m_objekte;
    QStringList m_globaleNamen;
};

} // namespace katalogtest

// Runs the suite's TEST_P tests once for each backend, with dbtest::backendName supplying the last
// part of the test name.
#define KATALOG_BACKENDS(Suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                                \
                             testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),             \
                             dbtest::backendName)
