#pragma once

// A piece of a student-list condition: SQL text with ":Name" placeholders and their values.
// Every builder of the selection returns one; the list query binds the values. Only where a
// condition must be stored or shown as text is it rendered with literals.

#include <QString>
#include <QVariantMap>

#include "core/db/providertype.h"

namespace selection {

class SqlBedingung
{
public:
    SqlBedingung() = default;
    explicit SqlBedingung(QString text, QVariantMap werte = {});

    const QString &text() const { return m_text; }
    const QVariantMap &werte() const { return m_werte; }
    bool isEmpty() const { return m_text.trimmed().isEmpty(); }

    // Joins with " AND " / " OR "; an empty side drops out. Placeholders of other that clash
    // with one of this fragment (same name, other value) are renamed in other's text.
    SqlBedingung und(const SqlBedingung &other) const;
    SqlBedingung oder(const SqlBedingung &other) const;
    // "NOT (...)"; empty stays empty.
    SqlBedingung nicht() const;
    // "(...)"
    SqlBedingung geklammert() const;

    // The text with every placeholder replaced by a literal in the standard quoting (inner
    // apostrophes doubled, dates as the database kind writes them, numbers as numbers).
    // Only for texts that are stored or shown, never for running.
    QString alsSqlText(TDBProviderType typ) const;

    // Puts the condition into the form the student object carries (text and values).
    template <class Target> void setzeIn(Target &schueler) const
    {
        schueler.Bedingung = m_text;
        schueler.BedingungWerte = m_werte;
    }

private:
    SqlBedingung verbinden(const SqlBedingung &other, const QString &op) const;

    QString m_text;
    QVariantMap m_werte;
};

// Renames placeholders in text per the map (old name -> new name), outside strings.
QString platzhalterUmbenennen(const QString &text, const QVariantMap &namen);

// One value as an SQL literal of the given database kind.
QString sqlLiteral(const QVariant &value, TDBProviderType typ);

} // namespace selection
