// "Suchen" of the student page on the signed-in demo school: a found student who is in the list
// is shown without touching the selection the office made; one outside it is brought in only when
// the user agrees.

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schnellfilter.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "selection/schuelersuche.h"

using namespace sessiontest;

namespace {

// Compared word for word with the recorded message, so a change of the program's wording has to be
// made here as well.
const QString kFrage =
    QStringLiteral("Schüler ist in aktueller Auswahl nicht enthalten. Soll die Auswahl angepasst werden?");

// Signs in to a small demo school and plays the user. A test sets antwort and calls suchen, which
// stores the student in gefunden and triggers the action; the handlers set up in SetUp read both
// fields at the moment a dialog appears.
class SuchAktion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrak::DemoOptions klein;
        klein.students = 12;
        DEMO_AUFBAUEN(demo, klein);
        sitzung = std::make_unique<DemoAnmeldung>(demo);
        // Captures the fixture and not the value, so a test can change its answer after signing
        // in.
        sitzung->meldungAntwort = [this](const QString &) { return antwort; };
        // Answers the student search only; for other dialogs the empty optional says that this
        // handler has no answer.
        sitzung->weitere = [this](const ui::ModalRequest &r) -> std::optional<QVariant> {
            auto *suche = qobject_cast<TFrm_SchuelerSuchen *>(r.dialog);
            if (!suche)
                return std::nullopt;
            // the row the user takes
            suche->fSchueler_ID = int(gefunden);
            // The status is read from the database when the dialog appears, so a status changed by
            // the test beforehand is the one reported.
            suche->FStatus =
                sql().scalar(QStringLiteral("select Status from Schueler where ID=?"), {gefunden}).toInt();
            suche->FGeloescht = QStringLiteral("-");
            return int(QDialog::Accepted);
        };
        ASSERT_TRUE(sitzung->starten()) << sitzung->meldungen.join(u'|').toStdString();
        liste = sitzung->fenster().SchuelerListe();
        ASSERT_TRUE(liste);
    }
    // Ends the session while the demo school and the fields its handlers read still exist. liste
    // must not be used after this.
    void TearDown() override { sitzung.reset(); }

    // The office's own selection: the active and the external students.
    void auswahlTreffen()
    {
        // Works on a copy, so the ticks take effect only once it is set back. The search is then
        // released and started, in that order.
        TSchnellfilterAuswahl a = liste->SchnellfilterAuswahl();
        for (TStatusEintrag &s : a.Stati)
            s.Angehakt = s.Nummer == 2 || s.Nummer == 6;
        liste->setSchnellfilterAuswahl(a);
        liste->SucheFreigeben();
        liste->btnStArtSearchClick();
    }
    // Gives the ticked status numbers in the order of the list, which is why the tests can compare
    // with {2, 6}.
    QList<int> angehakt() const
    {
        QList<int> out;
        for (const TStatusEintrag &s : liste->SchnellfilterAuswahl().Stati)
            if (s.Angehakt)
                out << s.Nummer;
        return out;
    }
    // gefunden has to be set before the trigger, since the dialog handler reads it. Clearing the
    // messages leaves only those of this search, and the pending events are worked off before the
    // caller checks anything.
    void suchen(qint64 id)
    {
        gefunden = id;
        sitzung->meldungen.clear();
        for (QAction *a : sitzung->fenster().findChildren<QAction *>())
            if (a->objectName() == QLatin1String("Act_SchuelerEd_Search"))
                a->trigger();
        QApplication::processEvents();
    }
    // the signed-in program's own connection
    static db::Connection &sql() { return *DM1->connection(); }
    // The record the student query stands on, which tells whether a search moved to another
    // student.
    qint64 aktuelleID() const { return DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asLargeInt(); }

    DemoSitzung demo;
    std::unique_ptr<DemoAnmeldung> sitzung;
    // Not owned; fetched from the session's window in SetUp.
    TSchuelerListe *liste = nullptr;
    qint64 gefunden = 0;
    int antwort = ui::mrNo;
};

TEST_F(SuchAktion, AStudentOfTheListIsShownAndTheSelectionStays)
{
    auswahlTreffen();
    const qint64 zweiter = sql()
                               .scalar(QStringLiteral("select max(ID) from Schueler where Status=2 and "
                                                      "Geloescht='-'"))
                               .toLongLong();
    // max(ID) over no rows is null and reads as 0, so this stops a run on unsuitable demo data.
    ASSERT_GT(zweiter, 0);
    suchen(zweiter);
    EXPECT_TRUE(sitzung->meldungen.isEmpty()) << sitzung->meldungen.join(u'|').toStdString();
    EXPECT_EQ(angehakt(), (QList<int>{2, 6}));
    EXPECT_EQ(aktuelleID(), zweiter);
}

TEST_F(SuchAktion, AStudentOutsideTheListIsBroughtInOnlyWhenTheUserAgrees)
{
    const qint64 abgang = sql()
                              .scalar(QStringLiteral("select min(ID) from Schueler where Status=2 and "
                                                     "Geloescht='-'"))
                              .toLongLong();
    ASSERT_GT(abgang, 0);
    // Done before the selection is applied in the loop: status 9 is not among the ticked 2 and 6,
    // so the student falls outside the list.
    ASSERT_TRUE(sql().execute(QStringLiteral("update Schueler set Status=9 where ID=?"), {abgang}));
    struct Fall
    {
        int antwort;
        QList<int> danach;
        bool gezeigt;
    };
    // After No the ticks stay at 2 and 6 and the record stays put. After Yes only status 9 is
    // ticked and the student found is current.
    for (const Fall &f : {Fall{ui::mrNo, {2, 6}, false}, Fall{ui::mrYes, {9}, true}}) {
        SCOPED_TRACE(f.antwort);
        auswahlTreffen();
        // Taken after the selection is applied, as that may itself move the current record.
        const qint64 vorher = aktuelleID();
        antwort = f.antwort;
        suchen(abgang);
        EXPECT_EQ(sitzung->meldungen, QStringList{kFrage});
        EXPECT_EQ(angehakt(), f.danach);
        EXPECT_EQ(aktuelleID(), f.gezeigt ? abgang : vorher);
    }
}

} // namespace
