#pragma once

#include <QString>
#include <array>
#include <cstddef>

namespace upperschool {

// Remembers a value per text buffer: the course checks ask the same few texts (the entries of the
// subject lists, the rows' abbreviations) again and again. A slot holds a copy of its text, so the
// buffer can neither change nor be freed and reused while the slot names it; texts without a buffer
// of their own (raw data, the null text) are never remembered. A copy starts empty, as it may be
// given other contents than the values were worked out from.
template <typename Wert, std::size_t N = 128> class TTextMerker
{
public:
    TTextMerker() = default;
    TTextMerker(const TTextMerker &) {}
    TTextMerker &operator=(const TTextMerker &)
    {
        leeren();
        return *this;
    }

    const Wert *finden(const QString &text) const
    {
        if (!text.data_ptr().isMutable())
            return nullptr;
        const Platz &p = platz(text);
        return p.stand == m_stand && p.text.constData() == text.constData() && p.text.size() == text.size()
                   ? &p.wert
                   : nullptr;
    }

    const Wert &merken(const QString &text, Wert wert)
    {
        if (!text.data_ptr().isMutable()) {
            m_ohnePuffer = std::move(wert);
            return m_ohnePuffer;
        }
        Platz &p = platz(text);
        p.text = text;
        p.wert = std::move(wert);
        p.stand = m_stand;
        return p.wert;
    }

    void leeren()
    {
        if (++m_stand == 0) { // wrapped: no old stamp may come to look current
            for (Platz &p : m_plaetze)
                p.stand = 0;
            m_stand = 1;
        }
    }

private:
    struct Platz
    {
        QString text;
        Wert wert{};
        unsigned stand = 0;
    };
    Platz &platz(const QString &text) const { return m_plaetze[(quintptr(text.constData()) >> 4) % N]; }

    mutable std::array<Platz, N> m_plaetze;
    unsigned m_stand = 1;
    Wert m_ohnePuffer{};
};

} // namespace upperschool
