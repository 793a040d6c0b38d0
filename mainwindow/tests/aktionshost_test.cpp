// The main window as the actions' host, on the window shell without a session.

#include <QApplication>

#include <gtest/gtest.h>

#include "mainwindow/aktionshost.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "ui/ribbon.h"

namespace aktionshost_test {

using namespace mainwindow;

TEST(AktionsHost, WindowShellPagesModesAndNoSession)
{
    Tfrm_Hauptformular fenster;
    fenster.setAutoStart(false);
    ModeSwitcherErzeugen();
    struct Aufraeumen
    {
        ~Aufraeumen() { ModeSwitcherFreigeben(); }
    } aufraeumen;
    THauptformularAktionsHost host(fenster);

    // Nobody signed in: no page shows, none becomes active.
    host.RibbonSeiteAktivieren(QStringLiteral("tbpgSchueler"));
    EXPECT_NE(fenster.Ribbon()->activePage()->objectName(), QStringLiteral("tbpgSchueler"));
    // The pages as the window shows them once a session set it up.
    fenster.Aktionen()->SeitenFreigeben(true);
    host.RibbonSeiteAktivieren(QStringLiteral("tbpgSchueler"));
    ASSERT_TRUE(fenster.Ribbon()->activePage());
    EXPECT_EQ(fenster.Ribbon()->activePage()->objectName(), QStringLiteral("tbpgSchueler"));
    host.RibbonSeiteAktivieren(QStringLiteral("tbpgGibtEsNicht"));
    EXPECT_EQ(fenster.Ribbon()->activePage()->objectName(), QStringLiteral("tbpgSchueler"));

    host.setMode(MODE_UNDEFINED);
    EXPECT_EQ(host.Mode(), MODE_UNDEFINED);

    // Without a session a page change does nothing, and there is no record target.
    EXPECT_FALSE(host.Verbunden());
    TRibbonSeiten seiten(host);
    seiten.tbpgrMainTabChanged(QStringLiteral("Schüler"));
    EXPECT_EQ(host.Mode(), MODE_UNDEFINED);
    const TDatensatzZiel ziel = host.DatensatzZiel(MODE_KAT_ORT);
    EXPECT_EQ(ziel.dataset, nullptr);
    EXPECT_FALSE(bool(ziel.navigator));
}

} // namespace aktionshost_test
