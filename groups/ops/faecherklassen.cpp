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
        z.Fachlehrer_ID = z.Fachlehrer_ID_Orig = r.at(1).isNull() ? 0 : r.at(1).toInt();
        z.WStd = z.WStdOrig = r.at(2).isNull() ? 0 : r.at(2).toInt();
        z.FachKrz = r.at(3).toString();
        z.Kursart = z.KursartOrig = r.at(4).isNull() ? QString() : r.at(4).toString();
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
            if (!abschnitt.isValid())
                continue;
            const QVariant kursart = z.Kursart.isEmpty() ? QVariant() : QVariant(z.Kursart);
            QString sql = QStringLiteral(
                "update SchuelerLeistungsdaten set Fachlehrer_ID=?, Wochenstunden=?, Kursart=?, "
                "KursartAllg=? where Abschnitt_ID=? and Fach_ID=? and Kurs_ID is null");
            QVariantList werte{z.Fachlehrer_ID > 0 ? QVariant(z.Fachlehrer_ID) : QVariant(),
                               z.WStd >= 1 ? QVariant(z.WStd) : QVariant(),
                               kursart,
                               kursart,
                               abschnitt,
                               z.Fach_ID};
            // Only the rows of the combination as it was loaded.
            if (z.WStdOrig > 0) {
                sql += QStringLiteral(" and Wochenstunden=?");
                werte << z.WStdOrig;
            } else
                sql += QStringLiteral(" and Wochenstunden is null");
            if (z.Fachlehrer_ID_Orig > 0) {
                sql += QStringLiteral(" and Fachlehrer_ID=?");
                werte << z.Fachlehrer_ID_Orig;
            } else
                sql += QStringLiteral(" and Fachlehrer_ID is null");
            if (!z.KursartOrig.isEmpty()) {
                sql += QStringLiteral(" and Kursart=?");
                werte << z.KursartOrig;
            } else
                sql += QStringLiteral(" and Kursart is null");
            if (!con.execute(sql, werte))
                return con.lastErrorText();
        }
        return QString();
    });
}

} // namespace groups
