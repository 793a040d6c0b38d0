/*
 * Tests the registry that makes catalogue objects by class name, runs a set-up registered for a
 * class and finds objects by their own name. Its entries outlast a single test, so the second test
 * takes back what it registers.
 */
#include <gtest/gtest.h>

#include "core/tableobjects/katalogklassen.h"
#include "core/tableobjects/schluesselobjekt.h"

namespace {

class TProbeKatalog : public TSchluesselObjekt
{
public:
    // The field name marks objects that came through this constructor.
    explicit TProbeKatalog(db::Query *query) : TSchluesselObjekt(query) { SchluesselFeldname = "Probe"; }
};
TESSIL_KATALOG_KLASSE(TProbeKatalog);

TEST(KatalogKlassen, MakesRegisteredClassesAndFallsBackToThePlainObject)
{
    ASSERT_TRUE(KatalogKlasseRegistriert(QStringLiteral("TProbeKatalog")));
    auto probe = KatalogObjektErzeugen(QStringLiteral("TProbeKatalog"), nullptr);
    auto *typed = dynamic_cast<TProbeKatalog *>(probe.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->SchluesselFeldname, QStringLiteral("Probe"));

    EXPECT_FALSE(KatalogKlasseRegistriert(QStringLiteral("TUnbekannt")));
    auto plain = KatalogObjektErzeugen(QStringLiteral("TUnbekannt"), nullptr);
    ASSERT_NE(plain, nullptr);
    // typeid demands exactly TBasisObjekt; a dynamic_cast would also accept a derived class.
    EXPECT_EQ(typeid(*plain), typeid(TBasisObjekt));
}

TEST(KatalogKlassen, RunsTheClassSetUpAndFindsObjectsByName)
{
    int eingerichtet = 0;
    KatalogEinrichtungRegistrieren(QStringLiteral("TProbeKatalog"), [&](TBasisObjekt &) { ++eingerichtet; });
    auto probe = KatalogObjektErzeugen(QStringLiteral("TProbeKatalog"), nullptr);
    EXPECT_TRUE(KatalogObjektEinrichten(QStringLiteral("TProbeKatalog"), *probe));
    // No set-up is registered under this name, so the count stays at 1.
    EXPECT_FALSE(KatalogObjektEinrichten(QStringLiteral("TBasisObjekt"), *probe));
    EXPECT_EQ(eingerichtet, 1);
    // The set-up captures a local variable by reference and must be gone before the test returns.
    KatalogEinrichtungRegistrieren(QStringLiteral("TProbeKatalog"), {});

    KatalogObjektSetzen(QStringLiteral("ProbeObjekt"), probe.get());
    EXPECT_EQ(KatalogObjektAls<TProbeKatalog>(QStringLiteral("ProbeObjekt")), probe.get());
    // Lookup by a base class works too.
    EXPECT_EQ(KatalogObjektAls<TSchluesselObjekt>(QStringLiteral("ProbeObjekt")), probe.get());
    KatalogObjektSetzen(QStringLiteral("ProbeObjekt"), nullptr);
    EXPECT_EQ(KatalogObjekt(QStringLiteral("ProbeObjekt")), nullptr);
}

} // namespace
