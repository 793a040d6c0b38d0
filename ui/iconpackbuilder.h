#pragma once

// Builds the icon pack from our own SVG pictures: every picture is drawn at 16 and 32 pixels in
// the sets Blue, Color and Mono, written as an ini set per variant and imported into a new pack
// through the icon handler. Used by the pack tool at build time and by the tests.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace ui {

// Names of the three icon sets, in the order of the pack's picture columns.
const QStringList &IconPackVariants();

// The picture in the colours of a variant (0 Blue, 1 Color, 2 Mono); the sources use Blue's.
QByteArray IconSvgVariant(const QByteArray &svg, int variant);
// Draws an SVG square; a null image when the SVG cannot be read.
QImage RenderIconSvg(const QByteArray &svg, int size);

// Creates the two tables of an empty pack.
bool CreateIconPackTables(db::Connection &connection);

// sourceDir holds "Icons.ini" (key: action, value "picture.svg; hint; caption") and the SVGs.
// The pack is written beside packFile and moved into place only when complete.
bool BuildIconPack(const QString &sourceDir, const QString &packFile, QStringList *errors);

} // namespace ui
