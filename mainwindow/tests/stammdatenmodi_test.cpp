// The master-data editors' form kind: the factory's editor gets the mode's object, the main
// window's "Autobreite" follows it, the visible-only switch and the record navigator reach it,
// and a close query it refuses keeps the mode.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/tableobjects/cataloghost.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/stammdatenmodi.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/stammdateneditor.h"
#include "ui/datagrid.h"
#include "ui/katalogeditorhost.h"

namespace {

// Lives in the test, outside the editor, so the calls can still be counted after the form has
// closed or freed its editor. It also carries one answer into the editor: schliessenErlaubt is
// read at each close query, so the test can change it between two attempts.
struct Protokoll
{
    QList<TEditorNavAktion> navigator;
    QList<bool> sichtbar;
    bool schliessenErlaubt = true;
    int gezeigt = 0;
    int geschlossen = 0;
};

class TProbeEditor : public TStammdatenEditor
{
public:
    // Keeps a reference to the test's record, which must therefore outlive the editor.
    explicit TProbeEditor(Protokoll &p) : TStammdatenEditor(QStringLiteral("TFrm_Probe")), p(p) {}
    bool NavigatorBeforeAction(TEditorNavAktion a) override
    {
        p.navigator << a;
        // Refuses only deletion, so the test sees both answers come back through the form.
        return a != TEditorNavAktion::Loeschen;
    }
    void FormShow() override
    {
        ++p.gezeigt;
        // The action starts unchecked and the test does not touch it before FormShow, so a checked
        // action afterwards shows that the editor's state reached the window.
        setAutoWidth(true);
    }
    bool FormCloseQuery() override { return p.schliessenErlaubt; }
    void FormClose() override { ++p.geschlossen; }
    void NurSichtbarSetzen(bool nurSichtbare) override { p.sichtbar << nurSichtbare; }
    Protokoll &p;
};

TEST(StammdatenModi, FormKindForwardsToTheEditor)
{
    Protokoll p;
    const QString art = QStringLiteral("TFrm_ProbeStammdaten");
    // The factory holds a reference to the local p, so the registration must not outlast this
    // test; ModusFormularAbmelden takes it back at the end.
    ASSERT_TRUE(mainwindow::StammdatenModusRegistrieren(
        art, [&p](const TModusKontext &) { return std::make_unique<TProbeEditor>(p); }));
    ASSERT_TRUE(ModusFormularRegistriert(art));

    QWidget fenster;
    auto *autobreite = new QAction(&fenster);
    autobreite->setObjectName(QStringLiteral("Act_Katalog_AutoBreite"));
    autobreite->setCheckable(true);
    auto *nurSichtbar = new QAction(&fenster);
    nurSichtbar->setObjectName(QStringLiteral("Act_Katalog_NurSichtbar"));
    nurSichtbar->setCheckable(true);

    TModusKontext k;
    k.mode = MODE_JAHRGANG_STAT;
    // The window is all the form gets to find the two actions by; they are its children and carry
    // the object names used below.
    k.fenster = &fenster;
    std::unique_ptr<TModusFormular> form = ModusFormularFabrik(art)(k);
    form->Einrichten(k);
    form->FormShow();
    EXPECT_EQ(p.gezeigt, 1);
    EXPECT_TRUE(autobreite->isChecked());
    ASSERT_TRUE(form->Panel(QStringLiteral("layMain")));

    auto *empfaenger = dynamic_cast<mainwindow::TAktionsEmpfaenger *>(form.get());
    ASSERT_TRUE(empfaenger);
    // Here the form does the switching: the action was checked by FormShow and is unchecked after
    // the call, without the test setting it.
    EXPECT_TRUE(empfaenger->AktionAusfuehren(QStringLiteral("Act_Katalog_AutoBreite")));
    EXPECT_FALSE(autobreite->isChecked());
    // This action works the other way round: the test sets the check mark first and the form
    // passes on the state it finds, so the two calls log true, then false.
    nurSichtbar->setChecked(true);
    EXPECT_TRUE(empfaenger->AktionAusfuehren(QStringLiteral("Act_Katalog_NurSichtbar")));
    nurSichtbar->setChecked(false);
    EXPECT_TRUE(empfaenger->AktionAusfuehren(QStringLiteral("Act_Katalog_NurSichtbar")));
    EXPECT_EQ(p.sichtbar, (QList<bool>{true, false}));

    // The receiver takes the navigator button as a plain int. The log proves that it is translated
    // to the editor's own action type, and the result is the editor's answer: true for Einfuegen,
    // false for Loeschen.
    EXPECT_TRUE(empfaenger->NavigatorBeforeAction(int(mainwindow::TNavKnopf::Einfuegen)));
    EXPECT_FALSE(empfaenger->NavigatorBeforeAction(int(mainwindow::TNavKnopf::Loeschen)));
    EXPECT_EQ(p.navigator,
              (QList<TEditorNavAktion>{TEditorNavAktion::Einfuegen, TEditorNavAktion::Loeschen}));

    QString grund;
    p.schliessenErlaubt = false;
    // A refused close query must stop before FormClose, so the count stays 0, and it must give the
    // caller a reason to show.
    EXPECT_FALSE(form->Schliessen(&grund));
    EXPECT_FALSE(grund.isEmpty());
    EXPECT_EQ(p.geschlossen, 0);
    p.schliessenErlaubt = true;
    EXPECT_TRUE(form->Schliessen(&grund));
    EXPECT_EQ(p.geschlossen, 1);
    // The form goes before its kind is unregistered and while p, to which its editor refers, still
    // exists.
    form.reset();
    ModusFormularAbmelden(art);
}

// The catalogue menu's entries "Statistik-Jahrgänge", "Klassen/Versetzungstabelle" and
// "Zeugnisvorlagen zuordnen" reach an editor: their modes are available.
TEST(StammdatenModi, CatalogueMenuEditorsAreRegistered)
{
    for (TMainFormMode m : {MODE_JAHRGANG_STAT, MODE_KLASSE_EDIT, MODE_ZEUGNISZUWEISEN}) {
        // Two separate conditions: the form kind named in the mode's table row has a factory, and
        // the mode itself counts as available. The number printed on failure tells which mode is
        // missing.
        EXPECT_TRUE(ModusFormularRegistriert(QString::fromLatin1(ModusZeile(m).formArt))) << int(m);
        EXPECT_TRUE(ModusVerfuegbar(m)) << int(m);
    }
}

} // namespace

namespace {

// In the program signed in on the demo school: the three catalogue-menu entries dock their editor
// with the session's rows, bind the catalogue navigator to it and let it go again.
TEST(StammdatenModi, EditorsDockInTheSignedInProgram)
{
    sessiontest::DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    TKatalogEditorHost catalogHost;
    SetCatalogHost(&catalogHost);
    {
        // The inner block ends the session before SetCatalogHost(nullptr) takes the host away, so
        // the signed-in window has a host for as long as it lives.
        sessiontest::DemoAnmeldung anmeldung(demo);
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        fenster.Aktionen()->Aktualisieren();
        QApplication::processEvents();
        struct Eintrag
        {
            const char *aktion, *form, *bild;
        } eintraege[] = {
            {"Act_Schulverwaltung_Statistik", "TFrm_JahrgaengeBearbeiten", "hauptfenster-jahrgaenge"},
            {"Act_Schulverwaltung_KlassenVersetzungsTabelle", "TFrm_KlassenBearbeiten",
             "hauptfenster-klassen"},
            {"Act_Schulverwaltung_ZeugnisvorlagenZuordnen", "TFrm_ZeugnisvorlagenZuweisen",
             "hauptfenster-zeugnisvorlagen"},
        };
        // The entries run one after another without going back to the students in between, so each
        // editor after the first also has to replace its predecessor at the navigator.
        for (const Eintrag &e : eintraege) {
            SCOPED_TRACE(e.aktion);
            QAction *a = fenster.Aktionen()->Aktion(QLatin1String(e.aktion));
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(a->isVisible());
            fenster.Aktionen()->Ausfuehren(a);
            QApplication::processEvents();
            TStammdatenEditor *editor = mainwindow::StammdatenEditor(QLatin1String(e.form));
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(editor->layMain->isVisible());
            ASSERT_NE(editor->HauptGrid(), nullptr);
            EXPECT_GT(editor->HauptGrid()->recordCount(), 0);
            EXPECT_EQ(fenster.KatalogNavigatorQuelle(), editor->NavigatorQuelle());
            // Pictures are written only when the variable names a directory; otherwise the test
            // leaves no files behind.
            const QString out = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
            if (!out.isEmpty())
                fenster.grab().save(QDir(out).filePath(QLatin1String(e.bild) + QStringLiteral(".png")));
        }
        // Leaving for the students' mode must unbind the navigator and free the last editor
        // opened, the one for the report templates; a source left bound would point into an editor
        // that is gone.
        ModeSwitcher()->setMode(MODE_Schueler);
        QApplication::processEvents();
        EXPECT_EQ(fenster.KatalogNavigatorQuelle(), nullptr);
        EXPECT_EQ(mainwindow::StammdatenEditor(QStringLiteral("TFrm_ZeugnisvorlagenZuweisen")), nullptr);
    }
    SetCatalogHost(nullptr);
}

} // namespace
