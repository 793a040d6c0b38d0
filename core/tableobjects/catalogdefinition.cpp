/*
 * Turns the semicolon-separated definition texts of catalogue objects into structs and title
 * pairs. A missing token reads as empty, so a short text gives defaults instead of an error.
 */
#include "core/tableobjects/catalogdefinition.h"

TFeldDefinition TFeldDefinition::parse(const QString &definition)
{
    const QStringList t = definition.split(QLatin1Char(';'));
    TFeldDefinition d;
    d.name = t.value(0).trimmed();
    d.title = t.value(1);
    d.required = t.value(2).trimmed() == QLatin1String("+");
    d.visible = t.value(3).trimmed() == QLatin1String("+");
    d.editorReadOnly = t.value(4).trimmed() == QLatin1String("-");
    // "Art;Art;+;+;;$1=Ja$2=Nein" has six tokens; its list starts with "$", so an empty entry
    // comes first, followed by (1, Ja) and (2, Nein).
    if (t.size() > 5) {
        // The value list may itself hold ";" only by accident; everything after token 5 belongs to it.
        const QString list = t.mid(5).join(QLatin1Char(';'));
        d.hasValueList = !list.isEmpty();
        d.valueListWithEmpty = list.startsWith(QLatin1Char('$'));
        if (d.valueListWithEmpty)
            d.values.append({QString(), QString()});
        for (const QString &entry : list.split(QLatin1Char('$'), Qt::SkipEmptyParts)) {
            // Only the first "=" separates, so the shown text may contain more of them.
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq < 0)
                d.values.append({entry, entry});
            else
                d.values.append({entry.left(eq), entry.mid(eq + 1)});
        }
    }
    return d;
}

TSortDefinition TSortDefinition::parse(const QString &definition)
{
    const QStringList t = definition.split(QLatin1Char(';'));
    return {t.value(0).trimmed(), t.value(1)};
}

QList<QPair<QString, QString>> parseSuchFeld(const QString &definition)
{
    QList<QPair<QString, QString>> out;
    for (const QString &pair : definition.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // "Name#Nachname" gives (Name, Nachname); without "#" the column doubles as its title.
        // Only the column is trimmed when a title follows.
        const qsizetype hash = pair.indexOf(QLatin1Char('#'));
        if (hash < 0)
            out.append({pair.trimmed(), pair.trimmed()});
        else
            out.append({pair.left(hash).trimmed(), pair.mid(hash + 1)});
    }
    return out;
}
