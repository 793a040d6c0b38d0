// The teachers in the signed-in program: the ribbon page "Lehrkräfte" for a user with teacher
// rights puts the teacher list and its pages into the window's panes; a term value changed there,
// the hours recalculated and the list filters come back from the database; a user without the
// rights sees no page and is refused the mode.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/lehrermodus.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/ribbonseiten.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "masterdata/dml.h"
#include "masterdata/lehrerbearbeiten.h"
#include "masterdata/lehrerbearbeitenlogik.h"
#include "ui/datagrid.h"
#include "ui/ribbon.h"

using namespace sessiontest;

namespace {

// Signs demo accounts with different rights into the main window and checks what the teacher page
// lets each of them do. A window test builds the demo school with aufbauen(), signs in through
// DemoAnmeldung, finds the page with lehrerSeite() and activates it; that switches the mode and
// brings up the editor which LehrerEditor() returns. Dialog texts gather in anmeldung.meldungen,
// which is cleared before a step whose message matters. Stored values are read over a connection
// of the test's own, so they show what reached the database. One test needs no server and puts a
// table of cases straight to the rule for record actions.
const char *const kLehrerAktionen[] = {
    "Act_Lehrer_DatenImportieren", "Act_Lehrer_Export",      "Act_Lehrer_UVDErzeugen", "Act_Lehrer_Search",
    "Act_Lehrer_StundenBerechnen", "Act_Lehrer_ShowVisible", "Act_Lehrer_ShowErrors",  "Act_Lehrer_ShowAll"};

// Returns false both without a test server and after a real error. Callers may answer either with
// GTEST_SKIP, because the error has already been recorded by ADD_FAILURE and gtest reports a test
// with a recorded failure as failed, not skipped.
bool aufbauen(DemoSitzung &demo, const char *login)
{
    demo.login = QString::fromLatin1(login);
    demo.istAdmin = false;
    QString error;
    bool skipped = false;
    ovrak::DemoOptions options;
    options.students = 40;
    options.schoolYear = 2025;
    options.section = 2;
    if (demo.aufbauen(options, &error, &skipped))
        return true;
    if (!skipped)
        ADD_FAILURE() << error.toStdString();
    return false;
}

// Searches all ribbon pages by object name, hidden ones included: the test without teacher rights
// needs the page object although the user can't see it. Null when no page has the name.
TRibbonPage *lehrerSeite(Tfrm_Hauptformular &f)
{
    for (TRibbonPage *p : f.Ribbon()->pages())
        if (p->objectName() == QLatin1String("tbpgLehrer"))
            return p;
    return nullptr;
}

QAction *aktion(Tfrm_Hauptformular &f, const char *name)
{
    return f.Aktionen()->Aktion(QString::fromLatin1(name));
}

TEST(LehrerModus, SecretariatEditsTheTeachersInTheWindowsPanes)
{
    DemoSitzung demo;
    if (!aufbauen(demo, "Sekretariat"))
        GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
    // Separate from the connection of the signed-in window, so a value found here has been written
    // to the database and isn't just held in the window's query.
    db::Connection c;
    QString error;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // Declared after demo, so the session ends before the demo school it is signed in to is taken
    // down.
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &f = anmeldung.fenster();

    TRibbonPage *seite = lehrerSeite(f);
    ASSERT_TRUE(seite);
    ASSERT_TRUE(f.Ribbon()->isPageVisible(seite));
    ASSERT_TRUE(f.Ribbon()->setActivePage(seite));
    // Lets pending events run before the mode and the panes are checked.
    QApplication::processEvents();
    ASSERT_EQ(ModeSwitcher()->Mode(), MODE_Lehrer);
    TFrm_LehrerBearbeiten *editor = mainwindow::LehrerEditor();
    ASSERT_TRUE(editor);
    // the list on the left, the pages on the right, the editor's own window out of sight
    EXPECT_EQ(ModeSwitcher()->LeftActiveControl(), editor->grdLehrer);
    EXPECT_EQ(ModeSwitcher()->RightActiveControl(), editor->pcDetails);
    EXPECT_TRUE(editor->grdLehrer->isVisible());
    EXPECT_TRUE(editor->pcDetails->isVisible());
    // A Qt child widget can't be visible inside a hidden parent. List and pages showing while the
    // editor is hidden therefore proves that they now belong to the window's panes.
    EXPECT_FALSE(editor->isVisible());
    for (const char *name : kLehrerAktionen) {
        QAction *a = aktion(f, name);
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(a->isVisible() && a->isEnabled()) << name;
    }

    const int sichtbare =
        c.scalar(QStringLiteral("select count(*) from K_Lehrer where Sichtbar='+'")).toInt();
    // Guards the comparison below against passing with an empty list on both sides.
    ASSERT_GT(sichtbare, 0);
    EXPECT_EQ(editor->grdLehrer->model()->rowCount(), sichtbare);

    // The first teacher's term data: a new required hour count, saved, then recalculated.
    db::Query *lehrer = editor->Logik().lehrer();
    lehrer->first();
    const qint64 id = lehrer->fieldByName(QStringLiteral("ID"))->asLargeInt();
    editor->pcDetails->setCurrentWidget(editor->tsZeitabhaengig);
    const int sja = EigeneSchuleObj->AktAbschnittID();
    auto *soll = editor->pcDetails->findChild<QLineEdit *>(QStringLiteral("edtPflichtstdSoll"));
    ASSERT_TRUE(soll);
    // Text set by code is neither marked as modified nor followed by editingFinished; the next two
    // lines add what typing would have done.
    soll->setText(QStringLiteral("19,5"));
    soll->setModified(true);
    emit soll->editingFinished();
    for (QAction *a : editor->pcDetails->findChild<QToolBar *>(QStringLiteral("navAbschnitt"))->actions())
        if (a->objectName() == QLatin1String("actSpeichern"))
            a->trigger();
    EXPECT_DOUBLE_EQ(c.scalar(QStringLiteral("select PflichtstdSoll from LehrerAbschnittsdaten where "
                                             "Lehrer_ID=? and Schuljahresabschnitts_ID=?"),
                              {id, sja})
                         .toDouble(),
                     19.5);

    if (const QString aus = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS"); !aus.isEmpty()) {
        QDir().mkpath(aus);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        f.grab().save(QDir(aus).filePath(QStringLiteral("lehrer-00-programm.png")));
    }

    // The ribbon's operations reach the editor.
    anmeldung.meldungen.clear();
    aktion(f, "Act_Lehrer_StundenBerechnen")->trigger();
    EXPECT_TRUE(anmeldung.meldungen.contains(QStringLiteral("Fertig")))
        << anmeldung.meldungen.join(u'|').toStdString();
    // "UVD.TXT erzeugen" asks for the folder and writes the file there: one header and one line per
    // lesson, twelve fields each, in the Windows code page with CR LF.
    QTemporaryDir ordner;
    QStringList gefragt;
    // Answers only the request for a directory and returns nullopt, that is no answer of its own,
    // for any other. Each caption is noted so that the test can tell how often and for what the
    // user was asked.
    anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (r.kind != ui::ModalRequest::Directory)
            return std::nullopt;
        gefragt << r.caption;
        return QVariant(ordner.path());
    };
    anmeldung.meldungen.clear();
    aktion(f, "Act_Lehrer_UVDErzeugen")->trigger();
    // Taken out before gefragt and ordner go out of scope: both are captured by reference and,
    // being declared later, are destroyed before anmeldung.
    anmeldung.weitere = {};
    // Comparing the whole list also proves that the folder was asked for exactly once.
    EXPECT_EQ(gefragt, QStringList{QStringLiteral("Verzeichnis für UVD.TXT auswählen")});
    QFile uvd(QDir(ordner.path()).filePath(QStringLiteral("UVD.TXT")));
    ASSERT_TRUE(uvd.open(QIODevice::ReadOnly)) << anmeldung.meldungen.join(u'|').toStdString();
    const QByteArray inhalt = uvd.readAll();
    ASSERT_TRUE(inhalt.endsWith("\r\n"));
    // Only the last LF is cut off, so split() leaves no empty piece at the end and each line keeps
    // its CR for the check below: "a\r\nb\r\n" becomes "a\r" and "b\r".
    const QList<QByteArray> zeilen = inhalt.chopped(1).split('\n');
    // More than the header, otherwise the loop would check no lesson at all.
    ASSERT_GT(zeilen.size(), 1);
    EXPECT_EQ(zeilen.first(),
              QByteArray("\"Klasse\";\"TKM\";\"Jahrg\";\"Kursart\";\"WoStd\";\"Fach\";\"Lehrer\";"
                         "\"SchGes\";\"SchWeibl\";\"USprache\";\"Fremde\";\"Bildungsgang\"\r"));
    for (const QByteArray &z : zeilen) {
        EXPECT_TRUE(z.endsWith('\r')) << z.toStdString();
        // Twelve fields have eleven separators between them and none at the end. A semicolon
        // inside a field would be counted too and fail here.
        EXPECT_EQ(z.count(';'), 11) << z.toStdString();
    }

    aktion(f, "Act_Lehrer_ShowAll")->trigger();
    // The two filter actions exclude each other, and the editor's check box has to follow the
    // ribbon.
    EXPECT_TRUE(aktion(f, "Act_Lehrer_ShowAll")->isChecked());
    EXPECT_FALSE(aktion(f, "Act_Lehrer_ShowVisible")->isChecked());
    EXPECT_FALSE(editor->cbxSichtbar->isChecked());
    EXPECT_EQ(editor->grdLehrer->model()->rowCount(),
              c.scalar(QStringLiteral("select count(*) from K_Lehrer")).toInt());
    aktion(f, "Act_Lehrer_ShowVisible")->trigger();
    EXPECT_EQ(editor->grdLehrer->model()->rowCount(), sichtbare);

    // The window's record actions work on the teacher query: a changed first name is saved.
    lehrer->first();
    aktion(f, "Act_SchuelerEd_Edit")->trigger();
    // The action's name speaks of students, so the state of the teacher query is what proves that
    // it acted on the teachers here.
    ASSERT_TRUE(lehrer->state() == db::DatasetState::Edit);
    lehrer->fieldByName(QStringLiteral("Vorname"))->setAsString(QStringLiteral("Henrike"));
    aktion(f, "Act_SchuelerEd_APply")->trigger();
    EXPECT_EQ(c.scalar(QStringLiteral("select Vorname from K_Lehrer where ID=?"), {id}).toString(),
              QStringLiteral("Henrike"));

    // Back to the students: the editor goes, the card comes back.
    f.Ribbon()->setActivePage(QStringLiteral("Schüler"));
    // The editor is taken down with the mode, so pending events run before the test expects
    // LehrerEditor() to be null.
    QApplication::processEvents();
    EXPECT_EQ(ModeSwitcher()->Mode(), MODE_Schueler);
    EXPECT_EQ(mainwindow::LehrerEditor(), nullptr);
}

TEST(LehrerModus, RecordActionsByTheTeacherRights)
{
    using mainwindow::TNavKnopf;
    // Each case gives the rights held, the hauptsitz flag, the button and the expected answer.
    // Deleting needs 92 and 93 together, as either alone is refused; 62 allows editing only with
    // hauptsitz set; 94 alone permits cancelling but not editing.
    const struct
    {
        QList<int> rechte;
        bool hauptsitz;
        TNavKnopf knopf;
        bool erlaubt;
    } faelle[] = {{{94}, true, TNavKnopf::Bearbeiten, false}, {{94}, true, TNavKnopf::Abbrechen, true},
                  {{92}, false, TNavKnopf::Einfuegen, true},  {{92}, false, TNavKnopf::Uebernehmen, true},
                  {{92}, false, TNavKnopf::Loeschen, false},  {{92, 93}, false, TNavKnopf::Loeschen, true},
                  {{62}, true, TNavKnopf::Bearbeiten, true},  {{62}, false, TNavKnopf::Bearbeiten, false},
                  {{93}, true, TNavKnopf::Loeschen, false},   {{}, true, TNavKnopf::Einfuegen, false}};
    for (const auto &f : faelle)
        EXPECT_EQ(mainwindow::LehrerDatensatzErlaubt(
                      f.knopf, [&f](int r) { return f.rechte.contains(r); }, f.hauptsitz),
                  f.erlaubt)
            << int(f.knopf) << " with " << f.rechte.size() << " rights";
}

// Two kinds of refusal are tested. The delete action can be switched on by force and must then
// refuse in its handler, leaving the table and the query state untouched. The export action can't
// even be switched on.
TEST(LehrerModus, ClassTeacherSeesTheTeachersButCannotDeleteOne)
{
    DemoSitzung demo;
    if (!aufbauen(demo, "Klassenlehrer"))
        GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
    db::Connection c;
    QString error;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &f = anmeldung.fenster();
    TRibbonPage *seite = lehrerSeite(f);
    ASSERT_TRUE(seite && f.Ribbon()->isPageVisible(seite));
    ASSERT_TRUE(f.Ribbon()->setActivePage(seite));
    QApplication::processEvents();
    TFrm_LehrerBearbeiten *editor = mainwindow::LehrerEditor();
    ASSERT_TRUE(editor);
    const int vorher = c.scalar(QStringLiteral("select count(*) from K_Lehrer")).toInt();
    anmeldung.meldungen.clear();
    editor->Logik().lehrer()->first();
    // The window offers no deleting; reached all the same, the record action refuses.
    QAction *loeschen = aktion(f, "Act_SchuelerEd_Delete");
    EXPECT_FALSE(loeschen->isEnabled());
    // trigger() does nothing on a disabled action. Without enabling it first, the check inside the
    // handler would never run and the expected message would be missing.
    loeschen->setEnabled(true);
    loeschen->trigger();
    EXPECT_TRUE(anmeldung.meldungen.contains(mainwindow::KeineBerechtigung()))
        << anmeldung.meldungen.join(u'|').toStdString();
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from K_Lehrer")).toInt(), vorher);
    // Still browsing: the refusal came before the query entered another state.
    EXPECT_EQ(editor->Logik().lehrer()->state(), db::DatasetState::Browse);

    // Without the export right (42) the teaching statistics file is not offered, nor can the
    // action be switched on and started.
    QAction *uvd = aktion(f, "Act_Lehrer_UVDErzeugen");
    ASSERT_TRUE(uvd);
    EXPECT_FALSE(uvd->isEnabled());
    bool gefragt = false;
    anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        // Once true it stays true, so a later request of another kind can't hide that a folder was
        // asked for.
        gefragt = gefragt || r.kind == ui::ModalRequest::Directory;
        return std::nullopt;
    };
    uvd->setEnabled(true);
    // Unlike the delete action above, this one stays disabled after setEnabled(true), so the
    // trigger below has no effect and no folder dialog appears.
    EXPECT_FALSE(uvd->isEnabled());
    uvd->trigger();
    anmeldung.weitere = {};
    EXPECT_FALSE(gefragt);
}

TEST(LehrerModus, WithoutTeacherRightsThereIsNoPageAndNoMode)
{
    DemoSitzung demo;
    if (!aufbauen(demo, "Fachlehrer"))
        GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &f = anmeldung.fenster();
    TRibbonPage *seite = lehrerSeite(f);
    // The page object exists for this user too; it is only hidden, and activating it returns
    // false.
    ASSERT_TRUE(seite);
    EXPECT_FALSE(f.Ribbon()->isPageVisible(seite));
    EXPECT_FALSE(f.Ribbon()->setActivePage(seite));
    // the page's switch, reached some other way, is refused as well
    const TMainFormMode vorher = ModeSwitcher()->Mode();
    anmeldung.meldungen.clear();
    // Sends the signal that setActivePage() has just withheld, so the receiver must check the
    // rights on its own. The mode has to stay as it was, no editor may appear and the user is told
    // why.
    emit f.Ribbon()->activePageChanged(seite);
    EXPECT_EQ(ModeSwitcher()->Mode(), vorher);
    EXPECT_EQ(mainwindow::LehrerEditor(), nullptr);
    EXPECT_TRUE(anmeldung.meldungen.contains(mainwindow::KeineBerechtigung()))
        << anmeldung.meldungen.join(u'|').toStdString();
}

} // namespace
