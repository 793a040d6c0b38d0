/*
 * Checks the conversion between text documents and RTF, and the rich text editor built on it. The
 * conversion tests write a sample document, read it back and compare block by block through
 * describe, which turns content and formatting into plain strings. The editor tests share a
 * fixture that puts a phrase file into a temporary program folder and answers message boxes, so no
 * test waits for a user. That setup has to be in place before an editor is created.
 */
#include <QApplication>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "qtprint.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/richedit.h"
#include "ui/rtf.h"

using namespace ui;

namespace {

// Text and formatting of a document, block by block, for comparisons.
QStringList describe(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = QStringLiteral("[");
        // The mask drops the vertical bits. What is neither centred, right nor justified counts as
        // left, including a block without any alignment set.
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        line += (a & Qt::AlignHCenter)   ? "C"
                : (a & Qt::AlignRight)   ? "R"
                : (a & Qt::AlignJustify) ? "J"
                                         : "L";
        if (const QTextList *l = b.textList())
            line += l->format().style() == QTextListFormat::ListDecimal ? " 1." : " *";
        line += QStringLiteral("]");
        // A fragment is a run of text with one format, so a change of format in the middle of a
        // line starts a new angle bracket.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            // Bold text gives for example "<Arial 10pt b>Lernfeld 1: ". The colour is added only
            // if it was set, because an unset brush would report black as well. The text is filled
            // in last, so a percent sign in it is not taken for a placeholder.
            line +=
                QStringLiteral("<%1 %2pt%3%4%5%6>%7")
                    .arg(cf.fontFamilies().toStringList().value(0))
                    .arg(cf.fontPointSize())
                    .arg(cf.fontWeight() >= QFont::Bold ? " b" : "")
                    .arg(cf.fontItalic() ? " i" : "")
                    .arg(cf.fontUnderline() ? " u" : "")
                    .arg(cf.hasProperty(QTextFormat::ForegroundBrush) ? " " + cf.foreground().color().name()
                                                                      : QString())
                    .arg(f.text());
        }
        out << line;
    }
    return out;
}

// Fills an empty document and returns the same pointer; the caller keeps ownership. The blocks
// cover character formats, special characters, alignment, both kinds of list and a tab.
QTextDocument *sampleDocument(QTextDocument *doc)
{
    QTextCursor c(doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(10);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red = plain;
    red.setForeground(QColor(200, 0, 0));
    red.setFontItalic(true);
    red.setFontUnderline(true);
    QTextCharFormat big = plain;
    big.setFontFamilies({QStringLiteral("Times New Roman")});
    big.setFontPointSize(14);
    c.insertText(QStringLiteral("Lernfeld 1: "), bold);
    // Braces and the backslash have a meaning in RTF and must be escaped. The umlaut, the dash and
    // the euro sign lie outside ASCII but inside Windows-1252.
    c.insertText(QStringLiteral("Grüße {an} C:\\Schule – 5 € "), plain);
    c.insertText(QStringLiteral("Łódź"), red);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centre);
    c.insertText(QStringLiteral("Mitte"), big);
    // An explicit empty format is needed, since a plain insertBlock() would carry the centring on
    // into the list.
    c.insertBlock(QTextBlockFormat());
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    c.createList(bullets);
    c.insertText(QStringLiteral("erster Punkt"), plain);
    c.insertBlock();
    c.insertText(QStringLiteral("zweiter Punkt"), plain);
    c.insertBlock(QTextBlockFormat());
    // If the new block still belongs to the bullet list it is taken out, so that the numbered list
    // starts from a block of its own.
    c.currentList() ? c.currentList()->remove(c.block()) : void();
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    c.createList(numbers);
    c.insertText(QStringLiteral("eins"), plain);
    c.insertBlock(QTextBlockFormat());
    if (c.currentList())
        c.currentList()->remove(c.block());
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.setBlockFormat(right);
    c.insertText(QStringLiteral("Ende\tmit Tab"), plain);
    return doc;
}

TEST(Rtf, WrittenAndReadBack)
{
    QTextDocument doc;
    sampleDocument(&doc);
    const QString rtf = documentToRtf(&doc);
    EXPECT_TRUE(rtf.startsWith(QLatin1String("{\\rtf1\\ansi\\ansicpg1252")));
    // In Windows-1252 ü is FC, ß is DF, the dash is 96 and the euro sign is 80.
    EXPECT_TRUE(rtf.contains(QLatin1String("Gr\\'fc\\'dfe \\{an\\} C:\\\\Schule \\'96 5 \\'80")));
    EXPECT_TRUE(rtf.contains(QLatin1String("\\u321?"))); // Ł is not in Windows-1252
    // The written RTF is pure 7-bit text, so it survives storage in any encoding that contains
    // ASCII.
    for (const QChar ch : rtf)
        EXPECT_LT(ch.unicode(), 0x80);

    QTextDocument back;
    ASSERT_TRUE(rtfToDocument(rtf, &back));
    EXPECT_EQ(describe(back), describe(doc));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    // Writing the document read back gives the same string again, so repeated loading and saving
    // does not let a text drift.
    EXPECT_EQ(documentToRtf(&back), rtf);
}

TEST(Rtf, ReadsForeignRtfSkippingWhatItDoesNotKnow)
{
    const QString foreign = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
        "{\\f1\\fswiss Arial;}}\n{\\colortbl ;\\red0\\green0\\blue255;}\n{\\*\\generator Riched20 10.0.19041}"
        "{\\info{\\author Sekretariat}}\\viewkind4\\uc1 \n\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang7 "
        "Sch\\'fcler \\b fett\\b0  und \\cf1 blau\\cf0 , \\u8364? und \\u-4064?x\\par\n"
        "\\pard\\qc\\f1\\fs28 Zeile zwei\\line weiter\\par\n}");
    QTextDocument doc;
    ASSERT_TRUE(rtfToDocument(foreign, &doc));
    const QStringList d = describe(doc);
    // The final \par ends the second paragraph and must not open an empty third one, and \line
    // stays within its block.
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(doc.begin().text(), QStringLiteral("Schüler fett und blau, € und \xF000x")
                                      .replace(QStringLiteral("\xF000"), QString(QChar(char16_t(0xF020)))));
    EXPECT_TRUE(d.at(0).contains(QLatin1String("<Calibri 11pt b>fett")));
    EXPECT_TRUE(d.at(0).contains(QLatin1String("#0000ff>blau")));
    EXPECT_TRUE(d.at(1).startsWith(QLatin1String("[C]<Arial 14pt>Zeile zwei")));
    // Text without an RTF header is refused with false.
    EXPECT_FALSE(rtfToDocument(QStringLiteral("nur Text"), &doc));
}

class RichEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to exist before a test creates its editor, since the tests expect the phrases right
        // after construction.
        QFile f(dir.filePath(QStringLiteral("floskeln.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The literal is split because the e of "en" is a hex digit and would otherwise be read as
        // part of the escape \x9F. #10 stands for a line break within a phrase.
        f.write("#GRUSS=Mit freundlichen Gr\xC3\xBC\xC3\x9F"
                "en#10Ihre Schule\n#LEER=\n");
        f.close();
        util::SetExeDirOverride(dir.path() + QLatin1Char('/'));
        // Called in place of a modal dialog. It records the text of message boxes and returns the
        // answer chosen by the test; for other dialogs it returns an empty value.
        setModalAnswerer([this](const ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                messages << d->Msg();
                return answer;
            }
            return {};
        });
    }
    void TearDown() override
    {
        // The answerer holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        setModalAnswerer({});
        util::SetExeDirOverride(QString());
    }
    QTemporaryDir dir;
    QStringList messages;
    // Read at the moment a box appears, so a test may change it between two calls.
    int answer = mrOk;
};

TEST_F(RichEditTest, PhraseKeysExpandOnEnter)
{
    TfrmRichEdit w;
    // A phrase without text counts as well.
    ASSERT_EQ(w.phrases().size(), 2);
    w.show();
    w.Editor->setFocus();
    // The key is found regardless of case, but only if it stands alone on its line: "Hallo #GRUSS"
    // stays as typed. An unknown key also stays and brings up a message. Enter adds its line break
    // in each case.
    QTest::keyClicks(w.Editor, QStringLiteral("#gruss"));
    QTest::keyClick(w.Editor, Qt::Key_Return);
    QTest::keyClicks(w.Editor, QStringLiteral("Hallo #GRUSS"));
    QTest::keyClick(w.Editor, Qt::Key_Return);
    QTest::keyClicks(w.Editor, QStringLiteral("#fehlt"));
    QTest::keyClick(w.Editor, Qt::Key_Return);
    EXPECT_EQ(w.Editor->toPlainText(),
              QStringLiteral("Mit freundlichen Grüßen\nIhre Schule\nHallo #GRUSS\n#fehlt\n"));
    EXPECT_EQ(messages, (QStringList{"Bemerkung #fehlt nicht gefunden"}));
}

TEST_F(RichEditTest, UnknownRtfStaysIntactWhenOnlyShown)
{
    const QString foreign = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\generator "
                                           "Riched20}\\pard\\sl276\\slmult1\\f0\\fs20 Text\\par\n}");
    TfrmRichEdit w;
    w.setRichText(foreign);
    EXPECT_EQ(w.Editor->toPlainText(), QStringLiteral("Text"));
    // As long as nothing was edited the original string comes back, including the generator and
    // line spacing that the reader skips.
    EXPECT_EQ(w.RichText(), foreign);
    QTextCursor c = w.Editor->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral(" neu"));
    // After an edit the RTF is written anew from the document, so only the content can be
    // compared.
    const QString changed = w.RichText();
    EXPECT_NE(changed, foreign);
    QTextDocument back;
    ASSERT_TRUE(rtfToDocument(changed, &back));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Text neu"));
    EXPECT_EQ(w.PlainText(), QStringLiteral("Text neu"));
    // Plain text that was only shown stays plain text.
    TfrmRichEdit plain;
    plain.setRichText(QStringLiteral("Lernfeld 1\nLernfeld 2"));
    EXPECT_EQ(plain.RichText(), QStringLiteral("Lernfeld 1\nLernfeld 2"));
}

TEST_F(RichEditTest, FindStartsAfterTheSelectionOrAtTheStart)
{
    TfrmRichEdit w;
    w.setRichText(QStringLiteral("Note eins, Note zwei, Notenbild"));
    QTextCursor c = w.Editor->textCursor();
    c.setPosition(15); // caret in the middle, nothing selected
    w.Editor->setTextCursor(c);
    // The caret at 15 does not count without a selection, so the hit is the one at 0 and not the
    // one at 22. From then on each hit is selected and the next search starts behind it.
    ASSERT_TRUE(w.findText(QStringLiteral("Note"), false, true));
    EXPECT_EQ(w.Editor->textCursor().selectionStart(), 0);
    ASSERT_TRUE(w.findText(QStringLiteral("Note"), false, true));
    EXPECT_EQ(w.Editor->textCursor().selectionStart(), 11);
    ASSERT_TRUE(w.findText(QStringLiteral("Note"), false, true));
    EXPECT_EQ(w.Editor->textCursor().selectionStart(), 22);
    // The selection ends at 26 and only "nbild" follows. The search does not wrap round; it
    // reports the failure and clears the selection, so the next one would start at the beginning.
    EXPECT_FALSE(w.findText(QStringLiteral("Note"), true, true));
    EXPECT_FALSE(w.Editor->textCursor().hasSelection());
    EXPECT_EQ(messages, (QStringList{"Text \"Note\" nicht gefunden"}));
}

TEST_F(RichEditTest, ReplaceAllGoesOnAfterTheInsertedTextAndStops)
{
    TfrmRichEdit w;
    w.setRichText(QStringLiteral("a b a c a"));
    // The new text contains the one searched for. Searching inside the inserted "aa" again would
    // never end, so the search must go on behind it.
    EXPECT_EQ(w.replaceText(QStringLiteral("a"), QStringLiteral("aa"), false, true, true), 3);
    EXPECT_EQ(w.Editor->toPlainText(), QStringLiteral("aa b aa c aa"));
    w.setRichText(QStringLiteral("x x"));
    // With the last argument false only the first hit is replaced.
    EXPECT_EQ(w.replaceText(QStringLiteral("x"), QStringLiteral("y"), false, true, false), 1);
    EXPECT_EQ(w.Editor->toPlainText(), QStringLiteral("y x"));
    EXPECT_EQ(w.replaceText(QStringLiteral("z"), QStringLiteral("y"), false, true, true), 0);
    // One message in total: running out of hits after a successful replacement is not reported,
    // only finding none at all.
    EXPECT_EQ(messages, (QStringList{"Text \"z\" nicht gefunden"}));
}

TEST_F(RichEditTest, StatusAndResults)
{
    TfrmRichEdit w;
    w.setRichText(QStringLiteral("ab\ncde"));
    QTextCursor c = w.Editor->textCursor();
    // Position 3 is the start of the second line, after "ab" and the break, so 4 is column 2
    // counted from 1. The character count of 5 leaves the break out.
    c.setPosition(4);
    w.Editor->setTextCursor(c);
    EXPECT_EQ(w.StatusLine->text(), QStringLiteral("Zeile:   2   Spalte:   2"));
    EXPECT_EQ(w.StatusChars->text(), QStringLiteral("Text bearbeiten (5 Zeichen)"));
    EXPECT_EQ(w.StatusModified->text(), QString());
    w.Editor->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(w.StatusModified->text(), QStringLiteral("Geändert"));

    // Only Yes is turned into another result, 1; No and Cancel are passed on as they are. The text
    // counts as changed in each round, so the question comes up each time.
    const std::pair<int, int> cases[] = {{mrYes, 1}, {mrNo, mrNo}, {mrCancel, mrCancel}};
    for (const auto &[given, expected] : cases) {
        answer = given;
        w.show();
        w.endAndAccept();
        EXPECT_EQ(w.result(), expected);
    }
    EXPECT_EQ(messages.last(), QStringLiteral("Änderungen übernehmen?"));
    w.show();
    w.actAbort->trigger();
    EXPECT_EQ(w.result(), 3);
    w.show();
    w.actExit->trigger();
    EXPECT_EQ(w.result(), 1);
}

TEST_F(RichEditTest, ToolbarFollowsAndSetsTheFormat)
{
    TfrmRichEdit w;
    w.setRichText(QStringLiteral("Wort"));
    QTextCursor c = w.Editor->textCursor();
    // The formats below apply to the selection, so the whole text is selected first.
    c.select(QTextCursor::Document);
    w.Editor->setTextCursor(c);
    w.actBold->setChecked(true);
    w.actCenter->trigger();
    w.actBullets->setChecked(true);
    QTextDocument back;
    ASSERT_TRUE(rtfToDocument(w.RichText(), &back));
    const QStringList d = describe(back);
    ASSERT_EQ(d.size(), 1);
    EXPECT_TRUE(d.at(0).startsWith(QLatin1String("[C *]")));
    EXPECT_TRUE(d.at(0).contains(QLatin1String(" b>Wort")));
    // The caret now stands inside the word without a selection, and the buttons still have to show
    // the format found there.
    c.setPosition(1);
    w.Editor->setTextCursor(c);
    EXPECT_TRUE(w.actBold->isChecked());
    EXPECT_TRUE(w.actCenter->isChecked());
    EXPECT_TRUE(w.actBullets->isChecked());
}

TEST_F(RichEditTest, EveryToolbarButtonShowsAtTheDefaultWidth)
{
    TfrmRichEdit w;
    w.resize(640, 480);
    w.show();
    QApplication::processEvents();
    const QList<QToolBar *> bars = w.findChildren<QToolBar *>();
    for (QAction *a :
         {w.actExit, w.actCut, w.actCopy, w.actPaste, w.actUndo, w.actPrint, w.actColor, w.actBold,
          w.actItalic, w.actUnderline, w.actLeft, w.actCenter, w.actRight, w.actBullets, w.actNumbers}) {
        QWidget *button = nullptr;
        QToolBar *bar = nullptr;
        // The actions are spread over several toolbars, so each one is asked for the button.
        for (QToolBar *b : bars) {
            if (QWidget *found = b->widgetForAction(a)) {
                button = found;
                bar = b;
            }
        }
        ASSERT_NE(button, nullptr) << a->text().toStdString();
        // A toolbar that is too narrow hides the buttons that do not fit, so visibility is what
        // tells.
        EXPECT_TRUE(button->isVisible()) << a->text().toStdString() << " is pushed out of the toolbar";
        EXPECT_LE(button->geometry().right(), bar->width()) << a->text().toStdString();
    }
    // The casts give both pointers the same type, which the braced list needs.
    for (QWidget *field : {static_cast<QWidget *>(w.FontName), static_cast<QWidget *>(w.FontSize)})
        EXPECT_TRUE(field->isVisible());
}

} // namespace
