// A form that refuses to close keeps its mode in the signed-in program, whichever way the user
// leaves it (the switcher, a ribbon page, the window's close): the own school's editing view on a
// declined question, the teachers' page on a row of its pages that cannot be stored. Once the
// form accepts, the mode changes and what was typed is stored.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/basisobjekt.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/lehrermodus.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/stammdatenmodi.h"
#include "mainwindow/stammdatenmodi_schulorganisation.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/dml.h"
#include "masterdata/lehrerbearbeiten.h"
#include "signin/backstagemenu.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"

using namespace sessiontest;

namespace {

const QString kAnzJgsFrage = QStringLiteral("Anz. Jahrgangsstufen pro Jahr=2");

// The window as the refusal left it, for review (TESSIL_UI_SCREENSHOTS).
void bildSpeichern(Tfrm_Hauptformular &f, const char *name)
{
    const QString aus = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (aus.isEmpty())
        return;
    QDir().mkpath(aus);
    QApplication::processEvents();
    f.grab().save(QDir(aus).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

TRibbonPage *ribbonSeite(Tfrm_Hauptformular &f, const QString &titel)
{
    for (TRibbonPage *p : f.Ribbon()->pages())
        if (p->caption() == titel)
            return p;
    return nullptr;
}

// The ways out of a mode, as the user takes them; true when the window left the mode.
struct Weg
{
    const char *name;
    std::function<bool(Tfrm_Hauptformular &)> gehen;
};

std::vector<Weg> wegeNach(TMainFormMode ziel)
{
    return {{"mode change", [ziel](Tfrm_Hauptformular &) { return ModeSwitcher()->setMode(ziel); }},
            {"ribbon page",
             [](Tfrm_Hauptformular &f) {
                 TRibbonPage *kataloge = ribbonSeite(f, QStringLiteral("Kataloge"));
                 if (!kataloge)
                     return false;
                 f.Ribbon()->setActivePage(kataloge);
                 QApplication::processEvents();
                 return ModeSwitcher()->Mode() == MODE_KAT_KONFESSIONSART;
             }},
            {"window close", [](Tfrm_Hauptformular &f) { return f.close(); }}};
}

// The own school's form under its real kind: another test of this program puts a stand-in there.
struct EchteSchule
{
    QString art = QStringLiteral("TFrm_EigeneSchule");
    TModusFormularFabrik vorher = ModusFormularFabrik(art);
    EchteSchule() { mainwindow::EigeneSchuleModusRegistrieren(); }
    ~EchteSchule()
    {
        if (vorher)
            ModusFormularRegistrieren(art, vorher);
    }
};

// The own school's form on a demo school that keeps one grade level a year, with a connection of
// its own that sees what was stored.
class EigeneSchuleVerlassen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrak::DemoOptions options;
        options.students = 10;
        DEMO_AUFBAUEN(demo, options);
        QString error;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        gespeichert = c.scalar(QStringLiteral("select AnzJGS_Jahr from EigeneSchule"));
        ASSERT_NE(gespeichert.toInt(), 2);
    }

    EchteSchule echt;
    DemoSitzung demo;
    db::Connection c;
    QVariant gespeichert;
};

TEST_F(EigeneSchuleVerlassen, TheEditViewStaysOnADeclinedQuestionAndStoresOnYes)
{
    DemoAnmeldung anmeldung(demo);
    bool ja = false;
    anmeldung.meldungAntwort = [&ja](const QString &text) {
        if (text.contains(kAnzJgsFrage))
            return int(ja ? ui::mrYes : ui::mrNo);
        return int(text.endsWith(u'?') ? ui::mrYes : ui::mrOk);
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &f = anmeldung.fenster();
    ASSERT_NE(EigeneSchuleObj->SF(), sfWB) << "the question is asked of other schools only";

    ASSERT_TRUE(ModeSwitcher()->setMode(MODE_Schule_EDIT_BASISDATEN));
    QApplication::processEvents();
    TStammdatenEditor *form = mainwindow::StammdatenEditor(echt.art);
    ASSERT_TRUE(form);
    QWidget *rechts = ModeSwitcher()->RightActiveControl();
    ASSERT_TRUE(rechts && rechts->isVisible());
    db::Query *schule = EigeneSchuleObj->Datenquelle();
    ASSERT_TRUE(schule->edit());
    schule->fieldByName(QStringLiteral("AnzJGS_Jahr"))->setValue(2);

    // "Nein": the view, its form, its panel, the ribbon page and the typed value stay.
    std::vector<Weg> wege = wegeNach(MODE_Schule_VIEW);
    wege.push_back({"another mode", [](Tfrm_Hauptformular &) { return ModeSwitcher()->setMode(MODE_Schueler); }});
    for (const Weg &weg : wege) {
        SCOPED_TRACE(weg.name);
        TRibbonPage *seite = f.Ribbon()->activePage();
        anmeldung.meldungen.clear();
        EXPECT_FALSE(weg.gehen(f));
        QApplication::processEvents();
        EXPECT_EQ(anmeldung.meldungen.filter(kAnzJgsFrage).size(), 1) << anmeldung.meldungen.join(u'|').toStdString();
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_Schule_EDIT_BASISDATEN);
        EXPECT_EQ(mainwindow::StammdatenEditor(echt.art), form);
        EXPECT_EQ(ModeSwitcher()->RightActiveControl(), rechts);
        EXPECT_TRUE(rechts->isVisible());
        EXPECT_EQ(f.Ribbon()->activePage(), seite);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(schule->state(), db::DatasetState::Edit);
        EXPECT_EQ(schule->fieldByName(QStringLiteral("AnzJGS_Jahr"))->asInteger(), 2);
        EXPECT_EQ(c.scalar(QStringLiteral("select AnzJGS_Jahr from EigeneSchule")), gespeichert);
    }
    bildSpeichern(f, "hauptfenster-schule-bleibt");

    // "Ja" on the way to the overview: asked once, stored, the overview shows the same form.
    ja = true;
    anmeldung.meldungen.clear();
    EXPECT_TRUE(ModeSwitcher()->setMode(MODE_Schule_VIEW));
    QApplication::processEvents();
    EXPECT_EQ(anmeldung.meldungen.filter(kAnzJgsFrage).size(), 1);
    EXPECT_EQ(ModeSwitcher()->Mode(), MODE_Schule_VIEW);
    EXPECT_EQ(mainwindow::StammdatenEditor(echt.art), form);
    EXPECT_EQ(c.scalar(QStringLiteral("select AnzJGS_Jahr from EigeneSchule")).toInt(), 2);
    ASSERT_TRUE(ModeSwitcher()->RightActiveControl());
    EXPECT_TRUE(ModeSwitcher()->RightActiveControl()->isVisible());
    // Between the overview and an editing view the form is not closed: nothing is asked.
    anmeldung.meldungen.clear();
    EXPECT_TRUE(ModeSwitcher()->setMode(MODE_Schule_EDIT_ZUSATZDATEN));
    EXPECT_EQ(mainwindow::StammdatenEditor(echt.art), form);
    EXPECT_TRUE(anmeldung.meldungen.filter(kAnzJgsFrage).isEmpty());
}

// A value still in its field counts as typed when the backstage's view entry, which takes no
// focus from the field, leaves the editing view: asked, and "Nein" keeps view and value.
TEST_F(EigeneSchuleVerlassen, AValueStillInItsFieldIsAskedForOnTheBackstagesViewEntry)
{
    DemoAnmeldung anmeldung(demo);
    anmeldung.meldungAntwort = [](const QString &text) {
        if (text.contains(kAnzJgsFrage))
            return int(ui::mrNo);
        return int(text.endsWith(u'?') ? ui::mrYes : ui::mrOk);
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &f = anmeldung.fenster();
    mainwindow::TBackstageMenues *menues = f.BackstageMenues();
    ASSERT_TRUE(menues);
    const auto eintrag = [](TBackstageMenu *m, const QString &text) -> TBackStageMenuItem * {
        for (int i = 0; m && i < m->Items().Count(); ++i)
            if (m->Items()[i]->Text() == text)
                return m->Items()[i];
        return nullptr;
    };
    TBackStageMenuItem *schule = eintrag(menues->HauptMenu(), QStringLiteral("Schule"));
    ASSERT_TRUE(schule);
    menues->HauptMenu()->setItemCurrent(schule);
    menues->HauptMenu()->OnItemClick(schule);
    TBackStageMenuItem *bearbeiten = eintrag(menues->UnterMenu(), QStringLiteral("Allgemeine Angaben"));
    ASSERT_TRUE(bearbeiten);
    menues->BackstageSubMenuItemClick(bearbeiten);
    QApplication::processEvents();
    ASSERT_EQ(ModeSwitcher()->Mode(), MODE_Schule_EDIT_BASISDATEN);

    auto *feld = f.findChild<QLineEdit *>(QStringLiteral("edAnzJGS_Jahr"));
    ASSERT_TRUE(feld && feld->isVisible());
    f.activateWindow();
    feld->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), feld);
    feld->selectAll();
    QTest::keyClicks(feld, QStringLiteral("2"));

    anmeldung.meldungen.clear();
    menues->BackstageSubMenuItemClick(eintrag(menues->UnterMenu(), QStringLiteral("Vorschau")));
    QApplication::processEvents();
    EXPECT_EQ(anmeldung.meldungen.filter(kAnzJgsFrage).size(), 1) << anmeldung.meldungen.join(u'|').toStdString();
    EXPECT_EQ(ModeSwitcher()->Mode(), MODE_Schule_EDIT_BASISDATEN);
    EXPECT_EQ(feld->text(), QStringLiteral("2"));
    EXPECT_EQ(c.scalar(QStringLiteral("select AnzJGS_Jahr from EigeneSchule")), gespeichert);
}

// A change whose forms were asked but which did not come (a wrong password, a dialog cancelled):
// what the user types into the form afterwards is stored by the next change, not dropped with
// the form.
TEST(ModusVerlassen, WhatIsTypedAfterAChangeThatDidNotComeIsStoredByTheNext)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 5;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo);
    anmeldung.meldungAntwort = [](const QString &text) { return int(text.endsWith(u'?') ? ui::mrYes : ui::mrOk); };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &f = anmeldung.fenster();
    // the catalogue list's first catalogue, whose form stays usable after it was asked
    f.KatalogeOeffnen();
    QApplication::processEvents();
    ASSERT_EQ(ModeSwitcher()->Mode(), MODE_KAT_KONFESSIONSART);
    QWidget *rechts = ModeSwitcher()->RightActiveControl();
    ASSERT_TRUE(rechts && rechts->isVisible());

    ASSERT_TRUE(ModeSwitcher()->ModusVerlassen(MODE_Schueler));
    // The user comes back to the catalogue and types a new entry.
    f.activateWindow();
    QTest::mouseClick(rechts, Qt::LeftButton);
    db::Dataset *eintraege = ObjektFuerModus(MODE_KAT_KONFESSIONSART)->Datenquelle();
    ASSERT_TRUE(eintraege->append());
    ASSERT_TRUE(eintraege->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Testbekenntnis")));
    ASSERT_TRUE(eintraege->fieldByName(QStringLiteral("StatistikKrz"))->setValue(QStringLiteral("ZZ")));

    ASSERT_TRUE(ModeSwitcher()->setMode(MODE_Schueler)) << anmeldung.meldungen.join(u'|').toStdString();
    db::Connection c;
    QString error;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from K_Religion where Bezeichnung='Testbekenntnis'")).toInt(), 1);
}

TEST(ModusVerlassen, TheTeachersPageStaysWhileARowOfItsPagesCannotBeStored)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 10;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    QString error;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &f = anmeldung.fenster();

    TRibbonPage *lehrerSeite = ribbonSeite(f, QStringLiteral("Lehrkräfte"));
    ASSERT_TRUE(lehrerSeite);
    ASSERT_TRUE(f.Ribbon()->setActivePage(lehrerSeite));
    QApplication::processEvents();
    ASSERT_EQ(ModeSwitcher()->Mode(), MODE_Lehrer);
    TFrm_LehrerBearbeiten *editor = mainwindow::LehrerEditor();
    ASSERT_TRUE(editor);
    editor->Logik().lehrer()->first();
    editor->pcDetails->setCurrentWidget(editor->tsZeitabhaengig);
    db::Query *entlastung = DML->qryLehrerEntlastung;
    ASSERT_TRUE(entlastung->isActive());
    const int vorher = c.scalar(QStringLiteral("select count(*) from LehrerEntlastung")).toInt();
    // A reduction without its reason: the grid refuses it.
    ASSERT_TRUE(entlastung->append());
    entlastung->fieldByName(QStringLiteral("EntlastungStd"))->setValue(2.5);

    for (const Weg &weg : wegeNach(MODE_Schueler)) {
        SCOPED_TRACE(weg.name);
        anmeldung.meldungen.clear();
        EXPECT_FALSE(weg.gehen(f));
        QApplication::processEvents();
        EXPECT_TRUE(anmeldung.meldungen.contains(QStringLiteral("Das Feld \"Grund\" muss einen Wert haben.")))
            << anmeldung.meldungen.join(u'|').toStdString();
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_Lehrer);
        EXPECT_EQ(mainwindow::LehrerEditor(), editor);
        EXPECT_EQ(f.Ribbon()->activePage(), lehrerSeite);
        EXPECT_EQ(editor->pcDetails->currentWidget(), editor->tsZeitabhaengig);
        EXPECT_TRUE(editor->pcDetails->isVisible());
        EXPECT_EQ(entlastung->state(), db::DatasetState::Insert);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from LehrerEntlastung")).toInt(), vorher);
    }
    bildSpeichern(f, "hauptfenster-lehrer-bleibt");

    // With its reason the row is stored on the way out, and the mode changes.
    entlastung->fieldByName(QStringLiteral("EntlastungsgrundKrz"))->setValue(QStringLiteral("200"));
    EXPECT_TRUE(ModeSwitcher()->setMode(MODE_Schueler));
    EXPECT_EQ(ModeSwitcher()->Mode(), MODE_Schueler);
    EXPECT_EQ(mainwindow::LehrerEditor(), nullptr);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from LehrerEntlastung")).toInt(), vorher + 1);
}

} // namespace
