// A backstage entry whose mode change a form refuses leaves the window as it was: the mode, its
// form and the catalogue bar above it, whichever main entry the user took.

#include <QApplication>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/tableobjects/basisobjekt.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/backstagemenu.h"

using namespace sessiontest;

namespace {

TBackStageMenuItem *hauptEintrag(mainwindow::TBackstageMenues *m, const QString &text)
{
    TBackstageMenu *haupt = m ? m->HauptMenu() : nullptr;
    for (int i = 0; haupt && i < haupt->Items().Count(); ++i)
        if (haupt->Items()[i]->Text() == text)
            return haupt->Items()[i];
    return nullptr;
}

TEST(BackstageVerweigert, ARefusedModeChangeKeepsTheCatalogueBar)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 5;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &f = anmeldung.fenster();
    f.BackstageOeffnen();
    QApplication::processEvents();
    ASSERT_TRUE(f.Ribbon());
    mainwindow::TBackstageMenues *menues = f.BackstageMenues();
    ASSERT_TRUE(menues);

    // as the file menu's entry opens the backstage on it, or as the entry is clicked in it
    const std::pair<const char *, std::function<void(const QString &)>> wege[] = {
        {"file menu", [&f](const QString &eintrag) { f.BackstageOeffnen(eintrag); }},
        {"main entry", [menues](const QString &eintrag) {
             TBackStageMenuItem *item = hauptEintrag(menues, eintrag);
             menues->HauptMenu()->setItemCurrent(item);
             menues->HauptMenu()->OnItemClick(item);
         }}};
    // "Schule" and "Einstellungen" change the mode through a view, "Benutzer" resets it.
    for (const auto &[weg, gehen] : wege)
        for (const char *eintrag : {"Schule", "Einstellungen", "Benutzer", "Werkzeuge"}) {
            SCOPED_TRACE(std::string(weg) + " " + eintrag);
            f.KatalogeOeffnen();
            QApplication::processEvents();
            ASSERT_TRUE(ModeSwitcher()->setMode(MODE_JAHRGANG_STAT));
            QApplication::processEvents();
            QWidget *leiste = f.findChild<QWidget *>(QStringLiteral("layKataloge"));
            ASSERT_TRUE(leiste);
            ASSERT_TRUE(leiste->isVisible());
            QWidget *rechts = ModeSwitcher()->RightActiveControl();
            ASSERT_TRUE(rechts && rechts->isVisible());
            // A grade level without its abbreviation: the editor refuses to store it, so the form stays.
            db::Dataset *stufen = ObjektFuerModus(MODE_JAHRGANG_STAT)->Datenquelle();
            ASSERT_TRUE(stufen->append());

            anmeldung.meldungen.clear();
            ASSERT_TRUE(hauptEintrag(menues, QString::fromUtf8(eintrag)));
            gehen(QString::fromUtf8(eintrag));
            QApplication::processEvents();
            EXPECT_FALSE(anmeldung.meldungen.isEmpty()) << "the refusal says why";
            EXPECT_EQ(ModeSwitcher()->Mode(), MODE_JAHRGANG_STAT);
            EXPECT_EQ(ModeSwitcher()->RightActiveControl(), rechts);
            EXPECT_TRUE(rechts->isVisible());
            EXPECT_TRUE(leiste->isVisible()) << "the catalogue bar is hidden though its mode stays";
            EXPECT_EQ(stufen->state(), db::DatasetState::Insert);
            stufen->cancel();
        }
}

} // namespace
