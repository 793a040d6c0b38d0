/*
 * Adds certificate codes, prognosis marks and a re-examination subject to as many as three term
 * rows of the current term. The term rows are picked once, by ID and with no certificates yet, and
 * both later steps work on this same list. Reads go through lesen(), writes through
 * demoAusfuehren().
 */
#include "server/demo/zeugnisdatendemo_b.h"

#include <QString>
#include <QVariantList>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demosql.h"

namespace ovrak::demo {

namespace {

// Turns a failed query into an exception that carries the SQL and the driver's text, so an empty
// list returned from here means no matching rows.
QList<QVariantList> lesen(db::Connection &c, const QString &sql, const QVariantList &params)
{
    db::ResultSet rs;
    if (!c.select(sql, rs, params))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, c.lastErrorText()).toStdString());
    return rs.rows;
}

} // namespace

void writeCertificateGroupData(db::Connection &c, int currentTermId)
{
    // three term rows of the current term: two known certificates around one the catalogue lacks
    const QList<QVariantList> terme = lesen(
        c,
        QStringLiteral("SELECT ID FROM SchuelerLernabschnittsdaten WHERE Schuljahresabschnitts_ID=? AND "
                       "WechselNr=0 AND Zertifikate IS NULL ORDER BY ID LIMIT 3"),
        {currentTermId});
    // Both queries take the first row, once in rising and once in falling order. A catalogue with
    // a single entry gives the same code twice.
    const QString ersteKuerzel =
        c.scalar(QStringLiteral("SELECT Kuerzel FROM K_Zertifikate ORDER BY Kuerzel")).toString();
    const QString letzteKuerzel =
        c.scalar(QStringLiteral("SELECT Kuerzel FROM K_Zertifikate ORDER BY Kuerzel DESC")).toString();
    // An empty catalogue skips the certificates; the prognosis marks below are still written.
    if (!ersteKuerzel.isEmpty()) {
        for (const QVariantList &t : terme)
            demoAusfuehren(c,
                           QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Zertifikate=? WHERE ID=?"),
                           {ersteKuerzel + QStringLiteral(";XYZ;") + letzteKuerzel, t.value(0)});
    }

    // prognosis marks and one re-examination subject on the last of these terms
    for (const QVariantList &t : terme) {
        const QList<QVariantList> noten =
            lesen(c,
                  QStringLiteral("SELECT ID, Fach_ID FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=? AND "
                                 "NotenKrz IS NOT NULL ORDER BY ID LIMIT 2"),
                  {t.value(0)});
        for (const QVariantList &n : noten)
            demoAusfuehren(c, QStringLiteral("UPDATE SchuelerLeistungsdaten SET Prognose=? WHERE ID=?"),
                           {QStringLiteral("2"), n.value(0)});
        // Comparing addresses finds the last element because t refers into the list itself; with a
        // copy in the loop this would not match. The subject is that of the term's first graded
        // row.
        if (&t == &terme.last() && !noten.isEmpty())
            demoAusfuehren(
                c,
                QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET NPV_Fach_ID=? WHERE ID=? AND "
                               "NPV_Fach_ID IS NULL"),
                {noten.first().value(1), t.value(0)});
    }
}

} // namespace ovrak::demo
