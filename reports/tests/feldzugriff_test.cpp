// The field cache of the calculated fields must not hand out fields of a data set that is gone,
// even when a new one takes its place in memory with fields of the same names.

#include <optional>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "reports/rechenfelder.h"

namespace {

void felder(db::MemTable &t)
{
    t.addField(QStringLiteral("Name"), db::FieldType::String, 40);
    t.addField(QStringLiteral("Ort"), db::FieldType::String, 40);
}

TEST(FeldZugriff, ADataSetMadeAtTheAddressOfAFreedOneGetsItsOwnFields)
{
    reports::FeldZugriff F;
    std::optional<db::MemTable> t;
    for (int runde = 0; runde < 20; ++runde) {
        t.emplace();
        felder(*t);
        ASSERT_EQ(F(*t, "Ort"), t->findField(QStringLiteral("Ort"))) << "round " << runde;
        ASSERT_EQ(F(*t, "Name"), t->findField(QStringLiteral("Name"))) << "round " << runde;
        t.reset();
    }
}

TEST(FeldZugriff, NewFieldsOfTheSameDataSetAreFound)
{
    reports::FeldZugriff F;
    db::MemTable t;
    felder(t);
    const quint64 vorher = t.fieldsStamp();
    EXPECT_NE(F(t, "Ort"), nullptr);
    t.clearFields();
    EXPECT_NE(t.fieldsStamp(), vorher);
    t.addField(QStringLiteral("Ort"), db::FieldType::String, 40);
    EXPECT_EQ(F(t, "Ort"), t.findField(QStringLiteral("Ort")));
    EXPECT_EQ(F(t, "Name"), nullptr);
}

} // namespace
