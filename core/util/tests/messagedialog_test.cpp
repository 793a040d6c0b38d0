/*
 * Checks the message dialog and the wait window, which pass their calls to installed handlers.
 * Without a handler the dialog answers from its button set alone, and the wait window does
 * nothing. The handlers are shared state that outlives a test, so a test that installs one takes
 * it out again by setting an empty one.
 */
#include <gtest/gtest.h>

#include "core/util/messagedialog.h"

using namespace util;

TEST(MessageDialogTest, WithoutHandlerTheDefaultButtonAnswers)
{
    SetMessageDialogHandler({});
    struct Case
    {
        int buttons;
        int result;
    };
    // Yes or OK wins over No and Cancel, and No wins over Cancel. An empty button set still
    // answers OK.
    const Case cases[] = {{mbYesNo, mrYes},        {mbOK, mrOk},         {mbOKCancel, mrOk},
                          {mbNo | mbCancel, mrNo}, {mbCancel, mrCancel}, {0, mrOk}};
    for (const Case &c : cases)
        EXPECT_EQ(MessageDialog(QStringLiteral("Frage"), mtConfirmation, c.buttons), c.result) << c.buttons;
}

TEST(MessageDialogTest, InstalledHandlerReceivesTheCallAndDecides)
{
    QString seenText;
    int seenType = -1, seenButtons = -1, seenHelp = -1;
    // The handler holds references to local variables, so it must be removed before the test
    // returns. It answers No because the default for these buttons would be Yes.
    SetMessageDialogHandler([&](const QString &text, int type, int buttons, int help) {
        seenText = text;
        seenType = type;
        seenButtons = buttons;
        seenHelp = help;
        return mrNo;
    });
    EXPECT_EQ(MessageDialog(QStringLiteral("Programm beenden?"), mtConfirmation, mbYesNo, 17), mrNo);
    SetMessageDialogHandler({});
    EXPECT_EQ(seenText, QStringLiteral("Programm beenden?"));
    EXPECT_EQ(seenType, mtConfirmation);
    EXPECT_EQ(seenButtons, mbYesNo);
    EXPECT_EQ(seenHelp, 17);
}

TEST(MessageDialogTest, WaitWindowForwardsToHandlerAndIsSilentWithout)
{
    ShowWaitWindow(QStringLiteral("ohne Fenster"));
    CloseWaitWindow();
    QStringList calls;
    SetWaitWindowHandler({[&](const QString &text, bool abort) { calls << text + (abort ? "+" : "-"); },
                          [&] { calls << "zu"; }});
    ShowWaitWindow(QStringLiteral("Einstellungen werden gespeichert..."), true);
    CloseWaitWindow();
    SetWaitWindowHandler({});
    EXPECT_EQ(calls, QStringList({"Einstellungen werden gespeichert...+", "zu"}));
}
