/*
 * Exercises a registry-like store of keys and values that is kept in INI files through QSettings.
 * The fixture points both the user and the system scope at a temporary directory and sets a
 * default root and key, so that a test does not touch the settings of the machine. The functions
 * share one current key: opening a key, or using a function that takes a key path, moves it, and
 * the "Current" functions then work there. RegInit starts a run and RegDone ends it, while the
 * default key outlasts both.
 */
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/registry.h"

using namespace util;

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so each one gets its own directory. It
    // is removed with the fixture, which is after TearDown has called RegDone.
    QTemporaryDir dir;

    void SetUp() override
    {
        // QSettings::setPath has no effect on QSettings objects that exist already, so both scopes
        // are redirected before a registry function is called.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
        RegSetDefaultRoot(RegRoot::CurrentUser);
        RegSetDefaultKey(QStringLiteral("Software\\Mortane"));
    }
    void TearDown() override { RegDone(); }

    // What another process finds in the store.
    QVariant stored(const QString &key, RegRoot root = RegRoot::CurrentUser)
    {
        return RegCreateSettings(root)->value(key);
    }
};

} // namespace

TEST_F(RegistryTest, MainWindowStartWritesProgramFolderUnderItsKey)
{
    EXPECT_EQ(RegDefaultKey(), QStringLiteral("Software\\Mortane"));
    RegInit();
    // No key has been opened here by hand: RegInit alone leaves the default key open, and the
    // value is expected under it below.
    RegWriteCurrentString("Vorher", "alt");
    RegSetDefaultKey(QStringLiteral("SOFTWARE\\Tessil3000"));
    RegSetLayoutKey(QStringLiteral("SOFTWARE\\Tessil3000"));
    ASSERT_TRUE(RegOpenDefaultKey());
    EXPECT_EQ(RegReadCurrentString("Programmverzeichnis", "keins"), QStringLiteral("keins"));
    RegWriteCurrentString("Programmverzeichnis", "/opt/tessil/");
    RegWriteCurrentInteger("LernAbschnittsseite", 2);
    RegDone();

    EXPECT_EQ(stored("Software/Mortane/Vorher").toString(), QStringLiteral("alt"));
    // "SOFTWARE" is the key "Software" that exists already.
    EXPECT_EQ(stored("Software/Tessil3000/Programmverzeichnis").toString(), QStringLiteral("/opt/tessil/"));
    EXPECT_EQ(stored("Software/Tessil3000/LernAbschnittsseite").toInt(), 2);

    // A new run finds the values again.
    RegInit();
    // The default key is not set again after RegDone, yet it still names the key chosen before.
    // The reads also spell the value names in other case than the writes did.
    ASSERT_TRUE(RegOpenDefaultKey());
    EXPECT_EQ(RegReadCurrentString("PROGRAMMVERZEICHNIS"), QStringLiteral("/opt/tessil/"));
    EXPECT_EQ(RegReadCurrentInteger("lernabschnittsseite", -1), 2);
}

TEST_F(RegistryTest, KeyPathsAndNamesIgnoreCaseLikeTheRegistry)
{
    RegWriteString(RegRoot::CurrentUser, "Software\\Tessil3000\\Layout", "Breite", "120");
    EXPECT_EQ(RegReadString(RegRoot::CurrentUser, "SOFTWARE\\TESSIL3000\\layout\\", "BREITE"),
              QStringLiteral("120"));
    RegWriteString(RegRoot::CurrentUser, "software/tessil3000/LAYOUT", "breite", "130");
    RegDone();
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Tessil3000", "Registry");
    // Both writes meet in one entry, which keeps the spelling of the first: 130 replaces 120
    // although the second path differs in case and uses forward slashes.
    EXPECT_EQ(s.allKeys(), QStringList({"Software/Tessil3000/Layout/Breite"}));
    EXPECT_EQ(s.value("Software/Tessil3000/Layout/Breite").toString(), QStringLiteral("130"));
}

TEST_F(RegistryTest, KeyPathOperationsLeaveTheirKeyOpen)
{
    RegInit();
    // Even a read that finds nothing moves the current key to its path, so the next write lands
    // there.
    EXPECT_EQ(RegReadString(RegRoot::CurrentUser, "SOFTWARE\\Tessil3000\\Berichte", "Fehlt"), QString());
    RegWriteCurrentInteger("Zoom", 150);
    EXPECT_EQ(stored("SOFTWARE/Tessil3000/Berichte/Zoom").toInt(), 150);
    ASSERT_TRUE(RegOpenKey(RegRoot::CurrentUser, "SOFTWARE\\Tessil3000"));
    // The parent key has no such value, so the default 7 shows that the current key has moved away
    // from the 150.
    EXPECT_EQ(RegReadCurrentInteger("Zoom", 7), 7);
}

TEST_F(RegistryTest, MissingOrWrongValuesGiveDefaults)
{
    RegInit();
    ASSERT_TRUE(RegOpenKey(RegRoot::CurrentUser, "SOFTWARE\\Tessil3000"));
    RegWriteCurrentString("Text", "kein Wert");
    EXPECT_EQ(RegReadCurrentInteger("Text", 5), 5);
    EXPECT_EQ(RegReadCurrentInteger("Fehlt", -3), -3);
    EXPECT_EQ(RegReadCurrentString("Fehlt", "v"), QStringLiteral("v"));
    RegWriteCurrentString("Leer", "");
    // A stored empty string counts as present. Only a missing value gives the default "v".
    EXPECT_EQ(RegReadCurrentString("Leer", "v"), QString());
}

TEST_F(RegistryTest, LocalMachineIsASeparateStore)
{
    RegWriteString(RegRoot::LocalMachine, "SOFTWARE\\Tessil3000", "Pfad", "/srv");
    EXPECT_EQ(RegReadString(RegRoot::CurrentUser, "SOFTWARE\\Tessil3000", "Pfad"), QString());
    EXPECT_EQ(RegReadString(RegRoot::LocalMachine, "SOFTWARE\\Tessil3000", "Pfad"), QStringLiteral("/srv"));
}

TEST_F(RegistryTest, ValueNamesFromDataComeBackUnchanged)
{
    auto s = RegCreateSettings(RegRoot::CurrentUser);
    s->beginGroup(RegGroupPath(*s, QStringLiteral("SOFTWARE\\Tessil3000\\Werte")));
    // Slash and backslash separate groups in QSettings keys, and "Q1 %2F" already looks like an
    // escaped name, so an encoding that left the percent sign alone could not be reversed.
    const QStringList namen{QStringLiteral("3/4"), QStringLiteral("5a\\b"), QStringLiteral("Q1 %2F"),
                            QStringLiteral("%"), QStringLiteral("Ä/ö")};
    for (const QString &n : namen)
        s->setValue(RegEncodeValueName(n), n);
    s->sync();
    // An unencoded "3/4" would have become a group "3" holding a key "4".
    EXPECT_TRUE(s->childGroups().isEmpty());
    QStringList gelesen;
    for (const QString &k : s->childKeys()) {
        gelesen << RegDecodeValueName(k);
        EXPECT_EQ(s->value(k).toString(), RegDecodeValueName(k));
    }
    gelesen.sort();
    QStringList erwartet = namen;
    erwartet.sort();
    EXPECT_EQ(gelesen, erwartet);
}
