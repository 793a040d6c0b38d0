/*
 * Checks the helpers that copy the current record from one data set to another and those that look
 * values up in a second table, all on in-memory tables. SetUp leaves the target with one posted
 * row and the source in a new record not yet posted. The copy tests fill that record, put the
 * target into edit, copy, and read the result from the target's fields without posting. The lookup
 * test builds its own two tables and does not use the fixture.
 */
#include <QDate>

#include <gtest/gtest.h>

#include "core/db/datasetutils.h"
#include "core/db/memtable.h"
#include "core/db/sqlutils.h"

namespace {

using db::FieldType;

// Both tables share six fields of equal type; Status, Name and Zaehler differ in type or size, so
// a copy has to convert, shorten or leave out their values.
class CopyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The expected dates assume this day: 2030-01-01 is copied, while 2026-01-01 plus 3651
        // days, which is 2035-12-31, lies past the upper bound.
        initSqlUtils(QDate(2026, 1, 1));
        for (db::MemTable *t : {&source, &target}) {
            t->addField(QStringLiteral("ID"), FieldType::Integer);
            t->addField(QStringLiteral("GU_ID"), FieldType::String, 40);
            t->addField(QStringLiteral("Geburtsdatum"), FieldType::Date);
            t->addField(QStringLiteral("Bemerkung"), FieldType::WideMemo);
            t->addField(QStringLiteral("Schnitt"), FieldType::Float);
            t->addField(QStringLiteral("Beginn"), FieldType::Time);
        }
        source.addField(QStringLiteral("Status"), FieldType::String, 1); // flags "+" and "-"
        target.addField(QStringLiteral("Status"), FieldType::Integer);
        source.addField(QStringLiteral("Name"), FieldType::String, 80);
        target.addField(QStringLiteral("Name"), FieldType::String, 40);
        source.addField(QStringLiteral("Zaehler"), FieldType::Integer);
        target.addField(QStringLiteral("Zaehler"), FieldType::AutoInc);
        ASSERT_TRUE(source.open());
        ASSERT_TRUE(target.open());
        // The values of this row tell a skipped field from a copied one: 99, {ziel} and 7 must
        // survive wherever a copy leaves the field alone.
        ASSERT_TRUE(target.append());
        set(target, "ID", 99);
        set(target, "GU_ID", QStringLiteral("{ziel}"));
        set(target, "Status", 5);
        set(target, "Geburtsdatum", QDate(2000, 1, 1));
        set(target, "Zaehler", 7);
        ASSERT_TRUE(target.post());
        ASSERT_TRUE(source.append());
    }
    // A failed assertion ends only this helper, not the test that called it; the field name in the
    // message shows which assignment it was.
    void set(db::MemTable &t, const char *field, const QVariant &v)
    {
        ASSERT_TRUE(t.fieldByName(QString::fromLatin1(field))->setValue(v)) << field;
    }
    QVariant get(const char *field) { return target.fieldByName(QString::fromLatin1(field))->value(); }

    db::MemTable source, target;
};

TEST_F(CopyTest, ExclusionListTypesAndBoundsFollowTheTargetField)
{
    // Two blanks and 80 letters make 82 characters. The 40 letters expected below show that the
    // blanks go before the text is cut to the target's size; cutting first would leave only 38
    // letters.
    const QString longName = QStringLiteral("  ") + QString(80, u'Ä');
    set(source, "ID", 1);
    set(source, "GU_ID", QStringLiteral("{quelle}"));
    set(source, "Status", QStringLiteral("+"));
    set(source, "Geburtsdatum", QDate(1910, 5, 1)); // before the lower copy bound
    set(source, "Bemerkung", QStringLiteral("  Ærø ∑ 😀 Straße  "));
    set(source, "Schnitt", 2.5);
    set(source, "Beginn", QTime(7, 45));
    set(source, "Name", longName);
    set(source, "Zaehler", 1);
    ASSERT_TRUE(target.edit());
    // The list is in lower case with a blank after the semicolon, yet has to match ID and GU_ID.
    CopyRecordFields(&source, &target, QStringLiteral("id; gu_id"));
    EXPECT_EQ(get("ID").toInt(), 99);
    EXPECT_EQ(get("GU_ID").toString(), QStringLiteral("{ziel}"));
    EXPECT_EQ(get("Status").toInt(), 1);
    EXPECT_EQ(get("Geburtsdatum").toDate(), QDate(2000, 1, 1));
    EXPECT_EQ(get("Bemerkung").toString(), QStringLiteral("Ærø ∑ 😀 Straße")); // Unicode kept
    EXPECT_EQ(get("Schnitt").toDouble(), 2.5);
    EXPECT_EQ(get("Beginn").toTime(), QTime(7, 45));
    EXPECT_EQ(get("Name").toString(), QString(40, u'Ä'));
    EXPECT_EQ(get("Zaehler").toInt(), 7); // auto-increment never copied
}

TEST_F(CopyTest, NullsEmptyTextsAndIncludeList)
{
    set(source, "Status", QStringLiteral("-"));
    set(source, "Geburtsdatum", QDate(2030, 1, 1));
    set(source, "Bemerkung", QStringLiteral("   "));
    set(source, "GU_ID", QStringLiteral("{neu}"));
    ASSERT_TRUE(target.edit());
    CopyRecordFields(&source, &target, {}, QStringLiteral("Status;Geburtsdatum;Bemerkung;ID"));
    EXPECT_EQ(get("Status").toInt(), 0);
    EXPECT_EQ(get("Geburtsdatum").toDate(), QDate(2030, 1, 1));
    // Three blanks trim to an empty text, which arrives as NULL.
    EXPECT_TRUE(get("Bemerkung").isNull());
    EXPECT_EQ(get("ID").toInt(), 99);                             // NULL never overwrites a number
    EXPECT_EQ(get("GU_ID").toString(), QStringLiteral("{ziel}")); // not in the include list

    set(source, "Geburtsdatum", QDate(2026, 1, 1).addDays(3651)); // after the upper bound
    // The target is still in edit from the copy above. Without lists GU_ID is copied too, and the
    // date out of range leaves 2030-01-01 in place.
    CopyRecord(&source, &target);
    EXPECT_EQ(get("Geburtsdatum").toDate(), QDate(2030, 1, 1));
    EXPECT_EQ(get("GU_ID").toString(), QStringLiteral("{neu}"));
}

TEST(Lookups, ByIdByKeyAndIntoCalculatedFields)
{
    db::MemTable faecher;
    faecher.addField(QStringLiteral("ID"), FieldType::Integer);
    faecher.addField(QStringLiteral("Kuerzel"), FieldType::String, 10);
    faecher.addField(QStringLiteral("Stunden"), FieldType::String, 10);
    ASSERT_TRUE(faecher.open());
    const QList<QVariantList> rows{{1, "D", "4"}, {2, "M", "vier"}, {3, "E", "3"}};
    for (const QVariantList &r : rows) {
        ASSERT_TRUE(faecher.append());
        for (int i = 0; i < 3; ++i)
            faecher.field(i)->setValue(r[i]);
        ASSERT_TRUE(faecher.post());
    }
    EXPECT_EQ(LookupFieldByID(2, &faecher, QStringLiteral("ID"), QStringLiteral("Kuerzel")),
              QStringLiteral("M"));
    EXPECT_EQ(LookupFieldByID(9, &faecher, QStringLiteral("ID"), QStringLiteral("Kuerzel")), QString());
    // An unknown key field gives an empty text, just as an ID without a row does.
    EXPECT_EQ(LookupFieldByID(1, &faecher, QStringLiteral("Fehlt"), QStringLiteral("Kuerzel")), QString());
    EXPECT_EQ(
        LookupFieldByKey(QStringLiteral("E"), &faecher, QStringLiteral("Kuerzel"), QStringLiteral("ID")),
        QStringLiteral("3"));

    db::MemTable noten;
    noten.addField(QStringLiteral("Fach_ID"), FieldType::Integer);
    noten.addField(QStringLiteral("Fach"), FieldType::String, 10);
    noten.addField(QStringLiteral("FachName"), FieldType::String, 10, db::FieldKind::Calculated);
    noten.addField(QStringLiteral("Stunden"), FieldType::Integer, 0, db::FieldKind::Calculated);
    // The lambda holds faecher by reference, so faecher is declared first and outlives noten. The
    // two lookups use different keys: the number Fach_ID against ID, and the text Fach against
    // Kuerzel.
    noten.onCalcFields = [&](db::Dataset &ds) {
        GetLookupResult(&ds, QStringLiteral("FachName"), QStringLiteral("Fach_ID"), &faecher,
                        QStringLiteral("ID"), QStringLiteral("Kuerzel"), 0);
        GetLookupResult(&ds, QStringLiteral("Stunden"), QStringLiteral("Fach"), &faecher,
                        QStringLiteral("Kuerzel"), QStringLiteral("Stunden"), 2);
    };
    ASSERT_TRUE(noten.open());
    // The first row mixes its keys: Fach_ID 3 finds E, while Fach D finds the text "4", read as
    // the number 4.
    for (const QVariantList &r : QList<QVariantList>{{3, "D"}, {2, "M"}}) {
        ASSERT_TRUE(noten.append());
        noten.field(0)->setValue(r[0]);
        noten.field(1)->setValue(r[1]);
        ASSERT_TRUE(noten.post());
    }
    ASSERT_TRUE(noten.first());
    EXPECT_EQ(noten.fieldByName(QStringLiteral("FachName"))->asString(), QStringLiteral("E"));
    EXPECT_EQ(noten.fieldByName(QStringLiteral("Stunden"))->asInteger(), 4);
    ASSERT_TRUE(noten.next());
    EXPECT_EQ(noten.fieldByName(QStringLiteral("FachName"))->asString(), QStringLiteral("M"));
    EXPECT_EQ(noten.fieldByName(QStringLiteral("Stunden"))->asInteger(),
              2); // "vier" is no number: the default
}

} // namespace
