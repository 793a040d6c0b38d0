/*
 * Turns a JSON array of objects into rows with one slot for each data field of a table, in field
 * order. The constructor lists the fields, and read() first tries readFlat, a single pass over the
 * raw bytes with Scanner. Whatever that pass does not accept makes it drop its rows, and
 * readGeneral starts again with Qt's JSON parser. Both ways have to give the same rows for the
 * same answer, so they share the conversion rules and the cache of dates already read. The field
 * pointers are kept, so the fields must outlive the reader.
 */
#include "core/rest/reportrows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/db/field.h"
#include "core/rest/jsonmember.h"

namespace rest {

// The strict JSON grammar over the answer's bytes; anything it does not know is left to the
// general reader, which then gives the answer its meaning (or none).
class ReportRowReader::Scanner
{
public:
    // Keeps pointers into the text and copies nothing; the bytes must outlive the scanner and the
    // views it hands out.
    explicit Scanner(QByteArrayView text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    void space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    // Moves on only when the character matches. After a false the caller can try something else at
    // the same place, as readFlat does for empty arrays and objects.
    bool take(char c)
    {
        space();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    // The null character at the end of the input matches no kind of value, so readFlat ends up in
    // number(), which refuses it.
    char peek()
    {
        space();
        return m_p < m_end ? *m_p : '\0';
    }
    bool atEnd()
    {
        space();
        return m_p == m_end;
    }
    // A text without escapes or control characters; ascii: no byte of 0x80 or above.
    bool string(QByteArrayView &out, bool &ascii)
    {
        if (!take('"'))
            return false;
        const char *from = m_p;
        ascii = true;
        for (; m_p < m_end; ++m_p) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out = QByteArrayView(from, m_p - from);
                ++m_p;
                return true;
            }
            // A text with an escape would have to be rewritten, but `out` is a view of the input
            // itself. Such an answer goes to the general reader.
            if (c == '\\' || c < 0x20)
                return false;
            if (c >= 0x80)
                ascii = false;
        }
        return false;
    }
    // Does not skip blanks itself; readFlat calls peek() first. The length is compared before the
    // bytes so that memcmp stays inside the input.
    bool word(const char *w)
    {
        const auto n = std::strlen(w);
        if (m_end - m_p < qsizetype(n) || std::memcmp(m_p, w, n) != 0)
            return false;
        m_p += n;
        return true;
    }
    // As the document gives it by toDouble(): a whole number is read as one (so "-0" is 0).
    bool number(double &d)
    {
        const char *from = m_p;
        bool whole = true;
        auto digits = [this] {
            const char *start = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            return m_p > start;
        };
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        // Nothing may follow a leading zero but a fraction or exponent. For "012" the scan stops
        // after the 0, and the caller then fails on the 1 where it expects a comma or brace.
        if (m_p < m_end && *m_p == '0')
            ++m_p;
        else if (m_p == m_end || *m_p < '1' || *m_p > '9' || !digits())
            return false;
        if (m_p < m_end && *m_p == '.') {
            whole = false;
            ++m_p;
            if (!digits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            whole = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        if (whole) {
            long long n = 0;
            const auto r = std::from_chars(from, m_p, n);
            // A whole number too large for long long is refused here, which leaves its meaning to
            // the general reader.
            if (r.ec != std::errc() || r.ptr != m_p)
                return false;
            d = double(n);
            return true;
        }
        const auto r = std::from_chars(from, m_p, d);
        return r.ec == std::errc() && r.ptr == m_p;
    }

private:
    const char *m_p;
    const char *m_end;
};

ReportRowReader::ReportRowReader(const db::Dataset &table)
{
    // The order of m_members fixes the slot of each value in a row. Fields that are not data
    // fields get no slot.
    for (int i = 0; i < table.fieldCount(); ++i) {
        const db::Field *f = table.field(i);
        if (!f->isDataField())
            continue;
        const QString name = f->fieldName();
        // readFlat compares key bytes. "ü" is one byte in Latin-1 but two in the UTF-8 of the
        // answer, so a single such name turns the fast way off for the whole table.
        for (const QChar c : name)
            if (c.unicode() >= 0x80)
                m_flatKeys = false;
        // names are plain ASCII: looked up without a conversion per row
        m_members.push_back({f, name.toLatin1(),
                             f->dataType() == db::FieldType::Date || f->dataType() == db::FieldType::DateTime});
    }
}

QList<QVariantList> ReportRowReader::read(const QByteArray &json)
{
    QList<QVariantList> rows;
    if (!readFlat(json, rows))
        rows = readGeneral(json);
    return rows;
}

QVariant ReportRowReader::stored(const Member &m, QVariant &&value) const
{
    // Each value as the field stores it, so that the table takes the row as it stands; one that
    // does not convert is left for the table to refuse.
    QVariant typed;
    return m.field->convert(value, typed) ? typed : std::move(value);
}

// Rows repeat the same dates often, so each text is converted once and then taken from m_dates.
// Invalid results are cached too, which spares a second attempt at texts such as "0000-00-00".
QVariant ReportRowReader::dateValue(const Member &m, QByteArrayView bytes, const QString &text)
{
    const std::string_view key(bytes.data(), size_t(bytes.size()));
    const auto known = m_dates.find(key);
    if (known != m_dates.end())
        return known->second;
    // kept as stored: a valid date stays valid
    const QVariant value = stored(m, reportValue(QJsonValue(text), m.field->dataType()));
    // The key is copied into a string because `bytes` points into a buffer that does not live as
    // long as the cache.
    m_dates.emplace(std::string(key), value);
    return value;
}

QVariant ReportRowReader::textValue(const Member &m, QByteArrayView bytes, bool ascii)
{
    if (bytes.isEmpty())
        return QVariant();
    if (m.date) {
        const std::string_view key(bytes.data(), size_t(bytes.size()));
        // Looked up before the QString is built, so a known date costs no text conversion at all.
        if (const auto known = m_dates.find(key); known != m_dates.end())
            return known->second;
    }
    // For pure ASCII, Latin-1 and UTF-8 give the same text, and Latin-1 needs no decoding.
    const QString text = ascii ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    if (m.date)
        return dateValue(m, bytes, text);
    // Text fields take the string directly. reportValue would give the same, since the empty text
    // is already dealt with above.
    QVariant value = takesText(m.field->dataType()) ? QVariant(text)
                                                     : reportValue(QJsonValue(text), m.field->dataType());
    return value.isValid() ? stored(m, std::move(value)) : value;
}

// Returns true only if the whole input was understood. On false, `rows` is empty, so read() can
// start over without leftovers.
bool ReportRowReader::readFlat(QByteArrayView json, QList<QVariantList> &rows)
{
    rows.clear();
    if (!m_flatKeys)
        return false;
    auto fail = [&rows] {
        rows.clear();
        return false;
    };
    Scanner s(json);
    const size_t n = m_members.size();
    std::vector<char> seen(n);
    if (!s.take('['))
        return fail();
    if (!s.take(']')) {
        do {
            if (!s.take('{'))
                return fail();
            // The row starts with n invalid values; a field the object does not name stays that
            // way and counts as empty.
            QVariantList row(static_cast<qsizetype>(n));
            bool any = false;
            std::fill(seen.begin(), seen.end(), 0);
            size_t next = 0; // objects list their keys alike: the member after the last matches first
            if (!s.take('}')) {
                do {
                    QByteArrayView key;
                    bool ascii = true;
                    if (!s.string(key, ascii) || !s.take(':'))
                        return fail();
                    size_t k = n;
                    // Starts at the expected member and wraps around. With three members and next
                    // = 1 the order is 1, 2, 0; after the last member next is 3, and 3 % 3 starts
                    // at 0 again. With no members the loop does not run, so there is no division
                    // by zero.
                    for (size_t i = 0; i < n; ++i) {
                        const size_t j = (next + i) % n;
                        const QByteArray &name = m_members[j].key;
                        if (name.size() == key.size() && std::memcmp(name.constData(), key.data(), size_t(key.size())) == 0) {
                            k = j;
                            break;
                        }
                    }
                    // An unknown key leaves k at n. Its value is still scanned, to get past it and
                    // check its form, but then dropped.
                    if (k < n) {
                        if (seen[k])
                            return fail(); // the document decides which of the two counts
                        seen[k] = 1;
                        next = k + 1;
                    }
                    QVariant value;
                    // peek() also skips the blanks that word() and number() do not expect. A
                    // nested array or object falls into the number branch and fails there, which
                    // hands the answer to the general reader.
                    const char c = s.peek();
                    if (c == '"') {
                        QByteArrayView text;
                        if (!s.string(text, ascii) || (!ascii && !text.isValidUtf8()))
                            return fail();
                        if (k < n)
                            value = textValue(m_members[k], text, ascii);
                    } else if (c == 't' || c == 'f' || c == 'n') {
                        const bool truth = s.word("true");
                        // word() moves only on a full match, so the three can be tried in turn.
                        // For null the value stays invalid and the slot empty.
                        if (!truth && !s.word("false") && !s.word("null"))
                            return fail();
                        if (k < n && c != 'n')
                            value = reportValue(QJsonValue(truth), m_members[k].field->dataType());
                    } else {
                        double d = 0;
                        if (!s.number(d))
                            return fail();
                        if (k < n)
                            value = reportValue(QJsonValue(d), m_members[k].field->dataType());
                    }
                    if (value.isValid()) {
                        // textValue has already put texts through stored(); numbers and truth
                        // values still need it. A valid value implies k < n, so the index is in
                        // range.
                        row[qsizetype(k)] = c == '"' ? std::move(value) : stored(m_members[k], std::move(value));
                        any = true;
                    }
                } while (s.take(','));
                if (!s.take('}'))
                    return fail();
            }
            // An object that gives no value, such as {} or one with only nulls and empty texts,
            // adds no row. readGeneral keeps the same rule.
            if (any)
                rows.append(std::move(row));
        } while (s.take(','));
        if (!s.take(']'))
            return fail();
    }
    // Anything but blanks after the closing bracket rejects the whole answer, although all rows
    // were read.
    if (!s.atEnd())
        return fail();
    return true;
}

QList<QVariantList> ReportRowReader::readGeneral(const QByteArray &json)
{
    // Input that does not parse, or whose top level is not an array, gives an empty array here and
    // so no rows and no error.
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    QList<QVariantList> rows;
    rows.reserve(array.size());
    for (const QJsonValue &element : array) {
        // An element that is not an object becomes an empty object and is dropped below for lack
        // of values.
        const QJsonObject object = element.toObject();
        QVariantList row(qsizetype(m_members.size()));
        bool any = false;
        for (size_t k = 0; k < m_members.size(); ++k) {
            const Member &m = m_members[k];
            // Compares characters and not bytes, so the Latin-1 names that readFlat has to refuse
            // are found here.
            const auto member = object.constFind(QLatin1StringView(m.key));
            if (member == object.constEnd())
                continue;
            QVariant value;
            if (member->isString()) {
                // The text once: every toString() converts the member's stored text anew.
                const QString text = member->toString();
                if (text.isEmpty())
                    continue;
                if (m.date) {
                    // UTF-8 is the form in which readFlat looks dates up, so both ways use the
                    // same cache entries.
                    value = dateValue(m, text.toUtf8(), text);
                } else {
                    value = takesText(m.field->dataType()) ? QVariant(text)
                                                           : reportValue(*member, m.field->dataType());
                    if (value.isValid())
                        value = stored(m, std::move(value));
                }
            } else {
                // Numbers, truth values and nulls come here, as do arrays and objects, which
                // reportValue turns into an empty field.
                value = reportValue(*member, m.field->dataType());
                if (value.isValid())
                    value = stored(m, std::move(value));
            }
            if (value.isValid()) {
                row[qsizetype(k)] = std::move(value);
                any = true;
            }
        }
        if (any)
            rows.append(std::move(row));
    }
    return rows;
}

} // namespace rest
