#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/registry.h"
#include "mainwindow/programstart.h"

namespace {

TEST(ProgramStart, EmptyListSeparatorBecomesSemicolonOthersStay)
{
    QTemporaryDir dir;
    util::RegDone(); // the shared registry object must open this test's store
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const QString key = QStringLiteral("Control Panel\\International");
    util::RegWriteString(util::RegRoot::CurrentUser, key, QStringLiteral("sList"), QString());
    mainwindow::ListenTrennzeichenPruefen();
    EXPECT_EQ(util::RegReadString(util::RegRoot::CurrentUser, key, QStringLiteral("sList")),
              QStringLiteral(";"));
    util::RegWriteString(util::RegRoot::CurrentUser, key, QStringLiteral("sList"), QStringLiteral(","));
    mainwindow::ListenTrennzeichenPruefen();
    EXPECT_EQ(util::RegReadString(util::RegRoot::CurrentUser, key, QStringLiteral("sList")),
              QStringLiteral(","));
    util::RegDone();
}

} // namespace
