// File, folder and system functions of the report scripts, called through their registry entries on
// temporary files and folders; the dialogs answered by the test answerer.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "formula/functions/datetimeutil.h"
#include "formula/parsererrors.h"
#include "platform/report/template.h"
#include "reports/druckoptionen.h"
#include "reports/skript/dateien.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/tests/scopedanswerer.h"
#include "ui/msgdialog.h"

namespace skript_dateien_test {

using reports::skript::Aufruf;
using reports::skript::FunktionSuchen;
using reports::skript::Lauf;

// Runs a registered script function by its script name, inside the run the caller passes in.
// Handles handed out by that run therefore stay resolvable across several calls. A name the
// registry does not know throws before any body runs, and whatever the body throws reaches the
// test unchanged.
formula::Variant dtRufe(Lauf &lauf, const char *name, std::vector<formula::Variant> werte)
{
    const reports::skript::Funktion *f = FunktionSuchen(QLatin1String(name));
    if (!f)
        throw formula::EConvertError(QStringLiteral("unbekannt: ") + QLatin1String(name));
    Aufruf a(lauf, werte);
    return f->koerper(a);
}

// Builds a new run for each call, so nothing kept in a run carries over to the next call. Tests
// that pass handles must use the overload above with a run of their own.
formula::Variant dtRufe(const char *name, std::vector<formula::Variant> werte = {})
{
    Lauf lauf;
    return dtRufe(lauf, name, std::move(werte));
}

formula::Variant dtText(const QString &s)
{
    return formula::Variant(s);
}

// Replaces any earlier content and succeeds only if the full byte count was written. The count
// comes from the array and not from a terminator, so content with zero bytes, such as UTF-16, is
// written whole. The file closes when the function returns, before a script function opens it.
bool dtSchreiben(const QString &pfad, const QByteArray &bytes)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The texts of the message boxes shown, answered with the given result.
struct Meldungen
{
    // The handler captures this, so the object has to stay where it was constructed while it is in
    // use.
    explicit Meldungen(int antwort = ui::mrOk)
        : answerer([this, antwort](const ui::ModalRequest &r) -> QVariant {
              if (auto *dlg = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                  texte << dlg->Msg();
                  return antwort;
              }
              // Requests other than message boxes are kept for inspection and answered from the
              // front of antworten, one entry per request. With the list empty the reply is an
              // invalid QVariant, which the tests use as a cancelled dialog.
              anfragen.push_back(r);
              return antworten.isEmpty() ? QVariant() : antworten.takeFirst();
          })
    {
    }
    QStringList texte;
    std::vector<ui::ModalRequest> anfragen;
    QVariantList antworten;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the lists
    // its handler writes to exist for as long as the answerer does.
    reportstest::ScopedAnswerer answerer;
};

class SkriptDateienTest : public ::testing::Test
{
protected:
    // The switch and name of the document file live outside the fixture and would leak from one
    // test into the next. They are therefore reset before and after each test; a failed assertion
    // here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        reports::DokumentDateiZuruecksetzen();
    }
    void TearDown() override { reports::DokumentDateiZuruecksetzen(); }
    QString pfad(const QString &name) const { return dir.filePath(name); }
    // Each test gets its own folder, removed with its content when the fixture is destroyed, so
    // fixed file names cannot collide between tests.
    QTemporaryDir dir;
};

} // namespace skript_dateien_test

using namespace skript_dateien_test;

TEST_F(SkriptDateienTest, LoadFromFileReadsEachEncodingAndEndsEveryLineWithCrLf)
{
    const struct
    {
        const char *name;
        // Literals are split after a hex escape where the next character is itself a hex digit:
        // "\x9F" followed directly by "e" would be read as one longer escape. The UTF-16 cases
        // pass their length because the zero bytes would otherwise end the text: 2 bytes of mark
        // plus 5 characters of 2 bytes give 12.
        QByteArray bytes;
        // The last line gets its CRLF even if the file has none, while a line break already at the
        // end adds no further line: "a\n\nb\n" gives three lines, not four. An empty file gives
        // empty text rather than one empty line.
        QString erwartet;
    } faelle[] = {
        {"utf8.txt",
         QByteArray("Gr\xC3\xBC\xC3\x9F"
                    "e\nZeile 2"),
         QStringLiteral("Grüße\r\nZeile 2\r\n")},
        {"utf8bom.txt",
         QByteArray("\xEF\xBB\xBF"
                    "\xE2\x82\xAC 5\r\n"),
         QStringLiteral("€ 5\r\n")},
        {"utf16.txt",
         QByteArray("\xFF\xFE"
                    "A\0\xFC\0\r\0\n\0B\0",
                    12),
         QStringLiteral("Aü\r\nB\r\n")},
        {"utf16be.txt", QByteArray("\xFE\xFF\0O\0\xE4", 6), QStringLiteral("Oä\r\n")},
        // Bytes that are no UTF-8 are Windows-1252 (files of the Windows clients).
        {"ansi.txt",
         QByteArray("Gr\xFC\xDF"
                    "e \x80\r\nx"),
         QStringLiteral("Grüße €\r\nx\r\n")},
        {"eine.txt", QByteArray("Eine Zeile"), QStringLiteral("Eine Zeile\r\n")},
        {"leerzeilen.txt", QByteArray("a\n\nb\n"), QStringLiteral("a\r\n\r\nb\r\n")},
        {"leer.txt", QByteArray(), QString()},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(dtSchreiben(pfad(QLatin1String(f.name)), f.bytes));
        EXPECT_EQ(dtRufe("LoadFromFile", {dtText(pfad(QLatin1String(f.name)))}).toString(), f.erwartet);
    }
}

TEST_F(SkriptDateienTest, LoadFromFileOfAMissingFileShowsTheMessageAndGivesNothing)
{
    // Has to exist before the call, since it answers the message box that the missing file brings
    // up.
    Meldungen m;
    const QString fehlt = pfad(QStringLiteral("fehlt.txt"));
    EXPECT_EQ(dtRufe("LoadFromFile", {dtText(fehlt)}).toString(), QString());
    EXPECT_EQ(m.texte, QStringList{QStringLiteral("Datei ") + fehlt + QStringLiteral(" nicht gefunden")});
}

TEST_F(SkriptDateienTest, LoadFromFileReadsRegularFilesUpTo16MiBOnly)
{
    // A folder or a device would never end the read: the script ends with the reason.
    EXPECT_THROW(dtRufe("LoadFromFile", {dtText(dir.path())}), formula::EConvertError);
    // The device exists only on Unix-like systems, so the check is skipped elsewhere. The
    // exception is caught by hand because its text matters too: it must name the file kind as the
    // reason, not the size.
    if (QFileInfo(QStringLiteral("/dev/zero")).exists()) {
        try {
            dtRufe("LoadFromFile", {dtText(QStringLiteral("/dev/zero"))});
            ADD_FAILURE() << "a device was read";
        } catch (const formula::EConvertError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("keine gewöhnliche Datei"))) << e.message().toStdString();
        }
    }
    const QString gross = pfad(QStringLiteral("gross.txt"));
    QFile f(gross);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Resizing sets the length without writing the content, here one byte above the limit.
    ASSERT_TRUE(f.resize(reports::skript::dateien::MaxLadeGroesse + 1));
    f.close();
    EXPECT_THROW(dtRufe("LoadFromFile", {dtText(gross)}), formula::EConvertError);
    // Cuts the file to exactly the limit, which must still load; together with the step before,
    // this pins the boundary to the byte.
    ASSERT_TRUE(f.resize(reports::skript::dateien::MaxLadeGroesse));
    EXPECT_EQ(dtRufe("LoadFromFile", {dtText(gross)}).toString().size(),
              reports::skript::dateien::MaxLadeGroesse + 2); // zero bytes: one line
    // A file without read rights raises the read error.
    const QString gesperrt = pfad(QStringLiteral("gesperrt.txt"));
    ASSERT_TRUE(dtSchreiben(gesperrt, "x"));
    QFile::setPermissions(gesperrt, QFileDevice::WriteOwner);
    // Some accounts, such as root, can read the file in spite of its permissions; the error cannot
    // be provoked there, so the check is left out.
    if (!QFileInfo(gesperrt).isReadable())
        EXPECT_THROW(dtRufe("LoadFromFile", {dtText(gesperrt)}), formula::EConvertError);
}

TEST_F(SkriptDateienTest, FileExistsFileAgeAndTheTemporaryFolder)
{
    const QString datei = pfad(QStringLiteral("Liste.txt"));
    ASSERT_TRUE(dtSchreiben(datei, "x"));
    const QDateTime zeit(QDate(2024, 3, 5), QTime(14, 30, 0));
    {
        // The time can only be set on an open file, and ReadWrite keeps the content. The block
        // closes the file before it is used further.
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(zeit, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QFile::link(datei, pfad(QStringLiteral("verweis.txt"))));
    // The target is never created, so this link dangles. FileExists has to judge the target and
    // not the link: true for verweis.txt, false for kaputt.txt.
    ASSERT_TRUE(QFile::link(pfad(QStringLiteral("weg.txt")), pfad(QStringLiteral("kaputt.txt"))));
    const struct
    {
        const char *name;
        bool existiert;
    } faelle[] = {{"Liste.txt", true}, {"verweis.txt", true}, {"kaputt.txt", false}, {"weg.txt", false}};
    for (const auto &f : faelle)
        EXPECT_EQ(dtRufe("FileExists", {dtText(pfad(QLatin1String(f.name)))}).toBool(), f.existiert) << f.name;
    EXPECT_FALSE(dtRufe("FileExists", {dtText(dir.path())}).toBool()) << "a folder is no file";
    EXPECT_FALSE(dtRufe("FileExists", {dtText(QString())}).toBool());

    const formula::Variant alter = dtRufe("FileAge", {dtText(datei)});
    // The age comes back as a date number and is converted back for the comparison, which stops at
    // the minute.
    EXPECT_EQ(formula::dt::toDateTime(alter.toDouble()).toString(QStringLiteral("dd.MM.yyyy hh:mm")),
              QStringLiteral("05.03.2024 14:30"));
    EXPECT_EQ(dtRufe("FileAge", {dtText(pfad(QStringLiteral("weg.txt")))}).toDouble(), -1.0);

    const QString temp = dtRufe("WindowsTempDir").toString();
    EXPECT_TRUE(temp.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // Whatever the system gives: with or without the separator, one at the end.
    const bool gesetzt = qEnvironmentVariableIsSet("TMPDIR");
    // An unset variable and an empty one both read as empty here, so the flag above is needed to
    // restore the right state.
    const QByteArray vorher = qgetenv("TMPDIR");
    for (const QString &t : {dir.path(), dir.path() + QLatin1Char('/')}) {
        qputenv("TMPDIR", t.toLocal8Bit());
        EXPECT_EQ(dtRufe("WindowsTempDir").toString(), QDir(dir.path()).absolutePath() + QLatin1Char('/'));
    }
    // The environment belongs to the whole process, so later tests would otherwise get this test's
    // folder as their temporary one.
    if (gesetzt)
        qputenv("TMPDIR", vorher);
    else
        qunsetenv("TMPDIR");
}

TEST_F(SkriptDateienTest, VerzeichnisseErzeugenCreatesTheWholePath)
{
    const QString tief = pfad(QStringLiteral("a/b/c"));
    EXPECT_TRUE(dtRufe("VerzeichnisseErzeugen", {dtText(tief)}).toBool());
    EXPECT_TRUE(QFileInfo(tief).isDir());
    EXPECT_TRUE(dtRufe("VerzeichnisseErzeugen", {dtText(tief)}).toBool()) << "an existing path";
    // Below a file nothing can be created.
    ASSERT_TRUE(dtSchreiben(pfad(QStringLiteral("datei")), "x"));
    // A path that cannot be created gives false, whereas an empty path, checked next, ends the
    // script with an error.
    EXPECT_FALSE(dtRufe("VerzeichnisseErzeugen", {dtText(pfad(QStringLiteral("datei/unter")))}).toBool());
    EXPECT_THROW(dtRufe("VerzeichnisseErzeugen", {dtText(QString())}), formula::EConvertError);
}

TEST_F(SkriptDateienTest, FileDialogsConvertTheFilterAndFeedTheDocumentName)
{
    Meldungen m;
    const QString gewaehlt = pfad(QStringLiteral("Liste.2024.pdf"));
    ASSERT_TRUE(dtSchreiben(gewaehlt, "%PDF"));
    // Switch off: the name is returned, nothing is stored.
    m.antworten << gewaehlt;
    EXPECT_EQ(dtRufe("FileOpenDlg", {dtText(QStringLiteral("*.pdf")), dtText(dir.path()),
                                     dtText(QStringLiteral("PDF-Dateien|*.pdf|Alle Dateien|*.*"))})
                  .toString(),
              gewaehlt);
    ASSERT_EQ(m.anfragen.size(), 1u);
    EXPECT_EQ(m.anfragen[0].kind, ui::ModalRequest::OpenFileName);
    // Pairs of label and pattern separated by "|" become Qt's form, label with pattern in
    // brackets, joined by ";;". The pattern "*.*" turns into "*", which also matches names without
    // a dot.
    EXPECT_EQ(m.anfragen[0].filter, QStringLiteral("PDF-Dateien (*.pdf);;Alle Dateien (*)"));
    // The suggested name is joined to the start folder, so the dialog receives both as one path.
    EXPECT_EQ(m.anfragen[0].directory, QDir(dir.path()).filePath(QStringLiteral("*.pdf")));
    EXPECT_FALSE(reports::DokumentDatei().Aktiv);
    EXPECT_TRUE(reports::DokumentDatei().Name.isEmpty());

    // Switch on: the file name cut before its first ".".
    EXPECT_TRUE(dtRufe("DateiNameFuerDVAuswaehlen").isEmpty());
    EXPECT_TRUE(reports::DokumentDatei().Aktiv);
    m.antworten << gewaehlt;
    dtRufe("FileOpenDlg", {dtText(QString()), dtText(dir.path()), dtText(QStringLiteral("PDF|*.pdf"))});
    // The cut is at the first dot, not the last: "Liste.2024.pdf" gives "Liste", not "Liste.2024".
    EXPECT_EQ(reports::DokumentDatei().Name, QStringLiteral("Liste"));
    // Cancelled: empty text, the stored name stays.
    EXPECT_EQ(dtRufe("FileOpenDlg", {dtText(QString()), dtText(QString()), dtText(QString())}).toString(), QString());
    EXPECT_EQ(reports::DokumentDatei().Name, QStringLiteral("Liste"));

    // The save dialog leaves the document name alone.
    m.antworten << pfad(QStringLiteral("Neu.csv"));
    EXPECT_EQ(dtRufe("FileSaveDlg", {dtText(QStringLiteral("Neu.csv")), dtText(dir.path()),
                                     dtText(QStringLiteral("CSV-Dateien|*.csv;*.txt"))})
                  .toString(),
              pfad(QStringLiteral("Neu.csv")));
    EXPECT_EQ(m.anfragen.back().kind, ui::ModalRequest::SaveFileName);
    // Several patterns of one entry are separated by ";" in the script and by a space for Qt.
    EXPECT_EQ(m.anfragen.back().filter, QStringLiteral("CSV-Dateien (*.csv *.txt)"));
    EXPECT_EQ(reports::DokumentDatei().Name, QStringLiteral("Liste"));
    EXPECT_TRUE(m.texte.isEmpty());

    // The report data module's reset after a run clears switch and name.
    reports::DokumentDateiZuruecksetzen();
    EXPECT_FALSE(reports::DokumentDatei().Aktiv);
    EXPECT_TRUE(reports::DokumentDatei().Name.isEmpty());
}

TEST_F(SkriptDateienTest, ConfirmationVersionDebugAndOutputFile)
{
    {
        // Each answer has its own block, so the first answerer is gone before the next one is set
        // up.
        Meldungen ja(ui::mrYes);
        EXPECT_TRUE(dtRufe("Bestaetigung", {dtText(QStringLiteral("Weiter?"))}).toBool());
        EXPECT_EQ(ja.texte, QStringList{QStringLiteral("Weiter?")});
    }
    {
        Meldungen nein(ui::mrNo);
        EXPECT_FALSE(dtRufe("Bestaetigung", {dtText(QStringLiteral("Weiter?"))}).toBool());
    }
    const QString version = dtRufe("PluginVersion").toString();
    EXPECT_EQ(version, util::GetExeVersionString());
    EXPECT_EQ(version.split(QLatin1Char('.')).size(), 4);
    EXPECT_TRUE(dtRufe("DebugMsg", {dtText(QStringLiteral("egal"))}).isEmpty());

    // Without a printer (a script checked in the designer) there is no print dialog.
    report::Template vorlage;
    Lauf lauf;
    // The handle is valid only in the run that issued it, so the calls below pass this same run.
    // The template is declared before the run and so outlives it.
    const qint32 bericht = lauf.berichtVeroeffentlichen({&vorlage, &vorlage.body, nullptr});
    EXPECT_EQ(dtRufe(lauf, "AusgabeZiel", {formula::Variant(bericht)}).toString(), QString());
    // A handle of another kind ends the script.
    const qint32 liste = lauf.listeUebergeben({QStringLiteral("x")});
    // The handle was issued by this very run, so the error comes from its kind and not from an
    // unknown number.
    EXPECT_THROW(dtRufe(lauf, "AusgabeZiel", {formula::Variant(liste)}), formula::EConvertError);
}
