/*
 * Checks reading, changing and saving INI files, with the byte content on disk as the measure. A
 * test usually writes raw bytes, loads them into an IniFile, changes entries in memory and calls
 * save, then loads the file again or compares its bytes. Until save is called, the file stays as
 * it was. The tests hold the class to keeping encoding, comments, order and unknown lines, and to
 * finding sections and keys regardless of case.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/inifile.h"

using util::IniFile;

namespace {

// Returns the raw bytes, so that byte order marks and line ends are visible; reading through
// IniFile would hide them.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The file object closes at the end of the function, so the data is on disk before a test loads
// it.
void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("test.ini")) const { return dir.filePath(name); }
};

// One file in a given encoding; value is the decoded text expected for the key Name.
struct EncodingCase
{
    const char *name;
    QByteArray bytes;
    IniFile::Encoding encoding;
    QString value;
};

} // namespace

TEST_F(IniFileTest, DetectsEncodingAndKeepsItOnRewrite)
{
    const QString umlauts = QStringLiteral("Müller-Lüdenscheidt ß");
    // Pure ASCII counts as UTF-8. The line ends vary between CR LF, LF and CR alone, and each must
    // be understood. The cp1252 literal is split before "d", which would otherwise be read as part
    // of the hex escape.
    const EncodingCase cases[] = {
        {"utf8", "[Schule]\r\nName=" + umlauts.toUtf8() + "\r\n", IniFile::Encoding::Utf8, umlauts},
        {"utf8bom", "\xEF\xBB\xBF[Schule]\nName=" + umlauts.toUtf8() + "\n", IniFile::Encoding::Utf8Bom,
         umlauts},
        {"cp1252",
         QByteArray("[Schule]\r\nName=M\xFCller-L\xFC"
                    "denscheidt \xDF\r\n"),
         IniFile::Encoding::Windows1252, umlauts},
        {"cp1252euro", QByteArray("[Schule]\r\nName=5 \x80\r\n"), IniFile::Encoding::Windows1252,
         QStringLiteral("5 €")},
        {"ascii", "[Schule]\rName=plain\r", IniFile::Encoding::Utf8, QStringLiteral("plain")},
    };
    for (const EncodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + ".ini");
        writeBytes(file, c.bytes);
        IniFile ini(file);
        EXPECT_EQ(ini.encoding(), c.encoding);
        EXPECT_EQ(ini.readString("Schule", "Name"), c.value);

        // The added umlaut exists in each of the encodings used here, so saving has no reason to
        // switch.
        ini.writeString("Schule", "Ort", QStringLiteral("Köln"));
        ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();
        IniFile again(file);
        EXPECT_EQ(again.encoding(), c.encoding);
        EXPECT_EQ(again.readString("Schule", "Name"), c.value);
        EXPECT_EQ(again.readString("Schule", "Ort"), QStringLiteral("Köln"));
        const QByteArray written = readBytes(file);
        // Section, Name and Ort make three lines, each ending in CR LF whatever the file used
        // before. The second count is equal, which rules out single line feeds.
        EXPECT_EQ(written.count("\r\n"), 3) << written.toStdString();
        EXPECT_EQ(written.count('\n'), 3);
    }
}

TEST_F(IniFileTest, Utf16FileIsReadAndWrittenBack)
{
    const QString content = QStringLiteral("[Modul]\r\nText=Grüße\r\n");
    QByteArray bytes("\xFF\xFE");
    // Two bytes per character, in the byte order of the machine; this matches the little-endian
    // mark FF FE on a little-endian one.
    bytes.append(reinterpret_cast<const char *>(content.utf16()), content.size() * 2);
    writeBytes(path(), bytes);
    IniFile ini(path());
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Utf16LE);
    EXPECT_EQ(ini.readString("modul", "TEXT"), QStringLiteral("Grüße"));
    ASSERT_TRUE(ini.save());
    // Saving without a change must reproduce the file byte for byte, mark included.
    EXPECT_EQ(readBytes(path()), bytes);
}

// "Ł" and "ź" do not exist in Windows-1252. Instead of writing replacement characters, save
// changes the file to UTF-8 with a byte order mark, by which the next load recognises it. The old
// name must be converted along with it, as its single byte FC would not be valid UTF-8.
TEST_F(IniFileTest, CodePageFileTurnsUtf8RatherThanLosingCharacters)
{
    writeBytes(path(), "[A]\r\nName=M\xFCller\r\n");
    IniFile ini(path());
    ini.writeString("A", "Stadt", QStringLiteral("Łódź"));
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(readBytes(path()).startsWith("\xEF\xBB\xBF"));
    IniFile again(path());
    EXPECT_EQ(again.readString("A", "Stadt"), QStringLiteral("Łódź"));
    EXPECT_EQ(again.readString("A", "Name"), QStringLiteral("Müller"));
}

TEST_F(IniFileTest, RewriteKeepsCommentsUnknownKeysOrderAndSpacing)
{
    const QByteArray original = "; ADMIN.INI der Schule\r\n"
                                "[Administration]\r\n"
                                "AdminDir = C:\\Tessil\\Admin\r\n"
                                "# eigener Kommentar\r\n"
                                "Unbekannt=bleibt\r\n"
                                "\r\n"
                                "[Zusatz]\r\n"
                                "Text ohne Gleichheitszeichen\r\n"
                                "X=1\r\n";
    writeBytes(path(), original);
    IniFile ini(path());
    // Replaces the existing line and keeps the key's spelling from the file; only this line loses
    // the blanks around its equals sign.
    ini.writeString("ADMINISTRATION", "admindir", "D:\\Neu");
    // A new key goes behind the last entry of its section, before the blank line that separates it
    // from the next one.
    ini.writeString("administration", "GroupDir", "<PRIVATE>\\Schule");
    // An unknown section is added at the end, with a blank line in front.
    ini.writeInteger("Neu", "Zahl", 7);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readBytes(path()), QByteArray("; ADMIN.INI der Schule\r\n"
                                            "[Administration]\r\n"
                                            "AdminDir=D:\\Neu\r\n"
                                            "# eigener Kommentar\r\n"
                                            "Unbekannt=bleibt\r\n"
                                            "GroupDir=<PRIVATE>\\Schule\r\n"
                                            "\r\n"
                                            "[Zusatz]\r\n"
                                            "Text ohne Gleichheitszeichen\r\n"
                                            "X=1\r\n"
                                            "\r\n"
                                            "[Neu]\r\n"
                                            "Zahl=7\r\n"));
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCase)
{
    IniFile ini;
    ini.setText(
        QStringLiteral("[Verbindung]\nServer=db1\nserver=db2\n[VERBINDUNG]\nPort=3306\n[Andere]\nA=1"));
    // Of two equal keys the first counts, so "db1" is read and not "db2".
    EXPECT_EQ(ini.readString("verbindung", "SERVER"), QStringLiteral("db1"));
    // Port stands in the second block, so blocks of the same name are read as one section, listed
    // once under its first spelling.
    EXPECT_EQ(ini.readInteger("Verbindung", "port"), 3306);
    EXPECT_EQ(ini.sectionNames(), QStringList({"Verbindung", "Andere"}));
    EXPECT_EQ(ini.keys("verbindung"), QStringList({"Server", "Port"}));
    EXPECT_TRUE(ini.sectionExists("ANDERE"));
    EXPECT_FALSE(ini.valueExists("Andere", "B"));
    EXPECT_EQ(ini.readString("Fehlt", "A", "vorgabe"), QStringLiteral("vorgabe"));

    ini.deleteKey("VERBINDUNG", "server");
    // Both server lines must go; if only the first were deleted, "db2" would come to light.
    EXPECT_FALSE(ini.valueExists("Verbindung", "Server"));
    ini.eraseSection("verbindung");
    EXPECT_EQ(ini.sectionNames(), QStringList({"Andere"}));
    // Both blocks are gone, and the text comes out with CR LF even though it was set with plain
    // line feeds and no final one.
    EXPECT_EQ(ini.text(), QStringLiteral("[Andere]\r\nA=1\r\n"));
}

TEST_F(IniFileTest, IntegerAndBooleanValues)
{
    struct Case
    {
        const char *stored;
        int integer;  // read with default 42
        bool boolean; // read with default true
    };
    // Hex is accepted with "$" or "0x", and "$FFFFFFFF" wraps to -1 as a 32-bit value.
    // "99999999999" does not fit and gives the default, as does text that is not wholly a number.
    // Booleans follow the integer: 0 is false, other numbers are true, and the word "true" is no
    // number, so it too ends in the default.
    const Case cases[] = {
        {"12", 12, true},   {" -3 ", -3, true},        {"0", 0, false},    {"$1F", 31, true},
        {"0x10", 16, true}, {"$FFFFFFFF", -1, true},   {"abc", 42, true},  {"", 42, true},
        {"1.5", 42, true},  {"99999999999", 42, true}, {"true", 42, true}, {"12abc", 42, true},
        {"\"5\"", 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        IniFile ini;
        ini.setText(QStringLiteral("[S]\nK=") + QString::fromLatin1(c.stored));
        EXPECT_EQ(ini.readInteger("S", "K", 42), c.integer);
        EXPECT_EQ(ini.readBool("S", "K", true), c.boolean);
    }
    IniFile ini;
    EXPECT_FALSE(ini.readBool("S", "missing", false));
    ini.writeBool("S", "B", true);
    EXPECT_EQ(ini.readString("S", "B"), QStringLiteral("1"));
}

// Reading strips outer quotes and blanks at the edges, so writing must protect values that have
// them.
TEST_F(IniFileTest, WrittenValuesReadBackUnchanged)
{
    const QString values[] = {
        QStringLiteral("\"in Anführungszeichen\""),
        QStringLiteral("  Leerzeichen am Rand "),
        QStringLiteral("'einfach'"),
        QStringLiteral("a=b;c"),
        QString(),
    };
    for (const QString &v : values) {
        SCOPED_TRACE(v.toStdString());
        IniFile ini(path());
        ini.writeString("S", "K", v);
        ASSERT_TRUE(ini.save());
        // A fresh object reads from disk, not from memory. The default "x" shows that the empty
        // value was really stored and is not just missing.
        EXPECT_EQ(IniFile(path()).readString("S", "K", "x"), v);
    }
}

TEST_F(IniFileTest, LineBreakInValueCannotInjectEntries)
{
    IniFile ini(path());
    // Written as it stands, this value would spread over three lines, and the last would be read
    // as a Password entry of the section.
    ini.writeString("Verbindung", "Name", QStringLiteral("x\r\n[Verbindung]\nPassword=geheim"));
    ASSERT_TRUE(ini.save());
    IniFile again(path());
    EXPECT_FALSE(again.valueExists("Verbindung", "Password"));
    EXPECT_EQ(again.keys("Verbindung"), QStringList({"Name"}));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndNewFileIsUtf8WithoutBom)
{
    IniFile ini(path("neu.ini"));
    // A missing file is no error when loading; it behaves like an empty one.
    EXPECT_TRUE(ini.sectionNames().isEmpty());
    EXPECT_EQ(ini.readInteger("A", "B", 5), 5);
    ini.writeString("A", "B", QStringLiteral("Größe"));
    ASSERT_TRUE(ini.save());
    // UTF-8 without a mark, with CR LF line ends.
    EXPECT_EQ(readBytes(path("neu.ini")), QStringLiteral("[A]\r\nB=Größe\r\n").toUtf8());
}

TEST_F(IniFileTest, FailedSaveReportsAndLeavesNoFile)
{
    // The folder does not exist and save does not create it, so writing must fail.
    IniFile ini(dir.filePath("fehlt/test.ini"));
    ini.writeString("A", "B", "C");
    EXPECT_FALSE(ini.save());
    EXPECT_FALSE(ini.errorString().isEmpty());
    // Looks in the parent folder as well, so that no partly written file is left there.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}
