/*
 * Checks what happens around the program's start: the list separator is repaired, the modules come
 * up and go down in order, and the start flag changes how the data-protection notice appears. The
 * tests work on process-wide state such as the registry object, the module pointers, the command
 * line and the message handler. Each test therefore puts its own values in place first and resets
 * its overrides and handlers at the end. The registry store is redirected to a temporary folder,
 * which only works if the shared object is closed beforehand.
 */
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/provider.h"
#include "core/db/transactionhandler.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "mainwindow/programstart.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/gridhelpers.h"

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
    // A separator that is already set must survive the check: the comma stays a comma, and only
    // the empty value is replaced.
    util::RegWriteString(util::RegRoot::CurrentUser, key, QStringLiteral("sList"), QStringLiteral(","));
    mainwindow::ListenTrennzeichenPruefen();
    EXPECT_EQ(util::RegReadString(util::RegRoot::CurrentUser, key, QStringLiteral("sList")),
              QStringLiteral(","));
    util::RegDone();
}

// The modules this program holds are registered by their libraries and start in the fixed order.
TEST(ProgramStart, RegisteredModulesStartInOrderAndAFreshSetIsTornDown)
{
    QTemporaryDir dir;
    util::RegDone();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    // Both pointers must be null at the outset, otherwise the later checks could pass on modules
    // left over from elsewhere.
    ASSERT_EQ(dmProvider, nullptr);
    ASSERT_EQ(TransactionHandler, nullptr);
    QStringList names;
    {
        mainwindow::ProgramModules modules;
        names = modules.created();
        EXPECT_NE(TransactionHandler, nullptr);
        EXPECT_NE(MtnUser, nullptr);
        EXPECT_NE(TessilSettings, nullptr);
        EXPECT_EQ(dmProvider, nullptr); // data modules come after the main window
        modules.createDataModules();
        EXPECT_NE(dmProvider, nullptr);
        // The data modules can be torn down and built again on their own, while the transaction
        // handler lives on until the whole set goes out of scope.
        modules.destroyDataModules();
        EXPECT_EQ(dmProvider, nullptr);
        EXPECT_NE(TransactionHandler, nullptr);
        modules.createDataModules();
        // The list is taken again because the first one dates from before the data modules
        // existed.
        names = modules.created();
    }
    EXPECT_EQ(dmProvider, nullptr);
    EXPECT_EQ(TransactionHandler, nullptr);
    EXPECT_EQ(MtnUser, nullptr);
    EXPECT_EQ(TessilSettings, nullptr);

    for (const char *name :
         {"MtnFrmMsgDlg", "uDBUtils_UnIDac", "unit_TessilGlob", "uTransactionHandler_UniDAC",
          "uPrimaryKeyManager_UNIDAC", "MtnUsers", "uAdminIniReader", "Unit_TessilSettings", "uBase64Utils",
          "uSQLUpdIns_Unidac", "RAPutil0", "TdmProvider", "TDM1", "TDM2"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    // Slots are compared by address, so the order of the names must match the order in which the
    // slots lie in memory.
    const util::StartSlot *previous = nullptr;
    for (const QString &name : names) {
        const util::StartSlot *slot = util::findStartSlot(name);
        ASSERT_NE(slot, nullptr);
        if (previous) {
            EXPECT_LT(previous, slot) << name.toStdString() << " comes too early";
        }
        previous = slot;
    }
}

// From the start on, the data-protection notice is a plain message, not the information box.
TEST(ProgramStart, StartFlagMakesTheNoticeAPlainMessage)
{
    util::SetCmdLineArgumentsOverride({QStringLiteral("tessil"), QStringLiteral("-M")});
    // Cleared first, so that a true flag afterwards can only come from the start preparation.
    DatenschutzHinweisStartflag = false;
    std::unique_ptr<QWidget> splash(mainwindow::StartVorbereiten(*qApp));
    ui::removeDialogHandlers();
    util::SetCmdLineArgumentsOverride({});
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->objectName(), QStringLiteral("Frm_Info"));
    EXPECT_TRUE(DatenschutzHinweisStartflag);

    QList<int> types;
    util::SetMessageDialogHandler([&types](const QString &text, int type, int buttons, int) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("Die automatische Verarbeitung")));
        EXPECT_EQ(buttons, util::mbOK);
        types << type;
        return util::mrOk;
    });
    EXPECT_TRUE(DatenschutzHinweisZeigen());
    // With the flag off the same notice comes as an information box, hence the expected pair of
    // custom, then information.
    DatenschutzHinweisStartflag = false;
    EXPECT_TRUE(DatenschutzHinweisZeigen());
    util::SetMessageDialogHandler({});
    EXPECT_EQ(types, (QList<int>{util::mtCustom, util::mtInformation}));
}

} // namespace
