// The subject editors in the program signed in on the demo school: the catalogue menu's
// "Unterrichtsfächer" docks the subject editor with the school's subjects and binds the
// catalogue navigator to it; the subject object's editing opens it in a window of its own.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>

#include <gtest/gtest.h>

#include "core/tableobjects/cataloghost.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/stammdatenmodi.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/faecherbearbeiten.h"
#include "masterdata/schulfach.h"
#include "ui/datagrid.h"
#include "ui/katalogeditorhost.h"
#include "ui/modalhook.h"

namespace {

// Needs neither a sign-in nor a window: it checks that each mode's form kind has a factory, and
// that the editor for the subject object has a starter.
TEST(StammdatenModiFaecher, SubjectModesAreRegistered)
{
    for (TMainFormMode m : {MODE_FAECHER_EDIT, MODE_ABIFAECHER_EDIT}) {
        EXPECT_TRUE(ModusFormularRegistriert(QString::fromLatin1(ModusZeile(m).formArt))) << int(m);
        EXPECT_TRUE(ModusVerfuegbar(m)) << int(m);
    }
    EXPECT_TRUE(bool(KatalogEditorStarter(QStringLiteral("EigeneSchule_Faecher"))));
}

TEST(StammdatenModiFaecher, EditorsDockInTheSignedInProgram)
{
    sessiontest::DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    TKatalogEditorHost catalogHost;
    // The global pointer refers to a local object, so it is set back to null before this function
    // ends normally.
    SetCatalogHost(&catalogHost);
    {
        // The inner block makes the signed-in session end while the catalogue host is still set.
        sessiontest::DemoAnmeldung anmeldung(demo);
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        fenster.Aktionen()->Aktualisieren();
        QApplication::processEvents();
        // Pictures are written only if this variable names a folder; the checks are the same
        // either way.
        const QString out = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
        struct Eintrag
        {
            const char *aktion, *form, *bild;
        } eintraege[] = {
            {"Act_Schulverwaltung_UnterrichtSFaecher", "TFrm_FaecherBearbeiten", "hauptfenster-faecher"},
            {"Act_Katalog_Faecher_GymOS", "TFrm_AbiFachEinstellungen", "hauptfenster-abifaecher"},
        };
        for (const Eintrag &e : eintraege) {
            SCOPED_TRACE(e.aktion);
            QAction *a = fenster.Aktionen()->Aktion(QLatin1String(e.aktion));
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(a->isVisible());
            // Goes through the action as the menu does, so the link from action to mode to docked
            // editor is tested and not just the editor.
            fenster.Aktionen()->Ausfuehren(a);
            QApplication::processEvents();
            TStammdatenEditor *editor = mainwindow::StammdatenEditor(QLatin1String(e.form));
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(editor->layMain->isVisible());
            ASSERT_NE(editor->HauptGrid(), nullptr);
            EXPECT_GT(editor->HauptGrid()->recordCount(), 0);
            // An editor may have no source for the navigator; the binding is checked only for one
            // that has.
            if (editor->NavigatorQuelle()) {
                EXPECT_EQ(fenster.KatalogNavigatorQuelle(), editor->NavigatorQuelle());
            }
            if (!out.isEmpty())
                fenster.grab().save(QDir(out).filePath(QLatin1String(e.bild) + QStringLiteral(".png")));
        }
        ModeSwitcher()->setMode(MODE_Schueler);
        QApplication::processEvents();
        // Leaving the catalogue mode must release the navigator, which would otherwise still point
        // at the source of an editor no longer in use.
        EXPECT_EQ(fenster.KatalogNavigatorQuelle(), nullptr);

        // The subject object's own editing: the editor in a window, every subject shown.
        ASSERT_NE(FachObjekt(), nullptr);
        // Starts at -1, so a failure tells two cases apart: -1 means no dialog with the subject
        // editor came up, 0 that it came up without subjects.
        int gezeigt = -1;
        // The earlier answerer is kept and put back after the call, because this lambda refers to
        // local variables and the session may have installed one of its own.
        ui::ModalAnswerer vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            // A request can come without a dialog, so the pointer is checked before the editor is
            // searched for inside it.
            if (auto *ed = r.dialog ? r.dialog->findChild<TFrm_FaecherBearbeiten *>() : nullptr) {
                gezeigt = ed->grdFaecher->recordCount();
                if (!out.isEmpty()) {
                    r.dialog->resize(1200, 650);
                    r.dialog->grab().save(QDir(out).filePath(QStringLiteral("faecher-modal.png")));
                }
                return int(QDialog::Accepted);
            }
            return QVariant();
        });
        FachObjekt()->Bearbeiten();
        ui::setModalAnswerer(vorher);
        EXPECT_GT(gezeigt, 0);
    }
    SetCatalogHost(nullptr);
}

} // namespace
