#pragma once

// What the group grids share: the selection's IDs as bound "in (...)" lists, the course kinds'
// internal names, the grade notations and the check of a grade against the grade catalogue.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QWidget;

namespace db {
class Connection;
class MemTable;
} // namespace db

namespace groups::gitter {

// IDs per statement: well below the placeholder limits of every database kind.
constexpr int kIdBlock = 500;

struct TIdBlock
{
    QString platzhalter; // "?,?,?"
    QVariantList werte;
};
// The IDs in blocks of at most kIdBlock; one block with "NULL" for an empty list, so that the
// statement runs and finds nothing.
QList<TIdBlock> IdBloecke(const QList<qint64> &ids);

// Kursart -> InternBez of the school's course kinds.
QHash<QString, QString> KursartInternBez(db::Connection &c);

// "1+", "1", "1-", ... "6": the sixteen notations of the points scale.
const QStringList &Notationen();

// The grades of the server's catalogue (of one kind, all when empty) as (stored, shown) pairs;
// the catalogue's own filter is left alone.
QList<QPair<QString, QString>> NotenKatalogListe(const QString &art = {});

// "Name, Vorname".
QString NameVorname(const QVariant &name, const QVariant &vorname);

// The grid lines of every table in the window as the user's options say (both without settings).
void Gitterlinien(QWidget *fenster);

// The visible rows' values of one field of a catalogue table.
QStringList Spalte(db::MemTable &tabelle, const QString &feld);

// The writes of one save in one transaction: `schreiben` returns the first failure ("" when all
// went in). After a failure nothing is kept and `fehler` gets `kopf`, a line break and the reason.
bool InEinerTransaktion(db::Connection &c, const QString &kopf, QString *fehler,
                        const std::function<QString()> &schreiben);

// After a save: every row's "Modified" flag goes, the filtered rows' too; the current row stays.
// The caller keeps its before-post rules quiet meanwhile.
void ModifiedLoeschen(db::MemTable &t);

} // namespace groups::gitter
