// Renders every page of the student card the administrator sees, the current term with each of its
// own tabs, for a lower-school and an upper-school student of the demo school (TESSIL_UI_SCREENSHOTS
// names the folder; skipped otherwise).

#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/loginwindow.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

// Builds a demo school of 400 students and looks up two student IDs by SQL over a connection of
// its own, which is gone again before the program signs in on the same school. The signed-in
// window then takes these IDs one after the other: the student list is moved to the student, the
// card's tabs are switched by index, and each state is shot once pending events are handled. The
// pictures are told apart by the student label and the object names of the pages, so renaming a
// page also renames its picture.
TEST(Screenshots, EveryCardPageOfLowerAndUpperSchoolStudents)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 400;
    DEMO_AUFBAUEN(demo, options);
    // a student of grade level 08 to 10 with support measures, and one of the upper school
    qint64 unten = 0, oben = 0;
    {
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        // The text ends in "AND", so a condition has to be appended before it can run. The joins
        // keep the term row of the student's own current term with WechselNr 0. MIN yields NULL
        // when nobody fits, which becomes 0 and is caught by the ASSERT_GT checks below.
        const QString basis = QStringLiteral(
            "SELECT MIN(S.ID) FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID=S.ID AND "
            "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 JOIN "
            "EigeneSchule_Jahrgaenge J "
            "ON J.ID=A.Jahrgang_ID WHERE S.Status=2 AND S.Geloescht='-' AND ");
        unten = c.scalar(basis + QStringLiteral(
                                     "J.ASDJahrgang IN ('08','09','10') AND EXISTS (SELECT 1 FROM "
                                     "SchuelerFoerderempfehlungen F WHERE F.Abschnitt_ID=A.ID) AND "
                                     "EXISTS (SELECT 1 FROM SchuelerKAoADaten K WHERE K.Abschnitt_ID=A.ID)"))
                    .toLongLong();
        oben = c.scalar(basis + QStringLiteral("J.ASDJahrgang IN ('Q1','Q2')")).toLongLong();
        ASSERT_GT(unten, 0);
        ASSERT_GT(oben, 0);
    }
    {
        DemoAnmeldung anmeldung(demo);
        anmeldung.meldungAntwort = [](const QString &) { return int(ui::mrOk); };
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        auto *kartei = fenster.findChild<QTabWidget *>(QStringLiteral("Kartei"));
        auto *pgLD = fenster.findChild<QTabWidget *>(QStringLiteral("pgLD"));
        ASSERT_TRUE(kartei && pgLD);
        const auto schiessen = [&fenster](const char *schueler, const QString &seite) {
            uitest::shootWindow(&fenster,
                                QStringLiteral("kartenseiten-%1-%2").arg(QLatin1String(schueler), seite));
        };
        for (auto [id, name] : {std::pair<qint64, const char *>{unten, "sek1"}, {oben, "sek2"}}) {
            ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id)) << id;
            QApplication::processEvents();
            // every tab the user sees, the current term with each of its own tabs
            for (int i = 0; i < kartei->count(); ++i) {
                if (!kartei->isTabVisible(i))
                    continue;
                QWidget *seite = kartei->widget(i);
                kartei->setCurrentIndex(i);
                QApplication::processEvents();
                // The tab widget pgLD sits inside one of the card's pages. Other pages give one
                // picture, "kartenseiten-sek1-" plus the page name; the page around pgLD gives one
                // per visible inner tab, with the inner name added after a hyphen.
                if (!seite->isAncestorOf(pgLD)) {
                    schiessen(name, seite->objectName());
                    continue;
                }
                for (int j = 0; j < pgLD->count(); ++j) {
                    if (!pgLD->isTabVisible(j))
                        continue;
                    pgLD->setCurrentIndex(j);
                    QApplication::processEvents();
                    schiessen(name, seite->objectName() + u'-' + pgLD->widget(j)->objectName());
                }
                // Back to the first inner tab, so that the second student starts from the same
                // state as the first.
                pgLD->setCurrentIndex(0);
            }
            kartei->setCurrentIndex(0);
        }
    }
}

} // namespace
