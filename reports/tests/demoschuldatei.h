#pragma once

// The demo school in a SQLite file of its own, written once per test suite and opened read-write
// by each of its tests.

#include <QString>
#include <QTemporaryDir>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace reportstest {

inline ovrak::DemoOptions DemoOptionen(int schueler, int seed)
{
    ovrak::DemoOptions o;
    o.students = schueler;
    o.seed = seed;
    o.schoolYear = 2025;
    o.section = 1;
    return o;
}

class DemoSchulDatei
{
public:
    explicit DemoSchulDatei(const ovrak::DemoOptions &optionen)
    {
        db::Connection c;
        m_ok = ::test::createSqliteSchool(c, pfad(), &m_fehler) &&
               ::test::writeDemoSchool(c, optionen, ::test::demoAccounts(), &m_fehler);
    }

    bool ok() const { return m_ok; }
    const QString &fehler() const { return m_fehler; }
    QString pfad() const { return m_dir.filePath(QStringLiteral("schule.sqlite")); }

    bool oeffnen(db::Connection &con) const
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = pfad();
        return con.open(p);
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_fehler;
};

} // namespace reportstest
