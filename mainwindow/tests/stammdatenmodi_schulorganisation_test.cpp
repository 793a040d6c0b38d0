// The editors of the school's organisation in the program signed in on the demo school: the
// catalogue menu docks departments and timetables, the backstage "Schule" the own school in its
// three views, and the department editor greys out "Excel-Export" and "Reorganisieren" while open.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/school/eigeneschule.h"
#include "core/tableobjects/cataloghost.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/stammdatenmodi.h"
#include "mainwindow/stammdatenmodi_schulorganisation.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/eigeneschulebearbeiten.h"
#include "masterdata/stammdateneditor.h"
#include "ui/datagrid.h"
#include "ui/katalogeditorhost.h"

namespace {

TEST(SchulorganisationModi, EditorsAreRegistered)
{
    // The three views of the own school are listed one by one because each has its own row in the
    // mode table, even though they share one form.
    for (TMainFormMode m : {MODE_ABTEILUNG, MODE_STUNDENTAFEL, MODE_FACHKLASSEN, MODE_Schule_VIEW,
                            MODE_Schule_EDIT_BASISDATEN, MODE_Schule_EDIT_ZUSATZDATEN})
        EXPECT_TRUE(ModusFormularRegistriert(QString::fromLatin1(ModusZeile(m).formArt))) << int(m);
    EXPECT_TRUE(KatalogEditorStarter(QStringLiteral("Stundentafel")));
    EXPECT_TRUE(KatalogEditorStarter(QStringLiteral("EigeneSchule_Fachklassen")));
    EXPECT_TRUE(mainwindow::AktionsHandlerRegistriert(QStringLiteral("Act_Schulverwaltung_LogoLoeschen")));
}

TEST(SchulorganisationModi, EditorsDockInTheSignedInProgram)
{
    // Another test of this program puts a stand-in under the own school's form kind.
    const QString schulArt = QStringLiteral("TFrm_EigeneSchule");
    // Remembered before the real form is registered on the next line, as registering replaces the
    // entry for this form kind.
    const TModusFormularFabrik vorher = ModusFormularFabrik(schulArt);
    mainwindow::EigeneSchuleModusRegistrieren();
    // Puts the earlier factory back in its destructor, so it also happens when an ASSERT leaves
    // the test early. Being declared before the demo session, it is destroyed after it, when no
    // window needs the real form any more.
    struct Zurueck
    {
        QString art;
        TModusFormularFabrik fabrik;
        ~Zurueck()
        {
            // If nothing was registered before, there is nothing to restore and the real form
            // stays registered.
            if (fabrik)
                ModusFormularRegistrieren(art, fabrik);
        }
    } zurueck{schulArt, vorher};
    sessiontest::DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    TKatalogEditorHost catalogHost;
    // Must be set before the session starts its editors and stay valid until the inner block has
    // closed the window; the last line of the test clears it.
    SetCatalogHost(&catalogHost);
    {
        sessiontest::DemoAnmeldung anmeldung(demo);
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        fenster.Aktionen()->Aktualisieren();
        QApplication::processEvents();
        const QString out = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
        struct Eintrag
        {
            const char *aktion, *form, *bild;
        } eintraege[] = {
            {"Act_Schulverwaltung_KlassenGruppenAbteilungen", "TFrm_AbteilungenBearbeiten",
             "hauptfenster-abteilungen"},
            {"Act_Schulverwaltung_Stundentafeln", "TFrm_Stundentafel", "hauptfenster-stundentafeln"},
        };
        for (const Eintrag &e : eintraege) {
            SCOPED_TRACE(e.aktion);
            QAction *a = fenster.Aktionen()->Aktion(QLatin1String(e.aktion));
            ASSERT_NE(a, nullptr);
            fenster.Aktionen()->Ausfuehren(a);
            QApplication::processEvents();
            TStammdatenEditor *editor = mainwindow::StammdatenEditor(QLatin1String(e.form));
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(editor->layMain->isVisible());
            ASSERT_NE(editor->HauptGrid(), nullptr);
            EXPECT_GT(editor->HauptGrid()->recordCount(), 0);
            // Compared without a check for null, so an editor without a source would require an
            // unbound navigator.
            EXPECT_EQ(fenster.KatalogNavigatorQuelle(), editor->NavigatorQuelle());
            if (!out.isEmpty())
                fenster.grab().save(QDir(out).filePath(QLatin1String(e.bild) + QStringLiteral(".png")));
        }
        // The loop ended on the timetables, so the department editor has to be brought back before
        // its effect on the actions can be seen.
        ModeSwitcher()->setMode(MODE_ABTEILUNG);
        QApplication::processEvents();
        // The underscore is needed because export is a C++ keyword.
        QAction *export_ = fenster.Aktionen()->Aktion(QStringLiteral("Act_Katalog_ExcelExport"));
        ASSERT_NE(export_, nullptr);
        EXPECT_FALSE(export_->isEnabled());
        ModeSwitcher()->setMode(MODE_Schueler);
        QApplication::processEvents();
        // The same action object is asked again: leaving the department mode has to enable it, or
        // the export would stay grey in the other modes.
        EXPECT_TRUE(export_->isEnabled());

        // The backstage "Schule": one form for the three views.
        for (TMainFormMode m :
             {MODE_Schule_VIEW, MODE_Schule_EDIT_BASISDATEN, MODE_Schule_EDIT_ZUSATZDATEN}) {
            ModeSwitcher()->setMode(m);
            QApplication::processEvents();
            // The editor is looked up anew for each mode under the same form kind, and the cast
            // fails with null if a different form is registered there.
            auto *schule = dynamic_cast<TFrm_EigeneSchule *>(
                mainwindow::StammdatenEditor(QStringLiteral("TFrm_EigeneSchule")));
            ASSERT_NE(schule, nullptr) << int(m);
            EXPECT_TRUE(
                schule->UebersichtText(QStringLiteral("lblSchulnummer")).startsWith(u"Schulnummer: "));
            if (!out.isEmpty())
                fenster.grab().save(
                    QDir(out).filePath(QStringLiteral("hauptfenster-schule-%1.png").arg(int(m))));
        }
        ModeSwitcher()->setMode(MODE_Schueler);
        QApplication::processEvents();

        // Another current term chosen in the basic data: leaving the form names it in the title.
        const QString vorher = fenster.windowTitle();
        ModeSwitcher()->setMode(MODE_Schule_EDIT_BASISDATEN);
        QApplication::processEvents();
        auto *schule = dynamic_cast<TFrm_EigeneSchule *>(
            mainwindow::StammdatenEditor(QStringLiteral("TFrm_EigeneSchule")));
        ASSERT_NE(schule, nullptr);
        QComboBox *abschnitt = schule->lcbxSchuljahresabschnitt;
        const int alt = abschnitt->currentIndex();
        // There must be an entry below the current one, or the down key would have nowhere to go.
        // With index 0, for instance, the list needs at least two entries.
        ASSERT_LT(alt + 1, abschnitt->count());
        // The key press below is meant for the box that has the focus, as it would be for a user.
        abschnitt->setFocus();
        // A key press makes the combo box send activated, the signal for a choice made by the
        // user; setCurrentIndex would change the entry without it.
        QTest::keyClick(abschnitt, Qt::Key_Down); // the term before, as the user picks it
        ASSERT_EQ(abschnitt->currentIndex(), alt + 1);
        // Read before the mode changes, because the combo box is destroyed together with the form.
        const int gewaehlt = abschnitt->itemData(alt + 1).toInt();
        ModeSwitcher()->setMode(MODE_Schueler); // the form goes with the mode
        QApplication::processEvents();
        // Leaving the form must have passed the chosen term on to the school object, which the
        // rest of the program asks for the current term.
        EXPECT_EQ(EigeneSchuleObj->AktAbschnittID(), gewaehlt);
        // Both comparisons are needed: the first shows that the title changed at all, the second
        // that it matches the one built from the current state.
        EXPECT_NE(fenster.windowTitle(), vorher);
        EXPECT_EQ(fenster.windowTitle(), mainwindow::FensterTitelSetzen());
    }
    SetCatalogHost(nullptr);
}

} // namespace
