// Texts read from either database: the drivers' own UTF-8 decoding gives exactly Qt's strings.

#include <QByteArray>
#include <random>

#include <gtest/gtest.h>

#include "core/db/drivers/typemap.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"

using namespace db;
using dbtest::Backend;

namespace {

void expectSameAsQt(const QByteArray &bytes)
{
    const QString ours = textFromUtf8(bytes.constData(), bytes.size());
    const QString qt = QString::fromUtf8(bytes.constData(), bytes.size());
    EXPECT_EQ(ours, qt) << bytes.toHex(' ').toStdString();
    EXPECT_EQ(ours.isNull(), qt.isNull()) << bytes.toHex(' ').toStdString();
}

TEST(TextFromUtf8, GivesQtsStringForEveryShapeAndFault)
{
    const QByteArray faelle[] = {
        "Jürgen",
        "ÄÖÜäöüß",
        "Müller-Lüdenscheidt, Björn Åsa Øre",
        "€ 12,50",                                   // three bytes
        "Ayşe 😀",                                   // four bytes
        QByteArray("\xEF\xBB\xBFText"),              // byte-order mark
        QByteArray("\xC0\x80"),                      // overlong
        QByteArray("\xC3"),                          // cut off at the end
        QByteArray("ab\xC3"),                        // cut off after ASCII
        QByteArray("\x80 continuation alone"),       // no lead
        QByteArray("\xC3\x28"),                      // lead without continuation
        QByteArray("\xFF\xFE"),                      // never in UTF-8
        QByteArray("a\0b", 3),                       // NUL inside
        QByteArray(64, 'x'),                         // the longest decoded here
        QByteArray(65, 'x'),                         // the shortest left to Qt
        QByteArray(32, 'x') + QByteArray("ä").repeated(16), // 64 bytes with umlauts
        QByteArray("ä").repeated(33),                // 66 bytes
        QByteArray(""),
    };
    for (const QByteArray &b : faelle)
        expectSameAsQt(b);
    expectSameAsQt(QByteArray()); // null bytes
    // Random bytes weighted to the lead and continuation bytes that decide the path.
    std::mt19937 zufall(75);
    const unsigned char bausteine[] = {'a', 'Z', ' ', 0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xC1, 0xC2,
                                       0xC3, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int i = 0; i < 20000; ++i) {
        QByteArray b;
        const int laenge = int(zufall() % 70);
        for (int j = 0; j < laenge; ++j)
            b.append(char(bausteine[zufall() % sizeof bausteine]));
        expectSameAsQt(b);
    }
}

// The table's strings are Qt's for every text of one or two bytes, and stay as they are when a copy changes.
TEST(TextFromUtf8, SharedShortTextsAreQtsStrings)
{
    int abweichend = 0;
    const auto vergleichen = [&](const char *p, qsizetype n) {
        const QString ours = sharedTextFromUtf8(p, n), qt = QString::fromUtf8(p, n);
        if (ours != qt || ours.isNull() != qt.isNull())
            ADD_FAILURE() << QByteArray(p, n).toHex(' ').toStdString() << " (" << ++abweichend << ")";
    };
    for (int a = 0; a < 256; ++a) {
        const char eins[] = {char(a)};
        vergleichen(eins, 1);
        for (int b = 0; b < 256; ++b) {
            const char zwei[] = {char(a), char(b)};
            vergleichen(zwei, 2);
        }
    }
    vergleichen("", 0);
    vergleichen(nullptr, 0);
    vergleichen("15x", 3);
    QString s = sharedTextFromUtf8("AT", 2);
    s += QLatin1Char('X');
    s[0] = QLatin1Char('B');
    EXPECT_EQ(s, QStringLiteral("BTX"));
    EXPECT_EQ(sharedTextFromUtf8("AT", 2), QStringLiteral("AT"));
}

class TextValuesTest : public dbtest::BackendTest
{
};

// Texts of every UTF-8 shape come back from a data set's open as they were written.
TEST_P(TextValuesTest, TextsOfEveryShapeReadBackThroughAnOpen)
{
    exec(QStringLiteral("CREATE TABLE Texte (ID INT NOT NULL PRIMARY KEY, Kurz VARCHAR(100), Lang TEXT)"));
    const QList<QVariant> texte = {
        QStringLiteral("Jürgen"),
        QStringLiteral("ÄÖÜäöüß"),
        QStringLiteral("€ 12,50"),
        QStringLiteral("Ayşe 😀"),
        QString(),                       // NULL
        QStringLiteral(""),              // empty
        QString(64, QChar(u'x')),
        QString(40, QChar(0x00E4)),      // 80 bytes of umlauts
        QStringLiteral("x") + QString(31, QChar(0x00FC)), // 63 bytes
    };
    int id = 0;
    for (const QVariant &t : texte) {
        ++id;
        exec(QStringLiteral("INSERT INTO Texte (ID, Kurz, Lang) VALUES (?, ?, ?)"),
             {id, t.toString().isNull() ? QVariant() : t, t.toString().isNull() ? QVariant() : t});
    }
    Query q(&conn());
    q.setSql(QStringLiteral("SELECT ID, Kurz, Lang FROM Texte ORDER BY ID"));
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    ASSERT_EQ(q.recordCount(), texte.size());
    for (const QVariant &t : texte) {
        SCOPED_TRACE(q.recNo());
        for (const char *spalte : {"Kurz", "Lang"}) {
            Field *f = q.fieldByName(QString::fromLatin1(spalte));
            const bool null = t.toString().isNull();
            EXPECT_EQ(f->isNull(), null);
            EXPECT_EQ(f->asString(), t.toString());
            if (!null)
                EXPECT_EQ(f->value().typeId(), QMetaType::QString);
        }
        q.next();
    }
}

// storedText() gives what text() gives, for text columns of every declaration and for the others.
TEST_P(TextValuesTest, StoredTextsAreThoseOfText)
{
    // On SQLite a column declared STRING has no text affinity: it keeps numbers as numbers.
    const QString frei = conn().kind() == DriverKind::SQLite ? QStringLiteral("STRING") : QStringLiteral("TEXT");
    exec(QStringLiteral("CREATE TABLE Gemischt (ID INT NOT NULL PRIMARY KEY, Kurz VARCHAR(10), Lang TEXT, "
                        "Zahl INT, Komma DOUBLE, Frei %1)")
             .arg(frei));
    const QVariantList zeilen[] = {
        {1, QStringLiteral("GK"), QStringLiteral("Jürgen"), 12, 2.5, QStringLiteral("a")},
        {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {3, QStringLiteral(""), QStringLiteral(""), 0, 0.0, QStringLiteral("")},
        {4, 12, 1.5, -7, 1e20, 1e20}, // numbers into text columns
        {5, QStringLiteral("+"), QString(70, QChar(0x00FC)), 1, 0.1, 0.1 + 0.2},
    };
    for (const QVariantList &z : zeilen)
        exec(QStringLiteral("INSERT INTO Gemischt (ID, Kurz, Lang, Zahl, Komma, Frei) VALUES (?, ?, ?, ?, ?, ?)"), z);
    auto st = conn().prepare(QStringLiteral(
        "SELECT ID, Kurz, Lang, Zahl, Komma, Frei, Kurz || 'x' AS Ausdruck FROM Gemischt ORDER BY ID"));
    ASSERT_TRUE(st && st->exec());
    int zeile = 0;
    while (st->next()) {
        for (int i = 0; i < st->columnCount(); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << zeile << " column " << i);
            const QString erwartet = st->text(i), gelesen = st->storedText(i);
            EXPECT_EQ(gelesen, erwartet);
            EXPECT_EQ(gelesen.isNull(), erwartet.isNull());
        }
        ++zeile;
    }
    EXPECT_EQ(zeile, 5);
}

// integer() answers where value() holds an integer of an integer column, with the same number, and
// leaves every other value to value().
TEST_P(TextValuesTest, IntegersReadWithoutTheVariantAreThoseOfValue)
{
    exec(QStringLiteral("CREATE TABLE Zahlen (ID INT NOT NULL PRIMARY KEY, Klein SMALLINT, Gross BIGINT, "
                        "Kurz VARCHAR(10), Komma DOUBLE)"));
    const QVariantList zeilen[] = {
        {1, 7, qlonglong(1) << 40, QStringLiteral("12"), 2.0},
        {2, QVariant(), QVariant(), QVariant(), QVariant()},
        {3, -32768, -(qlonglong(1) << 40), QStringLiteral("x"), -0.5},
        {4, 0, 2147483647LL + 1, QStringLiteral(""), 1e20},
    };
    for (const QVariantList &z : zeilen)
        exec(QStringLiteral("INSERT INTO Zahlen (ID, Klein, Gross, Kurz, Komma) VALUES (?, ?, ?, ?, ?)"), z);
    auto st = conn().prepare(QStringLiteral("SELECT ID, Klein, Gross, Kurz, Komma FROM Zahlen ORDER BY ID"));
    ASSERT_TRUE(st && st->exec());
    int zeile = 0;
    while (st->next()) {
        for (int i = 0; i < st->columnCount(); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << zeile << " column " << i);
            const QVariant v = st->value(i);
            const bool ganz = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
            qint64 n = -99;
            if (st->integer(i, n)) {
                EXPECT_TRUE(ganz) << v.typeName();
                EXPECT_EQ(n, v.toLongLong());
            } else {
                EXPECT_EQ(n, -99);
                EXPECT_TRUE(!ganz || conn().kind() != DriverKind::SQLite) << "SQLite answers every integer";
            }
        }
        ++zeile;
    }
    EXPECT_EQ(zeile, 4);
    qint64 n = 0;
    EXPECT_FALSE(st->integer(0, n)) << "past the last row";
}

INSTANTIATE_TEST_SUITE_P(Backends, TextValuesTest, testing::Values(Backend::SQLite, Backend::MariaDB),
                         dbtest::backendName);

} // namespace
