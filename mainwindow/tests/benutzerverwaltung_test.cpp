// The user administration in the program, against ovrak-server with the demo school on the
// MariaDB test server: the administrator opens it from the administration page after confirming
// the password, creates a user whose generated password is shown once and signs off; the new
// user signs in with it, must set an own password at once and is signed in.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/dmuseradmin.h"
#include "signin/mtnuser.h"
#include "signin/passwordchange.h"
#include "signin/passwordhash.h"
#include "signin/useradminwindow.h"
#include "ui/datagrid.h"

using namespace sessiontest;

namespace {

// Grabs the widget and stores it as "benutzerverwaltung-<name>.png" in the folder that
// TESSIL_UI_SCREENSHOTS names. When the variable is unset or empty the function returns before
// touching the disk, so an ordinary run leaves no pictures behind.
void verwaltungsBild(QWidget *w, const char *name)
{
    const QString dir = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(QStringLiteral("benutzerverwaltung-%1.png").arg(QLatin1String(name))));
}

// The two sign-ins use the same demo school but separate DemoAnmeldung objects in blocks of their
// own, so the administrator's window is gone before the new user's is built. The connection c
// stays open across both and reads the database directly, independent of what the windows show.
TEST(Benutzerverwaltung, NewUserSignsInWithTheShownPasswordAndMustSetAnOwnOne)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();

    // Declared outside the first block because the second sign-in needs the password after the
    // administrator's window has been destroyed.
    QString anfangskennwort;
    {
        DemoAnmeldung anmeldung(demo, QSize(1280, 800));
        anmeldung.weitere = [](const ui::ModalRequest &r) -> std::optional<QVariant> {
            auto *dlg = qobject_cast<TFrmNewUser *>(r.dialog);
            // The cast yields null for any other dialog, and std::nullopt then says that this
            // handler has no answer for it.
            if (!dlg)
                return std::nullopt;
            dlg->cbArt->setCurrentIndex(0);
            dlg->edAnzeigename->setText(QStringLiteral("Frau Sommer"));
            dlg->edBenutzername->setText(QStringLiteral("Sommer"));
            // The group is looked up by its text, so the test does not depend on the order of the
            // list.
            for (int i = 0; i < dlg->clbGruppen->count(); ++i)
                if (dlg->clbGruppen->item(i)->text() == QLatin1String("Verwaltung"))
                    dlg->clbGruppen->item(i)->setCheckState(Qt::Checked);
            // The result of Pruefen() decides the answer, so input that the dialog turns down
            // counts as a cancelled dialog, not as an accepted one.
            return int(dlg->Pruefen() ? QDialog::Accepted : QDialog::Rejected);
        };
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        Tfrm_Hauptformular &fenster = anmeldung.fenster();
        fenster.Aktionen()->Aktion(QStringLiteral("Act_Extras_UsersManager"))->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(ModeSwitcher());
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_EDIT_USERS);
        TModusFormular *modus = ModeSwitcher()->Formular(QStringLiteral("TFrmUserAdmin"));
        ASSERT_TRUE(modus);
        auto *form = qobject_cast<TFrmUserAdmin *>(modus->Formular());
        ASSERT_TRUE(form);
        ASSERT_TRUE(form->grdBenutzer->isVisibleTo(&fenster))
            << "the user window is docked in the main window";
        ASSERT_TRUE(DMUserAdmin && DMUserAdmin->qryBenutzer->isActive());
        EXPECT_GE(DMUserAdmin->qryBenutzer->recordCount(), 1);
        verwaltungsBild(&fenster, "hauptfenster");

        // Drops the messages of the sign-in, so that the filter below sees just those that
        // creating the user brings up.
        anmeldung.meldungen.clear();
        form->actNeuerBenutzer->trigger();
        const QStringList gezeigt = anmeldung.meldungen.filter(QStringLiteral("Anfangskennwort"));
        // Exactly one message may carry the password: none means that it was not shown, two that
        // it was shown again.
        ASSERT_EQ(gezeigt.size(), 1) << anmeldung.meldungen.join(u'|').toStdString();
        // The group takes everything up to the next white space: "Anfangskennwort: abc12 ..."
        // would give "abc12". Without a match captured(1) is empty, which the next assertion
        // catches.
        anfangskennwort =
            QRegularExpression(QStringLiteral("Anfangskennwort: (\\S+)")).match(gezeigt.first()).captured(1);
        ASSERT_FALSE(anfangskennwort.isEmpty());
    } // the administrator signs off with the window
    // An invalid or null value converts to 0, so an ID above 0 shows that the user was really
    // stored.
    const int id = c.scalar("SELECT ID FROM V_BenutzerDetails WHERE Benutzername = 'Sommer'").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(c.scalar("SELECT KennwortAendern FROM V_BenutzerDetails WHERE ID = ?", {id}).toInt(), 1);

    const QString eigenes = QStringLiteral("Eigenes-Kennwort-7");
    // The new credentials must be in place before the next DemoAnmeldung is built from demo and
    // started.
    demo.login = QStringLiteral("Sommer");
    demo.password = anfangskennwort;
    {
        DemoAnmeldung anmeldung(demo, QSize(1280, 800));
        int wechsel = 0;
        QString titel;
        anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
            auto *dlg = qobject_cast<TFrmPasswordChange *>(r.dialog);
            if (!dlg)
                return std::nullopt;
            ++wechsel;
            titel = dlg->windowTitle();
            dlg->prepare();
            dlg->edNewPW1->setText(eigenes);
            dlg->edNewPW2->setText(eigenes);
            return int(dlg->Validate() ? QDialog::Accepted : QDialog::Rejected);
        };
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        // One call means that the change was demanded and that the first entry was accepted.
        EXPECT_EQ(wechsel, 1);
        EXPECT_EQ(titel, QStringLiteral("Eigenes Kennwort festlegen"));
        EXPECT_TRUE(anmeldung.meldungen.contains(QStringLiteral("Kennwort geändert")));
        ASSERT_TRUE(MtnUser);
        EXPECT_TRUE(MtnUser->LoggedIn());
        EXPECT_EQ(MtnUser->Loginname(), QStringLiteral("Sommer"));
        EXPECT_EQ(c.scalar("SELECT KennwortAendern FROM V_BenutzerDetails WHERE ID = ?", {id}).toInt(), 0);
        // Bcrypt salts its hashes, so the same password gives a different text each time; the
        // stored hash can be checked against the password but not compared with a fresh one.
        EXPECT_TRUE(signin::BcryptCheck(
            eigenes, c.scalar("SELECT PasswordHash FROM V_BenutzerDetails WHERE ID = ?", {id}).toString()));
        // Has to run while the window still exists, because the row counts as an open sign-in
        // through its empty LI_LogoffTime. The filter on the user's ID keeps the administrator's
        // sign-in out of the count.
        EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Logins WHERE LI_UserID = ? AND LI_LogoffTime IS NULL", {id})
                      .toInt(),
                  1)
            << "the sign-in is recorded";
    }
}

} // namespace
