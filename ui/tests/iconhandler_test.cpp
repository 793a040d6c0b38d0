/*
 * Drives the two icon handlers against real data: SQLite packs and ini sets that the tests write
 * into temporary folders. The fixture writes a pack, and makeHandler wires a handler to the
 * actions, image lists and action manager that the fixture owns. Choosing a set through SetIniFile
 * then loads the entries, and the tests read the outcome from the actions, the lists and the
 * collected messages. The other tests bring their own surroundings for ini sets, writable packs,
 * stored settings and packs made by BuildIconPack. Palette and style sheet belong to the shared
 * application, so a test that switches the interface has to put back what it changes.
 */
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/installpaths.h"
#include "ui/iconhandler.h"
#include "ui/iconpackbuilder.h"
#include "ui/tests/screenshottesting.h"

namespace {

// Encodes a square of one colour as PNG in memory. Because it is uniform, one pixel anywhere is
// enough to tell which picture a handler loaded.
QByteArray iconTestPng(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes and does not own it, so bytes has to be declared
    // first.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small pack: actNeu in "Allgemein" and in the program's rows, a 32-byte picture, a hostile name.
class IconPackFixture : public ::testing::Test
{
protected:
    // Writes the pack through a connection local to this function. A failed ASSERT here makes
    // GoogleTest skip the test body, so the tests may rely on a complete pack.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = dir.filePath(QStringLiteral("Tessil_Icons.db3"));
        // The temporary folder is still empty, so the connection is asked to create the file.
        // Tests that open the pack again leave this option out.
        p.options.insert(QStringLiteral("create"), true);
        ASSERT_TRUE(c.open(p));
        ASSERT_TRUE(
            c.execute(QStringLiteral("CREATE TABLE Actions (ID INTEGER PRIMARY KEY, Name TEXT, AppName TEXT, "
                                     "Caption TEXT, Hint TEXT)")));
        // One row is one action in one pixel size. The three blob columns hold the variants of
        // that picture, and the chosen set decides which column is read.
        ASSERT_TRUE(c.execute(
            QStringLiteral("CREATE TABLE Icons (ID INTEGER PRIMARY KEY, Action_ID INTEGER, Size INTEGER, "
                           "DATA BLOB, DATA_S BLOB, DATA_W BLOB, FileName TEXT)")));
        // Rows 1 and 2 share the name actNeu under different AppName values, so the caption an
        // action ends up with reveals which row won. Row 4 carries apostrophes in name, program,
        // caption and hint, which would end a quoted SQL literal early if they were pasted into a
        // statement.
        const QVariantList actions[] = {
            {1, "actNeu", "Allgemein", "Neu", "Neuer Datensatz"},
            {2, "actNeu", "Tessil3", "Neu (Programm)", "Programm"},
            {3, "actFoto", "Tessil3", "Foto", ""},
            {4, "act'Quote", "Tes'sil", "O'Neill", "it's"},
        };
        for (const QVariantList &a : actions)
            ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO Actions VALUES (?, ?, ?, ?, ?)"), a));
        // The colours identify the source: blue is DATA and red DATA_S of the general actNeu,
        // green is the program's own actNeu. The 32 bytes of row 13 are no PNG at all, and the
        // handler is expected to report that row as empty.
        const QVariantList icons[] = {
            {10, 1, 16, iconTestPng(16, Qt::blue), iconTestPng(16, Qt::red), QVariant()},
            {11, 1, 32, iconTestPng(32, Qt::blue), iconTestPng(32, Qt::red), QVariant()},
            {12, 2, 16, iconTestPng(16, Qt::green), QVariant(), QVariant()},
            {13, 3, 16, QByteArray(32, 'x'), QVariant(), QVariant()},
            {14, 4, 16, iconTestPng(16, Qt::yellow), QVariant(), QVariant()},
        };
        for (const QVariantList &i : icons)
            ASSERT_TRUE(
                c.execute(QStringLiteral("INSERT INTO Icons (ID, Action_ID, Size, DATA, DATA_S, DATA_W) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          i));
    }

    // Returns a connected handler with no set chosen yet, so changes is still 0 when the test
    // starts. Call it once per test: each call appends three more actions to the manager, and
    // tests address them by position (0 actFoto, 1 actNeu, 2 actOhne). The handler works with
    // pointers to fixture members, which is fine because the test's local unique_ptr dies before
    // the fixture does.
    std::unique_ptr<TIconHandlerDB> makeHandler(const QString &program = QStringLiteral("Tessil3"))
    {
        auto h = std::make_unique<TIconHandlerDB>(program);
        h->SetShowWarnings(false);
        h->OnIconsChanged = [this] { ++changes; };
        for (const char *name : {"actFoto", "actNeu", "actOhne"}) {
            auto *a = new QAction(&owner);
            a->setObjectName(QString::fromLatin1(name));
            // Marks an action as untouched: a test that still finds this text knows that no entry
            // of the set was applied.
            a->setText(QStringLiteral("Entwurf"));
            manager.Actions << a;
        }
        h->SetActionManager(&manager);
        h->SetImageList(16, &list16);
        h->SetImageList(32, &list32);
        // The manager starts with the same lists the handler was given. After a load it points to
        // the handler's own copies instead, which a test checks by comparing pointers.
        manager.Images = &list16;
        manager.LargeImages = &list32;
        // The folder comes first because the pack is given by bare file name. The connection is
        // expected right after SetDBFile, before any set is chosen.
        h->SetPath(dir.path());
        h->SetDBFile(QStringLiteral("Tessil_Icons.db3"));
        return h;
    }

    QTemporaryDir dir;
    // Parent of the actions and both lists. It must stay declared above the lists: members are
    // destroyed in reverse order, so the lists leave their parent before it deletes its remaining
    // children, the actions.
    QObject owner;
    TPngImageList list16{16, &owner};
    TPngImageList list32{32, &owner};
    TIconActionManager manager;
    // Number of OnIconsChanged calls, used to tell a real reload from a skipped one.
    int changes = 0;
};

// A set name is accepted with or without its extension and in any case: "color.INI" selects DATA_S
// and is reported as "color".
TEST_F(IconPackFixture, IconSetNameSelectsThePictureColumn)
{
    auto h = makeHandler();
    ASSERT_TRUE(h->Connected());
    const struct
    {
        const char *value;
        const char *field;
        const char *setName;
    } cases[] = {
        {"Blue", "DATA", "Blue"},
        {"color.INI", "DATA_S", "color"},
        {"Unbekannt", "DATA_S", "Unbekannt"}, // not in the list: the column stays
        {"Mono", "DATA_W", "Mono"},
        {"Blue.ini", "DATA", "Blue"},
    };
    // One handler runs through the rows in order, and the order matters: "Unbekannt" expects
    // DATA_S only because the "color.INI" row before it selected that column.
    for (const auto &c : cases) {
        h->SetIniFile(QString::fromLatin1(c.value));
        EXPECT_EQ(h->Field(), QLatin1String(c.field)) << c.value;
        EXPECT_EQ(h->IconsetName(), QLatin1String(c.setName)) << c.value;
    }
}

// The check for an unchanged file ignores case, so BLUE.INI after Blue.ini leaves the count at 1.
// The bare name Blue loads again and raises it to 2, although it means the same set.
TEST_F(IconPackFixture, SameFileNameReloadsNothingButTheBareNameDoes)
{
    auto h = makeHandler();
    h->SetIniFile(QStringLiteral("Blue.ini"));
    EXPECT_EQ(changes, 1);
    h->SetIniFile(QStringLiteral("BLUE.INI"));
    EXPECT_EQ(changes, 1);
    h->SetIniFile(QStringLiteral("Blue"));
    EXPECT_EQ(changes, 2);
}

TEST_F(IconPackFixture, AllgemeinEntryWinsAndEmptyBlobIsReported)
{
    auto h = makeHandler();
    QAction *foto = manager.Actions.at(0);
    QAction *neu = manager.Actions.at(1);
    // actFoto's picture in the pack is empty: it keeps the one it was designed with.
    const QIcon designed(QPixmap::fromImage(QImage::fromData(iconTestPng(16, Qt::magenta))));
    foto->setIcon(designed);
    // An arbitrary index that serves as a marker. If it is still 7 after the load, the handler
    // left this action's picture alone.
    SetActionImageIndex(foto, 7);
    h->SetIniFile(QStringLiteral("Blue"));
    // Entries are counted per row, not per name: both actNeu rows plus actFoto make three. Row 4
    // belongs to another program and is not loaded.
    ASSERT_EQ(h->IconInfosCount(), 3);
    EXPECT_EQ(ActionImageIndex(foto), 7);
    EXPECT_EQ(foto->icon().pixmap(16).toImage().pixelColor(2, 2), QColor(Qt::magenta));
    // The general row wins over the program's own, whose caption would be "Neu (Programm)".
    EXPECT_EQ(neu->text(), QStringLiteral("Neu"));
    EXPECT_EQ(neu->toolTip(), QStringLiteral("Neuer Datensatz"));
    // Texts and picture are applied independently: actFoto gets its caption from the pack even
    // though its picture could not be used.
    EXPECT_EQ(foto->text(), QStringLiteral("Foto"));
    EXPECT_EQ(foto->statusTip(), QString());
    // actOhne has no row in the pack, so its design text stays.
    EXPECT_EQ(manager.Actions.at(2)->text(), QStringLiteral("Entwurf"));

    // The action manager now shows the handler's copies; actNeu's picture is the blue one of row 1.
    ASSERT_EQ(manager.Images, h->ImageList_16_new());
    // One index serves both sizes, so the 16 and the 32 pixel list must be filled in step; the
    // next lines read both with it.
    const int index = ActionImageIndex(neu);
    EXPECT_EQ(h->ImageList_16_new()->Image(index).pixelColor(4, 4), QColor(Qt::blue));
    EXPECT_EQ(h->ImageList_32_new()->Image(index).width(), 32);
    // The lookup by action name ignores case. A size without a picture or an unknown name gives a
    // null image, not an error.
    EXPECT_EQ(h->GetIconForAction(QStringLiteral("actneu"), 16).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_TRUE(h->GetIconForAction(QStringLiteral("actNeu"), 24).isNull());
    EXPECT_TRUE(h->GetIconForAction(QStringLiteral("actUnbekannt"), 16).isNull());
    // Errors are reported (and cleared) after selecting the set; loading again collects them anew.
    h->SetShowWarnings(true);
    QStringList shown;
    h->OnMessage = [&](const QString &text) { shown << text; };
    // Two calls but one message: Blue.ini names the file that is already loaded and does nothing,
    // while the bare name loads again and meets row 13 once more.
    h->SetIniFile(QStringLiteral("Blue.ini"));
    h->SetIniFile(QStringLiteral("Blue"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("File in table ICONS with ID=13 seems to be empty")));
    EXPECT_TRUE(h->GetErrors().isEmpty());
}

// Here the program name itself contains an apostrophe, so both the query for the entries and the
// lookup by name have to cope with it.
TEST_F(IconPackFixture, NamesWithApostrophesAreBound)
{
    auto h = makeHandler(QStringLiteral("Tes'sil"));
    h->SetIniFile(QStringLiteral("Blue"));
    const TIconInfo *info = h->IconInfoByName(QStringLiteral("act'Quote"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Caption, QStringLiteral("O'Neill"));
    EXPECT_EQ(h->GetIconForAction(QStringLiteral("act'Quote"), 16).pixelColor(0, 0), QColor(Qt::yellow));
}

TEST_F(IconPackFixture, NoEntriesRunNoPictureQueryAndMissingPackLoadsNothing)
{
    // A program without rows in a pack without "Allgemein" rows.
    auto h = makeHandler(QStringLiteral("Anderes"));
    // A second connection edits the pack while the handler is already connected. It has to happen
    // before SetIniFile, because that call reads the rows.
    db::Connection c;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = dir.filePath(QStringLiteral("Tessil_Icons.db3"));
    ASSERT_TRUE(c.open(p));
    ASSERT_TRUE(
        c.execute(QStringLiteral("DELETE FROM Actions WHERE AppName=?"), {QStringLiteral("Allgemein")}));
    h->SetShowWarnings(true);
    QStringList shown;
    h->OnMessage = [&](const QString &text) { shown << text; };
    h->SetIniFile(QStringLiteral("Blue"));
    // Neither "Anderes" nor "Allgemein" has rows now. An empty result is a normal case and must
    // not produce a message, even with warnings switched on.
    EXPECT_EQ(h->IconInfosCount(), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();

    // Naming a pack that does not exist drops the earlier connection. Choosing a set afterwards
    // loads nothing, stays silent and leaves the action texts as they were.
    h->SetDBFile(QStringLiteral("Fehlt.db3"));
    EXPECT_FALSE(h->Connected());
    h->SetIniFile(QStringLiteral("Mono"));
    EXPECT_EQ(h->IconInfosCount(), 0);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(manager.Actions.at(1)->text(), QStringLiteral("Entwurf"));
}

TEST_F(IconPackFixture, PackOpensReadOnly)
{
    auto h = makeHandler();
    ASSERT_TRUE(h->Connected());
    // The handler opens the pack for reading only, so a write through its own connection has to
    // fail.
    EXPECT_FALSE(h->Connection()->execute(QStringLiteral("DELETE FROM Icons")));
    // No OnMessage is set yet, so this call checks that a missing ini file is tolerated without a
    // receiver. The same call is repeated below with one.
    h->ImportFromIni(dir.filePath(QStringLiteral("fehlt.ini")), 0);
    QStringList shown;
    h->OnMessage = [&](const QString &text) { shown << text; };
    h->ImportFromIni(dir.filePath(QStringLiteral("fehlt.ini")), 0);
    // Each of the last two calls has one thing wrong. Here the file exists, so it is the index 3
    // that is refused; the pack merely serves as an existing path. Both messages arrive although
    // makeHandler switched warnings off.
    h->ImportFromIni(dir.filePath(QStringLiteral("Tessil_Icons.db3")), 3);
    EXPECT_EQ(shown,
              QStringList({QStringLiteral("File %1not exists").arg(dir.filePath(QStringLiteral("fehlt.ini"))),
                           QStringLiteral("Wrong theme index: 3")}));
}

TEST(IconHandler, InterfaceSets)
{
    // Choosing an interface set changes the palette of the whole application, so the state before
    // is kept and put back at the end for the tests that follow.
    const QPalette before = qApp->palette();
    const QString sheetBefore = qApp->styleSheet();
    TIconHandlerDB h(QStringLiteral("Tessil3"));
    ASSERT_EQ(h.InterfaceInfoCount(), 3);
    // Valid indexes run from 0 to 2. The rows without a name are the ones just outside on either
    // side, for which a null pointer is expected.
    const struct
    {
        int index;
        const char *name;
        const char *ini;
    } cases[] = {{0, "Luna", "Blue.ini"},
                 {1, "Silver", "Color.ini"},
                 {2, "Light", "Mono.ini"},
                 {3, nullptr, nullptr},
                 {-1, nullptr, nullptr}};
    for (const auto &c : cases) {
        const TInterfaceSetInfo *info = h.GetInterfaceInfo(c.index);
        if (!c.name) {
            EXPECT_EQ(info, nullptr) << c.index;
            continue;
        }
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Name, QLatin1String(c.name));
        EXPECT_EQ(info->ICOsIniFileName, QLatin1String(c.ini));
        EXPECT_EQ(h.GetIniFiles(c.index), QLatin1String(c.ini));
    }
    // Outside the range this gives an empty string, so callers need no null check as they do with
    // GetInterfaceInfo.
    EXPECT_EQ(h.GetIniFiles(3), QString());

    // The set is found without regard to case, and the theme is reported in its proper spelling.
    h.SetInterfaceSet(QStringLiteral("silver"));
    EXPECT_EQ(h.AppTheme(), QStringLiteral("Silver"));
    EXPECT_EQ(h.RibbonStyle(), TRibbonStyle::Office2007Silver);
    EXPECT_EQ(qApp->palette().color(QPalette::Window),
              TIconHandler::PaletteForAppTheme("Silver").color(QPalette::Window));
    h.SetInterfaceSet(QStringLiteral("Luna"));
    EXPECT_EQ(h.RibbonStyle(), TRibbonStyle::Office2007Luna);
    // The theme name need not equal the set name: the set Luna uses the theme Mtn_Luna.
    EXPECT_EQ(h.AppTheme(), QStringLiteral("Mtn_Luna"));
    qApp->setPalette(before);
    qApp->setStyleSheet(sheetBefore);
}

// The ini variant: "picture; hint; caption", the "Allgemein" section first, pictures in size folders.
TEST(IconHandler, IniSetAllgemeinWinsAndMissingPicturesAreCollected)
{
    QTemporaryDir dir;
    // The handler looks for IconSets below the program folder, so that folder is redirected before
    // the set is chosen. The override applies to the whole process.
    util::SetExeDirOverride(dir.path() + QLatin1Char('/'));
    QDir(dir.path()).mkpath(QStringLiteral("IconSets/bilder/16x16"));
    QFile ini(dir.filePath(QStringLiteral("IconSets/Blue.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Blanks around the equals sign and the semicolons are to be trimmed. A value without any
    // semicolon, as in actNurText, is taken as the caption and not as a picture name.
    ini.write("[Info]\nBaseDir=bilder\n[Allgemein]\nactNeu = neu.png ; Neu anlegen ; Neu\n"
              "[Tessil3]\nactNeu=x.png;Programm;Anders\nactNurText=Nur Text\n");
    ini.close();
    QFile png(dir.filePath(QStringLiteral("IconSets/bilder/16x16/neu.png")));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(iconTestPng(16, Qt::blue));
    png.close();

    TIconHandler h(QStringLiteral("Tessil3"));
    QStringList shown;
    h.OnMessage = [&](const QString &text) { shown << text; };
    QObject owner;
    TPngImageList list16(16, &owner);
    h.SetImageList(16, &list16);
    h.SetIniFile(QStringLiteral("Blue"));
    // Cleared before the first check that can leave the test early, so a failure here cannot
    // redirect the tests that follow.
    util::SetExeDirOverride(QString());
    // x.png belongs to the program's actNeu, which loses to the general entry, yet its picture is
    // looked for and reported as missing. With only a 16 pixel list set, nothing is said about
    // 32x32.
    EXPECT_EQ(shown,
              QStringList{QStringLiteral("File %1/IconSets/bilder/16x16/x.png not found.").arg(dir.path())});
    // Both actNeu entries are kept, plus actNurText. The lookup by name below returns the general
    // one.
    ASSERT_EQ(h.IconInfosCount(), 3);
    const TIconInfo *neu = h.IconInfoByName(QStringLiteral("ACTNEU"));
    ASSERT_NE(neu, nullptr);
    EXPECT_EQ(neu->Caption, QStringLiteral("Neu"));
    EXPECT_EQ(neu->Hint, QStringLiteral("Neu anlegen"));
    EXPECT_EQ(neu->IconFileName, QStringLiteral("neu.png"));
    // neu.png is the one picture that was found, so it takes index 0 and the list holds a single
    // image; the missing x.png adds no blank entry.
    EXPECT_EQ(neu->IconIndex, 0);
    EXPECT_EQ(list16.Count(), 1);
    const TIconInfo *text = h.IconInfoByName(QStringLiteral("actNurText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Caption, QStringLiteral("Nur Text"));
    EXPECT_TRUE(text->IconFileName.isEmpty());
}

// Building a pack from the program's own actions and from an ini set with apostrophes in its texts.
TEST(IconHandler, SaveActionsAndImportIntoWritablePack)
{
    QTemporaryDir dir;
    TIconHandlerDB h(QStringLiteral("Tessil3"));
    h.SetShowWarnings(false);
    QStringList shown;
    h.OnMessage = [&](const QString &text) { shown << text; };
    // A new pack starts without tables. They have to be created on the handler's connection before
    // any action can be saved.
    ASSERT_TRUE(h.OpenForWriting(dir.filePath(QStringLiteral("Neu.db3"))));
    ASSERT_TRUE(ui::CreateIconPackTables(*h.Connection()));

    QObject owner;
    TPngImageList list16(16, &owner), list32(32, &owner);
    list16.Add(QImage::fromData(iconTestPng(16, Qt::red)));
    list32.Add(QImage::fromData(iconTestPng(32, Qt::red)));
    h.SetImageList(16, &list16);
    h.SetImageList(32, &list32);
    TIconActionManager manager;
    auto *withPicture = new QAction(QStringLiteral("Speichern"), &owner);
    withPicture->setObjectName(QStringLiteral("actSpeichern"));
    // Index 0 is the only picture in both lists, so this action is saved in two sizes. The other
    // action gets no index and is saved with its texts alone.
    SetActionImageIndex(withPicture, 0);
    auto *textOnly = new QAction(QStringLiteral("D'Artagnan"), &owner);
    textOnly->setObjectName(QStringLiteral("actText"));
    manager.Actions = {withPicture, textOnly};
    h.SetActionManager(&manager);
    h.SaveActionsInDB();
    h.SaveActionsInDB(); // present actions are not added twice

    QDir(dir.path()).mkpath(QStringLiteral("set/16x16"));
    QFile png(dir.filePath(QStringLiteral("set/16x16/o.png")));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(iconTestPng(16, Qt::green));
    png.close();
    QFile ini(dir.filePath(QStringLiteral("Mono.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Info]\nBaseDir=set\n[Allgemein]\nact'O=o.png;it's;O'Neill\n");
    ini.close();
    QList<std::pair<int, int>> progress;
    h.OnImportProgress = [&](int done, int count) { progress << std::pair{done, count}; };
    // Index 2 stands for Mono, so the imported picture must land in DATA_W, whereas
    // SaveActionsInDB above filled DATA.
    h.ImportFromIni(ini.fileName(), 2);
    // Missing pictures go to the error list and not to OnMessage; the only message is the final
    // one.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Done!")});
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 1}, {1, 1}}));
    // No 32-pixel picture: that line is collected.
    ASSERT_EQ(h.ErrorList().size(), 1);
    EXPECT_TRUE(h.ErrorList().first().endsWith(QStringLiteral("set/32x32/o.png not found.")));

    db::ResultSet rows;
    // The LEFT JOIN keeps actText, which has no picture row; its Size is then NULL. The two IS NOT
    // NULL columns show which variant was written without comparing blobs.
    ASSERT_TRUE(h.Connection()->select(
        QStringLiteral(
            "SELECT a.Name, a.AppName, a.Caption, a.Hint, i.Size, i.DATA IS NOT NULL, i.DATA_W IS NOT NULL "
            "FROM Actions a LEFT JOIN Icons i ON i.Action_ID = a.ID ORDER BY a.ID, i.Size"),
        rows));
    // actSpeichern appears twice because of its two sizes, not because of the second save. Hint
    // equals caption since these actions were given nothing but a text.
    const QList<QVariantList> expected = {
        {"actSpeichern", "Tessil3", "Speichern", "Speichern", 16, 1, 0},
        {"actSpeichern", "Tessil3", "Speichern", "Speichern", 32, 1, 0},
        {"actText", "Tessil3", "D'Artagnan", "D'Artagnan", QVariant(), 0, 0},
        {"act'O", "Allgemein", "O'Neill", "it's", 16, 0, 1},
    };
    ASSERT_EQ(rows.rows.size(), expected.size());
    // Compared as strings, so that the number types returned by the database do not matter and
    // NULL matches the empty QVariant.
    for (int i = 0; i < expected.size(); ++i)
        for (int c = 0; c < expected.at(i).size(); ++c)
            EXPECT_EQ(rows.rows.at(i).at(c).toString(), expected.at(i).at(c).toString()) << i << "/" << c;
}

TEST(IconHandler, RegistryKeepsTheInterface)
{
    const QPalette before = qApp->palette();
    {
        TIconHandlerDB h(QStringLiteral("Tessil3"));
        h.SetShowWarnings(false);
        h.SetInterfaceSet(QStringLiteral("Light"));
        h.SetIniFile(QStringLiteral("color"));
        h.SaveRegistry();
    }
    TIconHandlerDB h(QStringLiteral("Tessil3"));
    h.SetShowWarnings(false);
    h.LoadRegistry();
    EXPECT_EQ(h.InterfaceSet(), QStringLiteral("Light"));
    EXPECT_EQ(h.AppTheme(), QStringLiteral("Light"));
    EXPECT_EQ(h.RibbonTheme(), QStringLiteral("Ribbon - Silver"));
    // The set Light is listed with Mono.ini, but the icon set chosen separately is the one that
    // survives. The bare name comes back with its extension.
    EXPECT_EQ(h.IniFile(), QStringLiteral("color.ini"));
    EXPECT_EQ(h.Field(), QStringLiteral("DATA_S"));
    h.ResetInterface();
    EXPECT_TRUE(h.InterfaceSet().isEmpty());
    EXPECT_TRUE(h.IniFile().isEmpty());
    qApp->setPalette(before);
}

// The pack our tool builds from our pictures, read back read-only like the program does.
TEST(IconHandler, ToolBuiltPackReadsBack)
{
    QTemporaryDir dir;
    // The Keytabs folder does not exist yet, so BuildIconPack has to create it.
    const QString pack = dir.filePath(QStringLiteral("Keytabs/Tessil_Icons.db3"));
    QStringList errors;
    ASSERT_TRUE(ui::BuildIconPack(QStringLiteral(TESSIL_SOURCE_DIR "/tools/iconpack/icons"), pack, &errors))
        << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(pack + QStringLiteral(".part")));

    TIconHandlerDB h(QStringLiteral("Tessil3"));
    h.SetShowWarnings(false);
    QObject owner;
    TPngImageList list16(16, &owner), list32(32, &owner);
    h.SetImageList(16, &list16);
    h.SetImageList(32, &list32);
    h.SetPath(dir.filePath(QStringLiteral("Keytabs")));
    h.SetDBFile(QStringLiteral("Tessil_Icons.db3"));
    ASSERT_TRUE(h.Connected());
    QList<QImage> neu;
    for (const QString &set : ui::IconPackVariants()) {
        QStringList shown;
        // shown is new in each pass and the callback refers to it, so the callback is set again
        // before the set is loaded.
        h.SetShowWarnings(true);
        h.OnMessage = [&](const QString &text) { shown << text; };
        h.SetIniFile(set);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
        // Equal counts of entries and pictures in both sizes mean that no action of the pack lacks
        // a picture in this variant.
        EXPECT_EQ(h.IconInfosCount(), 20) << set.toStdString();
        EXPECT_EQ(h.ImageList_16_new()->Count(), 20);
        EXPECT_EQ(h.ImageList_32_new()->Count(), 20);
        const TIconInfo *schueler = h.IconInfoByName(QStringLiteral("actSchuelerBearbeiten"));
        ASSERT_NE(schueler, nullptr);
        EXPECT_EQ(schueler->Caption, QStringLiteral("Schüler"));
        EXPECT_EQ(schueler->Section, QStringLiteral("Tessil3"));
        EXPECT_EQ(h.GetIconForAction(QStringLiteral("actNeu"), 32).width(), 32);
        neu << h.GetIconForAction(QStringLiteral("actNeu"), 16);
        EXPECT_EQ(neu.last().width(), 16);
    }
    ASSERT_EQ(neu.size(), 3);
    // Guards against a builder that writes the same picture into all columns: the first variant of
    // actNeu must differ from the other two.
    EXPECT_NE(neu.at(0), neu.at(1));
    EXPECT_NE(neu.at(0), neu.at(2));
}

// The pack's pictures on tool bars, one per icon set, for a reviewer's eye.
TEST(Screenshots, IconPackToolBars)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    QTemporaryDir dir;
    const QString pack = dir.filePath(QStringLiteral("Tessil_Icons.db3"));
    ASSERT_TRUE(ui::BuildIconPack(QStringLiteral(TESSIL_SOURCE_DIR "/tools/iconpack/icons"), pack, nullptr));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Symbole: Blue, Color, Mono"));
    auto *layout = new QVBoxLayout(&window);
    // Handlers and managers have to live until the window has been rendered, so they are collected
    // outside the loop. Handlers are declared last and so go first, before the managers they point
    // to.
    std::vector<std::unique_ptr<TIconActionManager>> managers;
    std::vector<std::unique_ptr<TIconHandlerDB>> handlers;
    for (const QString &set : ui::IconPackVariants()) {
        auto *bar = new QToolBar(&window);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(32, 32));
        layout->addWidget(bar);
        auto *list16 = new TPngImageList(16, bar);
        auto *list32 = new TPngImageList(32, bar);
        auto *manager = managers.emplace_back(std::make_unique<TIconActionManager>()).get();
        for (const char *name : {"actNeu", "actLoeschen", "actSpeichern", "actAbbrechen", "actSuchen",
                                 "actFilterLaden", "actDrucken", "actExport", "actImport", "actMarkieren"}) {
            // Created without text or picture, so what appears on the bar comes from the pack.
            auto *a = bar->addAction(QString());
            a->setObjectName(QString::fromLatin1(name));
            manager->Actions << a;
        }
        auto h = std::make_unique<TIconHandlerDB>(QStringLiteral("Tessil3"));
        h->SetShowWarnings(false);
        h->SetActionManager(manager);
        h->SetImageList(16, list16);
        h->SetImageList(32, list32);
        manager->Images = list16;
        manager->LargeImages = list32;
        h->SetPath(dir.path());
        h->SetDBFile(QStringLiteral("Tessil_Icons.db3"));
        // Chosen last: loading applies pictures and texts to the actions and lists wired up above.
        h->SetIniFile(set);
        handlers.push_back(std::move(h));
    }
    window.resize(900, 260);
    uitest::shootWindow(&window, QStringLiteral("iconpack-toolbars"));
}

} // namespace
