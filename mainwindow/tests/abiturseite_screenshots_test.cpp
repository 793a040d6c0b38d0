// Renders the "Abitur" page of the student card for an admitted and a not admitted Q2 student of
// the demo Gymnasium, signed in as administrator (TESSIL_UI_SCREENSHOTS names the folder; skipped
// otherwise).

#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "mainwindow/mainwindow.h"
#include "students/dm2.h"
#include "core/db/field.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

// Builds a demo school, picks one student of each kind straight from the database, then signs in
// and photographs the page for both through the real main window.
TEST(Screenshots, AbiturPageOfAdmittedAndNotAdmittedStudents)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 400;
    DEMO_AUFBAUEN(demo, options);
    qint64 zugelassen = 0, nicht = 0;
    {
        // The block ends this connection's life before the session below signs in to the same demo
        // data.
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        // The joins keep to the student's current term row with WechselNr 0, and EXISTS demands at
        // least one exam subject row, which the record count in the loop relies on. MIN makes the
        // choice repeatable. Without a match it yields NULL, which toLongLong turns into 0, so the
        // two ASSERT_GT stop the test.
        const QString basis = QStringLiteral(
            "SELECT MIN(S.ID) FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID=S.ID AND "
            "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 JOIN SchuelerAbitur B ON "
            "B.Schueler_ID=S.ID WHERE S.Status=2 AND S.Geloescht='-' AND A.ASDJahrgang='Q2' AND "
            "EXISTS (SELECT 1 FROM SchuelerAbiFaecher F WHERE F.Schueler_ID=S.ID) AND ");
        zugelassen = c.scalar(basis + QStringLiteral("B.Zugelassen='+'")).toLongLong();
        // NULL needs its own condition, since NULL<>'+' is not true in SQL and such students would
        // drop out.
        nicht = c.scalar(basis + QStringLiteral("(B.Zugelassen IS NULL OR B.Zugelassen<>'+')")).toLongLong();
        ASSERT_GT(zugelassen, 0);
        ASSERT_GT(nicht, 0);
    }
    DemoAnmeldung anmeldung(demo);
    // Each message raised during the session is answered with OK, so no box waits for a user.
    anmeldung.meldungAntwort = [](const QString &) { return int(ui::mrOk); };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    auto *kartei = fenster.findChild<QTabWidget *>(QStringLiteral("Kartei"));
    ASSERT_TRUE(kartei);
    for (auto [id, name] : {std::pair<qint64, const char *>{zugelassen, "zugelassen"}, {nicht, "nicht-zugelassen"}}) {
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id)) << id;
        // Moving the list changes the card through events; they must run before the tab's
        // visibility is asked.
        QApplication::processEvents();
        QWidget *seite = fenster.findChild<QWidget *>(QStringLiteral("tsAbitur"));
        ASSERT_TRUE(seite);
        ASSERT_TRUE(kartei->isTabVisible(kartei->indexOf(seite))) << name;
        kartei->setCurrentWidget(seite);
        QApplication::processEvents();
        ASSERT_TRUE(DM2->qrySchuelerAbiFaecher->isActive()) << name;
        ASSERT_GT(DM2->qrySchuelerAbiFaecher->recordCount(), 0) << name;
        uitest::shootWindow(&fenster, QStringLiteral("abitur-%1").arg(QLatin1String(name)));
        // Going back to the first tab makes the next round enter the Abitur page anew for its
        // student.
        kartei->setCurrentIndex(0);
        QApplication::processEvents();
    }
}

} // namespace
