#pragma once

// The photo list "Fotoliste.txt": one line per student of a list, the fields ID, Name, Vorname,
// Geburtsdatum and Klasse as the list shows them, joined by ";", no header, no quoting, CR LF line
// ends. Windows-1252 as the photographers' programs read it; when a name holds a character that
// code page lacks, the whole file is UTF-8 with a byte-order mark instead, so no name is lost.

#include <QString>
#include <QStringList>

namespace db {
class Dataset;
}

class TFotolisteExport
{
public:
    // One line of the list's current row.
    static QString Zeile(const db::Dataset &liste);
    // Walks the list from its first to its last row with its controls disabled, then returns to
    // the first row and enables them again (also when an error escapes).
    static QStringList Zeilen(db::Dataset &liste);

    // Writes ordner + "/Fotoliste.txt", replacing a file of that name. False with Fehler set.
    bool Schreiben(const QString &ordner, const QStringList &zeilen);

    QString Datei;
    bool Utf8 = false; // the file was written as UTF-8 with byte-order mark
    QString Fehler;
    // The closing message; names the encoding when the file is UTF-8.
    QString Meldung() const;
};
