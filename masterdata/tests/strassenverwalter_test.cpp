/*
 * Checks how address lines are split into street and house number, and how the street and
 * subject-property services are created and freed. The splitting test runs through a table of
 * lines with their expected parts. The services are reached through accessors that hand out one
 * shared instance, so a test that uses them directly also frees it. The last test takes the two
 * services' entries from the global start registry and runs them in a registry of its own, which
 * keeps the other modules out of it.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "core/util/startmodules.h"
#include "masterdata/facheigenschaften.h"
#include "masterdata/strassenverwalter.h"

namespace {

TEST(StrassenVerwalter, SplitsAddressLinesIntoStreetAndHouseNumber)
{
    struct Fall
    {
        const char *zeile;
        const char *strasse;
        const char *hausNr;
    };
    // A number splits off after a blank or a dot: "Hauptstr.12" works, while "Hauptstrasse12"
    // leaves both parts empty. The 17 in "Straße des 17. Juni 4" stays in the street because more
    // words follow it. Blanks inside the number go, so "3 - 5" becomes "3-5".
    const Fall faelle[] = {
        {"Hauptstraße 12", "Hauptstraße", "12"},
        {"Hauptstr.12", "Hauptstr.", "12"},
        {"Hauptstr. 12 a", "Hauptstr.", "12a"},
        {"Am Bahnhof 3 - 5", "Am Bahnhof", "3-5"},
        {"Straße des 17. Juni 4", "Straße des 17. Juni", "4"},
        {"Marktplatz", "Marktplatz", ""},
        {"Hauptstrasse12", "", ""},
        {"", "", ""},
        {"   ", "", ""},
        {"Lange  Straße   7", "Lange Straße", "7"},
        {"Kirchweg 5 #", "Kirchweg", "5#"},
    };
    TStrassenVerwalter verwalter;
    for (const Fall &f : faelle) {
        // Both start as "alt", so the cases that expect empty text prove that the outputs are
        // overwritten.
        QString strasse = QStringLiteral("alt"), hausNr = QStringLiteral("alt");
        verwalter.StrasseHausnrTrennen(QString::fromUtf8(f.zeile), strasse, hausNr);
        EXPECT_EQ(strasse, QString::fromUtf8(f.strasse)) << f.zeile;
        EXPECT_EQ(hausNr, QString::fromUtf8(f.hausNr)) << f.zeile;
    }
}

TEST(StrassenVerwalter, OneInstancePerSessionMadeOnFirstUse)
{
    TStrassenVerwalter *erste = StrassenVerwalter();
    EXPECT_EQ(StrassenVerwalter(), erste);
    StrassenVerwalterFreigeben();
    // Compared with null and not with erste, because a new object may get the address of the freed
    // one.
    EXPECT_NE(StrassenVerwalter(), nullptr);
    StrassenVerwalterFreigeben();
}

} // namespace

namespace {

// Both services are start modules in their places of the start order.
TEST(StammdatenStartModule, StreetsAndSubjectPropertiesAreMadeAtStartAndFreedAtTheEnd)
{
    for (const char *name : {"Unit_Strassen", "uFachEinstellungen"}) {
        const auto modules = util::startModuleRegistry().modules(util::StartPhase::ModuleInit);
        const auto it = std::find_if(modules.begin(), modules.end(), [&](const auto &e) {
            return e.slot && QLatin1String(e.slot->name) == QLatin1String(name);
        });
        ASSERT_NE(it, modules.end()) << name;
        ASSERT_TRUE(it->create && it->destroy) << name;
    }
    util::StartModuleRegistry eigene;
    const auto alle = util::startModuleRegistry().modules(util::StartPhase::ModuleInit);
    for (const auto &e : alle) {
        const QLatin1String name(e.slot->name);
        if (name == QLatin1String("Unit_Strassen") || name == QLatin1String("uFachEinstellungen")) {
            ASSERT_TRUE(eigene.add(name, e.create, e.destroy));
        }
    }
    {
        util::StartModules start(eigene);
        start.create(util::StartPhase::ModuleInit);
        // The creation order is checked too: uFachEinstellungen comes before Unit_Strassen.
        EXPECT_EQ(start.created(),
                  (QStringList{QStringLiteral("uFachEinstellungen"), QStringLiteral("Unit_Strassen")}));
        TFachEigenschaften *fe = FachEigenschaften();
        TStrassenVerwalter *sv = StrassenVerwalter();
        // Running the same phase again must keep the existing instances, hence the comparison of
        // pointers.
        start.create(util::StartPhase::ModuleInit);
        EXPECT_EQ(FachEigenschaften(), fe);
        EXPECT_EQ(StrassenVerwalter(), sv);
    }
}

} // namespace
