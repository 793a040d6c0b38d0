#pragma once

// Where a tessil-exchange command takes the server's lists from: the administration server
// (--server, --schema, --ca-datei, --benutzer, the password from --kennwort-datei or
// TESSIL_KENNWORT, never from the command line) or the list documents of a folder (--kataloge).

#include <QDir>
#include <QString>

namespace db {
class MemTable;
}
namespace rest {
class TTessilRESTHandler;
}

struct TKatalogQuelle
{
    QString ordner, server, schema, caDatei, benutzer, kennwortDatei;

    // The field an option names (--kataloge, --server, ...), none for another option.
    QString *Option(const QString &option);
    // The folder: --kataloge, else the documents beside the program's sources.
    QDir Ordner() const;
};

// One list document of the folder as the server delivers it: rows that ended before this year and
// rows not accepted are dropped, as the client does with the server's answer.
bool KatalogListeLesen(const QDir &ordner, const QString &name, db::MemTable &t, QString *f);

// A client signed in to the server of `quelle`; false with *f.
bool KatalogServerVerbinden(const TKatalogQuelle &quelle, rest::TTessilRESTHandler &client, QString *f);
