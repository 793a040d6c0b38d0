// The address addition and the reset fields of the personal-data pages on a real school database.

#include "core/db/field.h"
#include "students/personaldatenzusatz.h"
#include "students/tests/schuelertestsupport.h"

using schuelertest::SchuelerTest;
using namespace personaldaten;

// Each test starts on an open student list placed on student 1.
class PersonaldatenZusatz : public SchuelerTest
{
protected:
    void SetUp() override
    {
        SchuelerTest::SetUp();
        // A skip or fatal failure in the base only ends the base function, so it has to be asked
        // for here before the list is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        listeAuf(1);
    }
    // Reads the column with its own query, so an edit that was never posted does not show. NULL
    // becomes "<null>" to tell it from empty text.
    QString gespeichert()
    {
        const QVariant v = wert(QStringLiteral("select HausNrZusatz from Schueler where ID=1"));
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
};

TEST_P(PersonaldatenZusatz, AddressAdditionIsPostedOnlyWhenChangedWithRight12)
{
    struct Fall
    {
        const char *name;
        QString text;
        bool recht12;
        TZusatzErgebnis ergebnis;
        const char *danach;
    };
    // The cases run in order on the same row: "same text" is unchanged only because "new text"
    // stored Hinterhaus before it, and "emptied" must end as NULL, not as an empty string.
    const Fall faelle[] = {
        {"without right 12", QStringLiteral("Hinterhaus"), false, TZusatzErgebnis::Unveraendert, "<null>"},
        {"new text", QStringLiteral("Hinterhaus"), true, TZusatzErgebnis::Gespeichert, "Hinterhaus"},
        {"same text", QStringLiteral("Hinterhaus"), true, TZusatzErgebnis::Unveraendert, "Hinterhaus"},
        {"emptied", QString(), true, TZusatzErgebnis::Gespeichert, "<null>"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(HausNrZusatzSetzen(*liste(), f.text, f.recht12), f.ergebnis);
        EXPECT_EQ(liste()->state(), db::DatasetState::Browse);
        EXPECT_EQ(gespeichert(), QString::fromLatin1(f.danach));
    }
}

TEST_P(PersonaldatenZusatz, ResetFieldStaysInEditAndNeedsRight12)
{
    // The value must be in the table before the list is opened again, since the checks below read
    // it from there.
    ASSERT_TRUE(exec(QStringLiteral("update Schueler set LSVersetzung='03' where ID=1")));
    listeAuf(1);
    EXPECT_FALSE(FeldInBearbeitungSetzen(*liste(), QStringLiteral("LSVersetzung"), QString(), false));
    EXPECT_EQ(liste()->state(), db::DatasetState::Browse);
    EXPECT_EQ(F("LSVersetzung")->asString(), QStringLiteral("03"));
    // With the right given, only the unknown field name can cause this refusal.
    EXPECT_FALSE(FeldInBearbeitungSetzen(*liste(), QStringLiteral("KeinFeld"), QString(), true));
    EXPECT_TRUE(FeldInBearbeitungSetzen(*liste(), QStringLiteral("LSVersetzung"), QString(), true));
    EXPECT_EQ(liste()->state(), db::DatasetState::Edit);
    EXPECT_TRUE(F("LSVersetzung")->isNull());
    // nothing posted by itself
    liste()->cancel();
    // Posting is left to the caller: cancel() drops the cleared field and the table still holds
    // 03.
    EXPECT_EQ(wert(QStringLiteral("select LSVersetzung from Schueler where ID=1")).toString(),
              QStringLiteral("03"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PersonaldatenZusatz,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);
