/*
 * Checks that FachgruppenFarbenSetzen carries colours from an ini text into the fg_farbe column of
 * DM_REST's table, finding rows by kuerzel and returning how many it coloured.
 */
#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/fachgruppenfarben.h"

using namespace rest;

TEST(FachgruppenFarben, ColoursOnlyPositiveNumbersOfKnownWholeNumberKeys)
{
    CreateDM_REST();
    db::MemTable *t = DM_REST->mtblFachgruppen;
    // idHistorie, bezeichner, id, kuerzel, text, gueltigVon, gueltigBis, sortierung, schluessel, fg_farbe
    ASSERT_TRUE(t->loadRows({{1, "FG", 1, "10", "Sprachen", 0, 0, 1, 1, 0},
                             {2, "FG", 2, "20", "Mathematik", 0, 0, 2, 2, 0},
                             {3, "FG", 3, "30", "Kunst", 0, 0, 3, 3, 7}}));
    // Only 10=255 counts: 10=99 stands outside [Farben], 0 and -4 are not positive, no row has the
    // kuerzel 40, and abc and rot are no whole numbers.
    const QString ini = QStringLiteral("[Allgemein]\r\n10=99\r\n[Farben]\r\n10=255\r\n20=0\r\n30=-4\r\n"
                                       "40=123\r\nabc=5\r\n20=rot\r\n");
    EXPECT_EQ(FachgruppenFarbenSetzen(ini), 1);
    auto colourOf = [&](const char *kuerzel) {
        return t->lookup(QStringLiteral("kuerzel"), QString::fromLatin1(kuerzel), QStringLiteral("fg_farbe"))
            .toInt();
    };
    EXPECT_EQ(colourOf("10"), 255);
    EXPECT_EQ(colourOf("20"), 0);
    EXPECT_EQ(colourOf("30"), 7);
    // Without a [Farben] section nothing is set, and colours from an earlier call stay.
    EXPECT_EQ(FachgruppenFarbenSetzen(QStringLiteral("[Andere]\r\n10=1\r\n")), 0);
    EXPECT_EQ(colourOf("10"), 255);
    FreeDM_REST();
}
