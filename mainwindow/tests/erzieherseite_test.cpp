// The guardians page in the signed-in program on the demo school: as administrator a guardian's
// street is edited on the page, saved and read back after the student was loaded again.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "mainwindow/card/erzieherseite.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/loginwindow.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

// The program signed in as administrator on a demo school; the answerer records messages.
class ProgrammSitzung
{
public:
    // Signs in and leaves the window in fenster. On failure the recorded messages, joined by a
    // bar, go into fehler, which therefore must not be null. It has to run before kartei(),
    // oeffne() or messages(), because anmeldung and fenster are null until then.
    bool starten(DemoSitzung &demo, QString *fehler)
    {
        anmeldung = std::make_unique<DemoAnmeldung>(demo, QSize(1280, 860));
        // Set before the sign-in, so that a message raised during it is already answered with OK.
        anmeldung->meldungAntwort = [](const QString &) { return int(ui::mrOk); };
        fenster = &anmeldung->fenster();
        if (!anmeldung->starten()) {
            *fehler = messages().join(u'|');
            return false;
        }
        return true;
    }
    QTabWidget *kartei() const { return fenster->findChild<QTabWidget *>(QStringLiteral("Kartei")); }
    void oeffne(const char *seite)
    {
        // The page is found by object name at any depth below the tab widget, but setCurrentWidget
        // only accepts a widget that is itself one of the tabs. The events are processed
        // afterwards so that the page change has taken effect when the caller goes on.
        kartei()->setCurrentWidget(kartei()->findChild<QWidget *>(QString::fromLatin1(seite)));
        QApplication::processEvents();
    }
    const QStringList &messages() const { return anmeldung->meldungen; }

    std::unique_ptr<DemoAnmeldung> anmeldung;
    // Not owned: the window belongs to anmeldung, so this pointer is valid only as long as that
    // object lives.
    Tfrm_Hauptformular *fenster = nullptr;
};

// A false result has two meanings: with skipped set there is no test server and the test is
// skipped, otherwise error says why the build failed.
bool demoAufbauen(DemoSitzung &demo, int schueler, QString *error, bool *skipped)
{
    ovrak::DemoOptions options;
    options.students = schueler;
    return demo.aufbauen(options, error, skipped);
}

TEST(ErzieherSeite, GuardianStreetEditedOnThePageShowsAfterReloading)
{
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, 40, &error, &skipped)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    // a student with a guardian row
    qint64 schuelerID = 0;
    {
        // The inner block ends this connection before the program signs in.
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        // Without a matching row min() gives NULL, which toLongLong() turns into 0, and the check
        // for greater than 0 below catches that.
        schuelerID =
            c.scalar(QStringLiteral("select min(e.Schueler_ID) from SchuelerErzAdr e join Schueler s on "
                                    "s.ID=e.Schueler_ID where s.Status=2 and s.Geloescht='-'"))
                .toLongLong();
    }
    ASSERT_GT(schuelerID, 0) << "the demo school has no guardian rows";
    ProgrammSitzung p;
    ASSERT_TRUE(p.starten(demo, &error)) << error.toStdString();

    // The list is placed on the chosen student before the page is opened, because the page is
    // expected to show the guardians of the current record.
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), schuelerID));
    p.oeffne("tsErzieher");
    auto *seite = p.fenster->findChild<mainwindow::TErzieherSeite *>();
    ASSERT_TRUE(seite);
    ASSERT_TRUE(seite->grdErz->dataset());
    ASSERT_GT(seite->grdErz->dataset()->recordCount(), 0);

    // typed into the street field and left: the row is being edited, then saved
    const QString strasse = QStringLiteral("Neue Gartenstraße");
    seite->cbxErzStatkueStrasse->setEditText(strasse);
    // setEditText() does not emit editingFinished, which normally comes from Return or from losing
    // the focus, so the signal is sent by hand.
    emit seite->cbxErzStatkueStrasse->lineEdit()->editingFinished();
    // Shows that the typed text reached the dataset. Without this check a save with nothing to
    // write could pass unnoticed until the comparison at the end.
    ASSERT_EQ(AktSchueler->ErzieherAdresse->Datenquelle()->state(), db::DatasetState::Edit);
    ASSERT_TRUE(AktSchueler->ZustandPruefen()) << p.messages().join(u'|').toStdString();

    // the student again from the list, as after reopening the card
    DM1->qrySchueler->refresh();
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), schuelerID));
    // Closed first, so that the details are loaded anew and not taken from the rows still held
    // from the edit.
    AktSchueler->ErzieherAdresse->Datenquelle()->close();
    AktSchueler->DetailsLaden();
    seite->Zeigen();
    EXPECT_EQ(seite->cbxErzStatkueStrasse->currentText(), strasse);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error));
    // Read over a separate connection, so the value must really be in the database. The order puts
    // the first guardian on top, and scalar() takes that row.
    EXPECT_EQ(
        c.scalar(QStringLiteral("select ErzStrassenname from SchuelerErzAdr where Schueler_ID=? order by "
                                "Sortierung, ID"),
                 {schuelerID})
            .toString(),
        strasse);
}

TEST(Screenshots, PersonalDataPagesOfALowerAndAnUpperSchoolStudent)
{
    // Asked before anything else, so that a normal run does not build a demo school for nothing.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, 120, &error, &skipped)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    ProgrammSitzung p;
    ASSERT_TRUE(p.starten(demo, &error)) << error.toStdString();
    const QStringList unten{QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07")};
    const QStringList oben{QStringLiteral("EF"), QStringLiteral("Q1"), QStringLiteral("Q2")};
    // Two levels with four pages each give eight pictures, named for example
    // karte-sekI-tsErzieher.
    for (const auto &[stufe, jahrgaenge] : {std::pair{"sekI", unten}, std::pair{"sekII", oben}}) {
        bool gefunden = false;
        // Each level searches from the first student again. The break leaves the list on the
        // match, and that student is the one shown on the pages.
        for (DM1->qrySchueler->first(); !DM1->qrySchueler->eof(); DM1->qrySchueler->next())
            if (jahrgaenge.contains(
                    DM1->qrySchueler->fieldByName(QStringLiteral("ASDJahrgang"))->asString())) {
                gefunden = true;
                break;
            }
        ASSERT_TRUE(gefunden) << stufe;
        for (const char *seite : {"tsIndivIDual", "tsIndivIDual2", "tsErzieher", "tsSchulbesuch"}) {
            p.oeffne(seite);
            uitest::shootWindow(
                p.fenster, QStringLiteral("karte-%1-%2").arg(QLatin1String(stufe), QLatin1String(seite)));
        }
    }
}

} // namespace
