#include <QLabel>

#include <gtest/gtest.h>

#include "core/db/tests/dbtestsupport.h"
#include "groups/gruppenaktionsart.h"
#include "groups/gruppenlauf.h"
#include "groups/gruppenoperationen.h"
#include "groups/laufwartefenster.h"
#include "ui/waitwindow.h"

using dbtest::Backend;
using groups::TGruppenLauf;

namespace {

class GruppenLauf : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        QString grund;
        if (!tdb.open(&grund))
            GTEST_SKIP() << grund.toStdString();
        ASSERT_TRUE(con().execute(QStringLiteral("CREATE TABLE T (Schueler_ID INTEGER, Wert VARCHAR(10))")));
    }
    db::Connection &con() { return tdb.conn; }
    QList<qint64> zeilen()
    {
        db::ResultSet rs;
        EXPECT_TRUE(con().select(QStringLiteral("SELECT Schueler_ID FROM T ORDER BY Schueler_ID"), rs));
        QList<qint64> ids;
        for (const auto &r : rs.rows)
            ids << r.at(0).toLongLong();
        return ids;
    }
    // Writes two rows per student; student 2's second statement fails.
    QString schritt(qint64 id)
    {
        if (!con().execute(QStringLiteral("INSERT INTO T VALUES (?, 'a')"), {id}))
            return con().lastErrorText();
        const QString zweite = id == 2 ? QStringLiteral("INSERT INTO Fehlt VALUES (?)")
                                       : QStringLiteral("INSERT INTO T VALUES (?, 'b')");
        return con().execute(zweite, {id}) ? QString() : con().lastErrorText();
    }
    dbtest::TestDatabase tdb{GetParam()};
};

// A failing statement takes back only its own student's rows; the run goes on and names it.
TEST_P(GruppenLauf, FailingStudentRollsBackAloneAlsoInsideAnOpenTransaction)
{
    for (const bool aussen : {false, true}) {
        ASSERT_TRUE(con().execute(QStringLiteral("DELETE FROM T")));
        if (aussen) {
            ASSERT_TRUE(con().begin());
        }
        groups::TLaufErgebnis e;
        {
            TGruppenLauf lauf(con());
            lauf.setNamen([](qint64 id) { return QStringLiteral("Kind %1").arg(id); });
            EXPECT_TRUE(TGruppenLauf::laeuft());
            e = lauf.ueberSchueler({1, 2, 3}, [this](qint64 id) { return schritt(id); });
        }
        EXPECT_FALSE(TGruppenLauf::laeuft());
        if (aussen) {
            EXPECT_TRUE(con().inTransaction());
            ASSERT_TRUE(con().commit());
        }
        EXPECT_EQ(zeilen(), (QList<qint64>{1, 1, 3, 3})) << (aussen ? "savepoint" : "transaction");
        EXPECT_EQ(e.bearbeitet, 2);
        ASSERT_EQ(e.fehler.size(), 1);
        EXPECT_EQ(e.fehler.at(0).schuelerId, 2);
        EXPECT_TRUE(e.meldungsZeilen({}).at(0).startsWith(QStringLiteral("Kind 2: ")));
    }
}

TEST_P(GruppenLauf, CancelStopsBetweenStudents)
{
    // "Abbrechen" after n students: exactly those n stay written
    const struct
    {
        int nach;
        QList<qint64> zeilen;
    } faelle[] = {{0, {}}, {1, {1, 1}}, {2, {1, 1, 3, 3}}};
    for (const auto &f : faelle) {
        ASSERT_TRUE(con().execute(QStringLiteral("DELETE FROM T")));
        TGruppenLauf lauf(con());
        lauf.setFortschritt([&f](int erledigt, int) { return erledigt < f.nach; });
        const auto e = lauf.ueberSchueler({1, 3, 4}, [this](qint64 id) { return schritt(id); });
        EXPECT_TRUE(e.abgebrochen) << f.nach;
        EXPECT_EQ(e.bearbeitet, f.nach);
        EXPECT_EQ(zeilen(), f.zeilen) << f.nach;
        EXPECT_EQ(e.meldungsZeilen({QStringLiteral("Befund")}),
                  (QStringList{QStringLiteral("Befund"), QStringLiteral("Abbruch durch Benutzer")}));
    }
}

// A run that is one unit and is cancelled on the way leaves none of its rows; run to its end it
// leaves them all.
TEST_P(GruppenLauf, CancelInsideAUnitTakesBackAllOfIt)
{
    const struct
    {
        int nach; // students begun before "Abbrechen"; -1: never pressed
        QList<qint64> zeilen;
    } faelle[] = {{0, {}}, {1, {}}, {2, {}}, {-1, {1, 1, 3, 3, 4, 4}}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.nach);
        ASSERT_TRUE(con().execute(QStringLiteral("DELETE FROM T")));
        TGruppenLauf lauf(con());
        lauf.setFortschritt([&f](int erledigt, int) { return f.nach < 0 || erledigt < f.nach; });
        const QList<qint64> ids{1, 3, 4};
        int begonnen = 0;
        const auto e = lauf.alsEinheit([&]() -> QString {
            for (int i = 0; i < ids.size(); ++i) {
                if (!lauf.fortschritt(i, int(ids.size())))
                    return {};
                ++begonnen;
                if (const QString fehler = schritt(ids.at(i)); !fehler.isEmpty())
                    return fehler;
            }
            return {};
        });
        EXPECT_EQ(begonnen, f.nach < 0 ? 3 : f.nach);
        EXPECT_EQ(zeilen(), f.zeilen);
        EXPECT_EQ(e.abgebrochen, f.nach >= 0);
        EXPECT_TRUE(e.fehler.isEmpty());
        EXPECT_EQ(e.meldungsZeilen({}),
                  f.nach < 0
                      ? QStringList{}
                      : QStringList{QStringLiteral("Abbruch durch Benutzer; es wurde nichts geändert.")});
        EXPECT_FALSE(con().inTransaction());
    }
}

// The database server goes away during the run: the student at hand is rolled back and the run
// stops with one line for the students left, instead of failing each of them the same way.
TEST_P(GruppenLauf, WithoutTheDatabaseServerTheRunStopsAndNamesTheRest)
{
    if (GetParam() != Backend::MariaDB)
        GTEST_SKIP() << "only a database server goes away";
    db::Connection admin;
    ASSERT_TRUE(admin.open(tdb.params())) << admin.lastErrorText().toStdString();
    for (const bool aussen : {false, true}) {
        SCOPED_TRACE(aussen ? "inside a transaction" : "own transactions");
        ASSERT_TRUE(con().execute(QStringLiteral("DELETE FROM T")));
        if (aussen) {
            ASSERT_TRUE(con().begin());
        }
        int schritte = 0;
        int zuletzt = -1;
        TGruppenLauf lauf(con());
        lauf.setFortschritt([&](int erledigt, int) {
            zuletzt = erledigt;
            return true;
        });
        const auto e = lauf.ueberSchueler({1, 3, 4, 5, 6}, [&](qint64 id) {
            ++schritte;
            if (!con().execute(QStringLiteral("INSERT INTO T VALUES (?, 'a')"), {id}))
                return con().lastErrorText();
            if (id == 4) {
                const qint64 sitzung = con().scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
                admin.execute(QStringLiteral("KILL CONNECTION ?"), {sitzung});
            }
            return con().execute(QStringLiteral("INSERT INTO T VALUES (?, 'b')"), {id})
                       ? QString()
                       : con().lastErrorText();
        });
        if (aussen) {
            // the outer transaction went with the session; its owner rolls back
            EXPECT_FALSE(con().commit());
            EXPECT_TRUE(con().rollback());
        }
        EXPECT_EQ(schritte, 3);
        EXPECT_EQ(zuletzt, 5); // the bar is finished
        EXPECT_EQ(e.bearbeitet, 2);
        EXPECT_EQ(zeilen(), aussen ? QList<qint64>{} : (QList<qint64>{1, 1, 3, 3}));
        ASSERT_EQ(e.fehler.size(), 2);
        EXPECT_EQ(e.fehler.at(0).schuelerId, 4);
        EXPECT_TRUE(e.fehler.at(0).meldung.startsWith(QStringLiteral("Die Verbindung zum Datenbankserver")))
            << e.fehler.at(0).meldung.toStdString();
        EXPECT_TRUE(
            e.fehler.at(1).meldung.contains(QStringLiteral("die übrigen 2 Schüler wurden nicht bearbeitet")))
            << e.fehler.at(1).meldung.toStdString();
        EXPECT_FALSE(e.abgebrochen);
        // afterwards the connection works again
        EXPECT_TRUE(con().execute(QStringLiteral("INSERT INTO T VALUES (9, 'c')")))
            << con().lastErrorText().toStdString();
    }
}

// A run under a wait window moves that window's bar, not the main window's; afterwards the main
// window's bar is back.
TEST_P(GruppenLauf, WaitWindowTakesTheProgressWhileItLives)
{
    int hauptbalken = 0;
    TGruppenLauf::setStandardFortschritt([&](int, int) {
        ++hauptbalken;
        return true;
    });
    QStringList gesehen;
    {
        groups::TLaufWartefenster warten(QStringLiteral("Fehlende Abschnitte anlegen"));
        TGruppenLauf lauf(con());
        lauf.ueberSchueler({1, 3}, [&](qint64 id) {
            TfmWait *w = ui::waitWindow();
            gesehen << (w && w->isVisible()
                            ? w->Label1->text() + QStringLiteral(" %1%").arg(ui::waitWindowPercent())
                            : QString());
            return schritt(id);
        });
        EXPECT_EQ(ui::waitWindowPercent(), 100);
    }
    EXPECT_EQ(gesehen, (QStringList{QStringLiteral("Fehlende Abschnitte anlegen 0%"),
                                    QStringLiteral("Fehlende Abschnitte anlegen 50%")}));
    EXPECT_EQ(hauptbalken, 0);
    EXPECT_EQ(ui::waitWindow(), nullptr);
    {
        TGruppenLauf lauf(con());
        lauf.ueberSchueler({4}, [this](qint64 id) { return schritt(id); });
    }
    EXPECT_EQ(hauptbalken, 2);
    TGruppenLauf::setStandardFortschritt({});
}

TEST_P(GruppenLauf, OneStatementOperationIsAllOrNothing)
{
    TGruppenLauf lauf(con());
    auto e = lauf.alsEinheit([this] { return schritt(2); });
    EXPECT_EQ(e.fehler.size(), 1);
    EXPECT_TRUE(zeilen().isEmpty());
    e = lauf.alsEinheit([this] { return schritt(5); });
    EXPECT_TRUE(e.fehler.isEmpty());
    EXPECT_EQ(zeilen(), (QList<qint64>{5, 5}));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, GruppenLauf, testing::Values(Backend::SQLite, Backend::MariaDB),
                         dbtest::backendName);

TEST(GruppenAktionsArt, NamesRoundTripOverAllSixtyKinds)
{
    for (int i = 0; i < groups::GruppenAktionsArtAnzahl; ++i) {
        const auto art = static_cast<groups::TGruppenAktionsArt>(i);
        EXPECT_EQ(groups::GruppenAktionsArtAusName(groups::GruppenAktionsArtName(art).toLower()), art);
    }
    EXPECT_EQ(groups::GruppenAktionsArtName(groups::TGruppenAktionsArt::gaThemaProjektkurs),
              QStringLiteral("gaThemaProjektkurs"));
    EXPECT_FALSE(groups::GruppenAktionsArtAusName(QStringLiteral("gaGibtEsNicht")));
}

} // namespace

namespace {

groups::TLaufErgebnis zaehle(groups::TGruppenAufruf &aufruf)
{
    groups::TLaufErgebnis e;
    e.bearbeitet = int(aufruf.erlaubteLD.size());
    return e;
}
TESSIL_GRUPPEN_OPERATION(gaStdTafelPruefenPrepare, zaehle);

TEST(GruppenOperationen, RegisteredByKind)
{
    EXPECT_EQ(groups::GruppenOperation(groups::TGruppenAktionsArt::gaAufnahmeBestaetigungSetzen), nullptr);
    const auto *op = groups::GruppenOperation(groups::TGruppenAktionsArt::gaStdTafelPruefenPrepare);
    ASSERT_NE(op, nullptr);
    db::Connection con;
    TGruppenLauf lauf(con);
    groups::TGruppenAufruf aufruf{lauf, {1, 2}, {}, {2}, 0, {}};
    EXPECT_EQ((*op)(aufruf).bearbeitet, 1);
}

} // namespace
