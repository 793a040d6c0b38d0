#pragma once

// The demo school in a SQLite file, written once per size and test program and copied by the
// tests that change it.

#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace mainwindowtest {

inline QString DemoVorlageSqlite(int schueler)
{
    static QTemporaryDir dir;
    static QHash<int, QString> pfade;
    if (const auto it = pfade.constFind(schueler); it != pfade.constEnd())
        return *it;
    const QString datei = dir.filePath(QStringLiteral("vorlage-%1.sqlite").arg(schueler));
    db::Connection c;
    QString error;
    ovrak::DemoOptions options;
    options.students = schueler;
    options.schoolYear = 2025;
    options.section = 2;
    if (!test::createSqliteSchool(c, datei, &error) ||
        !::test::writeDemoSchool(c, options, ::test::demoAccounts(), &error)) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    c.close();
    pfade.insert(schueler, datei);
    return datei;
}

} // namespace mainwindowtest
