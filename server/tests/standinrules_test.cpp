// The stand-in examination rules the server delivers: every regulation with an upper-school
// examination has them, and the SELECT rules run on a real school database of both kinds.

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/cataloguedata.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// EXPECT instead of ASSERT, as ASSERT needs a void function. If the list cannot be had, the array
// is empty and the lookups of the tests fail in turn.
QJsonArray ruleRows()
{
    const CatalogueData data{QString()};
    QByteArray bytes;
    EXPECT_TRUE(data.list(QStringLiteral("tessil3/abiturinfos"), bytes));
    return QJsonDocument::fromJson(bytes).array();
}

// Returns the text of the first row whose four fields all match, case included. A missing row and
// an empty text both give an empty string, so callers test isEmpty.
QString ruleText(const QJsonArray &rows, const char *family, const char *regulation, const char *group,
                 const char *key)
{
    for (const QJsonValue &v : rows) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("Bedingung")).toString() == QLatin1String(family) &&
            o.value(QLatin1String("PrfOrdnung")).toString() == QLatin1String(regulation) &&
            o.value(QLatin1String("AbiFach")).toString() == QLatin1String(group) &&
            o.value(QLatin1String("AbiInfoKrz")).toString() == QLatin1String(key))
            return o.value(QLatin1String("AbiInfoText")).toString();
    }
    return {};
}

// Runs a SELECT rule as the examination objects do (line 1 the statement with the student in
// place of the first "%0", bound here; line 2 the type; line 3 the column or the conditions).
QVariant runRule(db::Connection &c, const QString &text, int studentId)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 3) << text.toStdString();
    if (lines.size() != 3)
        return {};
    QString sql = lines[0];
    const qsizetype at = sql.indexOf(QLatin1String("%0"));
    EXPECT_GE(at, 0) << text.toStdString();
    sql.replace(at, 2, QStringLiteral("?"));
    db::ResultSet rs;
    EXPECT_TRUE(c.select(sql, rs, {studentId})) << c.lastErrorText().toStdString() << "\n"
                                                << sql.toStdString();
    // No row gives an invalid QVariant, which the caller's toInt reads as 0.
    if (rs.rows.isEmpty())
        return {};
    if (lines[1] == QLatin1String("Number"))
        return rs.rows.first().value(rs.indexOf(lines[2]));
    EXPECT_EQ(lines[1], QStringLiteral("Boolean"));
    // One condition that holds is enough. With A="+";B="+" and a row where A is "-" and B is "+",
    // hits is 1 and the result 1. The quotes are removed before the comparison, and rows after the
    // first are not looked at.
    int hits = 0;
    for (const QString &condition : lines[2].split(QLatin1Char(';'))) {
        const QString column = condition.section(QLatin1Char('='), 0, 0);
        const QString value = condition.section(QLatin1Char('='), 1).remove(QLatin1Char('"'));
        if (rs.rows.first().value(rs.indexOf(column)).toString() == value)
            ++hits;
    }
    return hits > 0 ? 1 : 0;
}

// Writes known course rows and compares each rule's result with a fixed figure. It inserts the IDs
// 1 to 4 itself, so it expects a school that does not hold them yet. A failed ASSERT ends this
// function, not the calling test.
void expectRulesRun(db::Connection &c)
{
    // Two Abitur subjects and one course without points: an advanced course whose Q2.1 is not
    // marked and holds an attest, and a basic course marked in three half-years. The fourth row
    // is another student's.
    const QString insert = QStringLiteral(
        "INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, AbiFach, AbiErgebnis, KursartAllg, P12_1, P12_2, "
        "P13_1, P13_2, R12_1, R12_2, R13_1, R13_2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The values follow the column order of the insert: ID, student, subject, result, course kind,
    // then four points and the four marks for the same half-years.
    const QList<QVariantList> abiRows = {
        {1, 1, "1", 40, "LK", "12", "11", "AT", "09", "+", "+", "-", "+"},
        {2, 1, "3", 30, "GK", "08", "07", "10", "09", "+", "-", "+", "+"},
        {3, 1, "", QVariant(), "GK", "", "", "", "", "", "", "", ""},
        {4, 2, "1", 45, "LK", "15", "15", "15", "15", "+", "+", "+", "+"},
    };
    for (const QVariantList &row : abiRows)
        ASSERT_TRUE(c.execute(insert, row)) << c.lastErrorText().toStdString();

    const QJsonArray rows = ruleRows();
    const struct
    {
        // group is compared with AbiFach of the rule row, not of the student's row. SummeGesErg is
        // 40 + 30 = 70; the other student's 45 would make it 115. Student 1 has no row for subject
        // 4, so 0 is expected there.
        const char *group, *key;
        int expected;
    } cases[] = {
        {"L", "ZulBerSumme", 64}, // (12 + 11 + 9) twice
        {"G", "ZulBerSumme", 27}, // 8 + 10 + 9, the course without points adds nothing
        {"3", "AnzahlMarkiertOK", 1}, {"4", "AnzahlMarkiertOK", 0}, {"A", "AnzKurseMinPKt", 2},
        {"A", "AnzLKurseMinPKt", 1},  {"A", "SummeGesErg", 70},
    };
    for (const char *regulation : {"APO-GOSt(C)10/G9", "APO-WBK10-KL"})
        for (const auto &rule : cases) {
            const QString text = ruleText(rows, "ABI", regulation, rule.group, rule.key);
            ASSERT_FALSE(text.isEmpty()) << regulation << " " << rule.key;
            EXPECT_EQ(runRule(c, text, 1).toInt(), rule.expected)
                << regulation << " " << rule.key << " " << rule.group;
        }
}

} // namespace

// Checks that the texts exist, without running them: for each of the six regulations 8 FHR
// lookups, 15 and 16 by group, and 11 for group A, which makes 50, and 300 over the six.
TEST(StandInRules, EveryUpperSchoolRegulationHasTheRulesTheExaminationObjectsLookUp)
{
    const QJsonArray rows = ruleRows();
    QSet<QString> regulations;
    for (const QJsonValue &v : rows)
        regulations.insert(v.toObject().value(QLatin1String("PrfOrdnung")).toString());
    for (const char *regulation : {"APO-GOSt(C)10/G9", "APO-GOSt(B)10/G8", "APO-GOSt(C)10", "APO-WBK10-KL",
                                   "APO-WBK10-AG", "APO-BK-15/D-BAB"}) {
        // Adds the regulation to each failure message of this round, as the checks below print no
        // more than key and group.
        SCOPED_TRACE(regulation);
        EXPECT_TRUE(regulations.contains(QString::fromLatin1(regulation)));
        for (const char *key :
             {"AnzRelKurse", "AnzDefKurse", "AnzDefOK", "ZulEntscheidung", "GesPunktZahl", "GesNote"})
            EXPECT_FALSE(ruleText(rows, "FHR", regulation, "A", key).isEmpty()) << key;
        EXPECT_FALSE(ruleText(rows, "FHR", regulation, "G", "ZulBerSumme").isEmpty());
        EXPECT_FALSE(ruleText(rows, "FHR", regulation, "L", "ZulBerSumme").isEmpty());
        for (const char *group : {"1", "2", "3", "4", "S"})
            for (const char *key : {"ZulBer", "DSBer", "JG_DefizitBer"})
                EXPECT_FALSE(ruleText(rows, "ABI", regulation, group, key).isEmpty()) << key << " " << group;
        for (const char *group : {"1", "2", "3", "4"})
            for (const char *family : {"ABI", "BLL"})
                for (const char *key : {"ZwStand", "GesErg"})
                    EXPECT_FALSE(ruleText(rows, family, regulation, group, key).isEmpty())
                        << family << " " << key << " " << group;
        // The key is written ZulEntscheIDung here and ZulEntscheidung in the FHR list above.
        // ruleText compares case, so each spelling must match the data.
        for (const char *key :
             {"AnzRelKurse", "AnzDefKurse", "ZulEntscheIDung", "AnzKurseMinPKt", "AnzLKurseMinPKt",
              "SummeGesErg", "PruefBest", "GesPunktZahl", "GesNote", "Notensprung", "AbiFInZulBer"})
            EXPECT_FALSE(ruleText(rows, "ABI", regulation, "A", key).isEmpty()) << key;
    }
    // The loader turns the characters backslash and n into a blank; a SELECT rule separates its
    // three lines with real line breaks, which stay.
    for (const QJsonValue &v : rows) {
        const QString text = v.toObject().value(QLatin1String("AbiInfoText")).toString();
        if (text.startsWith(QLatin1String("SELECT"))) {
            EXPECT_FALSE(text.contains(QLatin1String("\\n"))) << text.toStdString();
            // Two line breaks make the three lines that runRule splits into statement, type and
            // column or conditions.
            EXPECT_EQ(text.count(QLatin1Char('\n')), 2) << text.toStdString();
        }
    }
}

// The directory is declared before the connection and so destroyed after it: the connection is
// gone before the database file is deleted.
TEST(StandInRules, SelectRulesRunOnSqlite)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath(QStringLiteral("schule.sqlite")), &error))
        << error.toStdString();
    expectRulesRun(c);
}

// Runs the same rows and figures on the second kind of database, as a statement that one accepts
// may fail on the other. Without a configured server the test counts as skipped, not failed. The
// schema object is declared first and so outlives the connection.
TEST(StandInRules, SelectRulesRunOnMariaDb)
{
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    db::Connection c;
    ASSERT_TRUE(maria.createSchool(c)) << maria.error().toStdString();
    expectRulesRun(c);
}
