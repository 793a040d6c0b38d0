// Renders the personal-data, address and current-term pages with their added commands and the
// absences tab for a lower-school and an upper-school student of the demo school
// (TESSIL_UI_SCREENSHOTS names the folder; skipped otherwise).

#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "mainwindow/card/allgadrbefehle.h"
#include "mainwindow/card/personaldatenzusatz.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/loginwindow.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

// Sets up a demo database, picks one student for each level by SQL, then runs the real main window
// in process and photographs the same card pages for both. The order matters: the absence rows are
// written before the session starts, and the modal answerer stands ready before any dialog can
// open. The loop then moves the shared student dataset, switches tabs and takes a picture after
// each switch. Nothing compares the pictures; the assertions only guard the setup and the widgets
// that are looked up.
TEST(Screenshots, PersonalDataAndTermPagesWithTheirCommands)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 300;
    DEMO_AUFBAUEN(demo, options);
    // Declared outside the block because the connection closes with it, while the IDs are needed
    // again when the window is open.
    qint64 unten = 0, oben = 0;
    {
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        // Ends in "AND " so that the grade condition can be appended. The join keeps the section
        // the student is currently in, so the grade tested is the present one and not that of an
        // earlier term.
        const QString basis = QStringLiteral(
            "SELECT MIN(S.ID) FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID=S.ID AND "
            "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 JOIN "
            "EigeneSchule_Jahrgaenge J "
            "ON J.ID=A.Jahrgang_ID WHERE S.Status=2 AND S.Geloescht='-' AND ");
        unten = c.scalar(basis + QStringLiteral("J.ASDJahrgang IN ('07','08')")).toLongLong();
        oben = c.scalar(basis + QStringLiteral("J.ASDJahrgang IN ('Q1','Q2')")).toLongLong();
        // MIN over no rows yields NULL, which toLongLong turns into 0, so a demo without a
        // matching student stops here.
        ASSERT_GT(unten, 0);
        ASSERT_GT(oben, 0);
        // The insert selects from the sections, so a student with four sections of WechselNr 0
        // gets four rows, each with 2 hours for lessons 3 to 4.
        for (qint64 id : {unten, oben})
            c.execute(QStringLiteral(
                          "insert into SchuelerFehlstunden (Abschnitt_ID, Datum, FehlStd, VonStd, BisStd, "
                          "Entschuldigt) select ID, ?, 2, 3, 4, '-' from SchuelerLernabschnittsdaten where "
                          "Schueler_ID=? and WechselNr=0"),
                      {QDate(2026, 11, 12), id});
    }
    // Answers each modal dialog in place of a user, so none waits for input: messages get OK, the
    // sign-in gets the demo account, anything else is rejected.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            return int(ui::mrOk);
        if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            loginWindow->setBenutzer(demo.login);
            loginWindow->setKennwort(demo.password);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    ui::installDialogHandlers();
    // the dialogs of later modules, so that their commands show
    for (const char *name :
         {mainwindow::DlgKlassenAuswahl, mainwindow::DlgAdresseSuchen, mainwindow::DlgWeitereAdressAngabe})
        mainwindow::StartDialogRegistrieren(QString::fromLatin1(name),
                                            [](const QVariantMap &) { return false; });
    {
        // Declared before the window and therefore destroyed after it; both are gone before the
        // handlers are removed below.
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        Tfrm_Hauptformular fenster;
        fenster.setAutoStart(false);
        createDmProvider();
        fenster.resize(1280, 860);
        fenster.show();
        ASSERT_TRUE(fenster.SitzungStarten());
        ASSERT_TRUE(fenster.FensterEinrichten());
        QApplication::processEvents();
        auto *kartei = fenster.findChild<QTabWidget *>(QStringLiteral("Kartei"));
        auto *pgLD = fenster.findChild<QTabWidget *>(QStringLiteral("pgLD"));
        ASSERT_TRUE(kartei && pgLD);
        auto *zusatz = fenster.findChild<mainwindow::TPersonaldatenZusatz *>();
        ASSERT_TRUE(zusatz && zusatz->btnBerufHinzu);
        // Only the first element names the pair type; the braced second one takes it over.
        for (auto [id, name] : {std::pair<qint64, const char *>{unten, "sek1"}, {oben, "sek2"}}) {
            ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id)) << id;
            QApplication::processEvents();
            // The second argument picks a tab inside the term page and extends the name:
            // "kartenfelder-sek1-tsAktHJ-tsLD_Fehlzeiten", against
            // "kartenfelder-sek1-tsLaufbahnInfo" without it.
            const auto aufnahme = [&](const char *seite, const char *ld = nullptr) {
                kartei->setCurrentWidget(kartei->findChild<QWidget *>(QString::fromLatin1(seite)));
                if (ld)
                    pgLD->setCurrentWidget(pgLD->findChild<QWidget *>(QString::fromLatin1(ld)));
                // Lets the pending layout and paint events run, otherwise the picture could still
                // show the previous page.
                QApplication::processEvents();
                uitest::shootWindow(&fenster,
                                    QStringLiteral("kartenfelder-%1-%2%3")
                                        .arg(QLatin1String(name), QLatin1String(seite),
                                             ld ? QStringLiteral("-") + QLatin1String(ld) : QString()));
            };
            aufnahme("tsIndivIDual");
            aufnahme("tsIndivIDual2");
            aufnahme("tsWeitereAdressen");
            aufnahme("tsAktHJ", "tsLD_Faecher");
            aufnahme("tsAktHJ", "tsLD_Fehlzeiten");
            aufnahme("tsAktHJ", "tsLD_Bemerkungen");
            aufnahme("tsLaufbahnInfo");
            // The next student is thus loaded with the first tabs in front, not the page
            // photographed last.
            pgLD->setCurrentIndex(0);
            kartei->setCurrentIndex(0);
        }
    }
    // Must name the same dialogs as the registration above, since these entries do not end with
    // the window.
    for (const char *name :
         {mainwindow::DlgKlassenAuswahl, mainwindow::DlgAdresseSuchen, mainwindow::DlgWeitereAdressAngabe})
        mainwindow::StartDialogEntfernen(QString::fromLatin1(name));
    ui::removeDialogHandlers();
    // The answerer holds a reference to the local demo session, so it must be dropped before the
    // test returns.
    ui::setModalAnswerer({});
}

} // namespace
