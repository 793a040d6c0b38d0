#include <QObject>
#include <QStringList>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/wechselarbeit.h"

// Outside a student change the work runs at once; inside, each owner's kind of work runs once at
// the outermost end with its last form, unless the owner did it meanwhile or is gone.
TEST(WechselArbeit, HeldUntilTheOutermostEndOncePerOwnerAndKind)
{
    QObject seite, andere;
    auto weg = std::make_unique<QObject>();
    QStringList lauf;
    const auto arbeit = [&](const char *text) {
        return [&lauf, text] { lauf << QString::fromLatin1(text); };
    };

    TWechselArbeit::tun(&seite, "Regel", arbeit("sofort"));
    EXPECT_EQ(lauf, QStringList{QStringLiteral("sofort")});
    lauf.clear();
    {
        const TWechselArbeit::Klammer wechsel;
        TWechselArbeit::tun(&seite, "Regel", arbeit("Regel 1"));
        {
            const TWechselArbeit::Klammer innen;
            TWechselArbeit::tun(&seite, "Regel", arbeit("Regel 2"));
            TWechselArbeit::tun(&seite, "Fuss", arbeit("Fuss"));
            TWechselArbeit::tun(&andere, "Regel", arbeit("andere"));
            TWechselArbeit::tun(weg.get(), "Regel", arbeit("weg"));
        }
        EXPECT_TRUE(lauf.isEmpty()) << "an inner end does nothing";
        EXPECT_TRUE(TWechselArbeit::laeuft());
        TWechselArbeit::erledigt(&seite, "Fuss"); // the page showed it meanwhile
        weg.reset();
    }
    EXPECT_FALSE(TWechselArbeit::laeuft());
    EXPECT_EQ(lauf, (QStringList{QStringLiteral("Regel 2"), QStringLiteral("andere")}));

    // work held again after the owner did it runs again; what the end's work starts runs at once
    lauf.clear();
    {
        const TWechselArbeit::Klammer wechsel;
        TWechselArbeit::tun(&seite, "Regel", arbeit("vorher"));
        TWechselArbeit::erledigt(&seite, "Regel");
        TWechselArbeit::tun(&seite, "Regel", [&] {
            lauf << QStringLiteral("danach");
            TWechselArbeit::tun(&andere, "Fuss", arbeit("darin"));
        });
    }
    EXPECT_EQ(lauf, (QStringList{QStringLiteral("danach"), QStringLiteral("darin")}));
}
