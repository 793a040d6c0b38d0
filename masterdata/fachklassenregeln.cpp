/*
 * Turns typed search text into filter strings for the state's catalogue, and a catalogue row into
 * the field list of a new vocational class. The functions keep no state and open nothing: lookups
 * come in as callbacks, results go out as strings or a list the caller applies.
 */
#include "masterdata/fachklassenregeln.h"

#include "core/db/filterexpression.h"

QString FachklasseSuchmuster(const QString &text)
{
    QString muster = text.trimmed();
    // "Bäcker" becomes '%Bäcker%', while "B?ck*" brings its own wildcards and becomes 'B_ck%'.
    if (!muster.contains(QLatin1Char('*')) && !muster.contains(QLatin1Char('?')))
        muster = QLatin1Char('*') + muster + QLatin1Char('*');
    muster.replace(QLatin1Char('*'), QLatin1Char('%'));
    muster.replace(QLatin1Char('?'), QLatin1Char('_'));
    return db::FilterExpression::quote(muster);
}

bool FachklasseSuchfilter(const QString &text, int bkIndex, const QString &gemerkt, QString &filter)
{
    const QString t = text.trimmed();
    if (bkIndex < 0) {
        if (t.isEmpty()) {
            filter = gemerkt;
            return true;
        }
        filter = QStringLiteral("bezeichnung like %1").arg(FachklasseSuchmuster(t));
        // The brackets keep an "or" in the remembered filter from escaping the "and". Both parts
        // go in through one arg call, so a pattern such as '%12%' in either is not taken for a
        // placeholder.
        if (!gemerkt.trimmed().isEmpty())
            filter = QStringLiteral("(%1) and (%2)").arg(gemerkt, filter);
        return true;
    }
    if (t.isEmpty() && bkIndex <= 0)
        return false;
    // Without a text the index number itself is searched.
    const QString muster = FachklasseSuchmuster(t.isEmpty() ? QString::number(bkIndex) : t);
    filter = QStringLiteral("( (bezeichnung like %1) or ( schluessel like %1 ))").arg(muster);
    // Formatted apart and then appended, because the pattern already in the filter may itself
    // contain "%1".
    if (bkIndex > 0)
        filter += QStringLiteral(" and bkIndex=%1").arg(bkIndex);
    return true;
}

QString FachklasseText(int geschlecht, const QString &bezeichnung, const QString &bezeichnungM,
                       const QString &bezeichnungW)
{
    if (geschlecht == 3)
        return bezeichnungM;
    if (geschlecht == 4)
        return bezeichnungW;
    return bezeichnung;
}

TFachklasseFelder FachklasseAusKatalog(const TFachklasseKatalogZeile &k, const QString &sgl,
                                       const std::function<QVariant(const QString &, const QString &)> &dqr,
                                       const std::function<QString(int, const QString &)> &ebene)
{
    TFachklasseFelder f;
    const QString fks = k.schluessel.trimmed(), ap = k.schluessel2.trimmed();
    f.append({QStringLiteral("BKIndexTyp"), sgl});
    f.append({QStringLiteral("Bezeichnung"), k.bezeichnung});
    f.append({QStringLiteral("Beschreibung_W"), k.bezeichnungW});
    f.append({QStringLiteral("BKIndex"), k.bkindex});
    f.append({QStringLiteral("FKS"), fks});
    f.append({QStringLiteral("AP"), ap});
    // With bkindex 10, key "101" and second key "00" this gives "10-101-00", and FKS_AP_SIM below
    // gives "10100".
    f.append({QStringLiteral("Kennung"), QStringLiteral("%1-%2-%3").arg(k.bkindex).arg(fks, ap)});
    f.append({QStringLiteral("FKS_AP_SIM"), fks + ap});
    if (dqr) {
        const QVariant niveau = dqr(sgl, fks + ap);
        if (niveau.isValid() && !niveau.isNull())
            f.append({QStringLiteral("DQR_Niveau"), niveau});
    }
    for (int i = 0; i < 3; ++i) {
        // Slot 0 is level 1 and fills Ebene1Klartext. A blank code or an unknown name adds no
        // field at all, rather than an empty one.
        const QString kuerzel = k.ebene[i].trimmed();
        if (kuerzel.isEmpty() || !ebene)
            continue;
        const QString name = ebene(i + 1, kuerzel);
        if (!name.isEmpty())
            f.append({QStringLiteral("Ebene%1Klartext").arg(i + 1), name});
    }
    return f;
}
