#pragma once

// The checker compares its short keys (course kinds, statistics keys, flags of one or two letters)
// with literals and raises their case at every row: Qt does each in a library call that walks its
// Unicode tables. These do the same inline for the ASCII texts nearly all keys are.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <utility>

namespace upperschool {

// As QString == QLatin1String.
inline bool gleich(QStringView s, QLatin1StringView l) noexcept
{
    if (s.size() != l.size())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i].unicode() != char16_t(uchar(l.data()[i])))
            return false;
    return true;
}

// As QString == QString.
inline bool gleich(QStringView a, QStringView b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

template <qsizetype N> inline bool gleich(QStringView s, const char (&l)[N]) noexcept
{
    return gleich(s, QLatin1StringView(l, N - 1));
}

// As s.compare(l, Qt::CaseInsensitive) == 0; inline for ASCII text.
inline bool gleichOhneGross(QStringView s, QLatin1StringView l) noexcept
{
    if (s.size() != l.size())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t a = s[i].unicode();
        const char16_t b = uchar(l.data()[i]);
        if (a >= 0x80 || b >= 0x80) // folding beyond ASCII: as Qt folds
            return s.compare(l, Qt::CaseInsensitive) == 0;
        const auto klein = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (klein(a) != klein(b))
            return false;
    }
    return true;
}

// As a.compare(b, Qt::CaseInsensitive) == 0; inline for ASCII text.
inline bool gleichOhneGross(QStringView a, QStringView b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80) // folding beyond ASCII: as Qt folds
            return a.compare(b, Qt::CaseInsensitive) == 0;
        const auto klein = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (klein(x) != klein(y))
            return false;
    }
    return true;
}

// As a == b for texts that mostly share their buffer (a row and its kept copy): equal at once then.
inline bool gleicherText(const QString &a, const QString &b) noexcept
{
    return a.size() == b.size() && (a.constData() == b.constData() || gleich(a, b));
}

// As QStringView(s).trimmed().isEmpty(): nothing but white space.
inline bool nurLeerraum(QStringView s) noexcept
{
    for (const QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

// As QStringView(s).trimmed() == l: compared in place where s has no white space at either end.
inline bool gleichGetrimmt(QStringView s, QLatin1StringView l) noexcept
{
    if (s.isEmpty() || (!s.front().isSpace() && !s.back().isSpace()))
        return gleich(s, l);
    return s.trimmed() == l;
}

// As QString::trimmed(), without the library call for the text with nothing to trim, which
// nearly every stored value is.
inline QString getrimmt(QString s)
{
    const QStringView v(s); // read only: the text's own front() and back() would detach it
    if (v.isEmpty() || (!v.front().isSpace() && !v.back().isSpace()))
        return s;
    return std::move(s).trimmed();
}

// As QString::toUpper(), sharing the text where it has nothing to raise.
inline QString grossGeschrieben(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80 || (c.unicode() >= u'a' && c.unicode() <= u'z'))
            return s.toUpper();
    return s;
}

// As QString::toLower(), sharing the text where it has nothing to lower.
inline QString kleinGeschrieben(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80 || (c.unicode() >= u'A' && c.unicode() <= u'Z'))
            return s.toLower();
    return s;
}

} // namespace upperschool
