#include <gtest/gtest.h>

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
    EXPECT_NE(StrassenVerwalter(), nullptr);
    StrassenVerwalterFreigeben();
}

} // namespace
