/*
 * Turns single filter criteria into SQL fragments that carry their values as bound parameters, and
 * joins such fragments with AND. Each part function first checks whether its input selects
 * something and returns an empty condition if not, so callers can add the result unconditionally.
 * Otherwise it collects values in a local map through platzhalter and pairs that map with the
 * text. The shared state is the number counter and the three accumulators, so fragments to be
 * joined must come from the same builder object.
 */
#include "selection/filteribauer.h"

#include <QStringList>

namespace selection {

QString TFilterIBauer::platzhalter(const QVariant &wert, QVariantMap &werte)
{
    // The counter is never reset, which keeps names unique across all fragments of one builder.
    // The map key has no colon, only the returned SQL text does: key fi1, text :fi1.
    const QString name = QStringLiteral("fi%1").arg(++m_nummer);
    werte.insert(name, wert);
    return u':' + name;
}

QString TFilterIBauer::platzhalterListe(const QVariantList &liste, QVariantMap &werte)
{
    QStringList p;
    for (const QVariant &v : liste)
        p << platzhalter(v, werte);
    return p.join(u',');
}

void TFilterIBauer::anhaengen(SqlBedingung &ziel, const SqlBedingung &teil)
{
    // The builder's names never clash: a plain join, as the list shows it.
    if (teil.isEmpty())
        return;
    if (ziel.isEmpty()) {
        ziel = teil;
        return;
    }
    QVariantMap w = ziel.werte();
    // Equal keys would be overwritten here, so a fragment from a second builder, whose numbering
    // also starts at fi1, would replace values already bound.
    w.insert(teil.werte());
    // No parentheses are added around either side, so a fragment containing OR must bring its own.
    ziel = SqlBedingung(ziel.text() + QStringLiteral(" AND ") + teil.text(), w);
}

namespace {

bool leer(const QVariant &v)
{
    // Only missing values and empty strings count as empty; a number 0 or false is a real value
    // and yields a condition.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

SqlBedingung TFilterIBauer::EqualPart(const QString &spalte, const QVariant &wert, bool negiert)
{
    // The negated form names NULL explicitly because in SQL a comparison with NULL is never true,
    // and rows without an entry would otherwise drop out.
    if (leer(wert))
        return {};
    QVariantMap w;
    const QString p = platzhalter(wert, w);
    return SqlBedingung(negiert ? QStringLiteral("(%1<>%2 OR %1 IS NULL)").arg(spalte, p) : spalte + u'=' + p,
                        w);
}

SqlBedingung TFilterIBauer::InListPart(const QString &spalte, const QVariantList &werte, bool negiert)
{
    if (werte.isEmpty())
        return {};
    QVariantMap w;
    const QString l = platzhalterListe(werte, w);
    return SqlBedingung(negiert ? QStringLiteral("(%1 NOT IN (%2) OR %1 IS NULL)").arg(spalte, l)
                                : QStringLiteral("%1 IN (%2)").arg(spalte, l),
                        w);
}

SqlBedingung TFilterIBauer::SectionListPart(const QString &spalte, const QVariantList &werte,
                                            bool leerGewaehlt, bool negiert)
{
    if (werte.isEmpty() && !leerGewaehlt)
        return {};
    QVariantMap w;
    if (negiert) {
        if (werte.isEmpty())
            return {};
        const QString l = platzhalterListe(werte, w);
        return SqlBedingung(werte.size() > 1 ? QStringLiteral("(%1 NOT IN (%2) OR %1 IS NULL)").arg(spalte, l)
                                             : QStringLiteral("(%1<>%2 OR %1 IS NULL)").arg(spalte, l),
                            w);
    }
    if (werte.isEmpty()) {
        const QString e = platzhalter(QString(), w);
        return SqlBedingung(QStringLiteral("(%1 IS NULL OR %1=%2)").arg(spalte, e), w);
    }
    const QString l = platzhalterListe(werte, w);
    if (werte.size() > 1) {
        if (!leerGewaehlt)
            return SqlBedingung(QStringLiteral("%1 in (%2)").arg(spalte, l), w);
        // Two checked values plus the empty entry give (S in (:fi1,:fi2) or (S is null) or
        // (S=:fi3)), the empty string being bound last.
        const QString e = platzhalter(QString(), w);
        return SqlBedingung(QStringLiteral("(%1 in (%2) or (%1 is null) or (%1=%3))").arg(spalte, l, e), w);
    }
    if (!leerGewaehlt)
        return SqlBedingung(spalte + u'=' + l, w);
    const QString e = platzhalter(QString(), w);
    return SqlBedingung(QStringLiteral("(%1=%2 OR %1 IS NULL OR %1=%3)").arg(spalte, l, e), w);
}

SqlBedingung TFilterIBauer::DateRangePart(const QString &spalte, bool negiert, const QDate &von,
                                          const QDate &bis)
{
    const bool mitVon = von.isValid(), mitBis = bis.isValid();
    if (!mitVon && !mitBis)
        return {};
    QVariantMap w;
    if (mitVon && mitBis) {
        // Separate declarators fix the numbering, start before end. BETWEEN includes both days.
        const QString a = platzhalter(von, w), b = platzhalter(bis, w);
        return SqlBedingung(
            negiert ? QStringLiteral("(NOT (%1 BETWEEN %2 AND %3) OR %1 IS NULL)").arg(spalte, a, b)
                    : QStringLiteral("%1 BETWEEN %2 AND %3").arg(spalte, a, b),
            w);
    }
    if (mitVon) {
        const QString a = platzhalter(von, w);
        return SqlBedingung(negiert ? QStringLiteral("(%1<%2 or %1 IS NULL)").arg(spalte, a)
                                    : spalte + QStringLiteral(">=") + a,
                            w);
    }
    const QString b = platzhalter(bis, w);
    return SqlBedingung(spalte + (negiert ? QStringLiteral(">") : QStringLiteral("<=")) + b, w);
}

SqlBedingung TFilterIBauer::IntRangePart(const QString &spalte, int von, int bis)
{
    // Zero means an open end, so it cannot be searched for as a bound: 5 and 0 give >=5, 0 and 5
    // give <=5, 5 and -1 give =5.
    if (von <= 0 && bis <= 0)
        return {};
    QVariantMap w;
    if (von > 0 && bis < 0) {
        const QString p = platzhalter(von, w);
        return SqlBedingung(spalte + u'=' + p, w);
    }
    if (von > 0 && bis > 0) {
        const QString a = platzhalter(von, w), b = platzhalter(bis, w);
        return SqlBedingung(QStringLiteral("%1 BETWEEN %2 AND %3").arg(spalte, a, b), w);
    }
    const QString p = platzhalter(von > 0 ? von : bis, w);
    return SqlBedingung(spalte + (von > 0 ? QStringLiteral(">=") : QStringLiteral("<=")) + p, w);
}

SqlBedingung TFilterIBauer::YesNoPart(const QString &spalte, TJaNein panel, const QVariant &nein,
                                      const QVariant &ja)
{
    if (panel == TJaNein::Undefiniert)
        return {};
    QVariantMap w;
    const QString p = platzhalter(panel == TJaNein::Ja ? ja : nein, w);
    return SqlBedingung(spalte + u'=' + p, w);
}

SqlBedingung TFilterIBauer::YesNoChoicePart(const QString &spalte, int index, bool negiert)
{
    if (index != 0 && index != 1)
        return {};
    QVariantMap w;
    const QString p = platzhalter(index == 0 ? QStringLiteral("+") : QStringLiteral("-"), w);
    return SqlBedingung(spalte + (negiert ? QStringLiteral("<>") : QStringLiteral("=")) + p, w);
}

SqlBedingung TFilterIBauer::NullPart(const QString &spalte, bool vorhanden)
{
    // Binds nothing and has no unselected state, so the caller must decide whether to call it.
    return SqlBedingung(spalte + (vorhanden ? QStringLiteral(" is not null") : QStringLiteral(" is null")));
}

QString LikeAnfang(const QString &text)
{
    QString m;
    for (const QChar c : text) {
        // The escape character is escaped too, so 5%! becomes 5!%!!% in the end. The statement
        // must declare ESCAPE '!' for this, and empty text yields a bare % that matches every
        // non-NULL text.
        if (c == u'!' || c == u'%' || c == u'_')
            m += u'!';
        m += c;
    }
    return m + u'%';
}

} // namespace selection
