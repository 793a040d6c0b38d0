#include <QCoreApplication>
#include <optional>

#include "core/db/connection.h"
#include "core/tableobjects/loeschklammer.h"
#include "core/tableobjects/tests/tableobjecttestsupport.h"

namespace {

class LoeschKlammerTest : public tabletest::TableObjectTest
{
};

// A delete with its hanging rows stands when the clamp is closed after the row's delete; taken
// back, or never closed (the row's delete refused), nothing of it stays. Inside a caller's
// transaction the clamp opens nothing and the caller decides.
TEST_P(LoeschKlammerTest, TheDeleteStandsOnlyWhenTheClampIsClosed)
{
    enum class Ende { Schliessen, Verwerfen, NieGeschlossen, InDerTransaktionDesAufrufers };
    const struct
    {
        const char *was;
        Ende ende;
        int bleiben;
    } faelle[] = {
        {"closed", Ende::Schliessen, 0},
        {"taken back", Ende::Verwerfen, 2},
        {"never closed", Ende::NieGeschlossen, 2},
        {"in the caller's transaction, rolled back by it", Ende::InDerTransaktionDesAufrufers, 2},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.was);
        exec(QStringLiteral("DELETE FROM K_Vermerkart"));
        exec(QStringLiteral("INSERT INTO K_Vermerkart (ID, Bezeichnung) VALUES (1, 'A'), (2, 'B')"));
        std::optional<db::Transaction> aufrufer;
        if (f.ende == Ende::InDerTransaktionDesAufrufers)
            aufrufer.emplace(conn());
        TLoeschKlammer klammer;
        klammer.Oeffnen(conn());
        exec(QStringLiteral("DELETE FROM K_Vermerkart"));
        if (f.ende == Ende::Schliessen)
            EXPECT_TRUE(klammer.Schliessen());
        else if (f.ende == Ende::Verwerfen)
            klammer.Verwerfen();
        QCoreApplication::processEvents();
        if (f.ende == Ende::InDerTransaktionDesAufrufers) {
            EXPECT_TRUE(klammer.Schliessen());
            EXPECT_TRUE(conn().inTransaction());
            aufrufer.reset();
        }
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM K_Vermerkart")).toInt(), f.bleiben);
    }
}

TABLEOBJECT_BACKENDS(LoeschKlammerTest);

} // namespace
