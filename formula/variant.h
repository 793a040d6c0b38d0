#pragma once

// The interpreter's tagged value: the kinds of the formula language with their arithmetic, comparison and
// conversion rules. Type codes follow the classic automation numbering so that VarType/VarAsType can hand
// them to scripts unchanged.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace formula {

enum class VarType : quint16 {
    Empty = 0,
    Null = 1,
    SmallInt = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    OleStr = 8, // accepted by VarAsType; values are held as String
    Boolean = 11,
    Variant = 12, // only as element type of arrays
    ShortInt = 16,
    Byte = 17,
    Word = 18,
    LongWord = 19,
    Int64 = 20,
    UInt64 = 21,
    String = 0x0102,
    Array = 0x2000, // flag added to the element type
};

class Variant;

struct ArrayBound
{
    int low = 0;
    int high = -1;
    int count() const { return high >= low ? high - low + 1 : 0; }
};

// Storage of an array value (one or more dimensions, row-major, elements of one type).
struct VariantArray
{
    VarType elementType = VarType::Variant;
    std::vector<ArrayBound> bounds;
    std::vector<Variant> items;
    // Position of an element, -1 when an index lies outside its bounds.
    qsizetype offset(const std::vector<int> &indices) const;
};

class Variant
{
public:
    Variant() = default; // Unassigned
    Variant(bool b) : m_type(VarType::Boolean) { m_v.b = b; }
    Variant(qint32 i) : m_type(VarType::Integer) { m_v.i = i; }
    Variant(double d) : m_type(VarType::Double) { m_v.d = d; }
    Variant(const QString &s) : m_type(VarType::String), m_s(s) {}
    Variant(QString &&s) : m_type(VarType::String), m_s(std::move(s)) {}
    Variant(const char *s) : m_type(VarType::String), m_s(QString::fromUtf8(s)) {}

    static Variant null();
    static Variant fromByte(quint8 v);
    static Variant fromShortInt(qint8 v);
    static Variant fromSmallInt(qint16 v);
    static Variant fromWord(quint16 v);
    static Variant fromLongWord(quint32 v);
    static Variant fromInt64(qint64 v);
    static Variant fromUInt64(quint64 v);
    static Variant fromSingle(float v);
    // Currency is fixed point with four decimals; the raw value is the amount times 10000.
    static Variant fromCurrencyRaw(qint64 raw);
    static Variant fromCurrency(double v); // rounds to four decimals
    // Dates are days since 30 December 1899, time of day as the fraction.
    static Variant fromDate(double days);
    // A new array of the given element type and bounds, elements empty (Variant) or zero/empty text.
    static Variant createArray(VarType elementType, const std::vector<ArrayBound> &bounds);

    VarType type() const { return m_type; }
    // Automation type code of the value (element type | Array for arrays).
    int typeCode() const;
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isArray() const { return m_type == VarType::Array; }
    bool isString() const { return m_type == VarType::String; }
    bool isNumeric() const; // integer, floating, currency kinds (not Boolean, not Date)
    bool isOrdinal() const; // integer kinds
    // The byte 0 marks a cell whose value has not been computed yet.
    bool isUncomputed() const { return m_type == VarType::Byte && m_v.i == 0; }

    // Raw access; valid only for the matching kind.
    qint32 rawInt() const { return m_v.i; }
    double rawDouble() const { return m_v.d; }
    qint64 rawInt64() const { return m_v.i64; }
    bool rawBool() const { return m_v.b; }
    const QString &rawString() const { return m_s; }
    VariantArray *array(); // detaches a shared array first
    const VariantArray *array() const { return m_a.get(); }

    // Conversions by the value rules; they raise EVariantTypeCastError or EVariantOverflowError.
    qint32 toInt() const; // rounds ties to even; Unassigned 0; true -1
    qint64 toInt64() const;
    double toDouble() const;      // Unassigned 0; true -1
    qint64 toCurrencyRaw() const; // amount * 10000
    double toDate() const;
    QString toString() const; // Null and Unassigned give ""
    bool toBool() const;      // numbers: not 0; texts: "true"/"false" or a number
    // VarAsType: a copy converted to the kind of the type code.
    Variant castTo(VarType type) const;

    void clear() { *this = Variant(); }

    // The value rules of the language.
    static Variant add(const Variant &a, const Variant &b);
    static Variant sub(const Variant &a, const Variant &b);
    static Variant mul(const Variant &a, const Variant &b);
    static Variant div(const Variant &a, const Variant &b); // real division
    static Variant neg(const Variant &a);
    enum class Order { Less, Equal, Greater, Unordered };
    // Comparison by the value rules; Null equals only Null and orders below everything else.
    static Order compare(const Variant &a, const Variant &b);
    static bool equals(const Variant &a, const Variant &b) { return compare(a, b) == Order::Equal; }

    // Exact identity of kind and content (for tests and change detection).
    bool sameAs(const Variant &other) const;
    // Diagnostic text such as "Integer 5" or "String \"a\"".
    QString debugText() const;
    static QString typeName(VarType type);

private:
    friend struct VariantArray;
    void detach();

    VarType m_type = VarType::Empty;
    union {
        qint32 i;
        qint64 i64;
        quint64 u64;
        double d;
        bool b;
    } m_v{0};
    QString m_s;
    std::shared_ptr<VariantArray> m_a;
};

// Number and date formats used when texts and values are converted (the "system" formats). German by
// default, whatever the machine's locale.
struct FormatSettings
{
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy"); // Qt date pattern
    QString longTimeFormat = QStringLiteral("hh:mm:ss");
    QString shortTimeFormat = QStringLiteral("hh:mm");
};
const FormatSettings &formatSettings();
void setFormatSettings(const FormatSettings &settings);

// Text conversion helpers of the value rules.
bool textToDouble(const QString &text, double &value); // system number format
QString doubleToText(double value);                    // general format, 15 significant digits
bool textToDate(const QString &text, double &days);    // system date (and time) format
QString dateToText(double days);
double dateFromYmd(int year, int month, int day);
bool ymdFromDate(double days, int &year, int &month, int &day);

} // namespace formula
