/*
 * Turns a folder of SVG drawings and its Icons.ini into one database file of PNG pictures.
 * BuildIconPack drives the work in two stages: it first recolours each drawing with
 * IconSvgVariant, draws it with RenderIconSvg and saves the PNGs with one ini file per variant in
 * a temporary folder; then the icon handler imports those ini files into tables made by
 * CreateIconPackTables. The variant number 0 to 2 ties the colour table, the name list and the
 * import together, so their orders must agree. Problems are collected as texts, and the second
 * stage starts only when the first has left none.
 */
#include "ui/iconpackbuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "core/db/connection.h"
#include "core/util/inifile.h"
#include "ui/iconhandler.h"

namespace ui {

namespace {

// Outline, fill and accent colour of each variant; the sources are drawn in Blue's.
struct IconPackColours
{
    const char *outline;
    const char *fill;
    const char *accent;
};
// The row order is that of IconPackVariants(). Row 0 is also the search pattern of IconSvgVariant,
// so it must hold the very colours used in the SVG sources.
const IconPackColours kIconPackColours[3] = {
    {"#1f4e9c", "#b8d0f0", "#3d7bd9"},
    {"#3b3b3b", "#f6d365", "#d9452b"},
    {"#404040", "#d8d8d8", "#808080"},
};

// Run in this order, as the index needs the table Actions to exist. UNIQUE (Action_ID, Size)
// allows one row per action and size, so the variants' pictures share a row through the blob
// columns.
const char *const kIconPackTables[] = {
    "CREATE TABLE Actions (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL, "
    "AppName TEXT NOT NULL, Caption TEXT, Hint TEXT)",
    "CREATE INDEX Actions_AppName ON Actions (AppName)",
    "CREATE TABLE Icons (ID INTEGER PRIMARY KEY AUTOINCREMENT, Action_ID INTEGER NOT NULL "
    "REFERENCES Actions (ID), Size INTEGER NOT NULL, DATA BLOB, DATA_S BLOB, DATA_W BLOB, FileName TEXT, "
    "UNIQUE (Action_ID, Size))",
};

QByteArray iconPackPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

const QStringList &IconPackVariants()
{
    static const QStringList names{QStringLiteral("Blue"), QStringLiteral("Color"), QStringLiteral("Mono")};
    return names;
}

QByteArray IconSvgVariant(const QByteArray &svg, int variant)
{
    // Blue and numbers out of range get the bytes back unchanged, which also keeps the table index
    // below within 0 to 2.
    if (variant <= 0 || variant > 2)
        return svg;
    QString text = QString::fromUtf8(svg);
    const IconPackColours &from = kIconPackColours[0];
    const IconPackColours &to = kIconPackColours[variant];
    // Plain text replacement: for variant 2, "#1F4E9C" becomes "#404040". No new colour equals one
    // of row 0, otherwise a later replace would recolour the result of an earlier one.
    text.replace(QLatin1String(from.outline), QLatin1String(to.outline), Qt::CaseInsensitive);
    text.replace(QLatin1String(from.fill), QLatin1String(to.fill), Qt::CaseInsensitive);
    text.replace(QLatin1String(from.accent), QLatin1String(to.accent), Qt::CaseInsensitive);
    return text.toUtf8();
}

QImage RenderIconSvg(const QByteArray &svg, int size)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // Ends painting before the image is handed out, as the image must outlive an active painter.
    painter.end();
    return image;
}

bool CreateIconPackTables(db::Connection &connection)
{
    for (const char *sql : kIconPackTables)
        if (!connection.execute(QString::fromLatin1(sql)))
            return false;
    return true;
}

bool BuildIconPack(const QString &sourceDir, const QString &packFile, QStringList *errors)
{
    QStringList problems;
    // Every exit goes through here, so the caller's list is replaced on success too, then by an
    // empty one. errors may be null.
    auto finish = [&](bool ok) {
        if (errors)
            *errors = problems;
        return ok;
    };
    util::IniFile source(QDir(sourceDir).filePath(QStringLiteral("Icons.ini")));
    if (!source.load()) {
        problems << QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(source.fileName());
        return finish(false);
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        problems << QStringLiteral("Kein temporärer Ordner für die Bilder.");
        return finish(false);
    }

    // One ini set per variant, its pictures in <variant>/<n>x<n>/.
    for (int variant = 0; variant < 3; ++variant) {
        const QString name = IconPackVariants().at(variant);
        util::IniFile set(QDir(work.path()).filePath(name + QStringLiteral(".ini")));
        set.setEncoding(util::IniFile::Encoding::Utf8);
        set.writeString(QStringLiteral("Info"), QStringLiteral("BaseDir"), name);
        for (const QString &section : source.sectionNames()) {
            for (const auto &[action, value] : source.sectionValues(section)) {
                const QStringList parts = value.split(QLatin1Char(';'));
                const QString svgName = parts.value(0).trimmed();
                QFile svgFile(QDir(sourceDir).filePath(svgName));
                // Recorded without stopping, so that one run names every missing picture, once per
                // variant; the check after the loops then fails the build.
                if (!svgFile.open(QIODevice::ReadOnly)) {
                    problems << QStringLiteral("Bild %1 fehlt.").arg(svgFile.fileName());
                    continue;
                }
                const QByteArray svg = IconSvgVariant(svgFile.readAll(), variant);
                // Drops the folder and the last suffix: "sub/a.b.svg" becomes "a.b.png". Pictures
                // from different folders therefore need different base names.
                const QString pngName = QFileInfo(svgName).completeBaseName() + QStringLiteral(".png");
                for (int size : {16, 32}) {
                    // The last arg() fills both %3, giving for example "Blue/16x16" below the
                    // temporary folder.
                    const QString folder = QStringLiteral("%1/%2/%3x%3").arg(work.path(), name).arg(size);
                    QDir().mkpath(folder);
                    const QImage image = RenderIconSvg(svg, size);
                    QFile png(folder + QLatin1Char('/') + pngName);
                    if (image.isNull() || !png.open(QIODevice::WriteOnly) ||
                        png.write(iconPackPng(image)) < 0)
                        problems << QStringLiteral("Bild %1 kann nicht gezeichnet werden.").arg(svgName);
                }
                // "open.svg; Hint; Load; again" is stored as "open.png;Hint;Load; again": whatever
                // follows the second semicolon is the caption, semicolons included. A missing hint
                // or caption becomes empty. The three-argument arg() fills in one pass, so a "%1"
                // within a hint stays as it is.
                set.writeString(section, action,
                                QStringLiteral("%1;%2;%3")
                                    .arg(pngName, parts.value(1).trimmed(),
                                         parts.mid(2).join(QLatin1Char(';')).trimmed()));
            }
        }
        if (!set.save()) {
            problems << set.errorString();
            return finish(false);
        }
    }
    if (!problems.isEmpty())
        return finish(false);

    const QString partFile = packFile + QStringLiteral(".part");
    // A part file left behind by an earlier run would already hold the tables, and CREATE TABLE
    // would fail on it.
    QFile::remove(partFile);
    QDir().mkpath(QFileInfo(packFile).absolutePath());
    {
        // Lives only in this block, so the handler is gone before the part file is removed or
        // renamed below; Windows usually refuses both while a file is open.
        TIconHandlerDB handler(QStringLiteral("IconPack"));
        handler.SetShowWarnings(false);
        handler.OnMessage = [](const QString &) {};
        if (!handler.OpenForWriting(partFile)) {
            problems << handler.Connection()->lastErrorText();
            return finish(false);
        }
        if (!CreateIconPackTables(*handler.Connection())) {
            problems << handler.Connection()->lastErrorText();
            return finish(false);
        }
        for (int variant = 0; variant < 3; ++variant)
            handler.ImportFromIni(
                QDir(work.path()).filePath(IconPackVariants().at(variant) + QStringLiteral(".ini")), variant);
        problems << handler.ErrorList();
    }
    if (!problems.isEmpty()) {
        QFile::remove(partFile);
        return finish(false);
    }
    // QFile::rename does not overwrite, so the old pack has to go first. Up to this point a failed
    // build leaves it untouched.
    QFile::remove(packFile);
    if (!QFile::rename(partFile, packFile)) {
        problems << QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(packFile);
        return finish(false);
    }
    return finish(true);
}

} // namespace ui
