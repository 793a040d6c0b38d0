/*
 * These tests cover the simple database chooser, which lists connection files, names the kind of
 * the selected one in its status bar and hands back the chosen path in Con_File. Files are written
 * to a temporary folder, MainDir and an optional preselection are set, and refill() then builds
 * the list. takeOver() succeeds only with a current entry. The last test shows the dialog instead
 * of calling refill(), because with a single file it has to accept itself.
 */
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "core/util/inifile.h"
#include "signin/databasechoice.h"
#include "signin/tests/testsupport.h"

namespace {

// Writes a minimal connection file. The extension is upper case here, so the tests also show that
// .CON files are found and that their spelling is kept in Con_File.
void writeCon(const QString &folder, const QString &name, const QString &provider)
{
    util::IniFile ini(folder + QStringLiteral("/Connection-Files/") + name + QStringLiteral(".CON"));
    ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("ProviderName"), provider);
    ini.writeString(QStringLiteral("Tessilconnection"), QStringLiteral("Database"), name);
    ini.save();
}

// The provider is matched without regard to case, and SQ-LITE counts as SQLite too. MSACCESS gets
// picture 0.
TEST(DatabaseChoice, PicturesByKind)
{
    EXPECT_EQ(signin::DatabaseKindPicture(QStringLiteral("sqlite")), 3);
    EXPECT_EQ(signin::DatabaseKindPicture(QStringLiteral("SQ-LITE")), 3);
    EXPECT_EQ(signin::DatabaseKindPicture(QStringLiteral("MYSQL")), 2);
    EXPECT_EQ(signin::DatabaseKindPicture(QStringLiteral("MSSQL")), 1);
    EXPECT_EQ(signin::DatabaseKindPicture(QStringLiteral("MSACCESS")), 0);
}

TEST(DatabaseChoice, NoFileDisablesTakeOver)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    Tfrm_DatenbankwahlSimple chooser;
    chooser.MainDir = dir.path();
    chooser.refill();
    EXPECT_EQ(chooser.lbDatenbanken->count(), 0);
    EXPECT_FALSE(chooser.btnUebernehmen->isEnabled());
}

TEST(DatabaseChoice, SortedListPreselectionAndTakeOver)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    // Written in reverse alphabetical order, so Gymnasium in row 0 comes from sorting. Realschule
    // is preselected through DBName although it is the second row.
    writeCon(dir.path(), QStringLiteral("Realschule"), QStringLiteral("MYSQL"));
    writeCon(dir.path(), QStringLiteral("Gymnasium"), QStringLiteral("SQLITE"));
    Tfrm_DatenbankwahlSimple chooser;
    chooser.MainDir = dir.path();
    chooser.DBName = QStringLiteral("Realschule");
    chooser.refill();
    ASSERT_EQ(chooser.lbDatenbanken->count(), 2);
    EXPECT_EQ(chooser.lbDatenbanken->item(0)->text(), QStringLiteral("Gymnasium"));
    ASSERT_TRUE(chooser.lbDatenbanken->currentItem());
    EXPECT_EQ(chooser.lbDatenbanken->currentItem()->text(), QStringLiteral("Realschule"));
    ASSERT_TRUE(chooser.takeOver());
    EXPECT_TRUE(chooser.Con_File.endsWith(QStringLiteral("/Connection-Files/Realschule.CON")));
    // the status bar names the kind in the program's words, not the file's key
    const QList<QLabel *> panels = chooser.StatusBar->findChildren<QLabel *>();
    ASSERT_GE(panels.size(), 2);
    EXPECT_EQ(panels[0]->text().trimmed(), QStringLiteral("MariaDB/MySQL"));
    // Moving the selection alone updates the status bar; takeOver() is not needed for it.
    chooser.lbDatenbanken->setCurrentRow(0);
    EXPECT_EQ(panels[0]->text().trimmed(), QStringLiteral("SQLite"));

    signintest::DialogScript script;
    chooser.lbDatenbanken->setCurrentItem(nullptr);
    EXPECT_FALSE(chooser.takeOver());
    EXPECT_EQ(script.messages, QStringList({QStringLiteral("Bitte wählen Sie eine Datenbank aus")}));
}

TEST(DatabaseChoice, SingleFileClosesAtOnce)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Connection-Files"));
    writeCon(dir.path(), QStringLiteral("Einzige"), QStringLiteral("MYSQL"));
    Tfrm_DatenbankwahlSimple chooser;
    chooser.MainDir = dir.path();
    chooser.show();
    // The dialog may close only once events are processed. The limit of 20 rounds lets the test
    // fail instead of hanging if it never closes.
    for (int i = 0; i < 20 && chooser.isVisible(); ++i)
        QApplication::processEvents();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_TRUE(chooser.Con_File.endsWith(QStringLiteral("Einzige.CON")));
}

} // namespace
