// The report scripts' rich-text editor: closing questions, phrase expansion, the tab-stop rules,
// an RTF round trip of every attribute its commands set, hostile texts and links.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "platform/mail/desktopmail.h"
#include "platform/richtext/rtf.h"
#include "reports/maildlg.h"
#include "reports/richtexteditor.h"
#include "reports/tests/scopedanswerer.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

namespace richtexteditortest {

using namespace reports;

// Drives the editor window, its tab-stop dialog and the RTF reader and writer without a user at
// the screen. Modal dialogs are answered by a ScopedAnswerer, either directly or through Boxen,
// which also records the message texts; it has to be alive before the call that opens the dialog.
// Most checks feed RTF or key strokes in, then read the result back as a QTextDocument, so that
// they compare text and formats instead of RTF spelling. The last test only renders windows to
// pictures and needs a target folder.
QByteArray bild(const char *format, QColor farbe)
{
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(farbe);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

// Message boxes answered in turn; the texts are kept.
struct Boxen
{
    // Answers are taken from the front, one per message box. When the list is empty, further boxes
    // get mrOk, so a test only has to list the answers that matter to it.
    QList<int> antworten;
    QStringList texte;
    // The lambda keeps a pointer to this object, so a Boxen must stay where it was built. The
    // answerer is declared last: it is built after the two lists it uses and destroyed before
    // them. A dialog that is not a message box gets an empty answer and leaves no text.
    reportstest::ScopedAnswerer answerer{[this](const ui::ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            texte << d->Msg();
            return antworten.isEmpty() ? int(ui::mrOk) : antworten.takeFirst();
        }
        return {};
    }};
};

// Menu captions are the window's own texts, written exactly as the window's description gives them.
TEST(RichTextEditor, MenuCaptionsAsDescribed)
{
    TEditorMainForm form;
    QStringList texte;
    // Goes down exactly two levels, from the menu bar to the entries of each menu. Every action on
    // the bar must own a menu, because menu() is used without a check for null.
    for (QAction *menu : form.MainMenu->actions())
        for (QAction *eintrag : menu->menu()->actions())
            if (!eintrag->isSeparator())
                texte << eintrag->text();
    // The expected captions are UTF-8 literals with umlauts, hence fromUtf8 in the comparison. The
    // odd capitals belong to the expected texts and must not be tidied here alone.
    for (const char *erwartet : {"Au&sschneIDen", "&GrAPhik...", "Geschützt", "DeAktiviert", "&Verborgen",
                                 "Einfügen &spezial...", "Alles a&uswählen", "Auswahl speic&hern..."})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(erwartet))) << erwartet << ": " << texte.join(u'|').toStdString();
}

TEST(RichTextEditor, ClosingQuestion)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 Alt\\par}");
    struct Fall
    {
        QList<int> antworten;
        bool geaendert;
        bool neu; // the edited text comes back
    };
    // The first answer decides the course of a case, and the second is used only after Cancel.
    const QList<Fall> faelle{
        {{ui::mrYes}, false, true}, // Yes also without a change
        {{ui::mrYes}, true, true},
        {{ui::mrNo}, true, false},
        {{ui::mrCancel, ui::mrYes}, true, true}, // Cancel keeps the window open
    };
    for (const Fall &f : faelle) {
        Boxen boxen;
        boxen.antworten = f.antworten;
        TEditorMainForm form;
        form.SetRichText(rtf);
        if (f.geaendert) {
            // textCursor() returns a copy placed where the editor's cursor stands, so the cursor
            // is moved first. The insertion still reaches the document and marks the text as
            // changed.
            form.Editor->moveCursor(QTextCursor::Start);
            form.Editor->textCursor().insertText(QStringLiteral("Neu "));
        }
        form.show();
        form.close();
        // The first close() was refused by Cancel, so the window must still be there. The second
        // close() asks again and takes the next answer, mrYes.
        if (f.antworten.first() == ui::mrCancel) {
            EXPECT_TRUE(form.isVisible());
            form.close();
        }
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(boxen.texte.first(), QStringLiteral("Änderungen übernehmen?"));
        // Only the dialog result tells the caller whether to take the text over.
        EXPECT_EQ(form.result() == QDialog::Accepted, f.neu);
        QTextDocument doc;
        ASSERT_TRUE(richtext::rtfToDocument(form.RichText(), &doc));
        // The expected text depends on the edit and not on the answer. After No, RichText() still
        // holds "Neu Alt", so a caller has to look at result() before using it.
        EXPECT_EQ(doc.toPlainText(), f.geaendert ? QStringLiteral("Neu Alt") : QStringLiteral("Alt"));
    }
}

TEST(RichTextEditor, EntryGivesTheTextBackUnlessOk)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi Text\\par}");
    {
        // The inner block ends this answerer before the next one is set up. Rejecting must hand
        // back the very string that went in, not a version rewritten by the editor.
        reportstest::ScopedAnswerer a([](const ui::ModalRequest &) -> QVariant { return int(QDialog::Rejected); });
        EXPECT_EQ(EditRichText(rtf, QStringLiteral("Bemerkung")), rtf);
    }
    QString titel;
    // The answer is given while EditRichText is still waiting for its dialog, so the lambda can
    // edit the text as a user would and then accept.
    reportstest::ScopedAnswerer a([&](const ui::ModalRequest &r) -> QVariant {
        auto *f = qobject_cast<TEditorMainForm *>(r.dialog);
        if (!f)
            return {};
        titel = f->windowTitle();
        f->Editor->moveCursor(QTextCursor::End);
        f->Editor->insertPlainText(QStringLiteral(" neu"));
        return int(QDialog::Accepted);
    });
    const QString neu = EditRichText(rtf, QStringLiteral("Bemerkung"));
    EXPECT_EQ(titel, QStringLiteral("Bemerkung"));
    QTextDocument doc;
    // The accepted text is RTF written by the editor, whose markup may differ from the input.
    // Reading it into a document leaves just the wording to compare.
    ASSERT_TRUE(richtext::rtfToDocument(neu, &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Text neu"));
}

TEST(RichTextEditor, PhrasesOnEnter)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("FLOSKELN.TXT"))); // found without regard to case
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two entries, each a name after # and its text after the equals sign. The #10 inside the
    // second text stands for a line break, as the expected "Erste Zeile\nZweite" shows.
    f.write("#gut=Die Mitarbeit war gut.\n#zwei=Erste Zeile#10Zweite\n");
    f.close();
    // Must come before the forms are built, since FFloskeln is already expected to be filled right
    // after construction.
    util::SetExeDirOverride(dir.path());
    struct Fall
    {
        QString zeile, ergebnis, meldung;
    };
    // Names match without regard to case. An unknown name stays in the text and brings a message,
    // and a line without # is left alone even though a phrase called gut exists. In every case
    // Enter still adds its own line break.
    const QList<Fall> faelle{
        {QStringLiteral("#gut"), QStringLiteral("Die Mitarbeit war gut.\n"), QString()},
        {QStringLiteral("#GUT"), QStringLiteral("Die Mitarbeit war gut.\n"), QString()},
        {QStringLiteral("#zwei"), QStringLiteral("Erste Zeile\nZweite\n"), QString()},
        {QStringLiteral("#fehlt"), QStringLiteral("#fehlt\n"), QStringLiteral("Bemerkung #fehlt nicht gefunden")},
        {QStringLiteral("gut"), QStringLiteral("gut\n"), QString()},
    };
    for (const Fall &c : faelle) {
        Boxen boxen;
        TEditorMainForm form;
        EXPECT_EQ(form.FFloskeln.size(), 2);
        form.Editor->insertPlainText(c.zeile);
        QTest::keyClick(form.Editor, Qt::Key_Return);
        EXPECT_EQ(form.Editor->toPlainText(), c.ergebnis) << c.zeile.toStdString();
        // value(0) gives an empty string when no box appeared, which matches the cases without a
        // message.
        EXPECT_EQ(boxen.texte.value(0), c.meldung);
        // A selection left over from the replacement would be overwritten by the next key the user
        // types.
        EXPECT_FALSE(form.Editor->textCursor().hasSelection());
    }
    // The override outlives the test body, and the temporary folder is deleted when dir goes out
    // of scope, so later tests must not be left pointing at it.
    util::SetExeDirOverride(QString());
}

TEST(RichTextEditor, TabStopPositions)
{
    struct Fall
    {
        const char *text;
        TabEinheit einheit;
        int punkte; // -1: refused
    };
    // A number without a unit is read in the unit passed along, and a written unit wins over it:
    // "1in" gives 72 even under centimetres. Results are rounded to whole points, so 2 cm is 2 /
    // 2.54 * 72 = 56.69, hence 57, and 10 mm is 28.35, hence 28. A pica is 12 points. Empty text,
    // a unit without a number and a negative position are refused.
    const Fall faelle[] = {
        {"2", TabEinheit::Centimeters, 57},   {"2,5", TabEinheit::Centimeters, 71},
        {"1in", TabEinheit::Centimeters, 72}, {"10 mm", TabEinheit::Centimeters, 28},
        {"12pt", TabEinheit::Inches, 12},     {"1pi", TabEinheit::Millimeters, 12},
        {"1", TabEinheit::Inches, 72},        {"3", TabEinheit::Picas, 36},
        {"zwei", TabEinheit::Centimeters, -1}, {"", TabEinheit::Points, -1},
        {"cm", TabEinheit::Points, -1},       {"-1", TabEinheit::Points, -1},
    };
    for (const Fall &f : faelle) {
        int p = 0;
        QString fehler;
        const bool ok = TabPositionLesen(QLatin1String(f.text), f.einheit, &p, &fehler);
        // -1 in the table means refusal, so the sign of the expected value also tells the expected
        // return value.
        EXPECT_EQ(ok, f.punkte >= 0) << f.text;
        if (ok)
            EXPECT_EQ(p, f.punkte) << f.text;
        else
            EXPECT_EQ(fehler, QStringLiteral("This is not a valID tab stop."));
    }
    EXPECT_EQ(TabPositionText(72, TabEinheit::Inches), QStringLiteral("1 in"));
    EXPECT_EQ(TabPositionText(36, TabEinheit::Inches), QStringLiteral("0.5 in"));
    // Back from points the value is only as exact as the rounding allowed: 57 / 72 * 2.54 =
    // 2.0108, shown as 2.01 and not as the 2 cm once typed. The output uses a decimal point, while
    // the reader also takes a comma.
    EXPECT_EQ(TabPositionText(57, TabEinheit::Centimeters), QStringLiteral("2.01 cm"));
    EXPECT_EQ(TabPositionText(12, TabEinheit::Points), QStringLiteral("12 pt"));

    QList<TabStopp> stopps;
    // The fields are position, alignment and leader. 72 goes in before 36, yet the expected list
    // starts with 36, so the function keeps the list sorted by position.
    TabStoppSetzen(stopps, {72, 0, 0});
    TabStoppSetzen(stopps, {36, 2, 1});
    TabStoppSetzen(stopps, {72, 1, 2}); // the same position: replaced
    EXPECT_EQ(stopps, (QList<TabStopp>{{36, 2, 1}, {72, 1, 2}}));

    // the dialog: Enter sets, the list shows the chosen unit
    Boxen boxen;
    TTabSForm dlg;
    // The typed inches turn into 72 points and are listed as 2.54 cm, the dialog's unit at the
    // start. The second entry, "kein", brings the one message and adds nothing, so the count stays
    // at 1.
    dlg.edPosition->setText(QStringLiteral("1in"));
    QTest::keyClick(dlg.edPosition, Qt::Key_Return);
    dlg.edPosition->setText(QStringLiteral("kein"));
    QTest::keyClick(dlg.edPosition, Qt::Key_Return);
    EXPECT_EQ(boxen.texte, QStringList{QStringLiteral("This is not a valID tab stop.")});
    ASSERT_EQ(dlg.lbxTabs->count(), 1);
    EXPECT_EQ(dlg.lbxTabs->item(0)->text(), QStringLiteral("2.54 cm"));
    // Index 4 is the bar tab, a vertical line at its position, and the dialog offers no leader for
    // it.
    dlg.cbxAusrichtung->setCurrentIndex(4);
    EXPECT_FALSE(dlg.cbxFuehrung->isEnabled());
}

// Every attribute the commands set survives writing and reading.
TEST(RichTextEditor, RtfRoundTripOfEveryAttribute)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // Each piece starts from a fresh format, so no attribute carries over to the next one. The
    // pieces need different texts because the check below finds their formats by text.
    auto text = [&c](const QString &t, auto setze) {
        QTextCharFormat f;
        setze(f);
        c.insertText(t, f);
    };
    QTextBlockFormat bf;
    bf.setAlignment(Qt::AlignJustify);
    bf.setLeftMargin(36);
    bf.setRightMargin(18);
    bf.setTextIndent(12);
    bf.setTopMargin(6);
    bf.setBottomMargin(9);
    bf.setLineHeight(14, QTextBlockFormat::MinimumHeight);
    // The three lists run in parallel, one entry per tab in the same order. Leaders and bars have
    // no place in QTextOption::Tab, so they travel as block properties of their own. The third tab
    // is a left tab here and becomes a bar through the last entry of TabBarsProperty.
    bf.setTabPositions({QTextOption::Tab(72, QTextOption::RightTab), QTextOption::Tab(144, QTextOption::CenterTab),
                        QTextOption::Tab(200, QTextOption::LeftTab)});
    bf.setProperty(richtext::TabLeadersProperty, QVariantList{1, 0, 0});
    bf.setProperty(richtext::TabBarsProperty, QVariantList{false, false, true});
    c.setBlockFormat(bf);
    text(QStringLiteral("fett"), [](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); });
    text(QStringLiteral("hoch"), [](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
    text(QStringLiteral("tief"), [](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); });
    text(QStringLiteral("rot"), [](QTextCharFormat &f) { f.setForeground(QColor(255, 0, 0)); });
    text(QStringLiteral("gelb"), [](QTextCharFormat &f) { f.setBackground(QColor(255, 255, 0)); });
    text(QStringLiteral("weg"), [](QTextCharFormat &f) { f.setProperty(richtext::HiddenProperty, true); });
    text(QStringLiteral("fest"), [](QTextCharFormat &f) { f.setProperty(richtext::ProtectedProperty, true); });
    // Quotes end the address in a hyperlink field and braces delimit RTF groups, so this address
    // comes back whole only if the writer escapes both and the reader undoes it.
    text(QStringLiteral("Plan"), [](QTextCharFormat &f) {
        f.setAnchor(true);
        f.setAnchorHref(QStringLiteral("https://schule.example/plan?a=\"x\"&b={1}"));
    });
    // The empty block format puts the pictures into a paragraph without the tabs and margins
    // above, and lets the check walk them separately from the text.
    c.insertBlock(QTextBlockFormat());
    // The name links a picture in the text to its bytes: insertImage below refers to a and b, so
    // the resources have to be stored under the same names.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("a")), bild("PNG", Qt::blue));
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("b")), bild("JPEG", Qt::green));
    for (const char *n : {"a", "b"}) {
        QTextImageFormat img;
        img.setName(QLatin1String(n));
        img.setWidth(40);
        img.setHeight(30);
        c.insertImage(img);
    }

    const QString rtf = richtext::documentToRtf(&doc);
    QTextDocument back;
    ASSERT_TRUE(richtext::rtfToDocument(rtf, &back));
    const QTextBlock b0 = back.begin();
    const QTextBlockFormat f0 = b0.blockFormat();
    // alignment() can also carry vertical flags, so only the horizontal part is compared.
    EXPECT_EQ(f0.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(f0.leftMargin(), 36);
    EXPECT_DOUBLE_EQ(f0.rightMargin(), 18);
    EXPECT_DOUBLE_EQ(f0.textIndent(), 12);
    EXPECT_DOUBLE_EQ(f0.topMargin(), 6);
    EXPECT_DOUBLE_EQ(f0.bottomMargin(), 9);
    EXPECT_EQ(f0.lineHeightType(), int(QTextBlockFormat::MinimumHeight));
    EXPECT_DOUBLE_EQ(f0.lineHeight(), 14);
    ASSERT_EQ(f0.tabPositions().size(), 3);
    EXPECT_EQ(f0.tabPositions()[0].type, QTextOption::RightTab);
    EXPECT_DOUBLE_EQ(f0.tabPositions()[1].position, 144);
    EXPECT_EQ(f0.tabPositions()[1].type, QTextOption::CenterTab);
    EXPECT_DOUBLE_EQ(f0.tabPositions()[2].position, 200);
    EXPECT_EQ(f0.property(richtext::TabLeadersProperty).toList(), (QVariantList{1, 0, 0}));
    EXPECT_EQ(f0.property(richtext::TabBarsProperty).toList(), (QVariantList{false, false, true}));
    // RTF measures in twips, 20 to the point, so the bar at 200 points must be written as \tb4000.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\tb4000"))) << rtf.toStdString();

    QHash<QString, QTextCharFormat> formate;
    // Qt starts a new fragment wherever the character format changes, so each inserted piece is
    // one fragment and its text can serve as the key. Two pieces that came back with the same
    // format would merge, and the lookups below would then find default formats.
    for (auto it = b0.begin(); !it.atEnd(); ++it)
        formate.insert(it.fragment().text(), it.fragment().charFormat());
    EXPECT_EQ(formate.value(QStringLiteral("fett")).fontWeight(), QFont::Bold);
    EXPECT_EQ(formate.value(QStringLiteral("hoch")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formate.value(QStringLiteral("tief")).verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(formate.value(QStringLiteral("rot")).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formate.value(QStringLiteral("gelb")).background().color(), QColor(255, 255, 0));
    EXPECT_TRUE(formate.value(QStringLiteral("weg")).boolProperty(richtext::HiddenProperty));
    EXPECT_TRUE(formate.value(QStringLiteral("fest")).boolProperty(richtext::ProtectedProperty));
    // Also proves that an attribute ends with its piece: hidden must not spread to other text.
    EXPECT_FALSE(formate.value(QStringLiteral("fett")).boolProperty(richtext::HiddenProperty));
    EXPECT_TRUE(formate.value(QStringLiteral("Plan")).isAnchor());
    // Compared as QUrl and not as strings, so a different but equal spelling of the escaped
    // characters does not count as a loss.
    EXPECT_EQ(QUrl(formate.value(QStringLiteral("Plan")).anchorHref()),
              QUrl(QStringLiteral("https://schule.example/plan?a=\"x\"&b={1}")));
    EXPECT_FALSE(formate.value(QStringLiteral("fest")).isAnchor());

    QStringList arten;
    for (auto it = b0.next().begin(); !it.atEnd(); ++it) {
        const QTextImageFormat img = it.fragment().charFormat().toImageFormat();
        ASSERT_TRUE(img.isValid());
        EXPECT_DOUBLE_EQ(img.width(), 40);
        const QByteArray bytes = back.resource(QTextDocument::ImageResource, QUrl(img.name())).toByteArray();
        // The first bytes tell the format: a PNG starts with 89 50 4E 47 and a JPEG with FF D8.
        // The pictures must keep their own format and order and not be recoded into a common one.
        arten << (bytes.startsWith("\x89PNG") ? QStringLiteral("png") : bytes.startsWith("\xFF\xD8") ? QStringLiteral("jpeg") : QString());
        QImage i;
        EXPECT_TRUE(i.loadFromData(bytes));
    }
    EXPECT_EQ(arten, (QStringList{QStringLiteral("png"), QStringLiteral("jpeg")}));
}

// Fields as word processors write them: a hyperlink's result becomes a link, other fields and
// bookmarks inside the document stay plain text; bar tabs of other writers are read.
TEST(RichTextEditor, FieldsAndBarTabsFromOtherWriters)
{
    struct Fall
    {
        const char *rtf;
        const char *text;
        const char *link; // of the fragment "Plan"; "" none
    };
    // A fourfold backslash in the source is an escaped backslash in RTF, which the field
    // instruction reads as the start of a switch such as \o or \l. The first case has its
    // instruction in a group of its own and the second does not, and both must give a link. \l
    // points to a bookmark inside the document, so that case keeps only the text, as does PAGE.
    const Fall faelle[] = {
        {"{\\rtf1 Zum {\\field{\\*\\fldinst{HYPERLINK \"https://schule.example/plan\" \\\\o \"Tipp\"}}{\\fldrslt{\\ul\\cf1 Plan}}} heute\\par}",
         "Zum Plan heute", "https://schule.example/plan"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"mailto:a@schule.example\"}{\\fldrslt Plan}}\\par}", "Plan",
         "mailto:a@schule.example"},
        {"{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \\\\l \"Marke\"}}{\\fldrslt Plan}}\\par}", "Plan", ""},
        {"{\\rtf1 Seite {\\field{\\*\\fldinst{PAGE}}{\\fldrslt Plan}}\\par}", "Seite Plan", ""},
    };
    for (const Fall &f : faelle) {
        QTextDocument doc;
        ASSERT_TRUE(richtext::rtfToDocument(QString::fromLatin1(f.rtf), &doc)) << f.rtf;
        EXPECT_EQ(doc.toPlainText(), QLatin1String(f.text)) << f.rtf;
        QString link;
        // Looks at the first paragraph only, which is enough since each case has one. The words
        // around the link must not become part of it.
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
            if (it.fragment().text() == QLatin1String("Plan"))
                link = it.fragment().charFormat().anchorHref();
            else
                EXPECT_FALSE(it.fragment().charFormat().isAnchor()) << f.rtf;
        }
        EXPECT_EQ(link, QLatin1String(f.link)) << f.rtf;
    }

    QTextDocument doc;
    // \tqr applies to the next \tx, so 1440 twips give a right tab at 72 points, and \tb2880 gives
    // a bar at 144.
    ASSERT_TRUE(richtext::rtfToDocument(QStringLiteral("{\\rtf1\\pard\\tqr\\tx1440\\tb2880 a\\tab b\\par}"), &doc));
    const QTextBlockFormat bf = doc.begin().blockFormat();
    ASSERT_EQ(bf.tabPositions().size(), 2);
    EXPECT_DOUBLE_EQ(bf.tabPositions()[1].position, 144);
    EXPECT_EQ(bf.property(richtext::TabBarsProperty).toList(), (QVariantList{false, true}));
}

// The tab-stop dialog's "Bar" reaches the paragraph and comes back into the dialog.
TEST(RichTextEditor, BarTabThroughTheDialog)
{
    TEditorMainForm form;
    // In twips again: \tx720 is a plain tab at 36 points and \tb2160 a bar at 108, which is what
    // the dialog must show as {36, 0, 0} and {108, 4, 0}.
    form.SetRichText(QStringLiteral("{\\rtf1\\pard\\tx720\\tb2160 a\\par}"));
    QList<TabStopp> gesehen;
    reportstest::ScopedAnswerer answerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *dlg = qobject_cast<TTabSForm *>(r.dialog);
        if (!dlg)
            return {};
        gesehen = dlg->Stopps();
        // The unit is chosen before the position is set, since 150 carries no unit of its own and
        // has to count as points.
        dlg->cbxEinheit->setCurrentIndex(int(TabEinheit::Points));
        dlg->edPosition->setText(QStringLiteral("150"));
        dlg->cbxAusrichtung->setCurrentIndex(4);
        dlg->cbxFuehrung->setCurrentIndex(1);
        // Adds the stop from the fields as they stand, so it comes after all of them are set and
        // before the dialog is accepted.
        EXPECT_TRUE(dlg->setzen());
        return int(QDialog::Accepted);
    });
    form.Tabulatoren();
    EXPECT_EQ(gesehen, (QList<TabStopp>{{36, 0, 0}, {108, 4, 0}}));
    const QTextBlockFormat bf = form.Editor->textCursor().blockFormat();
    // The new bar at 150 points sorts behind the two old stops, which gives false, true, true. In
    // the RTF it is 150 * 20 = 3000 twips.
    EXPECT_EQ(bf.property(richtext::TabBarsProperty).toList(), (QVariantList{false, true, true}));
    EXPECT_TRUE(form.RichText().contains(QStringLiteral("\\tb3000"))) << form.RichText().toStdString();
}

// While an indent marker is dragged, a guide line runs down the text at the marker.
TEST(RichTextEditor, RulerGuideLineWhileDragging)
{
    TEditorMainForm form;
    form.resize(700, 500);
    form.show();
    // Positions are compared across widgets below, so the window must really be laid out and shown
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    RichEditRuler *ruler = form.Ruler;
    const int start = ruler->leftMarker();
    // The press has to hit the left marker, which is grabbed near the lower edge of the ruler,
    // hence height() - 2.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(start, ruler->height() - 2));
    QTest::mouseMove(ruler, QPoint(start + 60, ruler->height() - 2));
    QWidget *linie = ruler->guideLine();
    ASSERT_TRUE(linie);
    EXPECT_EQ(linie->parentWidget(), form.Editor->viewport());
    // The ruler and the viewport have different origins, so both positions are mapped to the form
    // before they are compared.
    EXPECT_EQ(linie->mapTo(&form, QPoint(0, 0)).x(), ruler->mapTo(&form, QPoint(start + 60, 0)).x());
    EXPECT_EQ(linie->height(), form.Editor->viewport()->height());
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(start + 60, ruler->height() - 2));
    // Releasing the button removes the line and applies the margin to the paragraph, so both are
    // checked after it.
    EXPECT_EQ(ruler->guideLine(), nullptr);
    EXPECT_GT(form.Editor->textCursor().blockFormat().leftMargin(), 0);
}

TEST(RichTextEditor, HostileOrForeignTexts)
{
    // nesting beyond any remark: shown as plain text with a note
    TEditorMainForm form;
    // 2000 groups are opened and none is closed. The reader has to give up on this, and the editor
    // then shows the source itself so that nothing of the stored text is lost.
    const QString tief = QStringLiteral("{\\rtf1 ") + QString(2000, QLatin1Char('{')) + QStringLiteral("x");
    form.SetRichText(tief);
    EXPECT_TRUE(form.AlsTextGezeigt());
    EXPECT_EQ(form.Editor->toPlainText(), tief);
    EXPECT_FALSE(form.StatusNote->text().isEmpty());
    // a metafile picture is left out, the text stays
    QTextDocument doc;
    // The hex digits of the skipped picture must not end up in the text, so the words on either
    // side of it meet directly.
    ASSERT_TRUE(richtext::rtfToDocument(QStringLiteral("{\\rtf1 vor{\\pict\\wmetafile8 0102ff}nach\\par}"), &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("vornach"));
    // plain text is no RTF: shown as it is, without a note
    form.SetRichText(QStringLiteral("nur Text"));
    // The same form showed the fallback a moment ago, so this also proves that SetRichText clears
    // the flag for each new text.
    EXPECT_FALSE(form.AlsTextGezeigt());
    EXPECT_EQ(form.Editor->toPlainText(), QStringLiteral("nur Text"));
}

TEST(RichTextEditor, LinksAndDroppedFiles)
{
    struct Fall
    {
        const char *url;
        bool erlaubt;
    };
    // Of these schemes just http, https and mailto may be opened. Links to local files, shares and
    // scripts are refused, because the text may come from elsewhere.
    const Fall faelle[] = {
        {"http://schule.example/plan", true}, {"https://schule.example", true}, {"mailto:a@schule.example", true},
        {"file:///etc/passwd", false},        {"javascript:alert(1)", false},  {"smb://server/freigabe", false},
        {"ftp://server/x", false},            {"data:text/html,x", false},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(LinkErlaubt(QUrl(QLatin1String(f.url))), f.erlaubt) << f.url;

    QList<QUrl> geoeffnet;
    // The opener is replaced so that no browser starts, and the calls are collected instead. The
    // old one is kept to be put back at the end, since the lambda refers to a local list.
    const auto alt = mail::setUrlOpener([&](const QUrl &u) {
        geoeffnet << u;
        return true;
    });
    {
        Boxen boxen;
        // No leaves the first link closed and Yes opens the second. The third call shows a message
        // of its own that gets the default mrOk, which makes three texts but only one opened
        // address.
        boxen.antworten = {ui::mrNo, ui::mrYes};
        TEditorMainForm form;
        form.LinkOeffnen(QUrl(QStringLiteral("https://schule.example")));
        form.LinkOeffnen(QUrl(QStringLiteral("https://schule.example")));
        form.LinkOeffnen(QUrl(QStringLiteral("file:///etc/passwd")));
        EXPECT_EQ(geoeffnet, QList<QUrl>{QUrl(QStringLiteral("https://schule.example"))});
        ASSERT_EQ(boxen.texte.size(), 3);
        EXPECT_TRUE(boxen.texte[0].contains(QStringLiteral("https://schule.example")));

        QTemporaryDir dir;
        QFile png(dir.filePath(QStringLiteral("bild.dat")));
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        png.write(bild("PNG", Qt::red));
        png.close();
        QFile txt(dir.filePath(QStringLiteral("brief.png")));
        ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
        txt.write("kein Bild");
        txt.close();
        // The content decides and not the file name: bild.dat holds a PNG and is inserted, while
        // brief.png holds plain text and is reported back by its name. The folder is passed over
        // without being reported.
        EXPECT_EQ(form.DateienEinfuegen({png.fileName(), txt.fileName(), dir.path()}),
                  QStringList{QStringLiteral("brief.png")});
        EXPECT_TRUE(form.RichText().contains(QStringLiteral("\\pngblip")));
    }
    mail::setUrlOpener(alt);
}

TEST(Screenshots, RichTextEditorAndMailDialog)
{
    // Without a target folder there is nothing to do, as this test makes no checks on the windows.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    TEditorMainForm editor;
    editor.SetRichText(QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red200\\green0\\blue0;\\red255\\green255\\blue0;}"
        "\\f0\\fs22\\b Bemerkung\\b0\\par\\qj Kim arbeitet im Unterricht \\cf1 sehr\\cf0  aufmerksam mit und "
        "\\highlight2 hilft\\highlight0  anderen gern. H\\sub 2\\nosupersub O und m\\super 2\\nosupersub .\\par"
        "\\ql\\tqr\\tldot\\tx5670 Fehlstunden\\tab 4\\par}"));
    editor.resize(820, 520);
    uitest::shootWindow(&editor, QStringLiteral("report-richtexteditor"));

    TParagrAPhFormatForm absatz;
    absatz.edLinks->setValue(18);
    absatz.edVor->setValue(6);
    uitest::shootWindow(&absatz, QStringLiteral("report-richtexteditor-absatz"));

    TTabSForm tabs;
    // Positions are in points, so 57, 142 and 283 are about 2, 5 and 10 cm.
    tabs.SetStopps({{57, 0, 0}, {142, 2, 1}, {283, 1, 0}});
    tabs.edPosition->setText(QStringLiteral("5 cm"));
    uitest::shootWindow(&tabs, QStringLiteral("report-richtexteditor-tabs"));

    TfrmMailDlg mail;
    mail.SetMailTyp(QStringLiteral("SMTP"));
    mail.SetBetreff(QStringLiteral("Tessil-Reports"));
    mail.SetNachricht(QStringLiteral("Hallo,\nals Anlage sende ich Ihnen die gewünschten Reports.\n\nMit freundlichen Grüßen"));
    mail.SetSchueler_ID(1);
    mail.SetHistorienDatei(QDir(uitest::screenshotDir()).filePath(QStringLiteral("keine-historie.txt")));
    mail.SetAbsEnder(QStringLiteral("sekretariat@schule.example"));
    mail.SetEmpfaenger(QStringLiteral("eltern@schule.example"));
    uitest::shootWindow(&mail, QStringLiteral("report-maildlg"));
}

} // namespace richtexteditortest
