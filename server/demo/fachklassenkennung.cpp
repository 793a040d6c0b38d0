/*
 * Brings the vocational class rows into a form where the key has three parts and a row belongs to
 * one branch. First the short keys are rewritten, then rows used in several branches are split
 * into copies, and classes and student sections are pointed to the copy of their branch. The keys
 * must come first, because the copies take over Kennung from the row they are made of.
 */
#include "server/demo/fachklassenkennung.h"

#include <QString>
#include <QVariantList>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demosql.h"

namespace ovrak::demo {

namespace fachklassenkennung_detail {

QList<QVariantList> lesen(db::Connection &c, const QString &sql)
{
    db::ResultSet rs;
    if (!c.select(sql, rs))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, c.lastErrorText()).toStdString());
    return rs.rows;
}

} // namespace fachklassenkennung_detail

// Rows that already have two hyphens are not selected, so a repeated run leaves their key alone.
// BKIndex 7, FKS 105 and AP 00 give 7-105-00.
void writeVocationalClassKeys(db::Connection &c)
{
    using namespace fachklassenkennung_detail;
    // Short demo identifiers ("FI") become "index-key-subdivision".
    for (const QVariantList &r :
         lesen(c, QStringLiteral(
                      "SELECT ID, BKIndex, FKS, AP FROM EigeneSchule_Fachklassen WHERE Kennung NOT LIKE "
                      "'%-%-%' AND FKS IS NOT NULL AND AP IS NOT NULL")))
        demoAusfuehren(
            c, QStringLiteral("UPDATE EigeneSchule_Fachklassen SET Kennung=? WHERE ID=?"),
            {QStringLiteral("%1-%2-%3").arg(r.at(1).toInt()).arg(r.at(2).toString(), r.at(3).toString()),
             r.at(0)});

    // The branches each row is used in, the first one (by name) its own.
    const QList<QVariantList> verwendet =
        lesen(c, QStringLiteral(
                     "SELECT Fachklasse_ID, ASDSchulformNr FROM Klassen WHERE Fachklasse_ID IS NOT NULL AND "
                     "ASDSchulformNr IS NOT NULL UNION SELECT Fachklasse_ID, ASDSchulgliederung FROM "
                     "SchuelerLernabschnittsdaten WHERE Fachklasse_ID IS NOT NULL AND ASDSchulgliederung IS "
                     "NOT NULL ORDER BY 1, 2"));
    qint64 naechste =
        c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM EigeneSchule_Fachklassen"))
            .toLongLong();
    // Starts invalid, so the first row read counts as a new class.
    QVariant vorige;
    for (const QVariantList &r : verwendet) {
        const QVariant id = r.at(0), gliederung = r.at(1);
        // The list is sorted by class and then branch, so a change of key marks the first branch,
        // which stays with the existing row. For (3,A), (3,B), (4,A) row 3 keeps A, B gets a copy
        // and row 4 keeps A.
        if (id != vorige) {
            vorige = id;
            demoAusfuehren(c, QStringLiteral("UPDATE EigeneSchule_Fachklassen SET BKIndexTyp=? WHERE ID=?"),
                           {gliederung, id});
            continue;
        }
        demoAusfuehren(
            c,
            QStringLiteral("INSERT INTO EigeneSchule_Fachklassen (ID, BKIndexTyp, Kennung, Bezeichnung, "
                           "Beschreibung_W, FKS, AP, BKIndex, FKS_AP_SIM, Lernfelder, Sichtbar, Sortierung, "
                           "Aenderbar) SELECT ?, ?, Kennung, Bezeichnung, Beschreibung_W, FKS, AP, BKIndex, "
                           "FKS_AP_SIM, Lernfelder, Sichtbar, Sortierung, Aenderbar FROM "
                           "EigeneSchule_Fachklassen WHERE ID=?"),
            {naechste, gliederung, id});
        // Both tables must follow the copy; otherwise their rows would still point to the row of
        // the first branch.
        demoAusfuehren(
            c,
            QStringLiteral("UPDATE Klassen SET Fachklasse_ID=? WHERE Fachklasse_ID=? AND ASDSchulformNr=?"),
            {naechste, id, gliederung});
        demoAusfuehren(
            c,
            QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Fachklasse_ID=? WHERE Fachklasse_ID=? AND "
                           "ASDSchulgliederung=?"),
            {naechste, id, gliederung});
        ++naechste;
    }
}

} // namespace ovrak::demo
