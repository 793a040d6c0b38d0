// The term change as a user runs it: the program signed in on the demo school at the end of the
// school year, "Schuljahreswechsel durchführen" opens the wizard, "Weiter >" shows the check grid,
// "Fertigstellen" writes it; the school is then in the new school year and the program closes its
// window as the wizard announced.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/school/eigeneschule.h"
#include "groups/abschnittswechselraster.h"
#include "groups/dialoge/abschnittswechselinteraktiv.h"
#include "groups/dialoge/abschnittwechselauto.h"
#include "groups/dialoge/neuerabschnittswechsel.h"
#include "groups/gruppenaktion.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/tests/sessiontestsupport.h"

using namespace sessiontest;

namespace {

// The demo school at the end of the school year 2025/26.
ovrak::DemoOptions jahresende(int schueler)
{
    ovrak::DemoOptions options;
    options.students = schueler;
    options.schoolYear = 2025;
    options.section = 2;
    return options;
}

} // namespace

TEST(AbschnittswechselRundgang, SchuljahreswechselAusDemMenue)
{
    DemoSitzung demo;
    QString error;
    DEMO_AUFBAUEN(demo, jahresende(40));
    DemoAnmeldung programm(demo);
    int zeilen = -1;
    QString titel;
    programm.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        auto *dlg = qobject_cast<groups::TFrm_NeuerAbschnittswechsel *>(r.dialog);
        if (!dlg)
            return std::nullopt;
        dlg->FormShow();
        titel = dlg->windowTitle();
        dlg->btnWeiterClick();
        zeilen = dlg->Assistent().Raster().Raster().recordCount();
        dlg->btnFertigClick();
        return dlg->result();
    };
    ASSERT_TRUE(programm.starten()) << programm.meldungen.join('|').toStdString();
    ASSERT_TRUE(EigeneSchuleObj);
    EXPECT_EQ(EigeneSchuleObj->AktSchuljahr(), 2025);
    QAction *wechsel =
        programm.fenster().findChild<QAction *>(QStringLiteral("Act_Schulverwaltung_AbschnittWechseln"));
    ASSERT_NE(wechsel, nullptr);
    ASSERT_TRUE(wechsel->isVisible());
    wechsel->trigger();
    QApplication::processEvents();
    EXPECT_EQ(titel, "Schuljahreswechsel");
    EXPECT_GT(zeilen, 10);
    // The window closed with the session; the database tells where the school stands.
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    EXPECT_EQ(c.scalar("select A.Jahr * 10 + A.Abschnitt from EigeneSchule E, Schuljahresabschnitte A where "
                       "A.ID=E.Schuljahresabschnitts_ID")
                  .toInt(),
              20261)
        << programm.meldungen.join('|').toStdString();
    EXPECT_TRUE(
        programm.meldungen.contains("Fertig...Zur Aktualisierung der Ansicht muss das Programm nun beendet "
                                    "und neu gestartet werden."))
        << programm.meldungen.join('|').toStdString();
    EXPECT_FALSE(programm.fenster().isVisible());
}

// Without right 61 the ribbon page is hidden; triggering the action anyway refuses and opens no
// wizard, and the school stays in its term.
TEST(AbschnittswechselRundgang, OhneRechtKeinAssistent)
{
    DemoSitzung demo;
    demo.login = QStringLiteral("Fachlehrer");
    demo.istAdmin = false;
    QString error;
    DEMO_AUFBAUEN(demo, jahresende(20));
    DemoAnmeldung programm(demo);
    bool assistent = false;
    programm.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (!qobject_cast<groups::TFrm_NeuerAbschnittswechsel *>(r.dialog))
            return std::nullopt;
        assistent = true;
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(programm.starten()) << programm.meldungen.join('|').toStdString();
    QAction *wechsel =
        programm.fenster().findChild<QAction *>(QStringLiteral("Act_Schulverwaltung_AbschnittWechseln"));
    ASSERT_NE(wechsel, nullptr);
    programm.meldungen.clear();
    wechsel->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(assistent);
    EXPECT_EQ(programm.meldungen,
              QStringList{QStringLiteral("Sie haben keine Berechtigung für den Abschnittswechsel.")});
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    EXPECT_EQ(c.scalar("select A.Jahr * 10 + A.Abschnitt from EigeneSchule E, Schuljahresabschnitte A where "
                       "A.ID=E.Schuljahresabschnitts_ID")
                  .toInt(),
              20252);
}

// The tools' interactive term change: the question's dates and its subject choice reach the form
// the mode shows, and the form lists the school's active students with their proposal, ready for
// "Wechsel durchführen". The form had been shown before it was made and stayed empty.
TEST(AbschnittswechselRundgang, InteraktiverWechselZeigtDieSchueler)
{
    DemoSitzung demo;
    QString error;
    DEMO_AUFBAUEN(demo, jahresende(30));
    DemoAnmeldung programm(demo);
    programm.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        auto *dlg = qobject_cast<groups::TFrm_AbschnittwechselAuto *>(r.dialog);
        if (!dlg)
            return std::nullopt;
        dlg->edBeginn->setText(QStringLiteral("1.8.26"));
        dlg->edEnde->setText(QStringLiteral("31.1.27"));
        dlg->chbxFaecher->setChecked(true);
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(programm.starten()) << programm.meldungen.join('|').toStdString();
    QAction *aktion =
        programm.fenster().findChild<QAction *>(QStringLiteral("Act_Extras_AbschnittswechselAuto"));
    ASSERT_NE(aktion, nullptr);
    aktion->trigger();
    QApplication::processEvents();
    auto *form = programm.fenster().findChild<groups::TFrm_AbschnittsWechsel *>();
    ASSERT_NE(form, nullptr);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    const int aktive = c.scalar("select count(*) from Schueler S, EigeneSchule E where S.Status=2 and "
                                "S.Geloescht='-' and S.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID")
                           .toInt();
    ASSERT_GT(aktive, 10);
    EXPECT_EQ(form->Raster().Raster().recordCount(), aktive);
    EXPECT_EQ(form->edNeuerAbschnittVon->text(), QStringLiteral("01.08.2026"));
    EXPECT_EQ(form->edNeuerAbschnittBis->text(), QStringLiteral("31.01.2027"));
    EXPECT_TRUE(form->chbxFaecherKopieren->isChecked());
    EXPECT_TRUE(form->chbxKurseKopieren->isChecked());
    EXPECT_TRUE(form->btnWechsel->isEnabled());
    // The loops show in the main window's progress bar.
    ASSERT_TRUE(groups::GruppenAktion && groups::GruppenAktion->Progress);
    EXPECT_EQ(groups::GruppenAktion->Progress->window(), &programm.fenster());
    EXPECT_TRUE(form->isVisibleTo(&programm.fenster()));
}
