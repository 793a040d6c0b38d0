#include "tokens.h"

#include <QStringList>
#include <algorithm>

#include "core/util/textfunctions.h"

namespace {

int g_tokenCursor = 1;

// Items as GetToken sees them: a separator of several characters is searched whole but
// only its first character is consumed, so later items start with the rest of it.
QStringList splitItems(const QString &text, const QString &separator)
{
    QStringList items;
    if (text.isEmpty()) {
        return items;
    }
    if (separator.isEmpty()) {
        items.append(text);
        return items;
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype pos = text.indexOf(separator, start);
        if (pos < 0) {
            items.append(text.mid(start));
            return items;
        }
        items.append(text.mid(start, pos - start));
        start = pos + 1;
    }
}

} // namespace

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first <= last && text.at(first).unicode() <= 0x20) {
        ++first;
    }
    while (last >= first && text.at(last).unicode() <= 0x20) {
        --last;
    }
    return text.mid(first, last - first + 1);
}

QString GetToken(const QString &text, const QString &separator, int n)
{
    if (text.isEmpty() || n < 1) {
        return QString();
    }
    qsizetype start = 0;
    for (int i = 1;; ++i) {
        const qsizetype pos = separator.isEmpty() ? -1 : text.indexOf(separator, start);
        if (pos < 0) {
            return i == n ? text.mid(start) : QString();
        }
        if (i == n) {
            return text.mid(start, pos - start);
        }
        start = pos + 1;
    }
}

int TokenCount(const QString &text, const QString &separator)
{
    if (text.isEmpty()) {
        return 0;
    }
    if (separator.isEmpty()) {
        return 1;
    }
    int count = 1;
    qsizetype pos = text.indexOf(separator);
    while (pos >= 0) {
        ++count;
        pos = text.indexOf(separator, pos + 1);
    }
    return count;
}

int TokenIndex(const QString &text, const QString &separator, const QString &token)
{
    const QStringList items = splitItems(text, separator);
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).compare(token, Qt::CaseInsensitive) == 0) {
            return i + 1;
        }
    }
    return 0;
}

void SplitToList(const QString &text, const QString &separator, QStringList &list)
{
    list = splitItems(text, separator);
}

int ItemCount(const QString &text, const QString &separator)
{
    return TokenCount(text, separator);
}

QString ItemAt(const QString &text, const QString &separator, int n)
{
    return TrimBlanks(GetToken(text, separator, n));
}

QString GetNthItem(const QString &text, const QString &separator, int n)
{
    if (text.isEmpty() || n < 1) {
        return QString();
    }
    QString work = text;
    if (!separator.isEmpty() && !work.endsWith(separator)) {
        work += separator;
    }
    QStringList items = splitItems(work, separator);
    if (!separator.isEmpty()) {
        items.removeLast(); // the empty item behind the closing separator
    }
    return n <= items.size() ? items.at(n - 1) : QString();
}

int GetItemIndex(const QString &text, const QString &item, const QString &separator)
{
    const QStringList items = splitItems(text, separator);
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).isEmpty()) {
            return 0;
        }
        if (StripQuotes(items.at(i)) == item) {
            return i + 1;
        }
    }
    return 0;
}

QString NextTokenFrom(const QString &text, int &position, QChar separator)
{
    if (position < 1) {
        position = 1;
    }
    if (position > text.size()) {
        return QString();
    }
    const qsizetype start = position - 1;
    const qsizetype pos = text.indexOf(separator, start);
    if (pos < 0) {
        position = int(text.size()) + 1;
        return text.mid(start);
    }
    position = int(pos) + 2;
    return text.mid(start, pos - start);
}

QString FirstToken(const QString &text, QChar separator)
{
    g_tokenCursor = 1;
    return NextTokenFrom(text, g_tokenCursor, separator);
}

QString NextToken(const QString &text, QChar separator)
{
    return NextTokenFrom(text, g_tokenCursor, separator);
}

namespace {

// The end of the item that starts at from: the next ';' or the list's end. Items are a few
// characters: a loop in place beats a library search per item.
inline qsizetype eintragsEnde(QStringView list, qsizetype from)
{
    const char16_t *const d = list.utf16();
    qsizetype end = from;
    while (end < list.size() && d[end] != u';')
        ++end;
    return end;
}

// Whether item (one item, without ';') is one of the list's items.
bool istEintrag(QStringView item, QStringView list)
{
    const char16_t *const d = list.utf16();
    const char16_t *const e = item.utf16();
    qsizetype from = 0;
    for (;;) {
        const qsizetype stop = eintragsEnde(list, from);
        if (stop - from == item.size() && std::equal(d + from, d + stop, e))
            return true;
        if (stop == list.size())
            return false;
        from = stop + 1;
    }
}

// AddToList for one item, without building a text for it.
void eintragHinzu(QString &list, QStringView item)
{
    if (istEintrag(item, list))
        return;
    if (list.isEmpty()) {
        list = item.toString(); // an empty item stays out of an empty list
    } else {
        list += QLatin1Char(';');
        list += item;
    }
}

// Calls f for each item of a ";"-list; an empty list has none.
template <typename F> void jederEintrag(QStringView list, F f)
{
    if (list.isEmpty())
        return;
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = eintragsEnde(list, from);
        f(list.sliced(from, end - from));
        if (end == list.size())
            return;
        from = end + 1;
    }
}

} // namespace

bool IsInList(const QString &item, const QString &list)
{
    if (item.contains(QLatin1Char(';'))) {
        // Several items in a row: a run of the list's items.
        const QString wrapped = QLatin1Char(';') + list + QLatin1Char(';');
        return wrapped.contains(QLatin1Char(';') + item + QLatin1Char(';'));
    }
    // Item by item, without building the wrapped texts: the course checks ask this very often.
    return istEintrag(item, list);
}

void AddToList(QString &list, const QString &item)
{
    if (item.contains(QLatin1Char(';'))) {
        if (IsInList(item, list))
            return;
        if (list.isEmpty())
            list = item;
        else
            list += QLatin1Char(';') + item;
        return;
    }
    eintragHinzu(list, item);
}

// The list operations below run item by item over views: the course checks build their subject
// lists with them for every student.
void RemoveFromList(QString &list, const QString &item)
{
    QString result;
    jederEintrag(list, [&](QStringView it) {
        if (it != item)
            eintragHinzu(result, it);
    });
    list = result;
}

QString UnionOfLists(const QString &a, const QString &b)
{
    QString result;
    result.reserve(a.size() + b.size() + 1);
    jederEintrag(a, [&](QStringView it) { eintragHinzu(result, it); });
    jederEintrag(b, [&](QStringView it) { eintragHinzu(result, it); });
    return result;
}

QString IntersectionOfLists(const QString &a, const QString &b)
{
    QString result;
    jederEintrag(a, [&](QStringView it) {
        if (istEintrag(it, b))
            eintragHinzu(result, it);
    });
    return result;
}

QString ListWithout(const QString &a, const QString &b)
{
    if (b.isEmpty())
        return a;
    // As removing b's items one after the other: a's first occurrences, without b's items.
    QString result;
    jederEintrag(a, [&](QStringView it) {
        if (!istEintrag(it, b))
            eintragHinzu(result, it);
    });
    return result;
}

int ListCount(const QString &list)
{
    return TokenCount(list, QStringLiteral(";"));
}

QString ListItem(const QString &list, int n)
{
    return TrimBlanks(GetToken(list, QStringLiteral(";"), n));
}

bool IsEmptyText(const QString &text)
{
    return text.isEmpty();
}
