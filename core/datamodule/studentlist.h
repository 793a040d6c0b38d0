#pragma once

// The student list: its SQL (select list, joins, condition with bound values, checked sort
// order), its write statements and its open with the fallback to the active students.
// The student object builds its list through these functions only.

#include <QString>
#include <QStringList>
#include <QVariantMap>

class TDM1;

namespace db {
class Connection;
class Query;
} // namespace db

// Select list and joins up to and including "WHERE Schueler.ID IS NOT NULL".
QString SchuelerListeBasisSQL();
// The tables the list joins (the only tables a sort entry may name).
QStringList SchuelerListeTabellen();
// The default order.
extern const char *const SchuelerStandardSortierung; // "Klassen.Klasse, Schueler.Name, Schueler.Vorname"

// Rewrites the stored sort fields ("Name,Klasse DESC,Geburtstag") to list SQL
// ("Schueler.Name, Klassen.Klasse DESC, DAY(Schueler.Geburtsdatum)"). Each entry must be a
// column of a joined table (as the connection reports the columns) or a birthday form, with
// an optional ASC/DESC; otherwise false with the offending entry in *refused.
bool SchuelerSortierungPruefen(const QString &stored, db::Connection &connection, QString &orderBy,
                               QString *refused = nullptr);

struct TSchuelerListeSQL
{
    QString sql;        // with ":Name" placeholders
    QVariantMap params; // their values
    bool sortAccepted = true;
};
// Base text, " AND (" condition ")", " ORDER BY " the checked sort (default when refused).
TSchuelerListeSQL SchuelerListeSQL(db::Connection &connection, const QString &condition,
                                   const QVariantMap &params, const QString &storedSort);

// Sets the SQL of qrySchueler, lets the provider adjust it to the database kind and opens it.
// When the stored sort is refused or the open fails: the active, not deleted students in the
// default order, and the stored sort is reset. False when even that fails (*error tells why).
bool SchuelerListeOeffnen(TDM1 &dm, const QString &condition, const QVariantMap &params,
                          QString *error = nullptr);

// MONTH/DAY of the birthday in SQLite's terms.
QString SchuelerListeSQLiteAnpassen(const QString &sql);

// The 122 columns the list writes, in statement order.
QStringList SchuelerSchreibSpalten();
// INSERT, UPDATE, DELETE and refresh of the list on table Schueler.
void SchuelerSchreibAnweisungenSetzen(db::Query *query);
// Locks the row of the old ID until the transaction ends (MariaDB only; SQLite locks the file).
extern const char *const SchuelerSperrSQL;
extern const char *const SchuelerAnzahlSQL;
