// Dates and date-times as the data sets read, show and store them: the boundary cases on a
// SQLite file and on the MariaDB test server, and the stored texts read from their digits.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <ctime>

#include <gtest/gtest.h>

#include "core/db/drivers/typemap.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"

using namespace db;
using dbtest::Backend;

namespace {

// Sets the process's time zone for one test and puts the old one back.
class ScopedTimeZone
{
public:
    // The flag is kept beside the old text because qgetenv returns an empty array both for an
    // unset variable and for an empty one. Both members are filled before the body overwrites TZ.
    explicit ScopedTimeZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps the zone it has read; tzset makes it read TZ again, here and after
        // the old value is back.
        tzset();
    }
    // A variable that was not set is removed again, since an empty TZ does not mean the same as
    // none. The change affects the whole process, so the object must live no longer than the test
    // that needs the zone.
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

// Prints the clock reading in the value's own time spec and names no zone, so a UTC value and a
// local one with the same reading give the same text. An invalid value becomes "-", the mark the
// expectation tables use for none.
QString clockText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("-");
}

// ---- texts as SQLite stores them (and as the drivers hand over texts of date columns)

TEST(DateTexts, ReadFromTheirDigitsWithTheSameResultsAsTheFormatParser)
{
    // One text with what each of the three readers makes of it. The readers are independent:
    // "2024-08-01 24:00:00" still gives a date but no date-time, and a text that starts with a
    // date gives no time.
    struct Case
    {
        const char *text;
        const char *date;     // dateFromText, yyyy-MM-dd or "-" for none
        const char *dateTime; // dateTimeFromText
        const char *time;     // timeFromText, HH:mm:ss.zzz
    };
    // Fractions count as decimals of a second: ".5" is 500 ms, ".25" is 250 ms, and ".123456"
    // comes back as 123 ms. A date alone reads as midnight. Month and day need two digits, and the
    // day must exist, so 2024-02-29 is read and 2023-02-29 is not.
    const Case cases[] = {
        {"", "-", "-", "-"},
        {"   ", "-", "-", "-"},
        {"1899-12-30", "1899-12-30", "1899-12-30 00:00:00.000", "-"},
        {"2024-02-29", "2024-02-29", "2024-02-29 00:00:00.000", "-"},
        {"2023-02-29", "-", "-", "-"},
        {"2000-02-29 00:00:00", "2000-02-29", "2000-02-29 00:00:00.000", "-"},
        {"2024-08-01 14:30:05", "2024-08-01", "2024-08-01 14:30:05.000", "-"},
        {"2024-08-01T14:30:05", "2024-08-01", "2024-08-01 14:30:05.000", "-"},
        {"2024-08-01 12:00:00.5", "2024-08-01", "2024-08-01 12:00:00.500", "-"},
        {"2024-08-01 12:00:00.25", "2024-08-01", "2024-08-01 12:00:00.250", "-"},
        {"2024-08-01 12:00:00.123456", "2024-08-01", "2024-08-01 12:00:00.123", "-"},
        {"2024-08-01 12:30", "2024-08-01", "2024-08-01 12:30:00.000", "-"},
        {"2024-08-01 24:00:00", "2024-08-01", "-", "-"},
        {"2024-08-01   ", "2024-08-01", "2024-08-01 00:00:00.000", "-"},
        {"12:00:00", "-", "-", "12:00:00.000"},
        {"23:59:59.999", "-", "-", "23:59:59.999"},
        {"07:05", "-", "-", "07:05:00.000"},
        {"12:00:61", "-", "-", "12:00:00.000"}, // the seconds do not fit: hours and minutes count
        {"12:00:00.x", "-", "-", "12:00:00.000"},
        {"24:00:00", "-", "-", "-"},
        {"2024-8-1", "-", "-", "-"},
        {"2024-13-01", "-", "-", "-"},
        {"01.08.2024", "-", "-", "-"},
        {"abc", "-", "-", "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const QDate d = dateFromText(text);
        EXPECT_EQ(d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("-"), QLatin1String(c.date));
        const QDateTime dt = dateTimeFromText(text);
        EXPECT_EQ(clockText(dt), QLatin1String(c.dateTime));
        // UTC has no summer time, so no clock reading is skipped or moved, whatever zone the
        // process runs in.
        if (dt.isValid()) {
            EXPECT_EQ(dt.timeSpec(), Qt::UTC);
        }
        const QTime t = timeFromText(text);
        EXPECT_EQ(t.isValid() ? t.toString(QStringLiteral("HH:mm:ss.zzz")) : QStringLiteral("-"),
                  QLatin1String(c.time));

        // Straight from the bytes: the same value, or none and the text route decides.
        const QByteArray utf8 = text.toUtf8();
        const QVariant quickDate = dateValueFromUtf8(utf8.constData(), utf8.size(), FieldType::Date);
        if (quickDate.isValid()) {
            EXPECT_EQ(quickDate.toDate(), d);
        }
        const QVariant quickDt = dateValueFromUtf8(utf8.constData(), utf8.size(), FieldType::DateTime);
        if (quickDt.isValid()) {
            EXPECT_EQ(clockText(quickDt.toDateTime()), clockText(dt));
        }
    }
}

TEST(DateTexts, BoundDatesWrittenAsTheFormatWritesThem)
{
    // The list holds a null date, both sides of the change to four-digit years (999 and 1000) and
    // to five digits (9999 and 10000), and a year before the common era. Qt's own format output is
    // the expected text for each of them.
    const QDate dates[] = {QDate(),           QDate(1, 1, 1),     QDate(999, 12, 31), QDate(1000, 1, 1),
                           QDate(1899, 12, 30), QDate(2024, 2, 29), QDate(2026, 10, 9), QDate(9999, 12, 31),
                           QDate(10000, 1, 1), QDate(-44, 3, 15)};
    for (const QDate &d : dates) {
        // Qt writes ISO dates only for the years 0 to 9999, so the trace is empty for the null
        // date, for 10000 and for -44.
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(isoDateText(d), d.toString(QStringLiteral("yyyy-MM-dd")));
    }
}

TEST(DateTexts, TextsOfAnotherFormStayTextsInDateColumns)
{
    // A text that cannot be read as a date is handed on unchanged as a string, so the content of
    // such a column is not lost; even the empty text stays a text and does not turn into NULL.
    for (const char *text : {"", "abc", "2024-8-1", "2023-02-29"}) {
        SCOPED_TRACE(text);
        const QVariant v = convertToFieldType(QString::fromUtf8(text), FieldType::Date);
        EXPECT_EQ(v.typeId(), QMetaType::QString);
        EXPECT_EQ(v.toString(), QString::fromUtf8(text));
    }
    EXPECT_EQ(convertToFieldType(QStringLiteral("2024-02-29"), FieldType::Date),
              QVariant(QDate(2024, 2, 29)));
    // An invalid QVariant stands for NULL and must stay invalid, not become some default
    // date-time.
    EXPECT_FALSE(convertToFieldType(QVariant(), FieldType::DateTime).isValid());
}

// ---- the same boundary values through data sets on both kinds of database

class DateValuesTest : public dbtest::BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // GTEST_SKIP and FAIL in the base class return only from the base SetUp. Without this
        // check the statement below would run although no test database is open.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Stempel says NULL DEFAULT NULL outright because MariaDB can otherwise make a TIMESTAMP
        // column NOT NULL with an automatic value. Raum with its 10 characters and Dauer serve the
        // tests of typed texts.
        exec(
            QStringLiteral("CREATE TABLE Termine (ID INT NOT NULL PRIMARY KEY, Tag DATE, Zeitpunkt DATETIME, "
                           "Stempel TIMESTAMP NULL DEFAULT NULL, Raum VARCHAR(10), Dauer DOUBLE)"));
    }

    // Returns the query not yet opened, so a test can open it after its inserts or zone change.
    // The order by ID matters: the tests walk the rows in step with their own lists of cases.
    std::unique_ptr<Query> termine()
    {
        auto q = std::make_unique<Query>(&conn());
        q->setSql(QStringLiteral("SELECT * FROM Termine ORDER BY ID"));
        return q;
    }

    QString storedText(const QString &column, int id)
    {
        // the text as stored, not read through the column's type
        const QString sql = isMariaDb() ? QStringLiteral("SELECT CAST(%1 AS CHAR) FROM Termine WHERE ID = ?")
                                        : QStringLiteral("SELECT CAST(%1 AS TEXT) FROM Termine WHERE ID = ?");
        // The column name is put into the SQL text and only the ID is bound, so callers pass fixed
        // column names. NULL comes back as an empty text, which is why the cases write "" for it.
        return conn().scalar(sql.arg(column), {id}).toString();
    }
};

// The literals that go in stand first, then what has to come out. "-" marks an invalid date or
// date-time, while the shown text of a NULL is empty.
struct Row
{
    int id;
    const char *tag, *zeitpunkt, *stempel; // SQL literals, nullptr for NULL
    // read back: asDate of Tag, date-time texts of Zeitpunkt and Stempel, shown texts
    const char *tagDate, *zeitpunktClock, *stempelClock, *tagShown, *zeitpunktShown;
};

// The IDs ascend because the rows are compared in the order the query returns them. A date-time at
// midnight is shown as the date alone, such as 29.02.2024; any other clock time is shown in full,
// as in 29.02.2000 23:59:59.
const Row kRows[] = {
    {1, nullptr, nullptr, nullptr, "-", "-", "-", "", ""},
    {2, "1899-12-30", "1899-12-30 00:00:00", nullptr, "1899-12-30", "1899-12-30 00:00:00.000", "-",
     "30.12.1899", "30.12.1899"},
    {3, "2024-02-29", "2024-02-29 00:00:00", "2024-02-29 00:00:00", "2024-02-29", "2024-02-29 00:00:00.000",
     "2024-02-29 00:00:00.000", "29.02.2024", "29.02.2024"},
    {4, "2000-02-29", "2000-02-29 23:59:59", "1999-12-31 23:59:59", "2000-02-29", "2000-02-29 23:59:59.000",
     "1999-12-31 23:59:59.000", "29.02.2000", "29.02.2000 23:59:59"},
    {5, "2026-08-01", "2026-08-01 07:05:00", "2026-08-01 00:00:01", "2026-08-01", "2026-08-01 07:05:00.000",
     "2026-08-01 00:00:01.000", "01.08.2026", "01.08.2026 07:05:00"},
    // a clock time in the hour that the change to summer time skips in Germany
    {6, "2024-03-31", "2024-03-31 02:30:00", nullptr, "2024-03-31", "2024-03-31 02:30:00.000", "-",
     "31.03.2024", "31.03.2024 02:30:00"},
};

// Sets the quotes around the value as it is, so the value itself must not contain one; nullptr
// becomes the bare word NULL.
QString literal(const char *value)
{
    return value ? QStringLiteral("'%1'").arg(QLatin1String(value)) : QStringLiteral("NULL");
}

TEST_P(DateValuesTest, BoundaryValuesReadShowAndStoreUnchanged)
{
    // The rows go in as SQL literals, so the way a bound date is written has no part in the
    // reading checks; the writing is checked in the second half by posting.
    for (const Row &r : kRows)
        exec(QStringLiteral("INSERT INTO Termine (ID, Tag, Zeitpunkt, Stempel) VALUES (%1, %2, %3, %4)")
                 .arg(r.id)
                 .arg(literal(r.tag), literal(r.zeitpunkt), literal(r.stempel)));
    // The local zone must not move a stored clock time, not even into the skipped hour.
    ScopedTimeZone berlin("Europe/Berlin");
    auto q = termine();
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    // The loop below moves through the rows and kRows together; a row missing or too many would
    // pair values with the wrong expectations.
    ASSERT_EQ(q->recordCount(), int(std::size(kRows)));
    Field *tag = q->fieldByName(QStringLiteral("Tag"));
    Field *zeit = q->fieldByName(QStringLiteral("Zeitpunkt"));
    Field *stempel = q->fieldByName(QStringLiteral("Stempel"));
    EXPECT_EQ(tag->dataType(), FieldType::Date);
    EXPECT_EQ(zeit->dataType(), FieldType::DateTime);
    EXPECT_EQ(stempel->dataType(), FieldType::DateTime);
    for (const Row &r : kRows) {
        SCOPED_TRACE(r.id);
        ASSERT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), r.id);
        EXPECT_EQ(tag->isNull(), r.tag == nullptr);
        EXPECT_EQ(zeit->isNull(), r.zeitpunkt == nullptr);
        EXPECT_EQ(stempel->isNull(), r.stempel == nullptr);
        if (r.tag) {
            EXPECT_EQ(tag->value().typeId(), QMetaType::QDate);
        }
        if (r.zeitpunkt) {
            EXPECT_EQ(zeit->value().typeId(), QMetaType::QDateTime);
            EXPECT_EQ(zeit->asDateTime().timeSpec(), Qt::UTC);
        }
        const QDate day = tag->asDate();
        EXPECT_EQ(day.isValid() ? day.toString(Qt::ISODate) : QStringLiteral("-"), QLatin1String(r.tagDate));
        EXPECT_EQ(clockText(zeit->asDateTime()), QLatin1String(r.zeitpunktClock));
        // Reading a date-time field as a date drops the clock time; for a NULL both sides are
        // invalid and so equal.
        EXPECT_EQ(zeit->asDate(), zeit->asDateTime().date());
        EXPECT_EQ(clockText(stempel->asDateTime()), QLatin1String(r.stempelClock));
        EXPECT_EQ(tag->asString(), QLatin1String(r.tagShown));
        EXPECT_EQ(zeit->asString(), QLatin1String(r.zeitpunktShown));
        // The date field read as a date-time: midnight of that day.
        EXPECT_EQ(clockText(tag->asDateTime()),
                  r.tag ? QLatin1String(r.tagDate) + QStringLiteral(" 00:00:00.000") : QStringLiteral("-"));
        q->next();
    }

    // Posting the values read stores the same texts.
    QHash<int, QStringList> before;
    // The texts are taken from the database beforehand and not from kRows, so the comparison does
    // not depend on how a backend prints a value.
    for (const Row &r : kRows)
        before[r.id] = {storedText(QStringLiteral("Tag"), r.id),
                        storedText(QStringLiteral("Zeitpunkt"), r.id),
                        storedText(QStringLiteral("Stempel"), r.id)};
    // Each field ends with the value it began with, so an update limited to changed fields could
    // leave out the very columns that are to be written.
    q->setUpdateChangedFieldsOnly(false);
    for (q->first(); !q->eof(); q->next()) {
        ASSERT_TRUE(q->edit());
        // The values are copied out before the fields are emptied. Passing through NULL makes the
        // second assignment a real change, not a repetition of the value already there.
        const QVariant t = tag->value(), z = zeit->value(), s = stempel->value();
        tag->setValue(QVariant());
        zeit->setValue(QVariant());
        stempel->setValue(QVariant());
        tag->setValue(t);
        zeit->setValue(z);
        stempel->setValue(s);
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    }
    for (const Row &r : kRows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ((QStringList{storedText(QStringLiteral("Tag"), r.id),
                               storedText(QStringLiteral("Zeitpunkt"), r.id),
                               storedText(QStringLiteral("Stempel"), r.id)}),
                  before[r.id]);
    }
}

// Every day of the years around a century's leap day and of the far ends of the calendar reads
// back as the date written, in date and date-time columns alike.
TEST_P(DateValuesTest, EveryDayOfTheCalendarReadsBackAsWritten)
{
    // The first range has 852 days and covers the leap day of 2000, the second has 72 and covers
    // that of 2024; with the five single days below that makes 929 rows.
    QList<QDate> days;
    for (QDate d(1999, 12, 1); d <= QDate(2001, 3, 31); d = d.addDays(1))
        days << d;
    for (QDate d(2023, 12, 25); d <= QDate(2024, 3, 5); d = d.addDays(1))
        days << d;
    // 1600 is a leap year and 1900 is not, so 1900-02-28 is followed directly by 1900-03-01.
    days << QDate(1000, 1, 1) << QDate(1600, 2, 29) << QDate(1900, 2, 28) << QDate(1900, 3, 1)
         << QDate(9999, 12, 31);
    // One transaction holds all the inserts; without it each of them would be committed on its
    // own.
    ASSERT_TRUE(conn().begin());
    // The list is not in calendar order, as 1000-01-01 comes after 2024-03-05. IDs counted from 1
    // keep the list's order in the query, which the loop at the end relies on.
    for (int i = 0; i < days.size(); ++i)
        exec(QStringLiteral("INSERT INTO Termine (ID, Tag, Zeitpunkt) VALUES (?, ?, ?)"),
             {i + 1, days[i], QDateTime(days[i], QTime(12, 0), Qt::UTC)});
    ASSERT_TRUE(conn().commit());
    auto q = termine();
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    ASSERT_EQ(q->recordCount(), days.size());
    Field *tag = q->fieldByName(QStringLiteral("Tag"));
    Field *zeit = q->fieldByName(QStringLiteral("Zeitpunkt"));
    for (const QDate &d : std::as_const(days)) {
        EXPECT_EQ(tag->asDate(), d);
        EXPECT_EQ(zeit->asDateTime().date(), d);
        q->next();
    }
}

TEST_P(DateValuesTest, LocalDateTimesSetByTheProgramKeepTheirClockTime)
{
    // The zone has to be set before the local date-time is built. In December Berlin is one hour
    // ahead of UTC, so a conversion to UTC would turn 08:15:30 into 07:15:30, and the checks below
    // would show it.
    ScopedTimeZone berlin("Europe/Berlin");
    auto q = termine();
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("ID"))->setValue(1);
    const QDateTime local(QDate(2026, 12, 16), QTime(8, 15, 30));
    Field *zeit = q->fieldByName(QStringLiteral("Zeitpunkt"));
    zeit->setValue(local);
    EXPECT_EQ(clockText(zeit->asDateTime()), QStringLiteral("2026-12-16 08:15:30.000"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(storedText(QStringLiteral("Zeitpunkt"), 1), QStringLiteral("2026-12-16 08:15:30"));

    q->close();
    // Opening again reads the value from the database, not from the record just posted.
    ASSERT_TRUE(q->open());
    // The value read equals the local one the program built, by clock time.
    zeit = q->fieldByName(QStringLiteral("Zeitpunkt")); // fields are made anew on open
    // The plain comparison of two QDateTime values goes by the instant, and the same clock reading
    // in UTC and in Berlin is an hour apart. The data set's own comparison, the search and the
    // check for changes must all go by the clock reading instead.
    EXPECT_TRUE(sameValue(zeit->value(), local));
    EXPECT_TRUE(q->locate(QStringLiteral("Zeitpunkt"), local));
    ASSERT_TRUE(q->edit());
    zeit->setValue(local);
    EXPECT_FALSE(zeit->isModified());
    EXPECT_LT(compareValues(zeit->value(), QDateTime(QDate(2026, 12, 16), QTime(8, 15, 31))), 0);
    // Against a plain date only the day counts: 2026-12-16 08:15:30 is greater than 2026-12-15 but
    // equal to 2026-12-16, although its clock time is not midnight.
    EXPECT_GT(compareValues(zeit->value(), QDate(2026, 12, 15)), 0);
    EXPECT_EQ(compareValues(zeit->value(), QDate(2026, 12, 16)), 0);
    q->cancel();
}

// Texts a SQLite date column can hold besides the usual forms.
TEST_P(DateValuesTest, SqliteTextsOfOtherFormsReadAsBefore)
{
    if (isMariaDb())
        GTEST_SKIP() << "MariaDB refuses such texts in date columns";
    // A text that is no date keeps the type QString and is shown as stored. "01.08.2024" stays a
    // string too, yet asDate reads the German form; "2024-8-1" gives no date either way. In row 4
    // the date column holds a clock time as well, and only its day is used. The shown date-time
    // leaves out fractions, so 12:00:00.25 appears as 12:00:00.
    struct Case
    {
        int id;
        const char *tag, *zeitpunkt;
        int tagType; // the value's type after open
        const char *tagDate, *tagShown, *zeitpunktClock, *zeitpunktShown;
    } cases[] = {
        {1, "", "", QMetaType::QString, "-", "", "-", ""},
        {2, "abc", "2024-08-01T07:05:00", QMetaType::QString, "-", "abc", "2024-08-01 07:05:00.000",
         "01.08.2024 07:05:00"},
        {3, "2024-8-1", "2024-08-01 12:00:00.25", QMetaType::QString, "-", "2024-8-1",
         "2024-08-01 12:00:00.250", "01.08.2024 12:00:00"},
        {4, "2024-02-29 10:00:00", "2024-08-01 12:30", QMetaType::QDate, "2024-02-29", "29.02.2024",
         "2024-08-01 12:30:00.000", "01.08.2024 12:30:00"},
        {5, "01.08.2024", "2024-02-30 10:00:00", QMetaType::QString, "2024-08-01", "01.08.2024", "-",
         "2024-02-30 10:00:00"},
    };
    // The values are bound as texts, not as dates. SQLite does not check them against the declared
    // column type, and since none of them looks like a number they are stored as written.
    for (const Case &c : cases)
        exec(QStringLiteral("INSERT INTO Termine (ID, Tag, Zeitpunkt) VALUES (?, ?, ?)"),
             {c.id, QString::fromUtf8(c.tag), QString::fromUtf8(c.zeitpunkt)});
    auto q = termine();
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    Field *tag = q->fieldByName(QStringLiteral("Tag"));
    Field *zeit = q->fieldByName(QStringLiteral("Zeitpunkt"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(tag->value().typeId(), c.tagType);
        const QDate day = tag->asDate();
        EXPECT_EQ(day.isValid() ? day.toString(Qt::ISODate) : QStringLiteral("-"), QLatin1String(c.tagDate));
        EXPECT_EQ(tag->asString(), QLatin1String(c.tagShown));
        EXPECT_EQ(clockText(zeit->asDateTime()), QLatin1String(c.zeitpunktClock));
        EXPECT_EQ(zeit->asString(), QLatin1String(c.zeitpunktShown));
        q->next();
    }
}

// Texts typed into a date, date-time or number field: stored as the office means them, or refused
// with a German message and nothing stored.
TEST_P(DateValuesTest, TypedTextsAreStoredAsMeantOrRefused)
{
    exec(QStringLiteral("INSERT INTO Termine (ID, Tag, Zeitpunkt, Raum, Dauer) VALUES (1, '2020-05-05', "
                        "'2020-05-05 10:00:00', 'A1', 1.5)"));
    // All cases work on the one row inserted above, and an accepted value stays there for the
    // cases that follow.
    struct Case
    {
        const char *field, *typed;
        const char *stored;  // text of the column afterwards (CAST ... AS CHAR / TEXT), "" for NULL
        const char *message; // part of the message when refused, nullptr when taken
    };
    // A two-digit year 26 is taken as 2026, and a date typed alone into a date-time field means
    // midnight. The comma is the decimal sign, so "2,5" is 2.5 and a second comma is refused.
    // "B-Trakt 104" has 11 characters, one more than Raum allows.
    const Case cases[] = {
        {"Tag", "01.10.26", "2026-10-01", nullptr},
        {"Tag", "1.10.2026", "2026-10-01", nullptr},
        {"Tag", "31.02.2026", nullptr, "Tag: „31.02.2026“ ist kein gültiges Datum"},
        {"Tag", "", "", nullptr},
        {"Zeitpunkt", "01.10.26", "2026-10-01 00:00:00", nullptr},
        {"Zeitpunkt", "1.10.2026 14:30", "2026-10-01 14:30:00", nullptr},
        {"Zeitpunkt", "31.02.2026", nullptr, "Zeitpunkt: „31.02.2026“ ist kein gültiges Datum"},
        {"Dauer", "2,5", "2.5", nullptr},
        {"Dauer", "2,5,1", nullptr, "Dauer: „2,5,1“ ist keine gültige Zahl"},
        {"Raum", "B-Trakt 104", nullptr, "Raum: höchstens 10 Zeichen"},
        {"Raum", "", "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        const QString column = QString::fromLatin1(c.field);
        // Read anew for each case, because earlier accepted cases may have changed the column.
        const QString before = storedText(column, 1);
        auto q = termine();
        ASSERT_TRUE(q->open()) << q->lastError().toStdString();
        ASSERT_TRUE(q->edit());
        const bool set = q->fieldByName(column)->setValue(QString::fromUtf8(c.typed));
        // A refusal may come from setValue or only from post, and the test accepts either. After a
        // refused setValue the post is not tried, so the error text of the first refusal remains.
        const bool posted = set && q->post();
        if (!c.message) {
            EXPECT_TRUE(posted) << q->lastError().toStdString();
            QString stored = storedText(column, 1);
            // The backends may print a floating-point number differently; going through a double
            // brings both to the same short form, such as 2.5.
            if (column == QLatin1String("Dauer"))
                stored = QString::number(stored.toDouble());
            EXPECT_EQ(stored, QString::fromUtf8(c.stored));
            continue;
        }
        EXPECT_FALSE(posted);
        EXPECT_TRUE(q->lastError().contains(QString::fromUtf8(c.message))) << q->lastError().toStdString();
        // the row stays in edit with what else was typed; nothing reached the database
        EXPECT_EQ(q->state(), DatasetState::Edit);
        q->cancel();
        EXPECT_EQ(storedText(column, 1), before);
    }
}

// SQLite keeps a text longer than its column: such a row stays editable in its other fields and
// keeps the text as it is, while any other text too long is refused, be it of the same length.
TEST_P(DateValuesTest, StoredTooLongTextIsKeptButNoChangedOne)
{
    if (isMariaDb())
        GTEST_SKIP() << "the server keeps every text within its column";
    exec(QStringLiteral("INSERT INTO Termine (ID, Raum, Dauer) VALUES (1, 'B-Trakt 104', 1.5)"));
    struct Case
    {
        const char *field, *typed;
        bool posted;
    };
    // The stored text has 11 characters. "B-Trakt 105" has just as many but differs, and "B-Trakt
    // 1044" has 12; both are refused. Setting the stored text once more is accepted, as is
    // changing only Dauer.
    const Case cases[] = {
        {"Dauer", "2,5", true},
        {"Raum", "B-Trakt 104", true},
        {"Raum", "B-Trakt 105", false},
        {"Raum", "B-Trakt 1044", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        auto q = termine();
        ASSERT_TRUE(q->open()) << q->lastError().toStdString();
        ASSERT_TRUE(q->edit());
        // The field itself takes a text that is too long; the length is checked on post, so this
        // assertion holds for the refused cases too.
        ASSERT_TRUE(q->fieldByName(QString::fromLatin1(c.field))->setValue(QString::fromUtf8(c.typed)));
        EXPECT_EQ(q->post(), c.posted) << q->lastError().toStdString();
        if (!c.posted) {
            EXPECT_TRUE(q->lastError().contains(QStringLiteral("Raum: höchstens 10 Zeichen")))
                << q->lastError().toStdString();
            q->cancel();
        }
        // Raum must be unchanged after every case, accepted or refused, so each case starts from
        // the same long text.
        EXPECT_EQ(storedText(QStringLiteral("Raum"), 1), QStringLiteral("B-Trakt 104"));
    }
}

// Runs each parameterised test once per backend, with the backend's name instead of an index at
// the end of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, DateValuesTest, testing::Values(Backend::SQLite, Backend::MariaDB),
                         dbtest::backendName);

} // namespace
