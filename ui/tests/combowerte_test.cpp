// Finding a stored value in a pick list: the same entry as QComboBox::findData, also after the
// list's entries change.

#include <QComboBox>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "ui/combowerte.h"

namespace {

// The number 17 comes as int, 64-bit integer, text and double, the code in two spellings of its
// letter, and both an empty text and an invalid variant are asked for. These are the places where
// comparing variants of different types could part from findData.
const QVariant kWerte[] = {17,
                           qlonglong(17),
                           qlonglong(4),
                           99,
                           QStringLiteral("G9"),
                           QStringLiteral("g9"),
                           QStringLiteral("17"),
                           QString(),
                           QVariant(),
                           17.0};

// findData on the same box is the yardstick, so no positions are written down here. With
// duplicates both have to name the same entry.
void allePruefen(QComboBox &combo, const char *wann)
{
    for (const QVariant &w : kWerte)
        EXPECT_EQ(ui::findeWert(&combo, w), combo.findData(w)) << wann << ": " << w.toString().toStdString()
                                                               << " (" << w.typeName() << ")";
}

TEST(ComboWerte, FindsTheEntryFindDataFindsWhileTheListChanges)
{
    const struct
    {
        const char *liste;
        QList<QVariant> werte;
    } listen[] = {
        {"keys", {qlonglong(17), qlonglong(4), qlonglong(17), 99}},
        {"codes", {QStringLiteral("G8"), QStringLiteral("G9"), QStringLiteral("17"), QStringLiteral("G9")}},
        {"keys and codes", {qlonglong(17), QStringLiteral("17"), QStringLiteral("G9")}},
        {"fractions", {1.5, 17.0}},
    };
    for (const auto &l : listen) {
        SCOPED_TRACE(l.liste);
        QComboBox combo;
        combo.addItem(QString(), QVariant()); // the empty first entry of every pick list
        for (const QVariant &w : l.werte)
            combo.addItem(w.toString(), w);
        allePruefen(combo, "filled");
        // Entry 0 is the empty one, so this takes the first value away. In "keys" 17 stood at 1
        // and 3; with 4 moved up to 1 it is now found at 2.
        combo.removeItem(1);
        allePruefen(combo, "an entry removed");
        // Puts a duplicate ahead of its twin: in "keys" 99 is now at 1 as well as at the end, and
        // 1 is the answer.
        combo.insertItem(1, QStringLiteral("neu"), l.werte.last());
        allePruefen(combo, "an entry inserted");
        // Changes a value while the number of entries stays the same. In "keys" position 2 turns
        // from 4 into 17, ahead of the 17 at 3, so a remembered position would be wrong.
        combo.setItemData(2, l.werte.first());
        allePruefen(combo, "a value changed");
        combo.clear();
        allePruefen(combo, "emptied");
        combo.addItem(QStringLiteral("x"), l.werte.first());
        allePruefen(combo, "filled again");
    }
    // The positions follow the list's own entries.
    QComboBox combo;
    combo.addItem(QString(), QVariant());
    combo.addItem(QStringLiteral("5a"), qlonglong(17));
    EXPECT_EQ(ui::findeWert(&combo, 17), 1);
    combo.insertItem(1, QStringLiteral("5b"), qlonglong(18));
    EXPECT_EQ(ui::findeWert(&combo, 17), 2);
    // Swaps the whole model under the box; the position must now come from the new one, where 17
    // stands at 0 and not at 2.
    auto *model = new QStandardItemModel(&combo);
    model->appendRow(new QStandardItem(QStringLiteral("x")));
    // Qt::UserRole is the role addItem and findData use by default, so the value has to be stored
    // there to be found.
    model->item(0)->setData(qlonglong(17), Qt::UserRole);
    combo.setModel(model);
    EXPECT_EQ(ui::findeWert(&combo, 17), 0);
}

} // namespace
