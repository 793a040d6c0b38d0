#pragma once

// The demo school of a benchmark in a SQLite file: schema, then the demo rows. The program users
// get one fixed password, so that signing in costs the same in every run.

#include <QList>
#include <QString>
#include <cstdio>
#include <memory>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

namespace benchschule {

inline QList<ovrak::DemoAccount> Konten()
{
    QList<ovrak::DemoAccount> konten = ovrak::demoAccounts();
    for (ovrak::DemoAccount &k : konten)
        k.password = QStringLiteral("bench");
    return konten;
}

// False (with the reason on stderr and in grund) when the school could not be written.
inline bool DemoSchuleSchreiben(db::Connection &c, const QString &datei, const ovrak::DemoOptions &options,
                                const QList<ovrak::DemoAccount> &konten = Konten(), QString *grund = nullptr)
{
    QString error;
    if (!test::createSqliteSchool(c, datei, &error) || !ovrak::writeDemoSchool(c, options, konten, &error)) {
        std::fprintf(stderr, "demo school: %s\n", qPrintable(error));
        if (grund)
            *grund = error;
        return false;
    }
    return true;
}

// The demo school on SQLite (kind 0: a file in the given folder) or on the MariaDB test server
// (kind 1). False, with the reason on stderr and in grund, when it could not be made.
inline bool DemoSchuleAnlegen(int kind, db::Connection &c, const QString &ordner,
                              std::unique_ptr<test::MariaDbTestSchema> &maria,
                              const ovrak::DemoOptions &options, QString *grund = nullptr)
{
    if (kind != 1)
        return DemoSchuleSchreiben(c, ordner + QStringLiteral("/demo.sqlite"), options, Konten(), grund);
    QString error;
    maria = std::make_unique<test::MariaDbTestSchema>();
    if (!maria->available())
        error = QStringLiteral("no MariaDB test server (TESSIL_MARIADB_USER is not set)");
    else if (!maria->createSchool(c))
        error = QStringLiteral("MariaDB school database not made: ") + maria->error();
    else if (ovrak::writeDemoSchool(c, options, Konten(), &error))
        return true;
    else if (error.isEmpty())
        error = QStringLiteral("demo rows not written");
    std::fprintf(stderr, "demo school: %s\n", qPrintable(error));
    if (grund)
        *grund = error;
    return false;
}

// The school file for reading only, as the report session opens it.
inline bool LesendOeffnen(db::Connection &c, const QString &datei)
{
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    p.readOnly = true;
    return c.open(p);
}

} // namespace benchschule
