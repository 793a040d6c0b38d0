/*
 * Reads, converts, compares and formats the values of a data set's columns. A Field holds no value
 * of its own: currentValue() borrows it from the row buffer of its data set, the as...() readers
 * interpret it, and setValue() hands a new one back to the data set. convert() turns incoming
 * values into the form the column stores, while compareValues() gives the one ordering that
 * sameValue() and isModified() also rest on. Lookup results come straight from another data set or
 * from a list that the first cached lookup fills and dropLookupList() discards.
 */
#include "core/db/field.h"

#include <QLocale>
#include <QRegularExpression>

#include "core/db/dataset.h"
#include "core/db/drivers/typemap.h"
#include "core/util/germanformat.h"

namespace db {

namespace {

// Judges the type a value really has, not the declared column type, for which isNumericType()
// exists. Bool counts as a number, so true compares equal to 1.
bool isNumericMeta(int id)
{
    switch (id) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Floating types are left out because going through qlonglong would cost them their fraction.
bool isIntegralMeta(int id)
{
    return isNumericMeta(id) && id != QMetaType::Double && id != QMetaType::Float;
}

bool isDateMeta(int id)
{
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

// An empty text counts as no number, so it is never mistaken for 0; out is meaningful only when
// the result is true.
bool parseNumber(const QString &text, double &out)
{
    bool empty = false;
    return util::ParseGermanNumber(text, &out, &empty) && !empty;
}

// The database's and files' ISO forms, else the German forms an office types.
QDateTime parseDateTime(const QString &text, QString *error = nullptr)
{
    const QString s = text.trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        if (const QDate d = QDate::fromString(s, Qt::ISODate); d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    // Only this last attempt fills error, so a text accepted in an ISO form leaves it untouched.
    if (!dt.isValid() && !util::ParseGermanDateTime(s, &dt, error))
        return {};
    return dt;
}

// Brings different value types to one form for comparing. A date becomes midnight, while numbers
// and other types give an invalid date-time. A QDateTime keeps its own time zone, which is why
// callers compare the result by day and clock time.
QDateTime toDateTime(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return zoneFreeDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // Every bare time gets the same day, so two times differ by their clock only.
        return zoneFreeDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QDateTime dt = parseDateTime(v.toString());
        // Only day and clock time are carried over. An offset in the text is dropped, not applied:
        // 2024-05-01T08:00:00+02:00 stays 08:00.
        return dt.isValid() ? zoneFreeDateTime(dt.date(), dt.time()) : dt;
    }
    default:
        return {};
    }
}

// Date-times compare by their calendar day and clock time: a value read from the database
// and one the program built in local time mean the same moment of the school day.
int compareWallClock(const QDateTime &x, const QDateTime &y)
{
    const QDate dx = x.date(), dy = y.date();
    if (dx != dy)
        return dx < dy ? -1 : 1;
    const QTime tx = x.time(), ty = y.time();
    return tx < ty ? -1 : (tx > ty ? 1 : 0);
}

// Relabels instead of converting: 08:00 local time becomes 08:00 UTC, whatever the local offset
// is.
QDateTime zoneFree(const QDateTime &dt)
{
    return dt.timeSpec() == Qt::UTC ? dt : zoneFreeDateTime(dt.date(), dt.time());
}

// The result tells whether the text was understood, and out tells what it means. An unknown word
// leaves out untouched, so the caller's initial value stands.
bool textTruth(const QString &text, bool &out)
{
    const QString s = text.trimmed();
    if (s == QLatin1String("+") || s == QLatin1String("1") ||
        s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        s.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ||
        s.compare(QLatin1String("ja"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (s == QLatin1String("-") || s == QLatin1String("0") ||
        s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        s.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 ||
        s.compare(QLatin1String("nein"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    return false;
}

} // namespace

// Boolean is not numeric as a column type, although isNumericMeta() accepts a bool value.
bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
        return true;
    default:
        return false;
    }
}

bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::WideMemo;
}

bool isDateType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

// Returns exactly -1, 0 or 1. NULL equals NULL and sorts before every other value. After that the
// first rule that fits decides: same type, whole numbers, numbers, dates, and plain text when
// nothing else could be read.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.metaType().id(), tb = b.metaType().id();
    // Values of one plain type are compared where they stand: a sort or a changed-field check
    // asks this for every pair, and the conversions cost more than the comparison.
    const auto plain = [&](auto type) {
        // Reads the stored object through an untyped pointer, so the type passed in must be
        // exactly the one behind the meta type id; the switch below guarantees that pairing.
        const auto x = *static_cast<const decltype(type) *>(a.constData());
        const auto y = *static_cast<const decltype(type) *>(b.constData());
        return x < y ? -1 : (x > y ? 1 : 0);
    };
    if (ta == tb) {
        // Types without a case here, such as bool or QTime, go on to the general rules below.
        switch (ta) {
        case QMetaType::QString: {
            const int c = static_cast<const QString *>(a.constData())
                              ->compare(*static_cast<const QString *>(b.constData()),
                                        caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case QMetaType::LongLong:
            return plain(qlonglong());
        case QMetaType::Int:
            return plain(int());
        case QMetaType::QDate: {
            const QDate x = a.toDate(), y = b.toDate();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case QMetaType::QDateTime:
            // The operators of QDateTime would compare moments in time and so bring the zone back
            // in.
            return compareWallClock(a.toDateTime(), b.toDateTime());
        case QMetaType::Double:
            return plain(double());
        default:
            break;
        }
    }
    // Compared as integers because a double is exact only up to 2^53: 9007199254740993 and
    // 9007199254740992 would otherwise look equal.
    if (isIntegralMeta(ta) && isIntegralMeta(tb)) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // With one number in the pair, the other side may be text in German form, so 1.5 equals "1,5".
    // If that text is no number, both sides are compared as text at the end.
    if (isNumericMeta(ta) || isNumericMeta(tb)) {
        double x = 0, y = 0;
        bool okx = isNumericMeta(ta) ? (x = a.toDouble(), true) : parseNumber(a.toString(), x);
        bool oky = isNumericMeta(tb) ? (y = b.toDouble(), true) : parseNumber(b.toString(), y);
        if (okx && oky)
            return x < y ? -1 : (x > y ? 1 : 0);
    } else if (isDateMeta(ta) || isDateMeta(tb)) {
        // The other side may be text here as well. If either side gives no valid date-time, the
        // text comparison below decides.
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        if (x.isValid() && y.isValid()) {
            // A date against a date-time compares the days only when one side has no time.
            if (ta == QMetaType::QDate || tb == QMetaType::QDate) {
                // 1 May therefore equals both 1 May 08:00 and 1 May 09:00, although those two
                // differ from each other.
                const QDate dx = x.date(), dy = y.date();
                return dx < dy ? -1 : (dx > dy ? 1 : 0);
            }
            return compareWallClock(x, y);
        }
    }
    const int c =
        a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Case counts, and the types need not match: the integer 1 and the text "1" are the same value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return compareValues(a, b, false) == 0;
}

Field::Field(Dataset *dataset, const QString &name, FieldType type, int size, FieldKind kind)
    : m_dataset(dataset), m_name(name), m_type(type), m_size(size), m_kind(kind)
{
    // Only columns of kind Data can take part in updates from the start; for them the member's
    // default stays in force.
    if (kind != FieldKind::Data)
        m_inUpdate = false;
}

// A width set explicitly wins. Otherwise the type decides, and texts are held between 4 and 40
// characters: size 2 gives 4, size 200 gives 40. The 5 for Boolean is just enough for "False".
int Field::displayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        return std::clamp(m_size, 4, 40);
    case FieldType::WideMemo:
        return 40;
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        return 19;
    case FieldType::Boolean:
        return 5;
    case FieldType::Float:
        return 10;
    default:
        return 8;
    }
}

// The cast relies on setLookupDataset() having stored a Dataset. Null means that no lookup data
// set is set.
Dataset *Field::lookupDataset() const
{
    return static_cast<Dataset *>(m_lookupDataset.data());
}

// The cached results came from the previous data set, so they must go along with it.
void Field::setLookupDataset(Dataset *dataset)
{
    m_lookupDataset = dataset;
    dropLookupList();
}

void Field::setLookupCache(bool on)
{
    m_lookupCache = on;
    dropLookupList();
}

// Dropping comes before recalculating, so that cached lookups made on the way read the lookup data
// set afresh instead of finding the old list.
void Field::refreshLookupList()
{
    dropLookupList();
    if (m_dataset && m_dataset->isActive())
        m_dataset->recalculate();
}

namespace {

// The key text of a cached lookup list: numbers by value, parts joined by a unit separator.
QString lookupKeyText(const QVariant *values, qsizetype count)
{
    // An int 7, a qlonglong 7 and a double 7.0 all give "7", so keys match across number types.
    // The separator keeps the parts apart: without it ("1", "23") and ("12", "3") would share one
    // text. Seventeen digits are enough to tell any two doubles apart.
    QString k;
    for (qsizetype i = 0; i < count; ++i) {
        const QVariant &v = values[i];
        if (!k.isEmpty())
            k += QChar(0x1f);
        const int id = v.metaType().id();
        if (isIntegralMeta(id))
            k += QString::number(v.toLongLong());
        else if (isNumericMeta(id))
            k += QString::number(v.toDouble(), 'g', 17);
        else if (id == QMetaType::QString)
            k += *static_cast<const QString *>(v.constData());
        else
            k += v.toString();
    }
    return k;
}

} // namespace

// Both maps and the flag go together, since a lookup trusts the maps as long as the flag is set.
// The list of target fields stays: it follows the field stamp of the lookup data set, not the
// rows.
void Field::dropLookupList()
{
    m_lookupListValid = false;
    m_lookupList.clear();
    m_lookupByNumber.clear();
}

// Takes the keys from the given row, not from the current buffer, so the row must reach as far as
// the highest key index. One NULL key part is enough for an empty result, and no lookup is made
// then.
QVariant Field::lookupValue(const QVariantList &row)
{
    Dataset *lds = lookupDataset();
    if (!lds || !lds->isActive() || m_keyIndexes.isEmpty())
        return {};
    if (m_keyIndexes.size() == 1) { // the most lookups: the row's own value, no list of keys
        const QVariant &key = row[m_keyIndexes.first()];
        if (isNullValue(key))
            return {};
        if (m_lookupCache)
            return cachedLookup(lds, &key, 1);
        return lds->lookup(m_lookupKeyFields, key, m_lookupResultField);
    }
    QVariantList keys;
    keys.reserve(m_keyIndexes.size());
    // Keys are matched by position, so m_keyIndexes must have the same order as the names in
    // m_lookupKeyFields.
    for (int i : m_keyIndexes) {
        if (isNullValue(row[i]))
            return {};
        keys.append(row[i]);
    }
    if (m_lookupCache)
        return cachedLookup(lds, keys.constData(), keys.size());
    const QVariant keyValue = keys.size() == 1 ? keys.first() : QVariant(keys);
    return lds->lookup(m_lookupKeyFields, keyValue, m_lookupResultField);
}

// Expects count key values in the order of m_lookupKeyFields. The results live in two maps: one by
// key text for every key, and one by number for single whole-number keys, which spares building a
// text. An unknown key gives an invalid QVariant.
QVariant Field::cachedLookup(Dataset *lds, const QVariant *keys, qsizetype count)
{
    // Cached list: read the lookup data set once, keyed like its index.
    if (!m_lookupListValid) {
        m_lookupListGeneration = lds->m_generation;
        m_lookupList.clear();
        m_lookupByNumber.clear();
        QList<int> lk;
        const int res = lds->fieldIndex(m_lookupResultField);
        for (const QString &name : m_lookupKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int i = lds->fieldIndex(name.trimmed());
            // Leaving here, or below for a missing result field, keeps the list marked invalid, so
            // the next lookup tries again.
            if (i < 0)
                return {};
            lk.append(i);
        }
        if (res < 0)
            return {};
        QVariantList k(lk.size());
        for (int r = 0, n = lds->recordCount(); r < n; ++r) {
            for (qsizetype j = 0; j < lk.size(); ++j)
                k[j] = lds->rowValue(r, lk[j]);
            const QString text = lookupKeyText(k.constData(), k.size());
            // For duplicate keys the first row wins: rows 5/"A" and 5/"B" give "A" for key 5.
            if (m_lookupList.contains(text))
                continue;
            const QVariant result = lds->rowValue(r, res);
            m_lookupList.insert(text, result);
            // The text of a whole number is that number's alone: the first row of a text wins
            // in both.
            if (lk.size() == 1 && isIntegralMeta(k[0].metaType().id()))
                m_lookupByNumber.insert(k[0].toLongLong(), result);
        }
        // Set only after all rows are in, so a partly filled list is never used.
        m_lookupListValid = true;
    }
    // Normalise the key like the list: numbers by value, converted to the lookup field's type.
    if (m_lookupTargetsStamp != lds->fieldsStamp()) {
        // The field pointers hold only as long as the field stamp of the lookup data set is
        // unchanged. A name that is not found should still take its place in the list, because
        // keys and targets are matched by position.
        m_lookupTargets.clear();
        for (const QString &name : m_lookupKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            m_lookupTargets.append(lds->findField(name.trimmed()));
        m_lookupTargetsStamp = lds->fieldsStamp();
    }
    // The text "007" becomes 7 for an Integer column and so finds the row stored under "7". A key
    // that cannot be converted is looked up as it is.
    const auto normalise = [this](const QVariant &key, qsizetype i) {
        if (i < m_lookupTargets.size())
            if (const Field *lf = m_lookupTargets[i]) {
                QVariant c;
                if (lf->convert(key, c))
                    return c;
            }
        return key;
    };
    if (count == 1) { // the most lookups: no list of normalised keys, no copy of a key of its type
        const Field *target = m_lookupTargets.isEmpty() ? nullptr : m_lookupTargets.first();
        const QVariant *key = &keys[0];
        // Must outlive the branch below, since key may point to it until the end of the lookup.
        QVariant converted;
        if (target && !target->hasOwnType(*key) && target->convert(*key, converted))
            key = &converted;
        // A miss here is not final: a lookup column that delivers doubles or texts has its entries
        // only in the text map, where 7.0 stands under "7".
        if (isIntegralMeta(key->metaType().id())) {
            const auto it = m_lookupByNumber.constFind(key->toLongLong());
            if (it != m_lookupByNumber.constEnd())
                return *it;
        }
        return m_lookupList.value(lookupKeyText(key, 1));
    }
    QVariantList normalised;
    normalised.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        normalised.append(normalise(keys[i], i));
    return m_lookupList.value(lookupKeyText(normalised.constData(), normalised.size()));
}

// Returns a reference into the row buffer of the data set, so use it before anything changes or
// replaces that buffer. Without a row, or for a field without an index, it refers to a shared
// invalid QVariant. The field must belong to a data set.
const QVariant &Field::currentValue() const
{
    static const QVariant none;
    const bool berechnet = m_kind != FieldKind::Data;
    // Must happen before the buffer is fetched, so that a computed field is read after the pending
    // calculation and not before it.
    if (berechnet)
        m_dataset->freshenEditCalc();
    const QVariantList *buf = m_dataset->activeBuffer(berechnet);
    return buf && m_index >= 0 ? (*buf)[m_index] : none;
}

// A copy, so it stays valid when the row changes, unlike the reference from currentValue().
QVariant Field::value() const
{
    return currentValue();
}

bool Field::isNull() const
{
    return isNullValue(currentValue());
}

// NULL and an empty text both come out empty; isNull() tells them apart. Numbers appear in German
// form but without the column's display format, which only shownText() applies.
QString Field::asString() const
{
    const QVariant &v = currentValue();
    if (isNullValue(v))
        return {};
    if (isDateType(m_type))
        return displayText(v); // also for dates that a database hands over as text
    switch (v.metaType().id()) {
    case QMetaType::QString: // taken as it stands: QVariant::toString converts through the meta type
        return *static_cast<const QString *>(v.constData());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return displayText(v);
    default:
        return v.toString();
    }
}

// The type of the value picks the form, and the column type only refines it: a date-time in a Date
// column loses its clock time, and text in a date column is parsed first.
QString Field::displayText(const QVariant &v) const
{
    if (isNullValue(v))
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return util::GermanNumberText(v.toDouble());
    case QMetaType::QDate:
        return util::GermanDateText(v.toDate());
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return m_type == FieldType::Date ? util::GermanDateText(dt.date()) : util::GermanDateTimeText(dt);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        if (isDateType(m_type)) {
            const QDateTime dt = toDateTime(v);
            // The inner call gets a real date or date-time and ends in its own case above, so this
            // goes one level deep only. Text that is no date is shown unchanged further down.
            if (dt.isValid())
                return displayText(m_type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt));
        }
        if (m_type == FieldType::Float && v.metaType().id() != QMetaType::QString)
            return util::GermanNumberText(v.toDouble());
        return v.toString();
    }
}

QString Field::shownText(const QVariant &v) const
{
    // Grids ask this for every cell: texts and NULLs go before the format is looked up.
    const bool zahlFeld = m_type == FieldType::Float || m_type == FieldType::Integer ||
                          m_type == FieldType::SmallInt || m_type == FieldType::LargeInt;
    if (!zahlFeld || !m_dataset || isNullValue(v))
        return displayText(v);
    const QString format = m_dataset->displayFormat(m_name);
    if (format.isEmpty())
        return displayText(v);
    // The first group holds the decimals always shown, the second the optional ones. "0.00#" gives
    // two and one, so 1.5 is written as "1,500" and then cut to "1,50". Any other pattern falls
    // back to displayText().
    static const QRegularExpression zahlFormat(QStringLiteral("^[0#]+(?:\\.(0*)(#*))?$"));
    const QRegularExpressionMatch m = zahlFormat.match(format);
    bool zahl = false;
    const double d = v.toDouble(&zahl);
    if (!m.hasMatch() || !zahl)
        return displayText(v);
    const int mindestens = int(m.capturedLength(1));
    const QLocale deutsch(QLocale::German);
    QString text = deutsch.toString(d, 'f', mindestens + int(m.capturedLength(2)));
    // The German locale groups thousands, so 1234.5 arrives as "1.234,5" and leaves as "1234,5".
    text.remove(deutsch.groupSeparator());
    // optional digits go when they are zeros, and the comma with them when nothing follows it
    if (m.capturedLength(2) > 0) {
        const qsizetype komma = text.indexOf(QLatin1Char(','));
        // The limit protects the required decimals. With "0.##" the value 2 goes from "2,00" to
        // "2,", and the lone comma is removed afterwards.
        while (text.size() > komma + 1 + mindestens && text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    return text;
}

// NULL and unreadable text give 0, and fractions are rounded: 2.5 becomes 3.
qint64 Field::asLargeInt() const
{
    const QVariant &v = currentValue();
    if (isNullValue(v))
        return 0;
    const int id = v.metaType().id();
    if (isIntegralMeta(id))
        return v.toLongLong();
    if (isNumericMeta(id))
        return qRound64(v.toDouble());
    // Of the truth words only the signs are taken here, "+" as 1 and "-" as 0. Everything else,
    // including "1" and "0", is left to the number parser.
    bool truth = false;
    if (id == QMetaType::QString && textTruth(v.toString(), truth) &&
        (v.toString().trimmed() == QLatin1String("+") || v.toString().trimmed() == QLatin1String("-")))
        return truth ? 1 : 0;
    double d = 0;
    if (parseNumber(v.toString(), d))
        return qRound64(d);
    return 0;
}

// A value beyond the range of int does not survive the narrowing; asLargeInt() is the one to call
// for those.
int Field::asInteger() const
{
    return int(asLargeInt());
}

// Unreadable text gives 0 just like NULL, so the result alone does not show whether there was a
// number.
double Field::asFloat() const
{
    const QVariant &v = currentValue();
    if (isNullValue(v))
        return 0;
    if (isNumericMeta(v.metaType().id()))
        return v.toDouble();
    double d = 0;
    return parseNumber(v.toString(), d) ? d : 0;
}

bool Field::asBoolean() const
{
    const QVariant &v = currentValue();
    if (isNullValue(v))
        return false;
    if (isNumericMeta(v.metaType().id()))
        return v.toDouble() != 0;
    // The result of textTruth() can be ignored because it leaves out at false for a word it does
    // not know.
    bool out = false;
    textTruth(v.toString(), out);
    return out;
}

// A value holding only a time comes back on 30 December 1899, and a number gives an invalid
// date-time.
QDateTime Field::asDateTime() const
{
    return toDateTime(currentValue());
}

QDate Field::asDate() const
{
    // a stored date is returned as it is: no date-time on the way
    const QVariant &v = currentValue();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default:
        return toDateTime(v).date();
    }
}

// True promises that convert() would hand the value back unchanged, so callers may skip it. The
// cases must therefore stay in step with the first switch there: an empty text that would become
// NULL and a date-time outside UTC are not the field's own. Types without a case answer false and
// go through convert().
bool Field::hasOwnType(const QVariant &v) const
{
    // the type first: comparing meta types of the same kind is a pointer compare
    const QMetaType t = v.metaType();
    bool own = false;
    switch (m_type) {
    case FieldType::String:
    case FieldType::WideMemo:
        own =
            t == QMetaType::fromType<QString>() && !(m_dataset && m_dataset->emptyAsNull() &&
                                                     static_cast<const QString *>(v.constData())->isEmpty());
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        own = t == QMetaType::fromType<qlonglong>() || t == QMetaType::fromType<int>();
        break;
    case FieldType::Float:
        own = t == QMetaType::fromType<double>();
        break;
    case FieldType::Date:
        own = t == QMetaType::fromType<QDate>();
        break;
    case FieldType::DateTime:
        own = t == QMetaType::fromType<QDateTime>() &&
              static_cast<const QDateTime *>(v.constData())->timeSpec() == Qt::UTC;
        break;
    case FieldType::Boolean:
        own = t == QMetaType::fromType<bool>();
        break;
    default:
        break;
    }
    return own && !v.isNull();
}

// Brings a value into the form this column stores. NULL is accepted for every type. On failure the
// result is false, out keeps its old content and error, if given, receives a message for the user.
bool Field::convert(const QVariant &in, QVariant &out, QString *error) const
{
    if (isNullValue(in)) {
        out = QVariant();
        return true;
    }
    const int id = in.metaType().id();
    // Values of the field's own type pass unchanged (the common case in loops).
    switch (m_type) {
    case FieldType::String:
    case FieldType::WideMemo:
        if (id == QMetaType::QString) {
            if (m_dataset && m_dataset->emptyAsNull() &&
                static_cast<const QString *>(in.constData())->isEmpty())
                out = QVariant();
            else
                out = in;
            return true;
        }
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        if (id == QMetaType::LongLong || id == QMetaType::Int) {
            out = in;
            return true;
        }
        break;
    case FieldType::Float:
        if (id == QMetaType::Double) {
            out = in;
            return true;
        }
        break;
    case FieldType::Date:
        if (id == QMetaType::QDate) {
            out = in;
            return true;
        }
        break;
    case FieldType::DateTime:
        if (id == QMetaType::QDateTime) {
            const QDateTime &dt = *static_cast<const QDateTime *>(in.constData());
            // Storing every date-time as UTC lets hasOwnType() recognise it later and keeps the
            // clock time as entered.
            out = dt.timeSpec() == Qt::UTC ? in : QVariant(zoneFree(dt)); // the clock time counts
            return true;
        }
        break;
    case FieldType::Boolean:
        if (id == QMetaType::Bool) {
            out = in;
            return true;
        }
        break;
    default:
        break;
    }
    // Returns false itself, so a case can report and leave in one statement; the message is built
    // only when the caller asked for it.
    auto bad = [&](const char *what) {
        if (error)
            *error = QStringLiteral("\"%1\" ist kein gültiger %2 für das Feld \"%3\".")
                         .arg(in.toString(), QLatin1String(what), displayLabel());
        return false;
    };
    switch (m_type) {
    case FieldType::String:
    case FieldType::WideMemo: {
        if (id == QMetaType::QString) {
            out = in;
        } else if (isDateMeta(id)) {
            out = displayText(in);
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            out = util::GermanNumberText(in.toDouble());
        } else if (id == QMetaType::Bool) {
            out = in.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        } else {
            out = in.toString();
        }
        // Checked after the conversion, because values other than strings can turn into an empty
        // text too.
        if (m_dataset && m_dataset->emptyAsNull() && out.toString().isEmpty())
            out = QVariant();
        return true;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc: {
        if (isIntegralMeta(id)) {
            out = in.toLongLong();
            return true;
        }
        if (isNumericMeta(id)) {
            out = qRound64(in.toDouble());
            return true;
        }
        const QString s = in.toString().trimmed();
        // Blank input means NULL and not 0, even when the data set does not treat empty texts as
        // NULL.
        if (s.isEmpty()) {
            out = QVariant();
            return true;
        }
        bool ok = false;
        // Text is read strictly: "12,5" and "1.000" are refused, whereas the double 12.5 above is
        // rounded to 13.
        const qlonglong n = s.toLongLong(&ok);
        if (ok) {
            out = n;
            return true;
        }
        return bad("Ganzzahlwert");
    }
    case FieldType::Float: {
        if (isNumericMeta(id)) {
            out = in.toDouble();
            return true;
        }
        const QString s = in.toString().trimmed();
        if (s.isEmpty()) {
            out = QVariant();
            return true;
        }
        double d = 0;
        QString why;
        // The parser's own reason goes into the message, which says more than the general wording
        // of bad().
        if (util::ParseGermanNumber(s, &d, nullptr, &why)) {
            out = d;
            return true;
        }
        if (error)
            *error = QStringLiteral("%1: %2").arg(displayLabel(), why);
        return false;
    }
    case FieldType::Boolean: {
        if (isNumericMeta(id)) {
            // Every number but 0 is true, so -1 counts as true as well.
            out = in.toDouble() != 0;
            return true;
        }
        if (in.toString().trimmed().isEmpty()) {
            out = QVariant();
            return true;
        }
        bool b = false;
        if (textTruth(in.toString(), b)) {
            out = b;
            return true;
        }
        return bad("Wahrheitswert");
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time: {
        if (id == QMetaType::QString && in.toString().trimmed().isEmpty()) {
            out = QVariant();
            return true;
        }
        if (m_type == FieldType::Date && id == QMetaType::QDateTime) {
            out = in.toDateTime().date();
            return true;
        }
        QString why;
        // Text is parsed directly because toDateTime() would lose the reason for a failure.
        const QDateTime dt = id == QMetaType::QString ? parseDateTime(in.toString(), &why) : toDateTime(in);
        if (!dt.isValid() && !why.isEmpty()) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(displayLabel(), why);
            return false;
        }
        // Reached without a reason from the parser, for example when a number is given to a date
        // column.
        if (!dt.isValid())
            return bad("Datumswert");
        // A parsed text may carry local time, so the DateTime branch passes it through zoneFree()
        // to match the stored values.
        if (m_type == FieldType::Date)
            out = dt.date();
        else if (m_type == FieldType::Time)
            out = dt.time();
        else
            out = zoneFree(dt);
        return true;
    }
    case FieldType::Blob:
        // Anything that is not already bytes is stored as the UTF-8 form of its text.
        out = id == QMetaType::QByteArray ? in : QVariant(in.toString().toUtf8());
        return true;
    case FieldType::Unknown:
        out = in;
        if (m_dataset && m_dataset->emptyAsNull() && id == QMetaType::QString && in.toString().isEmpty())
            out = QVariant();
        return true;
    }
    out = in;
    return true;
}

// The row buffer belongs to the data set, so the write and its success are decided there.
bool Field::setValue(const QVariant &value)
{
    return m_dataset->setFieldValue(this, value);
}

QVariant Field::oldValue() const
{
    // While a calculation buffer is in use, and for a field without an index, there is no earlier
    // value to offer, so the present one is returned.
    if (m_dataset->m_calcBuf || m_index < 0)
        return value();
    switch (m_dataset->state()) {
    case DatasetState::Insert:
        return {}; // a new row had no values
    case DatasetState::Edit:
        // Taken from the copy of the row in m_oldBuf; an index beyond its end gives an invalid
        // QVariant.
        return m_dataset->m_oldBuf.value(m_index);
    default:
        return value();
    }
}

bool Field::isModified() const
{
    const Dataset *ds = m_dataset;
    if (m_index < 0)
        return false;
    switch (ds->state()) {
    case DatasetState::Insert:
        // A new row has nothing to compare with, so any value that is not NULL counts as a change.
        return !isNullValue(ds->m_editBuf[m_index]);
    case DatasetState::Edit: {
        const QVariant &now = ds->m_editBuf[m_index];
        const QVariant &before = ds->m_oldBuf[m_index];
        // Compares with the earlier content instead of noting writes: 5 changed to 7 and back to 5
        // is unmodified. A change of letter case alone counts, since sameValue() is
        // case-sensitive.
        return isNullValue(now) != isNullValue(before) || !sameValue(now, before);
    }
    default:
        return false;
    }
}

} // namespace db
