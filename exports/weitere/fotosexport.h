#pragma once

// The stored photos of the students of a list, one file per student in a folder, named by the
// chosen scheme and ending in ".jpg" whatever the stored format (the bytes are written as stored).

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
class Dataset;
} // namespace db

class TFotosExport
{
public:
    explicit TFotosExport(db::Connection *con) : FConn(con) {}

    static const QStringList &Schemata(); // the captions of the naming choice, by index

    QString Ordner;
    int Schema = -1; // 0 name/first name/class, 1 name/first name/birth date, 2 ID
    std::function<void(int, int)> Fortschritt;

    // The file name (without folder) of the list's current row; empty when the scheme gives none.
    QString DateiName(const db::Dataset &liste) const;
    // Walks the list from its first row with its controls disabled and back to its first row at
    // the end. False with Fehler when the folder or the choice is missing or a read or write fails
    // (files written before stay).
    bool Ausfuehren(db::Dataset &liste);

    QString Fehler;
    QStringList Geschrieben;   // the file names written
    QStringList Uebersprungen; // names refused, with the student ID

private:
    db::Connection *FConn;
};
