#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

namespace upperschool {

// The course checks and the marking split the same few subject lists again and again: the last
// splits are kept per text buffer. A slot holds a copy of the text, so its buffer can neither change
// nor be freed and reused while the slot names it; texts without a buffer of their own (raw data)
// are split every time.
class TListenZerlegung
{
public:
    const QStringList &eintraege(const QString &liste)
    {
        const QChar *daten = liste.constData();
        if (!liste.data_ptr().isMutable()) {
            m_ungepuffert = liste.split(QLatin1Char(';'));
            return m_ungepuffert;
        }
        Platz &p = m_plaetze[(quintptr(daten) >> 4) % m_plaetze.size()];
        if (p.text.constData() != daten || p.text.size() != liste.size()) {
            p.text = liste;
            p.eintraege = liste.split(QLatin1Char(';'));
        }
        return p.eintraege;
    }

    static TListenZerlegung &fuerDiesenThread()
    {
        thread_local TListenZerlegung z;
        return z;
    }

private:
    struct Platz
    {
        QString text;
        QStringList eintraege;
    };
    std::array<Platz, 61> m_plaetze;
    QStringList m_ungepuffert;
};

// The entries of a ";"-list of subjects; an empty list has none (split would give one empty entry).
// Const, so that looping over it never copies the kept split.
inline const QStringList listenEintraege(const QString &liste)
{
    if (liste.isEmpty())
        return {};
    return TListenZerlegung::fuerDiesenThread().eintraege(liste);
}

// Whether the list has an entry equal to fach ignoring case, without splitting it.
inline bool hatEintragOhneGross(QStringView liste, QStringView fach)
{
    if (liste.isEmpty())
        return false;
    for (const QStringView e : liste.tokenize(QLatin1Char(';')))
        if (e.compare(fach, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace upperschool
