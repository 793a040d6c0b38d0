// An absence typed on the section page and not yet saved when the office moves on to the next
// student: a complete one is stored with its section, an untouched new row goes, and one that
// cannot be stored keeps the list on the student with what was typed.

#include "core/db/field.h"
#include "students/dm2.h"
#include "students/schuelerlernabschnitt.h"
#include "students/tests/schuelertestsupport.h"

using schuelertest::SchuelerTest;

namespace {

class FehlzeitenWechsel : public SchuelerTest
{
protected:
    db::Query *fehlzeiten() { return DM2->qryFehlStunden; }
    void setzen(const char *feld, const QVariant &wert)
    {
        fehlzeiten()->fieldByName(QString::fromLatin1(feld))->setValue(wert);
    }
};

TEST_P(FehlzeitenWechsel, APendingAbsenceIsKeptWhenTheListMovesOn)
{
    struct Fall
    {
        const char *name;
        QVariant datum;
        QVariant stunden;
        int gespeichert; // rows of the section afterwards
        qint64 danach;   // the student the list stands on
        bool gefragt;    // the absence's own message came
    };
    const Fall faelle[] = {
        {"complete", QDate(2026, 9, 14), 2, 1, 2, false},
        {"untouched", QVariant(), QVariant(), 0, 2, false},
        {"without hours", QDate(2026, 9, 15), QVariant(), 0, 1, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        exec("DELETE FROM SchuelerFehlstunden");
        AktSchueler->setSichtbareDetails({sdAbschnitt, sdFehlzeiten});
        listeAuf(1);
        ASSERT_TRUE(fehlzeiten()->isActive());
        ASSERT_TRUE(fehlzeiten()->insert());
        if (f.datum.isValid())
            setzen("Datum", f.datum);
        if (f.stunden.isValid())
            setzen("FehlStd", f.stunden);
        gefragt.clear();
        liste()->locate(QStringLiteral("ID"), 2);
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerFehlstunden where Abschnitt_ID=10")),
                  f.gespeichert);
        EXPECT_EQ(F("ID")->asLargeInt(), f.danach);
        EXPECT_EQ(!gefragt.isEmpty(), f.gefragt) << gefragt.join(u'|').toStdString();
        if (f.danach == 1) {
            // what was typed stands, to be completed
            EXPECT_EQ(fehlzeiten()->state(), db::DatasetState::Insert);
            EXPECT_EQ(fehlzeiten()->fieldByName(QStringLiteral("Datum"))->value().toDate(), f.datum.toDate());
            fehlzeiten()->cancel();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FehlzeitenWechsel,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);

} // namespace
