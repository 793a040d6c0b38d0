/*
 * Helpers that keep no state, shared by the export dialogs and their writers. A dialog asks for
 * the right, lets OrdnerFehler judge the folder and builds the path with DateiImOrdner. The writer
 * forms its fields with TextFeld and hands over finished lines, which DateiSchreiben passes
 * through Windows1252Text before they reach the file.
 */
#include "exports/programmes/programmdatei.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "core/util/ansitextfile.h"
#include "signin/mtnuser.h"

namespace programme {

bool DarfExportieren()
{
    return MtnUser && (MtnUser->IsAdmin() || MtnUser->Darf(42));
}

QString OrdnerFehler(const QString &ordner, bool ausrufezeichen)
{
    // An empty text would name the working or root folder: never write there.
    if (!ordner.trimmed().isEmpty() && QFileInfo(ordner).isDir())
        return {};
    return QStringLiteral("Das Verzeichnis ") + ordner + QStringLiteral(" existiert nicht") +
           (ausrufezeichen ? QStringLiteral("!") : QString());
}

QString DateiImOrdner(const QString &ordner, const QString &name)
{
    QString o = QDir::fromNativeSeparators(ordner);
    if (!o.endsWith(QLatin1Char('/')))
        o += QLatin1Char('/');
    return QDir::toNativeSeparators(o + name);
}

QString UeberschreibenFrage(const QString &datei)
{
    return QStringLiteral("Die Datei %1 existiert bereits.\nSoll die Datei überschrieben werden?").arg(datei);
}

QString GeschlechtText(const QVariant &code, bool divers)
{
    bool ok = false;
    // NULL becomes an empty text here, which is no number, so it gives no gender text, just as
    // letters do.
    const int c = code.toString().trimmed().toInt(&ok);
    if (!ok)
        return {};
    switch (c) {
    case 3:
        return QStringLiteral("m");
    case 4:
        return QStringLiteral("w");
    case 5:
        return divers ? QStringLiteral("d") : QString();
    case 6:
        return divers ? QStringLiteral("oA") : QString();
    default:
        return {};
    }
}

// Inner quotes are doubled so that a reader of the file sees one whole field, not a broken line.
QString TextFeld(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QVariant TextWert(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return QVariant(v.toString());
}

QString Windows1252Text(const QString &text)
{
    // A text that fits as a whole is returned unchanged; the loop below runs only for the others.
    if (util::canEncodeWindows1252(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Keep surrogate pairs together.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString zeichen = text.mid(i, n);
        // Together with the ++i of the loop this steps over the second half of a surrogate pair.
        i += n - 1;
        if (util::canEncodeWindows1252(zeichen)) {
            out += zeichen;
            continue;
        }
        // Letters with a stroke do not decompose.
        static const QHash<QChar, QChar> strich{
            {QChar(0x141), QLatin1Char('L')}, {QChar(0x142), QLatin1Char('l')},
            {QChar(0x110), QLatin1Char('D')}, {QChar(0x111), QLatin1Char('d')},
            {QChar(0x126), QLatin1Char('H')}, {QChar(0x127), QLatin1Char('h')},
            {QChar(0x131), QLatin1Char('i')}, {QChar(0x166), QLatin1Char('T')},
            {QChar(0x167), QLatin1Char('t')}};
        if (n == 1 && strich.contains(zeichen.at(0))) {
            out += strich.value(zeichen.at(0));
            continue;
        }
        QString basis;
        // The decomposition splits a letter from its marks: ź becomes z and an accent, the accent
        // is dropped and z stays. Łódź thus gives Lódz, with the Ł from the table above and the ó
        // untouched.
        for (const QChar ch : zeichen.normalized(QString::NormalizationForm_KD))
            if (!ch.isMark() && util::canEncodeWindows1252(QString(ch)))
                basis += ch;
        out += basis.isEmpty() ? QStringLiteral("?") : basis;
    }
    return out;
}

bool DateiSchreiben(const QString &datei, const QStringList &zeilen, QString *fehler)
{
    QStringList ansi;
    ansi.reserve(zeilen.size());
    for (const QString &z : zeilen)
        ansi << Windows1252Text(z);
    return util::AnsiTextFile::write(datei, ansi, util::TextEncoding::Windows1252, fehler);
}

bool TextSchreiben(const QString &datei, const QString &text, QString *fehler)
{
    QStringList zeilen = text.split(QStringLiteral("\r\n"));
    // A text that ends with CR LF leaves an empty last piece after the split. DateiSchreiben ends
    // the last line itself, so keeping that piece would add a blank line to the file.
    if (!zeilen.isEmpty() && zeilen.last().isEmpty())
        zeilen.removeLast();
    return DateiSchreiben(datei, zeilen, fehler);
}

} // namespace programme
