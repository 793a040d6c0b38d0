// The duplicate window in the program: the vocational-college demo school signed in through
// ovrak-server; the action opens the mode, its window lists the demo's three duplicates.

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "mainwindow/modeswitcher.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/duplikate.h"
#include "ui/tests/screenshottesting.h"

namespace {

using sessiontest::DemoAnmeldung;
using sessiontest::DemoSitzung;

// Goes the whole way from sign-in through the action to the window, then back out through the
// window's own button.
TEST(DuplikateModus, BerufskollegZeigtDieDuplikate)
{
    DemoSitzung demo;
    ovrak::DemoOptions o;
    o.students = 60;
    o.schoolForm = ovrak::demo::SchoolForm::BK;
    DEMO_AUFBAUEN(demo, o);
    DemoAnmeldung anmeldung(demo, QSize(1280, 860));
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    auto *aktion = anmeldung.fenster().findChild<QAction *>(QStringLiteral("Act_Extras_Duplicates_Compare"));
    ASSERT_TRUE(aktion);
    EXPECT_TRUE(aktion->isVisible());
    aktion->trigger();
    // Lets events queued by the trigger run before the mode and the window are checked.
    QApplication::processEvents();
    ASSERT_EQ(ModeSwitcher()->Mode(), MODE_ABGLEICH_DUPLIKATE);
    auto *frm = anmeldung.fenster().findChild<TFrmDuplikate *>();
    ASSERT_TRUE(frm);
    EXPECT_TRUE(frm->isVisible());
    // An ASSERT, because the loops below dereference the items of rows 0 to 2.
    ASSERT_EQ(frm->grdSuS->rowCount(), 3);
    int offen = 0;
    // The comparison yields 0 or 1, so the sum counts the rows still marked "offen"; exactly one
    // of the three is expected.
    for (int r = 0; r < 3; ++r)
        offen += frm->grdSuS->item(r, 8)->text() == QStringLiteral("offen");
    EXPECT_EQ(offen, 1);
    if (!uitest::screenshotDir().isEmpty()) {
        QDir().mkpath(uitest::screenshotDir());
        // Selects the open row before the picture is taken, so the screenshot shows that pair and
        // not whichever row happened to be current.
        for (int r = 0; r < 3; ++r)
            if (frm->grdSuS->item(r, 8)->text() == QStringLiteral("offen"))
                frm->grdSuS->setCurrentCell(r, 0);
        uitest::shootWindow(&anmeldung.fenster(), QStringLiteral("mainwindow-duplikate"));
    }

    // "Zurück" leaves the mode.
    frm->Button1->click();
    EXPECT_EQ(ModeSwitcher()->Mode(), MODE_UNDEFINED);
}

} // namespace
