#pragma once

// A test-only trigger that refuses inserts into a table for one value of a column, on SQLite and
// MariaDB; dropped again when it goes.

#include <QString>

#include <gtest/gtest.h>

#include "core/db/connection.h"

namespace gruppenfix {

class TVerweigerung
{
public:
    // `ereignis`: "INSERT" or "UPDATE".
    TVerweigerung(db::Connection &c, const QString &tabelle, const QString &spalte, qint64 wert,
                  const QString &ereignis = QStringLiteral("INSERT"))
        : m_c(c)
    {
        const QString sql =
            c.kind() == db::DriverKind::SQLite
                ? QStringLiteral("CREATE TRIGGER tessil_test_nein BEFORE %4 ON %1 WHEN NEW.%2=%3 BEGIN "
                                 "SELECT RAISE(ABORT, 'Test: Einfügen verweigert'); END")
                : QStringLiteral(
                      "CREATE TRIGGER tessil_test_nein BEFORE %4 ON %1 FOR EACH ROW IF NEW.%2=%3 "
                      "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='Test: Einfügen verweigert'; END IF");
        EXPECT_TRUE(c.execute(sql.arg(tabelle, spalte).arg(wert).arg(ereignis))) << c.lastErrorText().toStdString();
    }
    ~TVerweigerung() { m_c.execute(QStringLiteral("DROP TRIGGER tessil_test_nein")); }

private:
    db::Connection &m_c;
};

} // namespace gruppenfix
