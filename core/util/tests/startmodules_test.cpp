/*
 * Checks that start modules are created in a fixed order and freed in reverse, whatever order they
 * were registered in. Fake modules write their name to a shared log when they are created or
 * freed, and the tests compare that log with the expected sequence. The registry holds the
 * functions, a StartModules object runs them phase by phase and remembers what it has created, and
 * its destructor frees what is left.
 */
#include <QSet>

#include <gtest/gtest.h>

#include "core/util/startmodules.h"

namespace {

using util::StartModuleRegistry;
using util::StartModules;
using util::StartPhase;

// What the fake modules did, in order ("+name" created, "-name" freed).
QStringList g_log;

// The start functions take no arguments, so the name is a template parameter and each fake gets a
// function of its own.
template <const char *Name>
void created()
{
    g_log << QStringLiteral("+") + QLatin1String(Name);
}

template <const char *Name>
void freed()
{
    g_log << QStringLiteral("-") + QLatin1String(Name);
}

// The names are arrays and not literals, since a string literal cannot be a template argument.
constexpr char kSettings[] = "Unit_TessilSettings";
constexpr char kRegistry[] = "unit_TessilGlob";
constexpr char kMsgDlg[] = "MtnFrmMsgDlg";
constexpr char kSwitcher[] = "Unit_ModeSwitcher";
constexpr char kProvider[] = "TdmProvider";
constexpr char kDm1[] = "TDM1";
constexpr char kRest[] = "TDM_REST";

// Expands to two initialisers, separated by a comma, which fill create and destroy of a Fake.
#define FAKE(name) created<name>, freed<name>

class StartModulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is global and still holds the entries of the test before.
        g_log.clear();
        // Registered out of order, as static initialisation of several libraries would.
        struct Fake
        {
            const char *name;
            util::StartFunction create;
            util::StartFunction destroy;
        };
        const Fake fakes[] = {{kRest, FAKE(kRest)},         {kSwitcher, FAKE(kSwitcher)},
                              {kSettings, FAKE(kSettings)}, {kProvider, FAKE(kProvider)},
                              {kRegistry, FAKE(kRegistry)}, {kDm1, FAKE(kDm1)}};
        for (const Fake &f : fakes)
            ASSERT_TRUE(registry.add(QLatin1String(f.name), f.create, f.destroy));
        // A module may have no function for freeing, but it still counts as created.
        ASSERT_TRUE(registry.add(QLatin1String(kMsgDlg), created<kMsgDlg>, nullptr));
    }

    StartModuleRegistry registry;
};

TEST(StartOrder, PositionsRunFromOneWithoutGapsAndNamesAreUnique)
{
    QSet<QString> names;
    // One counter for each phase, indexed by the phase's number. After the loop each holds one
    // more than its last position, so 41 stands for 40 slots and 7 for 6.
    int expected[2] = {1, 1};
    for (const util::StartSlot &slot : util::startOrder()) {
        int &next = expected[int(slot.phase)];
        EXPECT_EQ(slot.position, next++) << slot.name;
        EXPECT_FALSE(names.contains(QLatin1String(slot.name))) << slot.name;
        names << QLatin1String(slot.name);
    }
    EXPECT_EQ(expected[int(StartPhase::ModuleInit)], 41);
    EXPECT_EQ(expected[int(StartPhase::DataModules)], 7);
    // Positions are counted within a phase, so this module and the next one can both be at 6.
    EXPECT_EQ(util::findStartSlot(QStringLiteral("uTransactionHandler_UniDAC"))->position, 6);
    EXPECT_EQ(util::findStartSlot(QStringLiteral("TDM_REST"))->position, 6);
    EXPECT_EQ(util::findStartSlot(QStringLiteral("uchilkattools")), nullptr); // exact spelling only
}

TEST_F(StartModulesTest, CreatesInStartOrderAndFreesInReverse)
{
    {
        // The inner scope ends the object's life before the log is compared for the last time, so
        // the freeing is done by the destructor.
        StartModules modules(registry);
        modules.create(StartPhase::ModuleInit);
        EXPECT_EQ(g_log, (QStringList{"+MtnFrmMsgDlg", "+unit_TessilGlob", "+Unit_TessilSettings",
                                      "+Unit_ModeSwitcher"}));
        modules.create(StartPhase::DataModules);
        EXPECT_EQ(modules.created(),
                  (QStringList{"MtnFrmMsgDlg", "unit_TessilGlob", "Unit_TessilSettings", "Unit_ModeSwitcher",
                               "TdmProvider", "TDM1", "TDM_REST"}));
        g_log.clear();
    }
    // MtnFrmMsgDlg has nothing to free.
    EXPECT_EQ(g_log, (QStringList{"-TDM_REST", "-TDM1", "-TdmProvider", "-Unit_ModeSwitcher",
                                  "-Unit_TessilSettings", "-unit_TessilGlob"}));
}

TEST_F(StartModulesTest, EachModuleRunsOnceAndAPhaseIsFreedAlone)
{
    StartModules modules(registry);
    modules.create(StartPhase::ModuleInit);
    modules.create(StartPhase::DataModules);
    modules.create(StartPhase::ModuleInit);
    modules.create(StartPhase::DataModules);
    // Four modules of the first phase and three of the second: the repeated calls add nothing.
    EXPECT_EQ(g_log.size(), 7);
    g_log.clear();
    modules.destroy(StartPhase::DataModules);
    EXPECT_EQ(g_log, (QStringList{"-TDM_REST", "-TDM1", "-TdmProvider"}));
    EXPECT_EQ(modules.created(),
              (QStringList{"MtnFrmMsgDlg", "unit_TessilGlob", "Unit_TessilSettings", "Unit_ModeSwitcher"}));
    // A fresh set after a teardown creates the modules again.
    modules.create(StartPhase::DataModules);
    // Skips the three entries for freeing that are already in the log.
    EXPECT_EQ(g_log.mid(3), (QStringList{"+TdmProvider", "+TDM1", "+TDM_REST"}));
}

TEST_F(StartModulesTest, RefusesUnknownNamesAndSecondRegistrations)
{
    struct Case
    {
        const char *name;
        util::StartFunction create;
        const char *message;
    };
    // The table covers three reasons for refusal: a name outside the start order, where "tdm1"
    // fails by its case alone, a name the fixture has registered already, and a known name without
    // a create function.
    const Case cases[] = {
        {"TDM9", created<kDm1>, "Das Startmodul \"TDM9\" steht nicht in der Startreihenfolge."},
        {"tdm1", created<kDm1>, "Das Startmodul \"tdm1\" steht nicht in der Startreihenfolge."},
        {"TDM1", created<kDm1>, "Das Startmodul \"TDM1\" ist bereits angemeldet."},
        {"TDM2", nullptr, "Das Startmodul \"TDM2\" hat nichts zu tun."},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(registry.add(QLatin1String(c.name), c.create, nullptr, &error)) << c.name;
        EXPECT_EQ(error, QString::fromUtf8(c.message));
    }
    // Refused registrations leave no trace, so the phase still has the fixture's three modules.
    EXPECT_EQ(registry.modules(StartPhase::DataModules).size(), 3u);
}

} // namespace
