// What the main window offers before anybody signs in, and what the signed-in user's rights leave
// of the ribbon pages and of the student list's pop-up: the entries the layout shows by right
// test the right again when they run, whatever the menu showed.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/sessionstart.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "ui/datagrid.h"
#include "ui/ribbon.h"

using namespace sessiontest;

namespace {

struct Benutzer
{
    const char *login;
    bool verwaltung;   // right 61
    bool lehrkraefte;  // one of 91, 92, 94, 95
    bool export_;      // right 42
    bool gruppe;       // right 12 or 75
    bool entloeschen;  // right 12 shows and runs it
    bool vorlagen;     // "Zeugnisvorlagen zuordnen": master (right 62) at a grammar school
};

class AnmeldungsRechte : public ::testing::TestWithParam<Benutzer>
{
};

TEST_P(AnmeldungsRechte, NoPageBeforeSignInThenWhatTheRightsLeave)
{
    const Benutzer &b = GetParam();
    DemoSitzung demo;
    demo.login = QString::fromLatin1(b.login);
    demo.istAdmin = false;
    QString error;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();

    DemoAnmeldung anmeldung(demo);
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    TRibbon *ribbon = fenster.Ribbon();
    ASSERT_TRUE(ribbon);
    // Shown, nobody signed in: no page and none of their buttons.
    QApplication::processEvents();
    for (TRibbonPage *p : ribbon->pages())
        EXPECT_FALSE(ribbon->isPageVisible(p)) << p->caption().toStdString();
    auto *seiten = ribbon->findChild<QWidget *>(QStringLiteral("RibbonSeiten"));
    ASSERT_TRUE(seiten);
    EXPECT_FALSE(seiten->isVisible());

    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    const auto sichtbar = [ribbon](const char *caption) {
        const TRibbonPage *p = ribbon->page(QString::fromUtf8(caption));
        return p && ribbon->isPageVisible(p);
    };
    EXPECT_TRUE(sichtbar("Schüler"));
    EXPECT_TRUE(sichtbar("Auswahl"));
    EXPECT_EQ(sichtbar("Verwaltung"), b.verwaltung);
    EXPECT_EQ(sichtbar("Lehrkräfte"), b.lehrkraefte);
    EXPECT_TRUE(sichtbar("Reportverwaltung")); // every demo user holds right 31
    ASSERT_TRUE(ribbon->activePage());
    EXPECT_EQ(ribbon->activePage()->caption(), QStringLiteral("Schüler"));
    EXPECT_TRUE(seiten->isVisible());
    QAction *vorlagen = fenster.Aktionen()->Aktion(QStringLiteral("Act_Schulverwaltung_ZeugnisvorlagenZuordnen"));
    ASSERT_TRUE(vorlagen);
    EXPECT_EQ(vorlagen->isVisible(), b.vorlagen);
    // Compulsory schooling is set by hand only in the weeks before the school year ends.
    QAction *schulpflicht = fenster.Aktionen()->Aktion(QStringLiteral("Act_Extras_Schulpflicht_Set"));
    ASSERT_TRUE(schulpflicht);
    EXPECT_EQ(schulpflicht->isVisible(), mainwindow::SchulpflichtAktionSichtbar(QDate::currentDate(), sfGY));

    QMenu *menu = fenster.SchuelerListe()->mnuSchueler;
    ASSERT_TRUE(menu);
    const auto eintrag = [menu](const char *name) {
        QAction *a = menu->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_TRUE(a) << name;
        return a;
    };
    emit menu->aboutToShow();
    QAction *kopieren = eintrag("mniCopyNamesToClip");
    QAction *excel = eintrag("mniExpOrtToExcel");
    QAction *gruppe = eintrag("mniZuPerGruppeHinzu");
    QAction *entloeschen = eintrag("mniEntloeschen");
    ASSERT_TRUE(kopieren && excel && gruppe && entloeschen);
    EXPECT_EQ(kopieren->isVisible(), b.export_);
    EXPECT_EQ(excel->isVisible(), b.export_);
    EXPECT_EQ(gruppe->isVisible(), b.gruppe);
    EXPECT_FALSE(entloeschen->isVisible()) << "the current student carries no delete mark";

    // Copying the names runs only for a user who may export, whatever the menu shows.
    const QString name = DM1->qrySchueler->findField(QStringLiteral("NachVorname"))->asString();
    ASSERT_FALSE(name.isEmpty());
    QGuiApplication::clipboard()->clear();
    anmeldung.meldungen.clear();
    // the current student alone: rows selected in the list would be copied whole
    fenster.SchuelerListe()->grdSchueler->clearSelection();
    kopieren->setEnabled(true);
    kopieren->trigger();
    QApplication::processEvents();
    if (b.export_) {
        EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), name);
    } else {
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
        EXPECT_EQ(anmeldung.meldungen, QStringList{QStringLiteral("Sie haben nicht das Recht, Daten zu exportieren.")});
    }

    // A deleted student in the recycle bin: the entry shows with right 12 and takes the mark back.
    const qint64 id = qint64(fenster.SchuelerListe()->AktuelleID());
    ASSERT_GT(id, 0);
    ASSERT_TRUE(c.execute(QStringLiteral("update Schueler set Geloescht='+' where ID=?"), QVariantList{id}));
    fenster.Aktionen()->Aktion(QStringLiteral("Act_Auswahl_PAPierkorb"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
    QApplication::processEvents();
    emit menu->aboutToShow();
    EXPECT_EQ(entloeschen->isVisible(), b.entloeschen);
    EXPECT_EQ(entloeschen->isEnabled(), b.entloeschen);
    if (b.entloeschen)
        entloeschen->trigger();
    QApplication::processEvents();
    EXPECT_EQ(c.scalar(QStringLiteral("select Geloescht from Schueler where ID=?"), {id}).toString(),
              b.entloeschen ? QStringLiteral("-") : QStringLiteral("+"));
}

INSTANTIATE_TEST_SUITE_P(Benutzer, AnmeldungsRechte,
                         ::testing::Values(Benutzer{"Sekretariat", true, true, true, true, true, true},
                                           // right 12 without 13: takes a delete mark back
                                           Benutzer{"Schulleitung", true, true, true, true, true, true},
                                           Benutzer{"Klassenlehrer", false, true, false, false, false, false}),
                         [](const ::testing::TestParamInfo<Benutzer> &i) { return std::string(i.param.login); });

} // namespace
