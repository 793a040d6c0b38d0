// File, folder and system functions of the report scripts. Templates come from shared folders and
// read and create files with the user's rights: that is what these functions are for.

#include "reports/skript/dateien.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "core/util/ansitextfile.h"
#include "core/util/installpaths.h"
#include "formula/functions/datetimeutil.h"
#include "formula/parsererrors.h"
#include "reports/druckoptionen.h"
#include "reports/quelltextviewer.h"
#include "reports/reportprinter.h"
#include "reports/skript/skriptfunktionen.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace reports::skript::dateien {

// Gives report scripts their functions for reading text files, asking for file names, checking
// files and creating folders. The table in registriert ties script names to handlers, which fetch
// their arguments by position from the Aufruf and return a Variant. A read passes from ladeDatei,
// which checks kind and size, to TextDateiInhalt, which decodes the bytes and unifies the line
// ends. DateiNameFuerDVAuswaehlen and FileOpenDlg share the state behind DokumentDatei(): the
// first must have run before the second stores a name there.
QString TextDateiInhalt(const QByteArray &bytes)
{
    QString text;
    const bool mitMarke =
        bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (mitMarke) {
        text = util::AnsiTextFile::decode(bytes);
    } else {
        // Stateless treats the bytes as the whole text, so a sequence cut off at the end also
        // counts as an error. One invalid sequence sends the entire text to Windows-1252: the
        // bytes C4 72 ("Är" there) are not valid UTF-8. hasError means something only after the
        // assignment, which is what runs the conversion.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes);
        if (utf8.hasError())
            text = util::fromWindows1252(bytes);
    }
    // Leaves room for the added line ends: 1600 characters reserve 1700. Files with very short
    // lines outgrow this and merely reallocate.
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (const QString &zeile : util::AnsiTextFile::splitLines(text)) {
        out += zeile;
        out += QStringLiteral("\r\n");
    }
    return out;
}

namespace dateien_detail {

// Start path of both file dialogs. With both parts given, "a.txt" and "berichte" become
// "berichte/a.txt"; an absolute file name wins over the folder, because QDir::filePath returns it
// unchanged.
QString startPfad(const QString &datei, const QString &ordner)
{
    if (ordner.isEmpty())
        return datei;
    if (datei.isEmpty())
        return ordner;
    return QDir(ordner).filePath(datei);
}

QWidget *elternfenster(Aufruf &a)
{
    return a.lauf().dialogParent;
}

// A missing file or an empty name only shows a message and yields an empty string, so the script
// goes on. The later failures throw EConvertError instead.
formula::Variant ladeDatei(Aufruf &a)
{
    const QString name = a.text(0);
    const QFileInfo info(name);
    if (name.isEmpty() || !info.exists()) {
        ui::ErrorMessageBox(QStringLiteral("Datei ") + name + QStringLiteral(" nicht gefunden"));
        return formula::Variant(QString());
    }
    if (!info.isFile())
        throw formula::EConvertError(QStringLiteral("Die Datei %1 ist keine gewöhnliche Datei.").arg(name));
    // Refuses an oversized file before it is opened. A file of exactly 16777216 bytes still passes
    // here and in the second check, since both compare with "greater than".
    if (info.size() > MaxLadeGroesse)
        throw formula::EConvertError(
            QStringLiteral("Die Datei %1 ist größer als 16 MiB und wird nicht gelesen.").arg(name));
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw formula::EConvertError(
            QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(name, f.errorString()));
    // Read no more than the limit even when the file grows meanwhile.
    const QByteArray bytes = f.read(MaxLadeGroesse + 1);
    if (bytes.size() > MaxLadeGroesse)
        throw formula::EConvertError(
            QStringLiteral("Die Datei %1 ist größer als 16 MiB und wird nicht gelesen.").arg(name));
    // A failed read can still return the bytes that arrived before it, so the error state is
    // checked before they are decoded as a complete file.
    if (f.error() != QFileDevice::NoError)
        throw formula::EConvertError(
            QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(name, f.errorString()));
    return formula::Variant(TextDateiInhalt(bytes));
}

formula::Variant oeffnenDialog(Aufruf &a)
{
    const QString gewaehlt = ui::askOpenFileName(elternfenster(a), QStringLiteral("Öffnen"),
                                                 startPfad(a.text(0), a.text(1)), QtDateifilter(a.text(2)));
    TDokumentDatei &datei = DokumentDatei();
    // Keeps only the part before the first dot: "Brief.neu.txt" gives "Brief". Cancelling leaves
    // the earlier name in place, and the script receives the full path in either mode.
    if (!gewaehlt.isEmpty() && datei.Aktiv)
        datei.Name = QFileInfo(gewaehlt).fileName().section(QLatin1Char('.'), 0, 0);
    return formula::Variant(gewaehlt);
}

formula::Variant speichernDialog(Aufruf &a)
{
    return formula::Variant(ui::askSaveFileName(elternfenster(a), QStringLiteral("Speichern unter"),
                                                startPfad(a.text(0), a.text(1)), QtDateifilter(a.text(2))));
}

// Returns the time of the last change as a date, not a span of time. An empty name, a folder or a
// missing file gives the date value -1.
formula::Variant dateiAlter(Aufruf &a)
{
    const QFileInfo info(a.text(0));
    if (a.text(0).isEmpty() || !info.isFile())
        return formula::Variant::fromDate(-1.0);
    return formula::Variant::fromDate(formula::dt::fromDateTime(info.lastModified()));
}

formula::Variant verzeichnisseErzeugen(Aufruf &a)
{
    const QString pfad = a.text(0);
    if (pfad.trimmed().isEmpty())
        throw formula::EConvertError(QStringLiteral("Es wurde kein Verzeichnis angegeben."));
    QDir().mkpath(pfad);
    // The answer comes from the disk, not from mkpath: a folder that existed before counts as
    // success, and a file of that name gives false.
    return formula::Variant(QFileInfo(pfad).isDir());
}

formula::Variant tempVerzeichnis(Aufruf &)
{
    QString pfad = QDir::tempPath();
    // The closing slash lets a script append a file name directly.
    if (!pfad.endsWith(QLatin1Char('/')))
        pfad += QLatin1Char('/');
    return formula::Variant(pfad);
}

formula::Variant ausgabeZiel(Aufruf &a)
{
    const BerichtsTeil bericht = a.bericht(0);
    TRepOrtPrinter *drucker = a.lauf().drucker;
    // Only the report itself has the print dialog, not its subreports.
    if (!drucker || bericht.subreport)
        return formula::Variant(QString());
    return formula::Variant(drucker->AusgabeZiel());
}

void zuruecksetzen()
{
    DokumentDateiZuruecksetzen();
}

} // namespace dateien_detail

namespace dd = dateien_detail;

const bool registriert = FunktionenRegistrieren({
    {"TLoadFromFileFunction", "LoadFromFile", Kategorie::KelvAllgemein,
     "function LoadFromFile(aFileName: String): String;", dd::ladeDatei},
    {"TGetPluginVersionFunction", "PluginVersion", Kategorie::KelvAllgemein, "function PluginVersion: String;",
     [](Aufruf &) { return formula::Variant(util::GetExeVersionString()); }},
    {"TGetTextFileNameFunction", "AusgabeZiel", Kategorie::KelvTessil,
     "function AusgabeZiel(aRepOrt: TppRepOrt): String;", dd::ausgabeZiel},
    {"TDateiNameFuerDVAuswaehlenFunction", "DateiNameFuerDVAuswaehlen", Kategorie::KelvTessil,
     "procedure DateiNameFuerDVAuswaehlen;",
     [](Aufruf &) {
         DokumentDatei().Aktiv = true;
         return formula::Variant();
     }},
    {"TDebugMsgFunction", "DebugMsg", Kategorie::Hilfsfunktionen, "procedure DebugMsg(const aMessage: String);",
     [](Aufruf &) { return formula::Variant(); }},
    {"TFileAgeFunction", "FileAge", Kategorie::Hilfsfunktionen, "function FileAge(const aFileName: String): DateTime;",
     dd::dateiAlter},
    {"TFileExistSFunction", "FileExists", Kategorie::Hilfsfunktionen,
     "function FileExists(const aFileName: String): Boolean;",
     [](Aufruf &a) { return formula::Variant(!a.text(0).isEmpty() && QFileInfo(a.text(0)).isFile()); }},
    {"TOpenDlgFunction", "FileOpenDlg", Kategorie::Hilfsfunktionen,
     "function FileOpenDlg(const aFileName, aInitialDir, aFilter: String): String;", dd::oeffnenDialog},
    {"TSaveDlgFunction", "FileSaveDlg", Kategorie::Hilfsfunktionen,
     "function FileSaveDlg(const aFileName, aInitialDir, aFilter: String): String;", dd::speichernDialog},
    {"TConfirMdlgFunction", "Bestaetigung", Kategorie::Hilfsfunktionen,
     "function Bestaetigung(const aFrage: String): Boolean;",
     [](Aufruf &a) { return formula::Variant(ui::AskYesNo(a.text(0))); }},
    {"TForceDirFunction", "VerzeichnisseErzeugen", Kategorie::Hilfsfunktionen,
     "function VerzeichnisseErzeugen(const aVerzeichnis : String): Boolean;", dd::verzeichnisseErzeugen},
    {"TTempDirFunction", "WindowsTempDir", Kategorie::Hilfsfunktionen, "function WindowsTempDir: String;",
     dd::tempVerzeichnis},
});

// The same reset serves as both callbacks, so a selection switched on by one script does not stay
// active past either of them.
const bool zustandRegistriert = FamilienZustandRegistrieren(dd::zuruecksetzen, dd::zuruecksetzen);

} // namespace reports::skript::dateien
