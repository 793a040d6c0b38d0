/*
 * Finds the timetable templates that fit a selection and turns their subjects into text entries.
 * StundentafelFilter derives an SQL condition with its values and the display flags from the
 * school form. StundentafelnLesen can append that condition to its query for visible templates,
 * and StundentafelFaecher then loads the subjects of one template for DatenListeEintrag. The
 * condition uses the alias S, so it fits only a query that names Stundentafel that way.
 */
#include "groups/grids/stundentafelwahl.h"

#include "core/db/connection.h"

namespace groups {

namespace {

// "?,?,?" with the integers of the list bound; texts that are no integer are left out.
QString platzhalter(const QStringList &ids, QVariantList &werte)
{
    QStringList marken;
    for (const QString &id : ids) {
        bool ok = false;
        const qint64 n = id.trimmed().toLongLong(&ok);
        // Skipping before both appends keeps placeholders and values equal in number: "4", "x" and
        // " 7 " give "?,?" with 4 and 7.
        if (!ok)
            continue;
        marken << QStringLiteral("?");
        werte << n;
    }
    return marken.join(QLatin1Char(','));
}

} // namespace

TStdTafelFilter StundentafelFilter(TSchulForm sf, const QStringList &fachklassen_IDs,
                                   const QStringList &gliederungen, const QStringList &jahrgang_IDs)
{
    TStdTafelFilter f;
    if (sf == sfBK || sf == sfSB) {
        f.gliederungZeigen = f.fachklasseZeigen = true;
        f.jahrgangZeigen = false;
        // A class or division narrows the list only when exactly one is selected. With none or
        // several, that part sets no condition, so two classes and one division filter by S.SGL
        // alone.
        const bool eineKlasse = fachklassen_IDs.size() == 1;
        const bool eineGliederung = gliederungen.size() == 1;
        if (eineKlasse && eineGliederung) {
            f.bedingung = QStringLiteral("S.Fachklasse_ID=? and S.SGL=?");
            f.werte << fachklassen_IDs.first().toLongLong() << gliederungen.first();
        } else if (eineKlasse) {
            f.bedingung = QStringLiteral("S.Fachklasse_ID=?");
            f.werte << fachklassen_IDs.first().toLongLong();
        } else if (eineGliederung) {
            f.bedingung = QStringLiteral("S.SGL=?");
            f.werte << gliederungen.first();
        }
    } else if (sf == sfBF) {
        f.gliederungZeigen = true;
        f.fachklasseZeigen = f.jahrgangZeigen = false;
        f.gliederungTitel = QStringLiteral("Lehrgang");
        if (gliederungen.size() == 1) {
            f.bedingung = QStringLiteral("S.SGL=?");
            f.werte << gliederungen.first();
        }
    } else if (!jahrgang_IDs.isEmpty()) {
        const QString liste = platzhalter(jahrgang_IDs, f.werte);
        // If no text was an integer, the list is empty and "in ()" would be invalid SQL, so the
        // condition stays empty and all visible templates remain.
        if (!liste.isEmpty())
            f.bedingung = QStringLiteral("S.Jahrgang_ID in (%1)").arg(liste);
    }
    f.auswahlTitel = !f.bedingung.isEmpty();
    return f;
}

QList<TStdTafel> StundentafelnLesen(db::Connection &con, const TStdTafelFilter &filter, bool mitBedingung)
{
    QString sql =
        QStringLiteral("select S.ID, S.SGL, F.Bezeichnung, S.ASDJahrgang, S.Bezeichnung from Stundentafel S "
                       "left join EigeneSchule_Fachklassen F on F.ID=S.Fachklasse_ID where S.Sichtbar=?");
    QVariantList werte{QStringLiteral("+")};
    // The filter's values go behind the "+" for S.Sichtbar because its condition is appended
    // behind that placeholder. With mitBedingung false the filter is ignored.
    if (mitBedingung && !filter.bedingung.isEmpty()) {
        sql += QStringLiteral(" and ") + filter.bedingung;
        werte << filter.werte;
    }
    sql += QStringLiteral(" order by S.Sortierung, S.Bezeichnung");
    QList<TStdTafel> tafeln;
    db::ResultSet rs;
    if (!con.select(sql, rs, werte))
        return tafeln;
    for (const QVariantList &r : std::as_const(rs.rows))
        tafeln << TStdTafel{r.at(0).toInt(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(),
                            r.at(4).toString()};
    return tafeln;
}

QList<TStdTafelFach> StundentafelFaecher(db::Connection &con, int stundentafelId)
{
    QList<TStdTafelFach> faecher;
    db::ResultSet rs;
    if (!con.select(
            QStringLiteral("select T.ID, T.Fach_ID, F.FachKrz, T.KursartAllg, T.WochenStd, "
                           "T.EpochenUnterricht, T.Sortierung from Stundentafel_Faecher T left join "
                           "EigeneSchule_Faecher F on F.ID=T.Fach_ID where T.Stundentafel_ID=? order by "
                           "T.Sortierung, T.ID"),
            rs, {stundentafelId}))
        return faecher;
    // The struct holds its three texts before the numbers, so column 5 (EpochenUnterricht) is read
    // ahead of column 4 (WochenStd). Keep this crossing when changing the select list.
    for (const QVariantList &r : std::as_const(rs.rows))
        faecher << TStdTafelFach{r.at(0).toInt(),    r.at(1).toInt(), r.at(2).toString(), r.at(3).toString(),
                                 r.at(5).toString(), r.at(4).toInt(), r.at(6).toInt()};
    return faecher;
}

// Joins the five values by semicolons in a fixed order: subject 12, "GK", 3 hours, "-" and sorting
// 5 give "12;GK;3;-;5".
QString DatenListeEintrag(const TStdTafelFach &f)
{
    return QStringLiteral("%1;%2;%3;%4;%5")
        .arg(f.Fach_ID)
        .arg(f.KursartAllg)
        .arg(f.WochenStd)
        .arg(f.EpochenUnterricht)
        .arg(f.Sortierung);
}

} // namespace groups
