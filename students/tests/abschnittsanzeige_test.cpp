#include <gtest/gtest.h>

#include "students/abschnittsanzeige.h"

using abschnittsanzeige::KompetenzStufenText;

TEST(KompetenzStufen, LegendFromTheLevelTexts)
{
    const QStringList voll{QStringLiteral("#sicher#"), QStringLiteral("über#wiegend"),
                           QStringLiteral("teilweise"), QStringLiteral("kaum"), QStringLiteral("nicht")};
    struct Fall
    {
        const char *name;
        QStringList texte;
        bool stufe5;
        QString erwartet;
    };
    const Fall faelle[] = {
        {"four levels, marks removed", voll, false,
         QStringLiteral("1: sicher, 2: überwiegend, 3: teilweise, 4: kaum")},
        {"five levels", voll, true,
         QStringLiteral("1: sicher, 2: überwiegend, 3: teilweise, 4: kaum, 5: nicht")},
        {"first text only marks: no legend", {QStringLiteral("##"), QStringLiteral("b")}, false, QString()},
        {"no levels at all", {}, true, QString()},
        {"missing later texts stay empty",
         {QStringLiteral("a")},
         false,
         QStringLiteral("1: a, 2: , 3: , 4: ")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(KompetenzStufenText(f.texte, f.stufe5), f.erwartet);
    }
}
