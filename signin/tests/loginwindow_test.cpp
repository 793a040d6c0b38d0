/*
 * Shows the sign-in dialog with and without its notice panel and checks geometry, visibility and
 * initial focus. Both tests process events after show(), because layout sizes and the focus widget
 * are settled only then.
 */
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "signin/loginwindow.h"

namespace {

TEST(LoginWindow, WithoutNoticeTheGroupBoxFillsTheDialog)
{
    TfmMtnUserPassword dialog;
    dialog.setBenutzer(QStringLiteral("Admin"));
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Anmeldung"));
    // The dialog is the group box plus a margin of 10 on each side, so width and height both grow
    // by 20.
    EXPECT_EQ(dialog.size(), dialog.grbxAnmeldung->size() + QSize(20, 20));
    EXPECT_EQ(dialog.grbxAnmeldung->pos(), QPoint(10, 10));
    EXPECT_FALSE(dialog.layDatenschutz->isVisible());
    EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(QApplication::focusWidget(), dialog.edPassword); // a name is given: the password is next
}

TEST(LoginWindow, NoticeAboveTheLoginArea)
{
    TfmMtnUserPassword dialog;
    dialog.setDatenschutzZeigen(true);
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.layDatenschutz->isVisible());
    EXPECT_TRUE(dialog.txtDS->text().startsWith(QStringLiteral("Die automatische Verarbeitung")));
    EXPECT_TRUE(dialog.txtDS->text().endsWith(QStringLiteral("§ 9 Abs. 2 Satz 2 VO-DV I")));
    EXPECT_EQ(dialog.layAnmeldung->y(), dialog.layDatenschutz->height());
    // Notice and login area stack without a gap or margin between them: their heights add up to
    // the dialog height.
    EXPECT_EQ(dialog.height(), dialog.layDatenschutz->height() + dialog.layAnmeldung->height());
    EXPECT_EQ(QApplication::focusWidget(), dialog.edUser); // no name yet
}

} // namespace
