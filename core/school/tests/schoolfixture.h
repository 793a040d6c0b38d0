/*
 * Gives school tests a ready database connection, the shared transaction handler and the terms
 * manager, plus helpers to insert rows and read them back. SetUp fetches the database for the
 * current backend, clears leftovers and then creates the two global objects; TearDown destroys
 * those but leaves the database in place. A derived fixture must call this SetUp first and stop if
 * it skipped or failed.
 */
#pragma once

// A school database of either kind with the full schema, the program's statement executor on
// it and a fresh terms manager.

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/school/sjaverwalter.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/schematestdatabase.h"

// The schema is created once per backend and kept for the whole run (creating it takes long on
// MariaDB); every test starts with the tables it uses emptied.
class SchoolDbTest : public testing::TestWithParam<dbtest::Backend>
{
protected:
    void SetUp() override
    {
        QString skip, error;
        // A null result with a skip text means that the test is skipped; without one it fails with
        // the error text.
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        if (!m_db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        // Just these tables are emptied, so a test that writes to another one has to clear it
        // itself.
        for (const char *table :
             {"Schuljahresabschnitte", "EigeneSchule", "EigeneSchule_Schulformen", "EigeneSchule_Jahrgaenge",
              "Personengruppen_Personen", "Klassen", "KlassenLehrer", "EigeneSchule_Abteilungen",
              "EigeneSchule_Abt_Kl", "K_Lehrer", "LehrerAbschnittsdaten", "LehrerAnrechnung",
              "LehrerEntlastung", "LehrerMehrleistung", "LehrerFunktionen"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        // The schema outlives a test, so a blocking trigger left by an aborted test would make
        // later inserts fail. The results are ignored because the triggers are normally absent.
        conn().execute(QStringLiteral("drop trigger if exists sja_sperre"));
        conn().execute(QStringLiteral("drop trigger if exists abschnitt_sperre"));
        conn().execute(QStringLiteral("drop trigger if exists es_sperre"));
        createTransactionHandler()->setConnection(&conn());
        createSJA_Verwalter();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a skipped SetUp, so these calls also happen when the
        // objects were never created.
        SchulObjekteFreigeben();
        destroySJA_Verwalter();
        destroyTransactionHandler();
    }
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    db::Connection &conn() { return m_db->conn; }
    bool isMariaDb() const { return GetParam() == dbtest::Backend::MariaDB; }
    void exec(const QString &sql, const QVariantList &params = {})
    {
        // The assertion leaves only exec itself; a caller carries on after a failed statement
        // unless it checks HasFatalFailure().
        ASSERT_TRUE(conn().execute(sql, params))
            << sql.toStdString() << ": " << conn().lastErrorText().toStdString();
    }

    // Inserts a section and returns its ID.
    int section(int jahr, int abschnitt)
    {
        exec(QStringLiteral("insert into Schuljahresabschnitte (Jahr, Abschnitt) values (?, ?)"),
             {jahr, abschnitt});
        // The ID is looked up by year and section, so a test should insert each pair once.
        return conn()
            .scalar(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=? and Abschnitt=?"),
                    {jahr, abschnitt})
            .toInt();
    }

    // Inserts a row with bound values and returns the ID the database gave it.
    int insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        // One mark per column, so two columns A and B give "(A,B) values (?,?)"; values must have
        // the same length and order as columns.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        auto st =
            conn().prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        if (!st) {
            // A fatal assertion cannot be used in a function that returns a value, so the failure
            // is recorded and the caller gets 0 as the ID.
            ADD_FAILURE() << table.toStdString() << ": " << conn().lastErrorText().toStdString();
            return 0;
        }
        st->bindAll(values);
        if (!st->exec()) {
            ADD_FAILURE() << table.toStdString() << ": " << st->error().message.toStdString();
            return 0;
        }
        return int(st->lastInsertId());
    }
    int count(const QString &sql, const QVariantList &params = {})
    {
        return conn().scalar(sql, params).toInt();
    }

    // (Jahr*10+Abschnitt, Voriger as J10A or 0, Folge as J10A or 0) of every section in order.
    QList<QList<int>> chain()
    {
        db::ResultSet rs;
        // The left joins keep sections without a neighbour. For example, 2024/2 between 2024/1 and
        // 2025/1 gives {20242, 20241, 20251}, and with no successor the last number is 0.
        EXPECT_TRUE(
            conn().select(QStringLiteral("select s.Jahr*10+s.Abschnitt, coalesce(v.Jahr*10+v.Abschnitt, 0), "
                                         "coalesce(f.Jahr*10+f.Abschnitt, 0) from Schuljahresabschnitte s "
                                         "left join Schuljahresabschnitte v on v.ID=s.VorigerAbschnitt_ID "
                                         "left join Schuljahresabschnitte f on f.ID=s.FolgeAbschnitt_ID "
                                         "order by s.Jahr, s.Abschnitt"),
                          rs));
        QList<QList<int>> out;
        for (const QVariantList &row : rs.rows)
            out.append({row.at(0).toInt(), row.at(1).toInt(), row.at(2).toInt()});
        return out;
    }

private:
    // Borrowed from SchemaTestDatabases, so not deleted here. It stays null when SetUp skips or
    // fails, and conn() must not be called then.
    dbtest::TestDatabase *m_db = nullptr;
};
