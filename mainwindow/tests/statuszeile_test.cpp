// The main window's status line on a 1366x768 screen: every panel shows its text whole, or, when
// the window is too narrow for all of them, cut with the whole text as its tip.

#include <QApplication>
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "mainwindow/mainwindow.h"
#include "mainwindow/tests/sessiontestsupport.h"

using namespace sessiontest;

namespace {

bool ganz(const QLabel *l)
{
    return l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width();
}

TEST(Statuszeile, EveryPanelIsReadableAt1366)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 5;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo, QSize(1366, 768));
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &f = anmeldung.fenster();
    f.resize(1366, 768);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    ASSERT_EQ(f.width(), 1366);
    QStatusBar *leiste = f.statusBar();
    ASSERT_TRUE(leiste && leiste->isVisible());
    const auto feld = [&f](const char *name) { return f.findChild<QLabel *>(QString::fromLatin1(name)); };

    // the sort order and a condition as the student list writes them, short and long
    const QString kurz = QStringLiteral("Bedingung: Status = 2");
    const QString lang =
        QStringLiteral("Bedingung: ") +
        QStringLiteral("(Klasse IN ('5a','5b','6a','6b','7a','7b') AND Geschlecht = 4 AND "
                       "Jahrgang_ID IN (1,2,3) AND Status IN (2, 6, 8) AND Geburtsdatum > '2010-01-01')");
    for (const QString &bedingung : {kurz, lang}) {
        SCOPED_TRACE(bedingung.toStdString());
        feld("lblStatusSortierung")->setText(QStringLiteral("Sortierung: Name, Vorname"));
        feld("lblStatusBedingung")->setText(bedingung);
        QApplication::processEvents();
        f.grab();
        for (QLabel *l : leiste->findChildren<QLabel *>()) {
            if (!l->isVisible() || l->text().isEmpty())
                continue;
            SCOPED_TRACE(l->objectName().toStdString() + ": " + l->text().toStdString());
            EXPECT_TRUE(ganz(l) || l->toolTip() == l->text()) << "cut without its tip";
            EXPECT_TRUE(l->toolTip().isEmpty() || !ganz(l)) << "a tip for a text that stands whole";
            EXPECT_LE(l->geometry().right(), leiste->width());
        }
        // the short panels stand whole beside any condition
        for (const char *name : {"lblStatusSortierung", "lblStatusBenutzer", "lblStatusDatenbank"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(feld(name));
            EXPECT_TRUE(ganz(feld(name))) << feld(name)->text().toStdString();
        }
        EXPECT_EQ(ganz(feld("lblStatusBedingung")), bedingung == kurz);
        EXPECT_EQ(feld("lblStatusBedingung")->text(), bedingung);
    }
}

} // namespace
