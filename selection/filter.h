#pragma once

// Stored student filters: rows of "TessilFilter" that give the student list a condition again.
// A stored condition is outside input (other clients write it too): it is checked before the
// list runs it.

#include <QList>
#include <QString>
#include <functional>

#include "core/tableobjects/basisobjekt.h"

class TSchueler;

namespace db {
class Connection;
}

struct TGespeicherterFilter
{
    qint64 ID = 0;
    QString Name;
    QString Beschreibung;
    QString Art;
    QString Tabellen;
    QString Bedingung;
    QString BedingungKlartext;
};

class TFilter : public TBasisObjekt
{
public:
    explicit TFilter(db::Query *query = nullptr);

    // The stored filters ordered by name; false on a database error.
    static bool Alle(db::Connection &connection, QList<TGespeicherterFilter> &out, QString *fehler = nullptr);
    // Stores a new row (one transaction). A missing or used name or a database error: false.
    static bool Speichern(db::Connection &connection, TGespeicherterFilter &filter,
                          QString *fehler = nullptr);
    static bool Loeschen(db::Connection &connection, qint64 id);
    // Checks the stored row and gives it to the student object; otherwise the message and
    // the student object keeps its filter.
    static bool Anwenden(db::Connection &connection, const TGespeicherterFilter &filter, TSchueler &schueler,
                         QString *meldung);

    // Back to the category tree's default; false when it was already active (nothing to show).
    bool StandardFilter(TSchueler &schueler);
    // Lets the user choose a stored filter and applies it; true when the list must be shown.
    bool FilterLaden(TSchueler &schueler);
    void FilterLoeschen();

    db::Connection *Verbindung() const;
};

// Messages of the stored filters.
QString FilterUngueltigMeldung(const QString &name);
QString FilterSpeichernFehler();
