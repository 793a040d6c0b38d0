/*
 * Turns the rows of an open dataset into semicolon-separated lines and writes them as one text
 * file. Zeilen calls Zeile for each row; Schreiben picks the encoding and keeps path, encoding and
 * error in the object. Meldung reads that state, so it belongs after Schreiben.
 */
#include "exports/fotolisteexport.h"

#include <QDir>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/util/ansitextfile.h"

namespace {

struct SteuerungAus
{
    db::Dataset &d;
    explicit SteuerungAus(db::Dataset &ds) : d(ds) { d.disableControls(); }
    ~SteuerungAus()
    {
        // The return to the first row comes before enableControls, so bound controls do not show
        // the end position; a closed dataset has no row to go to.
        if (d.isActive())
            d.first();
        d.enableControls();
    }
};

} // namespace

QString TFotolisteExport::Zeile(const db::Dataset &liste)
{
    QStringList felder;
    for (const char *name : {"ID", "Name", "Vorname", "Geburtsdatum", "Klasse"}) {
        // A field the list lacks gives an empty entry, so the line keeps five columns: without
        // Geburtsdatum, 12;A;B;;5a.
        const db::Field *f = liste.findField(QLatin1String(name));
        felder << (f ? f->asString() : QString());
    }
    return felder.join(QLatin1Char(';'));
}

QStringList TFotolisteExport::Zeilen(db::Dataset &liste)
{
    QStringList zeilen;
    SteuerungAus aus(liste);
    if (!liste.isActive())
        return zeilen;
    for (liste.first(); !liste.eof(); liste.next())
        zeilen << Zeile(liste);
    return zeilen;
}

bool TFotolisteExport::Schreiben(const QString &ordner, const QStringList &zeilen)
{
    Datei = QDir(ordner).filePath(QStringLiteral("Fotoliste.txt"));
    Fehler.clear();
    Utf8 = false;
    // One line that cannot be encoded decides for the whole file.
    for (const QString &z : zeilen)
        if (!util::canEncodeWindows1252(z)) {
            Utf8 = true;
            break;
        }
    return util::AnsiTextFile::write(Datei, zeilen,
                                     Utf8 ? util::TextEncoding::Utf8Bom : util::TextEncoding::Windows1252,
                                     &Fehler);
}

QString TFotolisteExport::Meldung() const
{
    QString text = QStringLiteral("Die Daten wurden in der Datei \"%1\" gespeichert").arg(QDir::toNativeSeparators(Datei));
    if (Utf8)
        text += QStringLiteral("\n\nWeil ein Name Zeichen enthält, die es im Windows-Zeichensatz nicht gibt, "
                               "ist die Datei im Format UTF-8 (mit Byte-Order-Mark) geschrieben.");
    return text;
}
