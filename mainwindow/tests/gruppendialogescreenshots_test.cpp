// The group dialogs of the section and bulk-change actions, signed in on a demo Gymnasium over
// HTTPS: the bulk change embedded in the group window with each of its pages, and the two section
// dialogs (TESSIL_UI_SCREENSHOTS names the folder; skipped otherwise).

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "groups/dialoge/abschnittneuindiv.h"
#include "groups/dialoge/gruppenabschnittaendern.h"
#include "groups/dialoge/gruppenaendern.h"
#include "groups/dialoge/kaoamerkmale.h"
#include "groups/gruppenaktion.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;
using namespace mainwindow;

namespace {

// Signs in on a demo school of 200 students, opens the group window through two ribbon actions and
// photographs its dialogs. The global groups::GruppenAktion, checked once both actions have run,
// then switches the embedded dialogs and supplies the connection for those built here. Those are
// local objects declared after the demo and the sign-in, so they are destroyed before both.
TEST(Screenshots, GroupDialogsSectionsAndBulkChange)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 200;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    TAktionsTabelle *t = fenster.Aktionen();
    ASSERT_NE(t, nullptr);
    t->Ausfuehren(t->Aktion(QStringLiteral("Act_GroupProcesses_Main")));
    t->Ausfuehren(t->Aktion(QStringLiteral("Act_GroupProcesses_Allgemein")));
    QApplication::processEvents();
    ASSERT_NE(groups::GruppenAktion, nullptr);
    ASSERT_TRUE(groups::GruppenAktion->AuSFuehren(groups::TGruppenAktionsArt::gaIndivIDualDatenAEndern));
    auto *form = qobject_cast<groups::TFrm_GruppenAendern *>(
        groups::GruppenAktion->Dialog(QStringLiteral("TFrm_GruppenAendern")));
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < form->Kartei->count(); ++i) {
        // Hidden tabs get no picture.
        if (!form->Kartei->isTabVisible(i))
            continue;
        form->Kartei->setCurrentIndex(i);
        // The number is the tab's position, not a running count: with the second tab hidden the
        // files are gruppenaendern-1, gruppenaendern-3 and so on.
        uitest::shootWindow(&fenster, QStringLiteral("gruppenaendern-%1").arg(i + 1));
    }
    // Career orientation in the group window, then as the card's entry dialog.
    ASSERT_TRUE(groups::GruppenAktion->AuSFuehren(groups::TGruppenAktionsArt::gaKAoADatenEingeben));
    uitest::shootWindow(&fenster, QStringLiteral("kaoamerkmale-gruppe"));
    groups::TFrm_KAoAMerkmaleEingeben kaoa(groups::GruppenAktion->Verbindung());
    kaoa.AktuelleDatenSetzen(0, 0, QStringLiteral("08"), QString(), 0, 0, 0, 0, 0, 0, QString());
    // Entry 1 exists only from two entries on; with fewer, the dialog is shot without a category
    // chosen here.
    if (kaoa.ledKategorie->count() > 1) {
        kaoa.ledKategorie->setCurrentIndex(1);
        // Called directly after the index is set, and before ledMerkmal is read, so that the
        // second choice is made under the chosen category.
        kaoa.KategorieGewaehlt();
    }
    if (kaoa.ledMerkmal->count() > 1) {
        kaoa.ledMerkmal->setCurrentIndex(1);
        kaoa.MerkmalGewaehlt();
    }
    uitest::shootWindow(&kaoa, QStringLiteral("kaoamerkmale"));
    groups::TFrm_AbschnittNeuIndiv neu(groups::GruppenAktion->Verbindung(), {}, {});
    uitest::shootWindow(&neu, QStringLiteral("abschnittneuindiv"));
    // Takes the group action itself, where the two dialogs before it take only its connection.
    groups::TFrm_GruppenAbschnittAEndern daten(groups::GruppenAktion);
    uitest::shootWindow(&daten, QStringLiteral("gruppenabschnittaendern"));
}

} // namespace
