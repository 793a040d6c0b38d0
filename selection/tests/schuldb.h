#pragma once

// A real school database (SQLite file or MariaDB test server) with a handful of students whose
// names and birthplaces carry apostrophes and backslashes.

#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/testsupport/testsupport.h"

namespace selection::test {

enum class Art { SQLite, MariaDB };

inline std::string artName(const testing::TestParamInfo<Art> &info)
{
    return info.param == Art::SQLite ? "SQLite" : "MariaDB";
}

class SchulDb
{
public:
    // false with the reason when the kind is not available (MariaDB without its test server)
    bool anlegen(Art art, QString *grund)
    {
        if (art == Art::MariaDB) {
            m_maria = std::make_unique<::test::MariaDbTestSchema>();
            if (!m_maria->available()) {
                *grund = QStringLiteral("TESSIL_MARIADB_* not set: no MariaDB test server");
                return false;
            }
            if (!m_maria->createSchool(con)) {
                *grund = m_maria->error();
                return false;
            }
        } else if (!::test::createSqliteSchool(con, m_dir.filePath(QStringLiteral("schule.sqlite")), grund)) {
            return false;
        }
        return schueler();
    }

    // ID, Name, Vorname, Status, Geloescht, Geburtsort
    bool schueler()
    {
        const QList<QVariantList> rows{
            {1, QStringLiteral("Becker"), QStringLiteral("Anna"), 2, QStringLiteral("-"),
             QStringLiteral("Lindau")},
            {2, QStringLiteral("O'Neill"), QStringLiteral("Liam"), 2, QStringLiteral("-"),
             QStringLiteral("St. John's")},
            {3, QStringLiteral("Back\\slash"), QStringLiteral("Ben"), 0, QStringLiteral("-"),
             QStringLiteral("C:\\Orte")},
            {4, QStringLiteral("Yilmaz"), QStringLiteral("Elif"), 8, QStringLiteral("-"), QVariant()},
            {5, QStringLiteral("Weg"), QStringLiteral("Paul"), 2, QStringLiteral("+"),
             QStringLiteral("Lindau")},
        };
        for (const QVariantList &r : rows) {
            if (!con.execute(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname, Status, Geloescht, "
                                            "Geburtsort) VALUES (?, ?, ?, ?, ?, ?)"),
                             r)) {
                ADD_FAILURE() << con.lastErrorText().toStdString();
                return false;
            }
        }
        return con.execute(QStringLiteral("INSERT INTO SchuelerErzAdr (ID, Schueler_ID, Name1) VALUES (1, 2, "
                                          "'Mutter')"));
    }

    // IDs of the students matching the condition, in order
    QList<qint64> ids(const QString &bedingung, const QVariantMap &werte = {})
    {
        db::ResultSet rs;
        QList<qint64> out;
        const QString sql = QStringLiteral("SELECT Schueler.ID FROM Schueler WHERE ") + bedingung +
                            QStringLiteral(" ORDER BY Schueler.ID");
        if (!con.select(sql, rs, werte)) {
            ADD_FAILURE() << sql.toStdString() << ": " << con.lastErrorText().toStdString();
            return out;
        }
        for (const auto &row : rs.rows)
            out << row.value(0).toLongLong();
        return out;
    }

    db::Connection con;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<::test::MariaDbTestSchema> m_maria;
};

// A test on both kinds: the school database is set up before each test (MariaDB skipped without
// its test server).
class SchulDbTest : public testing::TestWithParam<Art>
{
protected:
    void SetUp() override
    {
        QString grund;
        if (!db.anlegen(GetParam(), &grund)) {
            if (GetParam() == Art::MariaDB)
                GTEST_SKIP() << grund.toStdString();
            FAIL() << grund.toStdString();
        }
    }
    SchulDb db;
};

} // namespace selection::test
