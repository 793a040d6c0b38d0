// The source viewer and the report options: checked saving of template texts (a broken text is
// refused with its place and leaves the file as it was), listings, the close question, the
// completion list, bookmarks, a subreport saved alone, and options that start afresh.

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "platform/report/template.h"
#include "platform/report/templatexml.h"
#include "reports/explorerhooks.h"
#include "reports/quelltextviewer.h"
#include "reports/reportmodul.h"
#include "reports/reportoptionen.h"
#include "reports/reportprinter.h"
#include "reports/tests/scopedanswerer.h"
#include "reports/vorlagenpruefung.h"
#include "signin/settings.h"

namespace {

const char *const Gueltig = R"(<?xml version="1.0" encoding="UTF-8"?>
<template version="1" fileName="Liste.rtm" device="Screen">
  <body pipeline="Schueler">
    <band kind="detail" height="6">
      <component kind="dataField" name="Name" field="Name" x="0" y="0" width="60" height="5"/>
    </band>
  </body>
</template>
)";

// Returns an empty array both for an empty file and for one that cannot be opened, so a caller
// cannot tell the two apart.
QByteArray lesen(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool schreibeDatei(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns the exit code of the schema check, where 0 means valid. If the tool cannot be started,
// QProcess::execute() returns a negative number, so comparing with 0 also catches a missing
// xmllint.
int xmllint(const QString &path)
{
    return QProcess::execute(QStringLiteral("xmllint"),
                             {QStringLiteral("--noout"), QStringLiteral("--schema"),
                              QStringLiteral(TESSIL_SOURCE_DIR "/platform/report/templateformat.xsd"), path});
}

// Gives each test its own folder with a valid template, private settings and a scripted message
// dialog. A test steers the answer to questions through antwort and reads the shown texts from
// messages.
class QuelltextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
        // A dialog offering Yes is a question and gets the answer the test has chosen, which is No
        // unless changed. A plain notice is confirmed with OK. The texts are kept in both cases.
        util::SetMessageDialogHandler([this](const QString &text, int, int buttons, int) {
            messages.append(text);
            if (buttons & util::mbYes)
                return antwort;
            return util::mrOk;
        });
        datei = dir.filePath("Liste.rtm");
        ASSERT_TRUE(schreibeDatei(datei, Gueltig));
    }
    void TearDown() override { util::SetMessageDialogHandler({}); }

    QTemporaryDir dir;
    QString datei;
    QStringList messages;
    int antwort = util::mrNo;
};

TEST_F(QuelltextTest, TextsAreCheckedBeforeSaving)
{
    const struct
    {
        const char *what;
        QString text;
        // An empty list switches the check of pipeline names off: the subreport test passes one
        // and its template is accepted although it names pipelines.
        QStringList pipelines;
        int line; // 0: accepted
        // A 0 in a refused case means that the column is not compared. The others can be counted:
        // "    </bnd>" has 4 spaces and 6 characters, so the error is reported at column 11, just
        // behind it. In "  <body pipeline" the attribute starts at column 9.
        int column;
        const char *message;
    } cases[] = {
        {"valid", Gueltig, {"Schueler"}, 0, 0, ""},
        {"not well-formed", QString(Gueltig).replace("</band>", "</bnd>"), {}, 6, 11, "bnd"},
        {"not in the format", QString(Gueltig).replace("dataField", "zauberfeld"), {}, 5, 0, "zauberfeld"},
        {"unknown pipeline", Gueltig, {"Lehrer"}, 3, 9, "Unbekannte Datenquelle \"Schueler\""},
        {"script that does not compile",
         QString(Gueltig).replace("height=\"5\"/>",
                                  "height=\"5\"><onPrint>Text := (1 +</onPrint></component>"),
         {},
         5,
         0,
         "Skript in Name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<reports::TVorlagenFehler> fehler =
            reports::VorlagenTextPruefen(c.text.toUtf8(), c.pipelines);
        if (c.line == 0) {
            EXPECT_TRUE(fehler.isEmpty()) << reports::VorlagenFehlerText(fehler).toStdString();
            continue;
        }
        // Ends the test before first() is called on an empty list, in case a broken text was
        // accepted.
        ASSERT_FALSE(fehler.isEmpty());
        EXPECT_EQ(fehler.first().Zeile, c.line) << reports::VorlagenFehlerText(fehler).toStdString();
        if (c.column > 0) {
            EXPECT_EQ(fehler.first().Spalte, c.column);
        }
        EXPECT_TRUE(reports::VorlagenFehlerText(fehler).contains(QString::fromUtf8(c.message)))
            << reports::VorlagenFehlerText(fehler).toStdString();
    }
}

TEST_F(QuelltextTest, ViewerSavesOnlyACheckedTextAndLeavesABrokenOneUnwritten)
{
    reports::TfrmLister dlg;
    ASSERT_TRUE(dlg.DateiLaden(datei));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Report-Quelltext von 'Liste.rtm'"));
    EXPECT_EQ(dlg.Filter, QStringLiteral("Report-Dateien (*.rtm);;Alle Dateien (*)"));
    EXPECT_EQ(dlg.Editor->toPlainText().toUtf8(), QByteArray(Gueltig));
    EXPECT_TRUE(dlg.Editor->isReadOnly());
    EXPECT_FALSE(dlg.btnSpeichern->isEnabled());
    EXPECT_FALSE(dlg.Speichern()) << "read-only saves nothing";
    dlg.btnBearbeiten->click();
    EXPECT_FALSE(dlg.Editor->isReadOnly());
    EXPECT_TRUE(dlg.btnSpeichern->isEnabled());

    QString gefragt;
    // Accepts the file the viewer is showing and records the name it proposed, so the test can
    // check the proposal as well as the outcome.
    reportstest::ScopedAnswerer answer([&](const ui::ModalRequest &r) -> QVariant {
        if (r.kind != ui::ModalRequest::SaveFileName)
            return QVariant();
        gefragt = r.directory;
        return datei;
    });
    const QByteArray vorher = lesen(datei);
    dlg.Editor->setPlainText(QString(Gueltig).replace("</band>", "</bnd>"));
    // The name is asked for although the text is then refused, as the recorded proposal shows. The
    // refusal must leave the file's bytes, the folder's contents and the user's text in the editor
    // usable for another try.
    EXPECT_FALSE(dlg.Speichern());
    EXPECT_EQ(gefragt, datei);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Zeile 6, Spalte 11")))
        << messages.first().toStdString();
    EXPECT_EQ(lesen(datei), vorher) << "byte-identical";
    EXPECT_EQ(dlg.Editor->textCursor().blockNumber(), 5) << "caret on the failing line";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Liste.rtm"}))
        << "no temporary file left";

    // A valid change this time, so the same dialog that has just refused a text must save. The
    // file is then also checked against the schema from outside the program.
    const QString neu = QString(Gueltig).replace("width=\"60\"", "width=\"75\"");
    dlg.Editor->setPlainText(neu);
    EXPECT_TRUE(dlg.Speichern());
    EXPECT_EQ(lesen(datei), neu.toUtf8());
    EXPECT_EQ(xmllint(datei), 0);
    // Saving has to clear the modified mark, since otherwise closing the window would ask about
    // text that is already on disk.
    EXPECT_FALSE(dlg.Editor->document()->isModified());
}

// Runs three answers through two ways of closing, six passes in all. Yes saves and closes, No
// closes without saving, and Cancel keeps the window open and the file unchanged.
TEST_F(QuelltextTest, CloseQuestionYesNoCancel)
{
    const struct
    {
        int answer;
        bool closes;
        bool saved;
    } cases[] = {{util::mrYes, true, true}, {util::mrNo, true, false}, {util::mrCancel, false, false}};
    // closed by its close event, or shown and closed with "Ende": the question comes once
    for (const auto &c : cases) {
        for (const bool ende : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.answer << (ende ? " Ende" : " Schließen"));
            // Restores the file for each pass. The Yes pass leaves the added comment in it, and
            // the following passes would otherwise find that comment and appear to have saved.
            ASSERT_TRUE(schreibeDatei(datei, Gueltig));
            reportstest::ScopedAnswerer answer([&](const ui::ModalRequest &r) -> QVariant {
                return r.kind == ui::ModalRequest::SaveFileName ? QVariant(datei) : QVariant();
            });
            reports::TfrmLister dlg;
            ASSERT_TRUE(dlg.DateiLaden(datei));
            dlg.BearbeitenUmschalten();
            dlg.Editor->moveCursor(QTextCursor::End);
            // XML allows a comment after the root element, so the changed text still passes the
            // check and the Yes answer can really save it.
            dlg.Editor->insertPlainText(QStringLiteral("<!-- neu -->\n"));
            messages.clear();
            antwort = c.answer;
            if (ende) {
                // The window is shown first because isVisible() could not tell a closed window
                // from one that was never open.
                dlg.show();
                dlg.btnEnde->click();
                EXPECT_EQ(!dlg.isVisible(), c.closes);
            } else {
                QCloseEvent e;
                // sendEvent() delivers the event at once, so its accepted state already tells on
                // return whether the window agreed to close.
                QCoreApplication::sendEvent(&dlg, &e);
                EXPECT_EQ(e.isAccepted(), c.closes);
            }
            // Compares the whole list, so a question asked a second time while closing would fail
            // here.
            EXPECT_EQ(messages, QStringList({"Der Text wurde verändert. Jetzt speichern?"}));
            EXPECT_EQ(lesen(datei).contains("<!-- neu -->"), c.saved);
        }
    }
}

TEST_F(QuelltextTest, ListingGoesBesideTheTemplateAsRap)
{
    report::Template tpl;
    ASSERT_TRUE(report::readTemplate(
        QString(Gueltig)
            .replace("<body", "<globalScript>var Zaehler: Integer;</globalScript>\n  <body")
            .replace("height=\"5\"/>", "height=\"5\"><onPrint>Text := Text + '!'</onPrint></component>")
            .toUtf8(),
        tpl));
    // Each script is followed by a separator of 80 dashes, and the title stands between two of
    // them. The global script comes before the event script of the component.
    const QStringList zeilen = reports::SkriptListe(tpl, QStringLiteral("Liste"));
    const QString trenner(80, QLatin1Char('-'));
    EXPECT_EQ(zeilen, QStringList({trenner, "Liste", trenner, "var Zaehler: Integer;", trenner,
                                   "Text := Text + '!'", trenner}));
    // A template without scripts gives an empty list, not a bare title. On such a file
    // RapCodeZeigen() therefore shows only a notice.
    report::Template leer;
    ASSERT_TRUE(report::readTemplate(QByteArray(Gueltig), leer));
    EXPECT_TRUE(reports::SkriptListe(leer, QStringLiteral("Liste")).isEmpty());
    reports::RapCodeZeigen(nullptr, datei);
    EXPECT_EQ(messages, QStringList({"Keinen RAP-Code im Report gefunden."}));

    reports::TfrmLister dlg;
    // The proposed name keeps the template's folder and base name and changes just the extension,
    // so the listing lands beside the template without overwriting it.
    dlg.ListingZeigen(datei, zeilen);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("RAP-Code von 'Liste.rtm'"));
    EXPECT_EQ(dlg.FFileName, dir.filePath("Liste.rAP"));
    EXPECT_EQ(dlg.Filter, QStringLiteral("Code-Quelltext (*.rAP);;Alle Dateien (*)"));
    EXPECT_FALSE(dlg.Editor->document()->isModified());
    QString gefragt;
    QString suffix;
    reportstest::ScopedAnswerer answer([&](const ui::ModalRequest &r) -> QVariant {
        gefragt = r.directory;
        suffix = r.value.toString();
        return r.directory;
    });
    dlg.BearbeitenUmschalten();
    // The listing begins with a row of dashes and is no XML, yet it is saved. The check for valid
    // templates therefore does not apply to listings, but edit mode has to be switched on first,
    // as with templates.
    ASSERT_TRUE(dlg.Speichern());
    EXPECT_EQ(gefragt, dir.filePath("Liste.rAP"));
    EXPECT_EQ(suffix, QStringLiteral("rAP"));
    EXPECT_EQ(lesen(dir.filePath("Liste.rAP")), zeilen.join('\n').toUtf8());
}

TEST_F(QuelltextTest, SubreportAtTheCaretSavedAsATemplateOfItsOwn)
{
    const QString text = QString(Gueltig).replace(
        "height=\"5\"/>",
        "height=\"5\"/>\n      <component kind=\"subreport\" name=\"Adressen\" x=\"0\" y=\"6\" width=\"180\" "
        "height=\"10\">\n        <body pipeline=\"SchuelerAdressen\">\n          <band kind=\"detail\" "
        "height=\"5\">\n"
        "            <component kind=\"label\" name=\"L\" x=\"0\" y=\"0\" width=\"20\" "
        "height=\"5\"><text>A</text>"
        "</component>\n          </band>\n        </body>\n      </component>");
    ASSERT_TRUE(reports::VorlagenTextPruefen(text.toUtf8(), {}).isEmpty());
    reports::TfrmLister dlg;
    ASSERT_TRUE(dlg.DateiLaden(datei));
    dlg.BearbeitenUmschalten();
    dlg.Editor->setPlainText(text);
    QString gefragt;
    reportstest::ScopedAnswerer answer([&](const ui::ModalRequest &r) -> QVariant {
        gefragt = r.directory;
        return r.directory;
    });
    // Caret outside: refused.
    EXPECT_FALSE(dlg.UnterberichtSpeichern());
    QTextCursor c(dlg.Editor->document()->findBlockByNumber(7));
    dlg.Editor->setTextCursor(c);
    ASSERT_TRUE(dlg.UnterberichtSpeichern()) << messages.join('\n').toStdString();
    // The file name comes from the component's name, Adressen, and the folder from the template
    // that is open.
    EXPECT_EQ(gefragt, dir.filePath("Adressen.rtm"));
    EXPECT_EQ(xmllint(dir.filePath("Adressen.rtm")), 0);
    report::Template teil;
    // Reading the file back shows that the nested body became the body of a complete template,
    // with its own pipeline and with the new file name in its header.
    ASSERT_TRUE(report::loadTemplateFile(dir.filePath("Adressen.rtm"), teil));
    EXPECT_EQ(teil.body.pipeline, QStringLiteral("SchuelerAdressen"));
    EXPECT_EQ(teil.fileName, QStringLiteral("Adressen.rtm"));
}

TEST_F(QuelltextTest, FiltersCompletionBookmarksAndFind)
{
    const struct
    {
        const char *windows;
        const char *qt;
    } filters[] = {
        {"Report-Dateien|*.rtm|Alle Dateien|*.*", "Report-Dateien (*.rtm);;Alle Dateien (*)"},
        {"Bilder|*.png;*.jpg", "Bilder (*.png *.jpg)"},
    };
    // The pattern for any file changes from *.* to *, since *.* would leave out names without a
    // dot. Several patterns of one entry are separated by a space instead of a semicolon.
    for (const auto &f : filters)
        EXPECT_EQ(reports::QtDateifilter(QString::fromUtf8(f.windows)), QString::fromUtf8(f.qt));

    // An entry has three parts divided by bars, so the bars are escaped in the expression.
    // Anchoring it at both ends and asking for exactly one hit also rules out a duplicate.
    const QStringList eintraege = reports::VervollstaendigungsEintraege(nullptr);
    EXPECT_TRUE(eintraege.filter(QRegularExpression("^Copy\\|Text\\|3$")).size() == 1)
        << eintraege.mid(0, 20).join(' ').toStdString();
    // Only some entries stand for a block of text to insert. For the others, such as Copy,
    // Snippet() returns an empty string.
    EXPECT_FALSE(reports::Snippet(QStringLiteral("feld|Datenfeld|")).isEmpty());
    EXPECT_TRUE(reports::Snippet(QStringLiteral("Copy|Text|3")).isEmpty());

    reports::TfrmLister dlg;
    ASSERT_TRUE(dlg.DateiLaden(datei));
    dlg.BearbeitenUmschalten();
    reports::TListerEditor *ed = dlg.Editor;
    ed->Eintraege = {QStringLiteral("Schueler|Pipeline|1"), QStringLiteral("SchuelerAdressen|Pipeline|1"),
                     QStringLiteral("feld|Datenfeld|")};
    ed->moveCursor(QTextCursor::End);
    // The typed beginning "Schue" fits the two pipelines but not "feld", so the list must hold 2
    // of the 3 entries.
    ed->insertPlainText(QStringLiteral("Schue"));
    ed->showCompletion();
    ASSERT_EQ(ed->completionList()->count(), 2);
    ed->completionList()->setCurrentRow(1);
    ed->acceptCompletion();
    EXPECT_TRUE(ed->toPlainText().endsWith(QStringLiteral("SchuelerAdressen")));

    QTextCursor c(ed->document()->findBlockByNumber(3));
    ed->setTextCursor(c);
    ed->toggleBookmark(3);
    EXPECT_EQ(ed->bookmarkLine(3), 3);
    ed->moveCursor(QTextCursor::Start);
    EXPECT_TRUE(ed->gotoBookmark(3));
    EXPECT_EQ(ed->textCursor().blockNumber(), 3);
    // Toggling on the line that already carries the bookmark removes it. The caret is there
    // because gotoBookmark() has just moved it. A missing bookmark is reported as -1, and jumping
    // to it returns false.
    ed->toggleBookmark(3);
    EXPECT_EQ(ed->bookmarkLine(3), -1);
    EXPECT_FALSE(ed->gotoBookmark(3));

    reportstest::ScopedAnswerer answer([](const ui::ModalRequest &r) -> QVariant {
        return r.kind == ui::ModalRequest::Text ? QVariant(QStringLiteral("band")) : QVariant();
    });
    ed->moveCursor(QTextCursor::Start);
    dlg.Suchen();
    EXPECT_EQ(ed->textCursor().blockNumber(), 3);
    EXPECT_TRUE(dlg.Weitersuchen());
    EXPECT_EQ(ed->textCursor().blockNumber(), 5);
}

TEST_F(QuelltextTest, ViewerEditsTemplatesOnlyWithTheRight)
{
    // No signed-in user: the right is missing, the viewer stays read-only.
    reports::TfrmLister *gezeigt = nullptr;
    // Both flags start with the opposite of what is expected, so the test fails if the answerer
    // never sees the viewer.
    bool lesend = false;
    bool knopf = true;
    reportstest::ScopedAnswerer answer([&](const ui::ModalRequest &r) -> QVariant {
        // The pointer is used after the call only to tell whether a viewer appeared. What the test
        // needs from the window is copied here, while it still exists.
        gezeigt = qobject_cast<reports::TfrmLister *>(r.dialog);
        if (gezeigt) {
            lesend = gezeigt->Editor->isReadOnly();
            // A button in a window that is not shown yet is never visible, so isHidden() is asked
            // as well. It reports only a button that was hidden itself.
            knopf = gezeigt->btnBearbeiten->isVisible() || !gezeigt->btnBearbeiten->isHidden();
        }
        return QDialog::Rejected;
    });
    reports::QuelltextZeigen(nullptr, datei, true);
    ASSERT_TRUE(gezeigt);
    EXPECT_TRUE(lesend);
    EXPECT_FALSE(knopf);
    messages.clear();
    reports::NeuenQuelltextZeigen(nullptr, reports::VorlagenGeruest(QStringLiteral("Neuer_Report.rtm")),
                                  dir.filePath("Neuer_Report.rtm"));
    EXPECT_EQ(messages, QStringList({"Sie haben nicht das Recht, Vorlagen zu ändern."}));
    // The skeleton itself is a valid template on the students pipeline.
    EXPECT_TRUE(
        reports::VorlagenTextPruefen(reports::VorlagenGeruest(QStringLiteral("Neuer_Report.rtm")).toUtf8(),
                                     {QStringLiteral("Schueler")})
            .isEmpty());
    reports::QuelltextZeigen(nullptr, dir.filePath("fehlt.rtm"));
    EXPECT_EQ(messages.last(),
              QStringLiteral("Datei ") + dir.filePath("fehlt.rtm") + QStringLiteral(" nicht gefunden!"));
}

// The report tree beside a template follows the option; an entry leads to its line. The function
// reference opens the https address of the setting only.
TEST_F(QuelltextTest, ReportTreeAndFunctionReference)
{
    // The outline is a flat list whose nesting is given by the depths 0, 1 and 2. Lines are
    // counted from 1 here, so entry 5 leads to block 4 in the editor.
    const QList<reports::GliederungsEintrag> baum = reports::VorlagenGliederung(QString::fromUtf8(Gueltig));
    ASSERT_EQ(baum.size(), 3);
    EXPECT_EQ(baum[0].text, QStringLiteral("body"));
    EXPECT_EQ(baum[1].text, QStringLiteral("band (detail)"));
    EXPECT_EQ(baum[2].text, QStringLiteral("Name (dataField)"));
    EXPECT_EQ(baum[2].zeile, 5);
    EXPECT_EQ((QList<int>{baum[0].tiefe, baum[1].tiefe, baum[2].tiefe}), (QList<int>{0, 1, 2}));
    // The text is unfinished and not well-formed, yet the outline still returns the body. It can
    // therefore be built while someone is typing.
    EXPECT_TRUE(reports::VorlagenGliederung(QStringLiteral("<template><body>")).size() == 1);

    for (const bool an : {true, false}) {
        reports::ReportLaufOptionen().BerichtsbaumAnzeigen = an;
        reports::TfrmLister lister;
        ASSERT_TRUE(lister.DateiLaden(datei));
        lister.BerichtsbaumAktualisieren();
        EXPECT_EQ(!lister.Berichtsbaum->isHidden(), an);
        if (!an)
            continue;
        ASSERT_EQ(lister.Berichtsbaum->topLevelItemCount(), 1);
        // Follows the three outline levels down: body, then band, then the component.
        QTreeWidgetItem *komponente = lister.Berichtsbaum->topLevelItem(0)->child(0)->child(0);
        ASSERT_TRUE(komponente);
        // Emitting the signal replaces the user's activation of the entry, so no mouse events are
        // needed.
        emit lister.Berichtsbaum->itemActivated(komponente, 0);
        EXPECT_EQ(lister.Editor->textCursor().blockNumber(), 4);
    }
    // The options are shared by the whole process, and the last pass has switched the tree off.
    // Without this reset later tests would start with that value.
    reports::ReportLaufOptionenZuruecksetzen();

    QStringList geoeffnet;
    // A copy, not a reference, so it can be put back at the end. The hook set below refers to a
    // local list and must not stay installed after this test.
    const reports::TExplorerHooks alt = reports::ExplorerHooks();
    reports::ExplorerHooks().dateiOeffnen = [&](const QString &d) { geoeffnet << d; };
    reports::TfrmLister lister;
    // Three clicks lead to two recorded openings, and the plain http address is not among them.
    // The same window is used throughout, so each click must read the setting anew.
    for (const char *adresse : {"", "http://unsicher.example/ref", "https://hilfe.example/ref"}) {
        auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
        s->beginGroup(util::RegGroupPath(*s, QStringLiteral("Software\\Tessil3000\\Reporting_Neu")));
        s->setValue(util::RegValueName(*s, QStringLiteral("ReferenzAdresse")), QLatin1String(adresse));
        s->endGroup();
        s->sync();
        lister.btnReferenz->click();
    }
    reports::ExplorerHooks() = alt;
    EXPECT_EQ(geoeffnet, (QStringList{QStringLiteral("https://tessil.kelv.de/hilfe/reportfunktionen"),
                                      QStringLiteral("https://hilfe.example/ref")}));
}

TEST(ReportOptionen, InitialValuesEnablingAndOkOrCancel)
{
    // The global pointer is directed to a local object for the length of the test. It is set back
    // at the end because the object disappears with this function.
    TTessilSettings settings;
    TTessilSettings *vorher = TessilSettings;
    TessilSettings = &settings;
    const struct
    {
        bool reloadSetting;
        bool dokSetting;
        QString dokFolder;
        // The three cases show the rules. The printer box is locked and ticked when the setting is
        // already on, and free when it is off. The document box is usable when a folder is known
        // or its setting is on, and locked when neither holds.
        bool reloadChecked, reloadEnabled, dokChecked, dokEnabled;
    } cases[] = {
        {false, false, {}, false, true, false, false},
        {true, false, "/tmp/dok/", true, false, false, true},
        {false, true, {}, false, true, true, true},
    };
    for (const auto &c : cases) {
        // Clears what an earlier case or test left in the shared options, so the dialog starts
        // from this case's settings.
        reports::ReportLaufOptionenZuruecksetzen();
        settings.FReloadPrinters = c.reloadSetting;
        settings.FReportOptionen.DokumentenVerwaltung = c.dokSetting;
        reports::ReportUmgebung().ReportDokumentenVerzeichnis = c.dokFolder;
        reports::TfrmOptionDlg dlg;
        EXPECT_EQ(dlg.PageControl->currentIndex(), 0);
        EXPECT_TRUE(dlg.chbxBerichtsbaum->isChecked());
        EXPECT_FALSE(dlg.chbxZeitverhalten->isChecked());
        EXPECT_EQ(dlg.chbxReloadPrinters->text(),
                  QStringLiteral("Druckerliste bei jedem Laden eines RepOrtes aktualisieren"));
        EXPECT_EQ(dlg.chbxReloadPrinters->isChecked(), c.reloadChecked);
        EXPECT_EQ(dlg.chbxReloadPrinters->isEnabled(), c.reloadEnabled);
        EXPECT_EQ(dlg.chbxDokVerwaltung->isChecked(), c.dokChecked);
        EXPECT_EQ(dlg.chbxDokVerwaltung->isEnabled(), c.dokEnabled);
    }
    // Cancel stores nothing, OK stores the boxes, and the printer sees them.
    for (bool ok : {false, true}) {
        reports::ReportLaufOptionenZuruecksetzen();
        settings.FReloadPrinters = false;
        // Plays the user by turning the boxes away from their initial values. Only the OK pass
        // calls Uebernehmen(), so any change found after the Cancel pass would mean that the boxes
        // were stored too early.
        reportstest::ScopedAnswerer answer([ok](const ui::ModalRequest &r) -> QVariant {
            auto *dlg = qobject_cast<reports::TfrmOptionDlg *>(r.dialog);
            dlg->chbxZeitverhalten->setChecked(true);
            dlg->chbxBerichtsbaum->setChecked(false);
            dlg->chbxReloadPrinters->setChecked(true);
            if (ok)
                dlg->Uebernehmen();
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
        reports::ReportOptionenDialogZeigen(nullptr);
        EXPECT_EQ(reports::ReportLaufOptionen().Zeitprotokoll, ok);
        // Inverted because this option starts switched on and the box was cleared: after Cancel it
        // is still true, after OK it is false.
        EXPECT_EQ(reports::ReportLaufOptionen().BerichtsbaumAnzeigen, !ok);
        reports::TReportDruckEinstellungen e;
        // Carries the options over to the printer's settings, where the stored Zeitprotokoll
        // arrives as Zeitanalyse.
        reports::ReportOptionenAnwenden(e);
        EXPECT_EQ(e.Zeitanalyse, ok);
        EXPECT_EQ(e.ReloadPrinters, ok);
    }
    reports::ReportUmgebung().ReportDokumentenVerzeichnis.clear();
    reports::ReportLaufOptionenZuruecksetzen();
    TessilSettings = vorher;
}

// Run by the next test in a process of its own.
TEST(ReportOptionen, ChildSeesInitialValues)
{
    // In an ordinary run earlier tests of the same process may have changed the options, so the
    // initial values can be checked reliably only in the separate process that sets this variable.
    if (qEnvironmentVariableIsEmpty("TESSIL_OPTIONEN_KIND"))
        GTEST_SKIP() << "runs only as the child of OptionsStartAfreshInANewProcess";
    const reports::TReportLaufOptionen &o = reports::ReportLaufOptionen();
    EXPECT_TRUE(o.BerichtsbaumAnzeigen);
    EXPECT_FALSE(o.Zeitprotokoll);
    EXPECT_FALSE(o.ReloadPrinters);
    EXPECT_FALSE(o.DokumentenVerwaltung);
}

TEST(ReportOptionen, OptionsStartAfreshInANewProcess)
{
    // Three options are set to the opposite of their initial values before the child starts. If
    // any of them were kept outside the process, the child would find it changed and fail.
    reports::ReportLaufOptionen().Zeitprotokoll = true;
    reports::ReportLaufOptionen().BerichtsbaumAnzeigen = false;
    reports::ReportLaufOptionen().ReloadPrinters = true;
    QProcess kind;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSIL_OPTIONEN_KIND"), QStringLiteral("1"));
    // The child runs the one test its filter names, whatever shard of the run this process is.
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    kind.setProcessEnvironment(env);
    kind.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=ReportOptionen.ChildSeesInitialValues")});
    ASSERT_TRUE(kind.waitForFinished(-1));
    // Reading the output empties the buffer. The message is built only when the comparison fails,
    // so after a successful exit the full text is still there for the next check.
    EXPECT_EQ(kind.exitCode(), 0) << kind.readAllStandardOutput().toStdString();
    // The exit code alone is not enough, because a run that skips its test or finds none for the
    // filter also ends with 0. The line with one passed test proves that the child really checked
    // the values.
    EXPECT_TRUE(kind.readAllStandardOutput().contains("[  PASSED  ] 1 test"));
    reports::ReportLaufOptionenZuruecksetzen();
}

} // namespace
