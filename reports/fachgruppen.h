#pragma once

// Subject groups of the certificates: the 36 group tables (names and fields) and the rule that
// sorts one grade row of a term into them. The rule is a pure function so that every course kind
// and group key can be checked without a database.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/db/connection.h"

namespace reports {

// The group names in their order; the tables are "md" + name, their data sources "ds" + name.
const QStringList &FachgruppenNamen();

struct FachgruppenFeld
{
    const char *name;
    db::FieldType type;
    int size;
};

// The fields every group table has, in order.
const QList<FachgruppenFeld> &FachgruppenFelder();

// One grade row as the rule sees it.
struct FachgruppenZeile
{
    QString kursart;      // any case
    QString prognose;     // empty: no prognosis row
    QString statistikKrz; // the subject's statistics code
    int fachgruppeId = 0; // the subject's group key
    QString schulform;    // the term's school form (AbschnittsSchulform)
    bool warnung = false; // the row's Warnung is "+"
    bool nachpruefung = false;
};

// A copy into a group table; an empty group text keeps the row's own.
struct FachgruppenZiel
{
    QString tabelle;
    QString gruppenText;
    // For religion: whether this copy's outcome decides that religion was placed.
    bool zaehltAlsReligion = false;

    bool operator==(const FachgruppenZiel &o) const
    {
        return tabelle == o.tabelle && gruppenText == o.gruppenText &&
               zaehltAlsReligion == o.zaehltAlsReligion;
    }
};

struct FachgruppenEinordnung
{
    int kategorie = 0;
    QList<FachgruppenZiel> ziele; // in the order the rows are appended
};

FachgruppenEinordnung FachgruppenEinordnen(const FachgruppenZeile &zeile);

} // namespace reports
