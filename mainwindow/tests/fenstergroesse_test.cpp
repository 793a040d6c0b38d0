#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "ui/ribbon.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

const QSize kBildschirm(1366, 768);

void warten()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// The part of the window a user reaches without scrolling: a control inside a scroll area counts
// as reachable when the outermost scroll area around it is itself whole on screen.
QWidget *erreichbarerTeil(QWidget *w)
{
    QWidget *teil = w;
    for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea *>(p))
            teil = p;
    return teil;
}

// Every shown button of the window that is cut by its parents or the screen, named with where it lies.
QStringList abgeschnitteneKnoepfe(QWidget &fenster)
{
    QStringList fehler;
    const QRect bildschirm(QPoint(0, 0), kBildschirm);
    for (QAbstractButton *b : fenster.findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(&fenster) || b->window() != &fenster)
            continue;
        QWidget *teil = erreichbarerTeil(b);
        const QRect imFenster(teil->mapTo(&fenster, QPoint(0, 0)), teil->size());
        // Cut by a parent that is smaller than the layout wanted.
        QRect sichtbar = imFenster;
        for (QWidget *p = teil->parentWidget(); p && p != &fenster; p = p->parentWidget())
            sichtbar &= QRect(p->mapTo(&fenster, QPoint(0, 0)), p->size());
        const bool ganz = sichtbar == imFenster;
        if (!bildschirm.contains(imFenster) || !ganz)
            fehler << QStringLiteral("%1 \"%2\" in %3 at %4,%5 %6x%7")
                          .arg(b->objectName(), b->text(), teil->objectName())
                          .arg(imFenster.x())
                          .arg(imFenster.y())
                          .arg(imFenster.width())
                          .arg(imFenster.height());
    }
    return fehler;
}

// Every shown button or menu entry of the window whose caption is an object name ("Act_SETTINGS").
QStringList objektnamenAlsBeschriftung(QWidget &fenster)
{
    QSet<QString> aktionen;
    for (QAction *a : fenster.findChildren<QAction *>())
        if (!a->objectName().isEmpty())
            aktionen.insert(a->objectName());
    const auto roh = [&](const QString &text) {
        const QString t = QString(text).remove(u'&').trimmed();
        // names carry an underscore; a plain word ("Abbrechen") may name an action and be its caption
        return t.startsWith(QLatin1String("Act_")) || (t.contains(u'_') && aktionen.contains(t));
    };
    QStringList fehler;
    for (QAbstractButton *b : fenster.findChildren<QAbstractButton *>())
        if (b->isVisibleTo(&fenster) && roh(b->text()))
            fehler << QStringLiteral("button %1 \"%2\"").arg(b->objectName(), b->text());
    for (QAction *a : fenster.findChildren<QAction *>()) {
        bool gezeigt = false;
        for (QObject *o : a->associatedObjects())
            if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisibleTo(&fenster))
                gezeigt = true;
        if (a->isVisible() && gezeigt && roh(a->text()))
            fehler << QStringLiteral("action %1 \"%2\"").arg(a->objectName(), a->text());
    }
    return fehler;
}

// The signed-in main window on a 1366x768 screen: it needs no more than the screen, and every ribbon
// button, card tab and the buttons of every mode form lie on it, reachable or in a scrolling pane.
TEST(FensterGroesse, SignedInWindowFitsTheSmallestOfficeScreen)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo, kBildschirm);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    fenster.resize(kBildschirm);
    warten();

    // Rendered for review when a folder is named (scripts/screenshots-mainwindow.sh).
    auto passt = [&](const QString &wo, const QString &datei) {
        SCOPED_TRACE(wo.toStdString());
        if (!uitest::screenshotDir().isEmpty())
            uitest::shootWindow(&fenster, QStringLiteral("fenster-%1x%2-%3")
                                              .arg(kBildschirm.width())
                                              .arg(kBildschirm.height())
                                              .arg(datei));
        const QSize minimum = fenster.minimumSizeHint().expandedTo(fenster.minimumSize());
        EXPECT_LE(minimum.width(), kBildschirm.width());
        EXPECT_LE(minimum.height(), kBildschirm.height());
        EXPECT_EQ(fenster.size(), kBildschirm);
        const QStringList fehler = abgeschnitteneKnoepfe(fenster);
        EXPECT_TRUE(fehler.isEmpty()) << fehler.join(u'\n').toStdString();
        // a form may scroll down, never sideways in the central area
        auto *mitte = fenster.findChild<QScrollArea *>(QStringLiteral("scrlRightSide"));
        ASSERT_TRUE(mitte);
        if (mitte->isVisibleTo(&fenster) && mitte->widget()) {
            EXPECT_EQ(mitte->horizontalScrollBar()->maximum(), 0)
                << "content " << mitte->widget()->minimumSizeHint().width() << " px wide, central area "
                << mitte->viewport()->width() << " px";
        }
        const QStringList namen = objektnamenAlsBeschriftung(fenster);
        EXPECT_TRUE(namen.isEmpty()) << namen.join(u'\n').toStdString();
    };

    // the settings' ribbon button names the mode it opens
    auto *einstellungen = fenster.findChild<QAction *>(QStringLiteral("Act_Extras_SETTINGS"));
    ASSERT_TRUE(einstellungen);
    EXPECT_EQ(einstellungen->text(), QStringLiteral("Einstellungen"));

    TRibbon *ribbon = fenster.Ribbon();
    ASSERT_TRUE(ribbon);
    for (TRibbonPage *seite : ribbon->pages())
        if (ribbon->setActivePage(seite)) {
            warten();
            passt(QStringLiteral("Menüband ") + seite->caption(), seite->objectName());
        }

    ribbon->setActivePage(QStringLiteral("Schüler"));
    auto *kartei = fenster.findChild<QTabWidget *>(QStringLiteral("Kartei"));
    ASSERT_TRUE(kartei);
    QTabBar *reiter = kartei->tabBar();
    const int ersterLinks = reiter->tabRect(0).left();
    for (int i = 0; i < kartei->count(); ++i) {
        if (!kartei->isTabVisible(i))
            continue;
        kartei->setCurrentIndex(i);
        warten();
        // a tab that fits beside the first ones leaves the tab bar where it starts
        if (reiter->tabRect(i).right() - reiter->tabRect(0).left() < reiter->width() * 3 / 4)
            EXPECT_EQ(reiter->tabRect(0).left(), ersterLinks) << kartei->tabText(i).toStdString();
        passt(QStringLiteral("Karteiseite ") + kartei->tabText(i), kartei->widget(i)->objectName());
    }
    kartei->setCurrentIndex(0);

    // The forms that the mode switcher docks into the window.
    const TMainFormMode modi[] = {
        MODE_Lehrer,
        MODE_Schule_VIEW,
        MODE_Schule_EDIT_BASISDATEN,
        MODE_Schule_EDIT_ZUSATZDATEN,
        MODE_KAT_ORT,
        MODE_KAT_ADRESSARTALLGEM,
        MODE_GRUPPENPROZESSE_AUFRUFEN,
        MODE_REPORT,
        MODE_SETTINGS,
        MODE_FILTER_1,
        MODE_KURSE_EDIT,
        MODE_JAHRGANG_STAT,
        MODE_FAECHER_EDIT,
        MODE_ABIFAECHER_EDIT,
        MODE_KLASSE_EDIT,
        MODE_STUNDENTAFEL,
        MODE_ZEUGNISZUWEISEN,
        MODE_PERSONSGROUPS,
        MODE_SCHUELERGROUPS_EDIT,
        MODE_FLOSKELN,
        MODE_ABTEILUNG,
        MODE_SCHULE_AKZ,
        MODE_EDIT_USERS,
        MODE_SQL_EXECUTE,
        MODE_EXPORT_NOTEN,
        MODE_EXPORT_SCHNITTSTELLE,
        MODE_EXPORT_PELLAGO_KELV,
        MODE_EXPORT_ISERV,
        MODE_EXPORT_TEXT,
        MODE_EXPORT_SCHULTRAEGER,
        MODE_IMPORT_SCHNITTSTELLE,
        MODE_IMPORT_UNTERRICHT_EXCEL,
        MODE_ABGLEICH_DUPLIKATE,
        MODE_ABSCHNITTSWECHSEL_INTERAKTIV,
    };
    ASSERT_TRUE(ModeSwitcher());
    for (TMainFormMode m : modi) {
        const TModusZeile &zeile = ModusZeile(m);
        ASSERT_TRUE(ModusVerfuegbar(m)) << zeile.formArt;
        ModeSwitcher()->setMode(m);
        warten();
        ASSERT_EQ(ModeSwitcher()->Mode(), m) << zeile.formArt;
        passt(QStringLiteral("Modus %1").arg(int(m)),
              QString::fromLatin1(zeile.formArt) + u'-' + QString::number(int(m)));
    }
    // Every other docked form of the program (catalogues, exports, imports) fits as well.
    for (int i = 0; i < MainFormModeCount; ++i) {
        const auto m = TMainFormMode(i);
        const TModusZeile &zeile = ModusZeile(m);
        if (!zeile.formArt || zeile.modal || !ModusVerfuegbar(m) ||
            std::find(std::begin(modi), std::end(modi), m) != std::end(modi))
            continue;
        ModeSwitcher()->setMode(m);
        warten();
        if (ModeSwitcher()->Mode() != m)
            continue;
        passt(QStringLiteral("Modus %1").arg(i),
              QString::fromLatin1(zeile.formArt) + u'-' + QString::number(i));
    }
    ModeSwitcher()->setMode(MODE_Schueler);
    warten();
}

// What a user arranged survives closing and starting again: the window's place and size, the width
// of the student list beside the card, and the maximised state.
TEST(FensterGroesse, WindowStateSurvivesARestart)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 10;
    DEMO_AUFBAUEN(demo, options);
    const QRect monitor = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect gewuenscht(monitor.topLeft() + QPoint(30, 40), monitor.size() * 0.8);
    int linkeBreite = 0;
    {
        DemoAnmeldung anmeldung(demo);
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        EXPECT_FALSE(fenster.isMaximized());
        fenster.move(gewuenscht.topLeft());
        fenster.resize(gewuenscht.size() - (fenster.frameGeometry().size() - fenster.geometry().size()));
        warten();
        ASSERT_EQ(fenster.frameGeometry(), gewuenscht);
        // The user drags the splitter between the list and the card.
        auto *splitter = fenster.findChild<QSplitter *>(QStringLiteral("spltMain"));
        ASSERT_TRUE(splitter);
        QWidget *griff = splitter->handle(1);
        const int vorher = fenster.LinkeBreite();
        const QPoint mitte = griff->rect().center();
        QTest::mousePress(griff, Qt::LeftButton, {}, mitte);
        QTest::mouseMove(griff, mitte + QPoint(90, 0));
        QTest::mouseRelease(griff, Qt::LeftButton, {}, mitte + QPoint(90, 0));
        linkeBreite = fenster.LinkeBreite();
        ASSERT_GT(linkeBreite, vorher + 50);
        EXPECT_TRUE(fenster.close());
    }
    {
        DemoAnmeldung anmeldung(demo);
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        warten();
        EXPECT_FALSE(fenster.isMaximized());
        EXPECT_EQ(fenster.frameGeometry(), gewuenscht);
        EXPECT_EQ(fenster.LinkeBreite(), linkeBreite);
        fenster.showMaximized();
        warten();
        // Left through "Programm beenden", without the close question.
        fenster.actProgrammBeenden->trigger();
        EXPECT_FALSE(fenster.isVisible());
    }
    {
        DemoAnmeldung anmeldung(demo);
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        warten();
        EXPECT_TRUE(fenster.isMaximized());
        EXPECT_EQ(fenster.LinkeBreite(), linkeBreite);
        // Back from maximised, the window takes the place it had before.
        const QRect aussen = fenster.frameGeometry(), innen = fenster.geometry();
        EXPECT_EQ(fenster.normalGeometry().adjusted(aussen.left() - innen.left(), aussen.top() - innen.top(),
                                                    aussen.right() - innen.right(),
                                                    aussen.bottom() - innen.bottom()),
                  gewuenscht);
        EXPECT_TRUE(fenster.close());
    }
}

// A wide screen gives the further data the career panel's width unless the photo stands beside
// them; a screen narrower than 1400 pixels keeps the layout.
TEST(FensterGroesse, WideScreenWidensTheFurtherDataOfTheCard)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 10;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo, QSize(1366, 768));
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    mainwindow::TSchuelerKartei *kartei = fenster.Kartei();
    ASSERT_TRUE(kartei);
    auto *weitere = fenster.findChild<QGroupBox *>(QStringLiteral("gbxIndivIWeitere"));
    auto *laufbahn = fenster.findChild<QWidget *>(QStringLiteral("pnlLaufbahn"));
    ASSERT_TRUE(weitere && laufbahn);
    auto *raster = qobject_cast<QGridLayout *>(weitere->parentWidget()->layout());
    ASSERT_TRUE(raster);
    const auto spalten = [&] {
        int zeile = 0, spalte = 0, zeilen = 0, breite = 0;
        raster->getItemPosition(raster->indexOf(weitere), &zeile, &spalte, &zeilen, &breite);
        return breite;
    };
    const struct
    {
        int bildschirm;
        bool foto;
        int spalten;
    } faelle[] = {{1366, false, 1}, {1399, false, 1}, {1400, false, 2}, {1920, true, 1}, {1600, false, 2}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.bildschirm << (f.foto ? " mit Foto" : ""));
        kartei->BreitenAnpassen(f.bildschirm, f.foto);
        EXPECT_EQ(spalten(), f.spalten);
    }
    raster->activate();
    EXPECT_EQ(weitere->geometry().left(), laufbahn->geometry().left());
    EXPECT_EQ(weitere->geometry().right(), laufbahn->geometry().right());
}

} // namespace
