#pragma once

// Catalogue tables of the school database on a real SQLite file or the MariaDB test server,
// the program-wide statement executor and key manager bound to them, a message box that
// answers from a script and records what it was asked, and a private registry store.

#include <QSettings>
#include <QTemporaryDir>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/db/transactionhandler.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"

namespace tabletest {

struct Message
{
    QString text;
    int type;
    int buttons;
};

class TableObjectTest : public dbtest::BackendTest
{
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settingsDir.filePath("system"));
        util::RegDone();
        util::SetMessageDialogHandler([this](const QString &text, int type, int buttons, int) {
            messages.push_back({text, type, buttons});
            if (answers.empty())
                return util::DefaultMessageDialogResult(buttons);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createTables();
        createTransactionHandler()->setConnection(&conn());
        createPrimaryKeyManager()->setConnection(&conn());
    }

    void TearDown() override
    {
        destroyPrimaryKeyManager();
        destroyTransactionHandler();
        util::SetMessageDialogHandler({});
        util::RegDone();
        BackendTest::TearDown();
    }

    // The DDL of the school database for these tables: on MariaDB the single integer key
    // numbers itself, on SQLite it is the row id.
    QString key() const
    {
        return isMariaDb() ? QStringLiteral("ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY")
                           : QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY");
    }
    QString tail() const
    {
        return isMariaDb()
                   ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci")
                   : QString();
    }

    void createTables()
    {
        exec(QStringLiteral("CREATE TABLE K_Religion (%1, Bezeichnung VARCHAR(30), ExportBez VARCHAR(255), "
                            "Sichtbar VARCHAR(1) DEFAULT '+', Sortierung INT, StatistikKrz VARCHAR(10), "
                            "ZeugnisBezeichnung VARCHAR(50))%2")
                 .arg(key(), tail()));
        exec(QStringLiteral(
                 "CREATE TABLE K_Haltestelle (%1, Aenderbar VARCHAR(1) DEFAULT '+', "
                 "Bezeichnung VARCHAR(30), EntfernungSchule DOUBLE, Sichtbar VARCHAR(1) DEFAULT '+', "
                 "Sortierung INT)%2")
                 .arg(key(), tail()));
        exec(QStringLiteral(
                 "CREATE TABLE EigeneSchule_Faecher (%1, FachKrz VARCHAR(20), Bezeichnung VARCHAR(255), "
                 "Aenderbar VARCHAR(1) DEFAULT '+', Sichtbar VARCHAR(1) DEFAULT '+', Sortierung INT, "
                 "SortierungS2 INT)%2")
                 .arg(key(), tail()));
        exec(
            QStringLiteral("CREATE UNIQUE INDEX EigeneSchule_Faecher_UX1 ON EigeneSchule_Faecher (FachKrz)"));
        exec(QStringLiteral("CREATE TABLE K_Vermerkart (%1, Aenderbar VARCHAR(1) DEFAULT '+', "
                            "Bezeichnung VARCHAR(30), Sichtbar VARCHAR(1) DEFAULT '+', Sortierung INT)%2")
                 .arg(key(), tail()));
        // Students pointing at a denomination, without a foreign key as in the school database.
        exec(QStringLiteral("CREATE TABLE Schueler (%1, Religion_ID INT)%2").arg(key(), tail()));
        // A list table without an ID column, with a GUID.
        exec(QStringLiteral("CREATE TABLE Test_Liste (Bezeichnung VARCHAR(30), Sichtbar VARCHAR(1), "
                            "Sortierung INT, GU_ID VARCHAR(40))%1")
                 .arg(tail()));
    }

    // Rows (ID, Bezeichnung, Sortierung) straight into a table, in one transaction.
    void fill(const QString &table, const std::vector<std::tuple<int, QString, int>> &rows)
    {
        db::Transaction t(conn());
        auto st = conn().prepare(
            QStringLiteral("INSERT INTO %1 (ID, Bezeichnung, Sortierung, Sichtbar) VALUES (?,?,?,'+')")
                .arg(table));
        ASSERT_TRUE(st) << conn().lastErrorText().toStdString();
        for (const auto &[id, text, sort] : rows) {
            st->reset();
            st->bindAll({id, text, sort});
            ASSERT_TRUE(st->exec()) << st->error().message.toStdString();
        }
        ASSERT_TRUE(t.commit());
    }

    QVariant value(const QString &sql, const QVariantList &params = {}) { return conn().scalar(sql, params); }

    std::vector<Message> messages;
    std::deque<int> answers;

private:
    QTemporaryDir m_settingsDir;
};

} // namespace tabletest

#define TABLEOBJECT_BACKENDS(Suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                                \
                             testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),             \
                             dbtest::backendName)
