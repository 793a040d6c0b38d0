/*
 * Loads the distinct combinations of class, subject, teacher, hours and course kind and writes
 * edited ones back into the rows they stand for. Loading keeps the three editable values twice: in
 * a form for editing, with 0 or an empty text for null, and as stored. Saving fills the columns
 * from the first form and finds the rows by the second, so the stored values must stay unchanged
 * until the save is done.
 */
#include "groups/ops/faecherklassen.h"

#include "core/db/connection.h"
#include "groups/ops/fachhilfen.h"

namespace groups {

bool NichtKursgebundeneFaecherHolen(db::Connection &con, const QList<qint64> &schueler, int sjaId,
                                    QList<TKlassenFach> &zeilen)
{
    zeilen.clear();
    db::ResultSet rs;
    if (!con.select(QStringLiteral(
                        "select distinct L.Fach_ID, L.Fachlehrer_ID, L.Wochenstunden, F.FachKrz, L.Kursart, "
                        "F.Sortierung, K.Klasse, K.ID as Klassen_ID from SchuelerLeistungsdaten L, "
                        "SchuelerLernabschnittsdaten A, EigeneSchule_Faecher F, Klassen K where L.Kurs_ID is "
                        "null and A.Schueler_ID in (%1) and A.Schuljahresabschnitts_ID=? and A.WechselNr=0 "
                        "and L.Abschnitt_ID=A.ID and F.ID=L.Fach_ID and K.ID=A.Klassen_ID order by "
                        "K.Klasse, F.Sortierung, F.FachKrz, L.Wochenstunden")
                        .arg(IdListe(schueler)),
                    rs, {sjaId}))
        return false;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        TKlassenFach z;
        z.Fach_ID = r.at(0).toInt();
        z.Fachlehrer_ID = r.at(1).isNull() ? 0 : r.at(1).toInt();
        z.WStd = r.at(2).isNull() ? 0 : r.at(2).toInt();
        z.FachKrz = r.at(3).toString();
        z.Kursart = r.at(4).isNull() ? QString() : r.at(4).toString();
        // A stored 0 and a null look the same in the editing fields but not here: 0 hours gives
        // WStdOrig 0 and is later searched with =?, no hours gives a null and is searched with is
        // null.
        z.Fachlehrer_ID_Orig = r.at(1).isNull() ? QVariant() : QVariant(z.Fachlehrer_ID);
        z.WStdOrig = r.at(2).isNull() ? QVariant() : QVariant(z.WStd);
        z.KursartOrig = r.at(4).isNull() ? QVariant() : QVariant(z.Kursart);
        // Index 5 is passed over: F.Sortierung is selected because a distinct query has to contain
        // what it sorts by.
        z.Klasse = r.at(6).toString();
        z.Klassen_ID = r.at(7).toInt();
        zeilen << z;
    }
    return true;
}

TLaufErgebnis NichtKursgebundeneFaecherBearbeiten(TGruppenAufruf &aufruf, const QList<TKlassenFach> &zeilen)
{
    db::Connection &con = aufruf.lauf.connection();
    QList<TKlassenFach> geaendert;
    for (const TKlassenFach &z : zeilen)
        if (z.Modified == QLatin1String("E"))
            geaendert << z;
    // Stands before the skipped students are named, so a save without edits leaves no findings.
    if (geaendert.isEmpty())
        return {};
    UebersprungeneNennen(aufruf.lauf, aufruf.schueler, aufruf.erlaubteLD);
    const int sja = aufruf.schuljahresabschnittsId;
    return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        for (const TKlassenFach &z : std::as_const(geaendert)) {
            // Students of other classes are not changed.
            const QVariant abschnitt = con.scalar(
                QStringLiteral(
                    "select A.ID from SchuelerLernabschnittsdaten A where A.Schueler_ID=? and A.Klassen_ID=? "
                    "and A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and (A.Hochrechnung=0 or "
                    "A.Hochrechnung is null)"),
                {s, z.Klassen_ID, sja});
            // Only this combination is passed over; a later one may belong to the student's class.
            if (!abschnitt.isValid())
                continue;
            QString sql = QStringLiteral(
                "update SchuelerLeistungsdaten set Fachlehrer_ID=?, Wochenstunden=?, Kursart=?, "
                "KursartAllg=? where Abschnitt_ID=? and Fach_ID=? and Kurs_ID is null");
            QVariantList werte{z.LehrerWert(), z.WStdWert(), z.KursartWert(), z.KursartWert(), abschnitt, z.Fach_ID};
            // Only the rows of the combination as it was loaded.
            const std::pair<const char *, const QVariant &> wie[] = {
                {"Wochenstunden", z.WStdOrig}, {"Fachlehrer_ID", z.Fachlehrer_ID_Orig}, {"Kursart", z.KursartOrig}};
            // In SQL a comparison with null is never true, so a null needs its own wording and
            // binds no value. Hours 3 without teacher and course kind give "and Wochenstunden =?
            // and Fachlehrer_ID is null and Kursart is null", with 3 as the only added value.
            for (const auto &[spalte, alt] : wie) {
                sql += QStringLiteral(" and %1 %2").arg(QLatin1String(spalte),
                                                       alt.isNull() ? QStringLiteral("is null") : QStringLiteral("=?"));
                if (!alt.isNull())
                    werte << alt;
            }
            if (!con.execute(sql, werte))
                return con.lastErrorText();
        }
        return QString();
    });
}

} // namespace groups
