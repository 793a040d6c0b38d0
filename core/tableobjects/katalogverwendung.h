#pragma once

// Where the rows of a school catalogue are referred to by their ID. The database keeps no
// foreign keys, so a catalogue entry that students, guardians or teachers still point to
// would leave their rows pointing nowhere once it is deleted; the delete guard asks here first.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Connection;
}

struct TKatalogVerweis
{
    const char *tabelle;     // the referring table
    const char *spalte;      // its column holding the catalogue row's ID
    const char *bezeichnung; // what its rows are, for the message ("Schüler")
};

// The references to the rows of a catalogue table (name without regard to case); empty for a
// table that nothing refers to or whose deletes take their dependent rows along.
QList<TKatalogVerweis> KatalogVerweise(const QString &katalogTabelle);

// For every reference that holds the ID, a text such as "402 Schüler". A count that cannot be
// read is left out (the check then does not stand in the way, as an unreadable lock flag).
QStringList KatalogVerwendung(db::Connection &con, const QString &katalogTabelle, const QVariant &id);
