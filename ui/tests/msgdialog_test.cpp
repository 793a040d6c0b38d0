/*
 * Pins down the message box: which buttons appear, where the focus starts, what keys, clicks and
 * the close box return, and how tall the box becomes. Init stores the question, and prepare or
 * show must run before buttons and focus can be read. Some tests show the box modelessly and send
 * real key presses, others go through the shortcut functions with an answerer in place of the
 * user. The text helpers for school years, salutations and file names are checked with plain
 * calls.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "qtprint.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace ui;

namespace {

// Captions in display order. The box must have been prepared or shown before, otherwise its
// buttons are not settled yet.
QStringList captions(const TMtnFrmMsgDialog &dlg)
{
    QStringList list;
    for (QPushButton *b : dlg.visibleButtons())
        list << b->text();
    return list;
}

// Shows the box modelessly, lets the test press a key, and returns the result.
int pressKey(TMtnFrmMsgDialog &dlg, Qt::Key key)
{
    // Sets a value no button returns. A box that ignores the key stays visible and gives -1, which
    // the table of cases uses for "nothing happens".
    dlg.setResult(-1);
    dlg.show();
    // A box without buttons may have no focus widget; the key then goes to the box itself.
    QWidget *target = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
    QTest::keyClick(target, key);
    return dlg.isVisible() ? -1 : dlg.result();
}

struct ButtonCase
{
    MsgDlgButtons buttons;
    QStringList shown;
    QString focus;
    int enter;  // -1: nothing happens
    int escape; // -1: nothing happens
};

// GoogleTest finds this by argument type and prints the button set in place of the raw bytes of
// the struct. It has to stay in the namespace of ButtonCase.
void PrintTo(const ButtonCase &c, std::ostream *os)
{
    *os << "buttons " << c.buttons;
}

class ButtonSets : public ::testing::TestWithParam<ButtonCase>
{
};

// Uses a new box for each way of closing, since a key press may already have ended the previous
// one.
TEST_P(ButtonSets, OrderFocusEnterEscapeAndCloseBox)
{
    const ButtonCase c = GetParam();
    {
        TMtnFrmMsgDialog dlg;
        dlg.Init(QStringLiteral("Frage?"), QString(), mtConfirmation, c.buttons, {}, false);
        dlg.prepare();
        EXPECT_EQ(captions(dlg), c.shown);
        QPushButton *focus = dlg.initialFocusButton();
        EXPECT_EQ(focus ? focus->text() : QString(), c.focus);
        EXPECT_EQ(pressKey(dlg, Qt::Key_Return), c.enter);
    }
    {
        TMtnFrmMsgDialog dlg;
        dlg.Init(QStringLiteral("Frage?"), QString(), mtConfirmation, c.buttons, {}, false);
        EXPECT_EQ(pressKey(dlg, Qt::Key_Escape), c.escape);
    }
    {
        TMtnFrmMsgDialog dlg;
        dlg.Init(QStringLiteral("Frage?"), QString(), mtConfirmation, c.buttons, {}, false);
        dlg.show();
        dlg.close();
        EXPECT_FALSE(dlg.isVisible());
        // The close box gives mrCancel for every set, even where Escape gives mrNo or, with a
        // single OK button, does nothing.
        EXPECT_EQ(dlg.result(), mrCancel);
    }
}

// Escape takes No if it is there, otherwise Cancel or Abort. Enter presses the focused button,
// which is Nein for the yes/no sets but OK as soon as OK is present, as the last case shows.
// Cancel and Abort share the caption "Abbrechen" and differ only in their result, and Retry has no
// button at all.
INSTANTIATE_TEST_SUITE_P(
    MessageBox, ButtonSets,
    ::testing::Values(
        ButtonCase{mbYesNo, {"Ja", "Nein"}, "Nein", mrNo, mrNo}, ButtonCase{mbOK, {"OK"}, "OK", mrOk, -1},
        ButtonCase{mbOKCancel, {"OK", "Abbrechen"}, "OK", mrOk, mrCancel},
        ButtonCase{mbYesNoCancel, {"Ja", "Nein", "Abbrechen"}, "Nein", mrNo, mrNo},
        ButtonCase{mbOKAbort, {"OK", "Abbrechen"}, "OK", mrOk, mrAbort},
        ButtonCase{mbYes | mbNo | mbAbort, {"Ja", "Nein", "Abbrechen"}, "Nein", mrNo, mrNo},
        ButtonCase{mbYes | mbNo | mbRetry, {"Ja", "Nein"}, "Nein", mrNo, mrNo}, ButtonCase{0, {}, "", -1, -1},
        ButtonCase{mbOK | mbYes | mbNo | mbCancel, {"OK", "Ja", "Nein", "Abbrechen"}, "OK", mrOk, mrNo}));

TEST(MessageBox, SpaceAndClicksGiveTheButtonResults)
{
    const std::pair<const char *, int> cases[] = {{"Ja", mrYes}, {"Nein", mrNo}, {"Abbrechen", mrCancel}};
    for (const auto &[caption, result] : cases) {
        TMtnFrmMsgDialog dlg;
        dlg.Init(QStringLiteral("Speichern?"), QString(), mtConfirmation, mbYesNoCancel, {}, false);
        dlg.show();
        for (QPushButton *b : dlg.visibleButtons())
            if (b->text() == QLatin1String(caption))
                QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), result) << caption;
    }
    TMtnFrmMsgDialog dlg;
    dlg.Init(QStringLiteral("Weiter?"), QString(), mtConfirmation, mbYesNo, {}, false);
    dlg.show();
    // The focus starts on Nein, so a careless Space declines the question.
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Space);
    EXPECT_EQ(dlg.result(), mrNo);
}

TEST(MessageBox, ExtraButtonsOrderAndResults)
{
    TMtnFrmMsgDialog dlg;
    // The program's own buttons stand in front of the standard ones, in the order given.
    dlg.Init(QStringLiteral("Wohin?"), QString(), mtConfirmation, mbCancel,
             {QStringLiteral("Erste"), QStringLiteral("Eine sehr lange Beschriftung für den Knopf")}, true);
    dlg.prepare();
    EXPECT_EQ(captions(dlg),
              (QStringList{"Erste", "Eine sehr lange Beschriftung für den Knopf", "Abbrechen"}));
    // A long caption widens its button beyond 92 pixels, so the text is not cut.
    EXPECT_GT(dlg.visibleButtons().at(1)->width(), 92);
    EXPECT_EQ(dlg.initialFocusButton()->text(), QStringLiteral("Abbrechen"));
    dlg.show();
    QTest::mouseClick(dlg.visibleButtons().at(1), Qt::LeftButton);
    // Results of extra buttons count up from mrExtFirst, so the second one gives mrExtFirst + 1.
    EXPECT_EQ(dlg.result(), mrExtFirst + 1);
}

TEST(MessageBox, LayoutHeights)
{
    TMtnFrmMsgDialog oneLine;
    oneLine.Init(QStringLiteral("Kurz."), QString(), mtError, mbOK, {}, false);
    // One line of message takes 52 pixels and the button row 47, so 99 in all. The empty box below
    // shows that a hidden panel adds nothing and only the 47 remain.
    EXPECT_EQ(oneLine.Adjust(), 52 + 47);
    EXPECT_TRUE(oneLine.messagePanelVisible());
    EXPECT_FALSE(oneLine.confirmationPanelVisible());

    TMtnFrmMsgDialog empty;
    empty.Init(QString(), QString(), mtError, mbOK, {}, false);
    EXPECT_EQ(empty.Adjust(), 47);
    EXPECT_FALSE(empty.messagePanelVisible());

    QString longText;
    for (int i = 0; i < 60; ++i)
        longText += QStringLiteral("Ein langer Satz über die Versetzung der Schülerinnen und Schüler. ");
    TMtnFrmMsgDialog tall;
    tall.Init(longText, QStringLiteral("Fortfahren?"), mtWarning, mbOKCancel, {}, false);
    const int h = tall.Adjust();
    // 250 pixels: the three panels at 52, 51 and 47, plus at least 100 by which the long text must
    // have stretched the message panel.
    EXPECT_GT(h, 52 + 51 + 47 + 100);
    EXPECT_TRUE(tall.confirmationPanelVisible());
    tall.prepare();
    EXPECT_EQ(tall.width(), 645);
}

// Line breaks written the Windows way ("\r\n", and "\n\r" as some texts have it) are one break each:
// the box is as tall as the lines it shows, and the last line is not cut off.
TEST(MessageBox, WindowsLineBreaksShowEveryLine)
{
    for (const char *text : {"Erste Zeile.\nZweite Zeile.", "Erste Zeile.\r\nZweite Zeile.",
                             "Erste Zeile.\n\rZweite Zeile.", "Eins\r\n\r\nZwei\r\nDrei"}) {
        SCOPED_TRACE(text);
        TMtnFrmMsgDialog dlg;
        dlg.Init(QString::fromLatin1(text), QString(), mtWarning, mbOKCancel, {}, false);
        dlg.Adjust();
        const QLabel *label = nullptr;
        // All four texts begin with E, which is how the message label is told apart from other
        // labels in the box.
        for (const QLabel *l : dlg.findChildren<QLabel *>())
            if (l->text().startsWith(QLatin1String("E")))
                label = l;
        ASSERT_NE(label, nullptr);
        // heightForWidth gives the height the wrapped text needs at the label's actual width;
        // anything less would hide the last line.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_FALSE(label->text().contains(QLatin1Char('\r')));
        EXPECT_EQ(dlg.Msg(), QString::fromLatin1(text)); // the message itself stays as given
    }
}

TEST(MessageBox, AnswererRecordsTheQuestionAndShortcutsReadTheResult)
{
    QStringList asked;
    QString title;
    // Captured by reference, so each assignment below sets the reply to the next box.
    int answer = mrYes;
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        auto *dlg = qobject_cast<TMtnFrmMsgDialog *>(r.dialog);
        if (!dlg)
            return {};
        // The box is never shown when an answerer replies, so its buttons have to be prepared
        // before their captions are read.
        dlg->prepare();
        asked << dlg->Msg() + QStringLiteral(" ") + captions(*dlg).join(QLatin1Char('/'));
        title = dlg->windowTitle();
        return answer;
    });
    EXPECT_TRUE(AskYesNo(QStringLiteral("Schüler löschen?")));
    answer = mrNo;
    EXPECT_FALSE(AskYesNo(QStringLiteral("Schüler löschen?")));
    answer = mrCancel; // closed: counts as Nein
    EXPECT_FALSE(AskYesNo(QStringLiteral("Schüler löschen?")));
    ErrorMessageBox(QStringLiteral("Fehler beim Speichern"));
    // Not tied to a button of this box: it shows that MessageDialog hands the answer through
    // unchanged.
    answer = 7;
    EXPECT_EQ(MessageDialog(QStringLiteral("Änderungen speichern?"), mtConfirmation, mbYesNoCancel, 0), 7);
    setModalAnswerer({});
    EXPECT_EQ(title, QStringLiteral("Tessil-Kelv 3"));
    ASSERT_EQ(asked.size(), 5);
    EXPECT_EQ(asked.at(0), QStringLiteral("Schüler löschen? Ja/Nein"));
    EXPECT_EQ(asked.at(3), QStringLiteral("Fehler beim Speichern OK"));
    EXPECT_EQ(asked.at(4), QStringLiteral("Änderungen speichern? Ja/Nein/Abbrechen"));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST(MessageBoxTexts, SchuljahrAlsText)
{
    // The second year is cut to two digits with a leading zero, so 2008 gives 09 and 2099 wraps to
    // 00. A second argument of 0 adds nothing, other values follow after a dot.
    EXPECT_EQ(SchuljahrAlsText(2008, 0), "2008/09");
    EXPECT_EQ(SchuljahrAlsText(2024, 1), "2024/25.1");
    EXPECT_EQ(SchuljahrAlsText(2099, 0), "2099/00");
    EXPECT_EQ(SchuljahrAlsText(2009, 0), "2009/10");
    EXPECT_EQ(SchuljahrAlsText(2000, 2), "2000/01.2");
}

TEST(MessageBoxTexts, AnredeBilden)
{
    // The first person starts with a capital, the second goes on in small letters after the comma.
    // An empty title leaves no double blank, and an empty second person is dropped. Other forms of
    // address, such as "Divers", leave just the name.
    EXPECT_EQ(AnredeBilden("Herr", "Dr.", "Meier", "Frau", "", "Kurz"),
              "Sehr geehrter Herr Dr. Meier, sehr geehrte Frau Kurz,");
    EXPECT_EQ(AnredeBilden("Divers", "", "Kim Berg", "", "", ""), "Kim Berg,");
    EXPECT_EQ(AnredeBilden("Frau", "", "Kurz", "", "", ""), "Sehr geehrte Frau Kurz,");
    EXPECT_EQ(AnredeBilden("herr", "", "Klein", "", "", ""), "Klein,"); // case-sensitive test
}

TEST(MessageBoxTexts, MakeValidFileName)
{
    // Each of the nine characters that Windows forbids in file names becomes one underscore, so
    // the length stays the same. Umlauts, commas and blanks are kept.
    EXPECT_EQ(MakeValidFileName(R"(a\b/c:d*e?f"g<h>i|j.pdf)"), "a_b_c_d_e_f_g_h_i_j.pdf");
    EXPECT_EQ(MakeValidFileName("Müller, Jörg.pdf"), "Müller, Jörg.pdf");
}

} // namespace

namespace {

TEST(MessageBox, StandardDialogCaptionTellsTheType)
{
    struct Case
    {
        MsgDlgType type;
        const char *caption;
    } cases[] = {{mtConfirmation, "Bestätigung"},
                 {mtError, "Fehler"},
                 {mtInformation, "Information"},
                 {mtWarning, "Warnung"}};
    for (const Case &c : cases) {
        QString shown;
        QString text;
        ui::setModalAnswerer([&](const ModalRequest &r) -> QVariant {
            // The title is copied while the dialog still exists, because it can no longer be asked
            // once MessageDlg has returned.
            shown = r.dialog ? r.dialog->windowTitle() : QString();
            if (auto *d = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                text = d->Msg();
            return QVariant(int(mrNo));
        });
        EXPECT_EQ(MessageDlg(QStringLiteral("Frage?"), c.type, mbYesNo), int(mrNo));
        // The expected captions are plain char literals, and "Bestätigung" needs decoding as UTF-8
        // to compare equal.
        EXPECT_EQ(shown, QString::fromUtf8(c.caption));
        EXPECT_EQ(text, QStringLiteral("Frage?")) << c.caption;
    }
    ui::setModalAnswerer({});
    // The program-wide box keeps the program's name.
    EXPECT_EQ(MessageDlgCaption(mtCustom), applicationTitle());
}

} // namespace
