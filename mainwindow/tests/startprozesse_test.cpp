#include <QScopeGuard>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/util/messagedialog.h"
#include "mainwindow/startprozesse.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "students/tests/schuelertestsupport.h"

namespace {

using namespace mainwindow;

// A fresh school database file per test; the students are added by the tests that need them.
class StartProzesse : public testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<dbtest::TestDatabase>(dbtest::Backend::SQLite);
        QString skip;
        // GoogleTest calls TearDown even after a skip or a failed assertion here. programmDialoge
        // is then still empty, so nothing gets registered or removed.
        if (!db->open(&skip))
            GTEST_SKIP() << skip.toStdString();
        QString error;
        ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(db->conn, ovrak::SqlDialect::SQLite, &error))
            << error.toStdString();
        // Collects the texts instead of opening a dialog that would wait for a user. The handler
        // captures this fixture, so TearDown has to remove it before the fixture is destroyed.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return 0;
        });
        // A name without a registered dialog is stored with an empty function; TearDown tells by
        // this whether to register the old dialog again or to remove the name.
        for (const char *name : {DlgTessilExperte, DlgWiedervorlage})
            programmDialoge.emplace_back(QString::fromLatin1(name), StartDialogHolen(QString::fromLatin1(name)));
    }
    void TearDown() override
    {
        util::SetMessageDialogHandler({});
        // the tests' stand-ins go, the program's own dialogs come back for the tests after these
        for (const auto &[name, dialog] : programmDialoge) {
            if (dialog)
                StartDialogRegistrieren(name, dialog);
            else
                StartDialogEntfernen(name);
        }
    }
    int zeilen() { return db->conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Tessil_Verwaltung")).toInt(); }

    std::unique_ptr<dbtest::TestDatabase> db;
    QStringList meldungen;
    std::vector<std::pair<QString, TStartDialog>> programmDialoge;
};

TEST(StartRegeln, MontagsProzesse)
{
    // Both the setting and a Monday are needed. The Sunday guards against counting the week from
    // the wrong day.
    struct Case
    {
        QDate tag;
        bool einstellung;
        bool faellig;
    };
    const Case cases[] = {{QDate(2026, 12, 14), true, true},   // Monday
                          {QDate(2026, 12, 14), false, false}, // setting off
                          {QDate(2026, 12, 15), true, false},  // Tuesday
                          {QDate(2026, 12, 20), true, false}}; // Sunday
    for (const Case &c : cases)
        EXPECT_EQ(MontagsProzesseFaellig(c.einstellung, c.tag), c.faellig) << c.tag.toString().toStdString();
}

TEST(StartRegeln, EinmalProTag)
{
    const QDate heute(2026, 12, 16);
    struct Case
    {
        bool beimStart;
        int schueler;
        QDateTime zuletzt;
        bool faellig;
    };
    // Calendar days count, not 24 hours: a run on 15 December at 23:59 is due again on the 16th,
    // one at 00:01 on the 16th is not. A null time means no run so far and is due. Without
    // students a start is not due, while the last case runs despite having no students and a run
    // at 7:00 the same day.
    const Case cases[] = {
        {true, 5, QDateTime(), true},
        {true, 5, QDateTime(QDate(2026, 12, 15), QTime(23, 59)), true},
        {true, 5, QDateTime(heute, QTime(0, 1)), false},
        {true, 0, QDateTime(), false},
        {false, 0, QDateTime(heute, QTime(7, 0)), true}, // the tools action always runs
    };
    for (const Case &c : cases)
        EXPECT_EQ(AutoProzesseFaellig(c.beimStart, c.schueler, c.zuletzt, heute), c.faellig)
            << c.beimStart << " " << c.schueler << " " << c.zuletzt.toString().toStdString();
}

TEST(StartRegeln, PruefungenJeSchulform)
{
    EXPECT_FALSE(VolljaehrigkeitPruefen(sfG));
    EXPECT_FALSE(VolljaehrigkeitPruefen(sfBA));
    EXPECT_TRUE(VolljaehrigkeitPruefen(sfGY));
    // For sfGY the second flag matters only when the first is true: true/false skips the check,
    // true/true and false/false run it. sfBK is refused even with the first flag false.
    EXPECT_FALSE(SchulpflichtPruefenBeimLauf(sfBK, false, true));
    EXPECT_FALSE(SchulpflichtPruefenBeimLauf(sfGY, true, false));
    EXPECT_TRUE(SchulpflichtPruefenBeimLauf(sfGY, true, true));
    EXPECT_TRUE(SchulpflichtPruefenBeimLauf(sfGY, false, false));
}

TEST(StartRegeln, FehlendeAbschnitteFreigeben)
{
    // 16 Dec 2026 lies in 2026/27, first half of two.
    const QDate heute(2026, 12, 16);
    struct Case
    {
        int jahr, abschnitt;
        bool frei;
    };
    // Later is not simply free: 2026/2 follows today's 2026/1 and is refused, while 2027/1 is
    // allowed. 2025/2 lies behind and is refused too.
    const Case cases[] = {{2027, 1, true}, {2026, 1, true}, {2026, 2, false}, {2025, 2, false}};
    for (const Case &c : cases)
        EXPECT_EQ(FehlendeAbschnitteFreigeben(c.jahr, c.abschnitt, 2, heute), c.frei)
            << c.jahr << "/" << c.abschnitt;
}

TEST_F(StartProzesse, VerwaltungAufEineZeile)
{
    // Empty, then two rows: each time one row with a GUID.
    for (int vorher : {0, 2}) {
        // The row left by the first pass is still there, so in the second pass the call meets it
        // together with x0 and x1 and must bring three rows down to one.
        for (int i = 0; i < vorher; ++i)
            ASSERT_TRUE(db->conn.execute(QStringLiteral("INSERT INTO Tessil_Verwaltung (GU_ID) VALUES (?)"),
                                         {QStringLiteral("x%1").arg(i)}));
        TVerwaltungsZeile z;
        ASSERT_TRUE(VerwaltungsZeileSicherstellen(db->conn, z));
        EXPECT_EQ(zeilen(), 1) << vorher;
        // The opening brace tells a real GUID from the inserted x0 and x1, so neither of these may
        // survive as the school's identifier.
        EXPECT_TRUE(z.GU_ID.startsWith(QLatin1Char('{'))) << z.GU_ID.toStdString();
        EXPECT_EQ(db->conn.scalar(QStringLiteral("SELECT GU_ID FROM Tessil_Verwaltung")).toString(), z.GU_ID);
    }
}

TEST_F(StartProzesse, LaufUndZeitstempel)
{
    int gerufen = 0;
    TAutoProzesse p;
    // All three steps share one counter: the comma expression counts the call and then returns 0.
    p.Volljaehrigkeit = p.Schulpflicht = p.Schuljahr = [&]() { return ++gerufen, 0; };
    const QDateTime montag(QDate(2026, 12, 14), QTime(8, 0));
    TAutoProzessEingabe ein{true, sfGY, true, montag};

    // No students: nothing runs, the empty time is still written, and the missing GUID.
    ASSERT_TRUE(db->conn.execute(QStringLiteral("INSERT INTO Tessil_Verwaltung (DatenGeprueft) VALUES (?)"),
                                 {QStringLiteral("+")}));
    TAutoProzessErgebnis erg = AutomatischeProzesseAusfuehren(db->conn, ein, p);
    ASSERT_TRUE(erg.Ok) << erg.Fehler.toStdString();
    EXPECT_FALSE(erg.Gelaufen);
    EXPECT_EQ(gerufen, 0);
    EXPECT_FALSE(db->conn.scalar(QStringLiteral("SELECT GU_ID FROM Tessil_Verwaltung")).toString().isEmpty());
    EXPECT_EQ(db->conn.scalar(QStringLiteral("SELECT AutoBerechnung FROM Tessil_Verwaltung")).toDateTime(),
              montag);

    // With a student on the next Monday all three run; a second start that day runs none.
    ASSERT_TRUE(db->conn.execute(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (?, ?)"),
                                 {1, QStringLiteral("Muster")}));
    // A week later, not the same day: the first run has already stamped this Monday, and the
    // compulsory-schooling check needs a Monday when the setting is on.
    ein.Jetzt = montag.addDays(7);
    erg = AutomatischeProzesseAusfuehren(db->conn, ein, p);
    EXPECT_TRUE(erg.Gelaufen);
    EXPECT_EQ(erg.Schritte,
              QStringList({QStringLiteral("Überprüfe Volljährigkeit"),
                           QStringLiteral("Überprüfe Schulpflicht"), QStringLiteral("Überprüfe Schuljahr")}));
    EXPECT_EQ(gerufen, 3);
    // One hour later, at 9:00 on 21 December, nothing is due, and the stamp must stay at 8:00.
    ein.Jetzt = montag.addDays(7).addSecs(3600);
    erg = AutomatischeProzesseAusfuehren(db->conn, ein, p);
    EXPECT_FALSE(erg.Gelaufen);
    EXPECT_EQ(db->conn.scalar(QStringLiteral("SELECT AutoBerechnung FROM Tessil_Verwaltung")).toDateTime(),
              montag.addDays(7));
    EXPECT_EQ(zeilen(), 1);
}

TEST_F(StartProzesse, DialogRegistry)
{
    // Unregistered: skipped, so the setup counts as failed and nothing is marked.
    ASSERT_TRUE(db->conn.execute(QStringLiteral("INSERT INTO Tessil_Verwaltung (DatenGeprueft) VALUES (?)"),
                                 {QStringLiteral("-")}));
    // the program's own resubmission list is set aside for the test and put back
    const QString liste = QString::fromLatin1(DlgWiedervorlage);
    const TStartDialog programm = StartDialogHolen(liste);
    auto zurueck = qScopeGuard([&] {
        if (programm)
            StartDialogRegistrieren(liste, programm);
    });
    StartDialogEntfernen(liste);
    // Starts as true, so that the false expected below can only have been written by the call.
    bool registriert = true;
    EXPECT_FALSE(StartDialogAufrufen(QString::fromLatin1(DlgWiedervorlage), {}, &registriert));
    EXPECT_FALSE(registriert);
    EXPECT_FALSE(SchuleEinrichten(db->conn));
    EXPECT_EQ(meldungen.size(), 1);

    int wiedervorlage = 0;
    StartDialogRegistrieren(QString::fromLatin1(DlgWiedervorlage),
                            [&](const QVariantMap &) { return ++wiedervorlage, true; });
    // Only the call with true may open the list, hence a count of 1 after two calls.
    WiedervorlageBeiStartZeigen(false);
    WiedervorlageBeiStartZeigen(true);
    EXPECT_EQ(wiedervorlage, 1);

    // With this dialog answering true the setup succeeds, and the mark changes from the "-"
    // inserted above to "+".
    StartDialogRegistrieren(QString::fromLatin1(DlgTessilExperte), [](const QVariantMap &) { return true; });
    EXPECT_TRUE(SchuleEinrichten(db->conn));
    EXPECT_EQ(db->conn.scalar(QStringLiteral("SELECT DatenGeprueft FROM Tessil_Verwaltung")).toString(),
              QStringLiteral("+"));
}

// The run with the real student object: the adult is marked, the object leaves automatic mode.
class StartProzesseSchueler : public schuelertest::SchuelerTest
{
};

TEST_P(StartProzesseSchueler, PruefungenDesSchuelerObjekts)
{
    // Turns 18 exactly on the day of the run, the first day on which the student counts as an
    // adult.
    exec("UPDATE Schueler SET Geburtsdatum='2008-12-16' WHERE ID=1");
    const QDate heute(2026, 12, 16);
    TAutoProzesse p = AutoProzesseFuer(*AktSchueler, heute);
    bool automatikImLauf = false;
    // A copy, taken before the member is replaced: the wrapper calls the real check through it,
    // and calling p.Volljaehrigkeit instead would make it call itself without end. The wrapper is
    // there to see the Automatic flag during the run, since it is off again afterwards.
    const auto volljaehrig = p.Volljaehrigkeit;
    p.Volljaehrigkeit = [&]() {
        automatikImLauf = AktSchueler->Automatic;
        return volljaehrig();
    };
    const TAutoProzessErgebnis erg =
        AutomatischeProzesseAusfuehren(conn(), {false, sfGY, false, QDateTime(heute, QTime(9, 0))}, p);
    ASSERT_TRUE(erg.Ok) << erg.Fehler.toStdString();
    EXPECT_TRUE(automatikImLauf);
    EXPECT_FALSE(AktSchueler->Automatic);
    EXPECT_EQ(wert(QStringLiteral("SELECT Volljaehrig FROM Schueler WHERE ID=1")).toString(),
              QStringLiteral("+"));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Tessil_Verwaltung")), 1);
}

// Without this line the parameterised test would not run at all; it uses SQLite only, so it needs
// no database server.
INSTANTIATE_TEST_SUITE_P(Kinds, StartProzesseSchueler, testing::Values(dm1test::Kind::SQLite),
                         dm1test::kindName);

} // namespace
