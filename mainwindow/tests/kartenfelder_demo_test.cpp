// The personal-data and current-term fields of the card after the program's own sign-in on the demo
// school: pick lists show the student's values, commands test their rights where they run.

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/loginwindow.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace sessiontest;

namespace {

class KartenfelderDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        bool skipped = false;
        ovrak::DemoOptions options;
        options.students = 200;
        if (!demo.aufbauen(options, &error, &skipped)) {
            if (skipped)
                GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
            FAIL() << error.toStdString();
        }
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                meldungen << m->Msg();
                return antwort;
            }
            if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
                loginWindow->setBenutzer(demo.login);
                loginWindow->setKennwort(demo.password);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        ui::installDialogHandlers();
        mainwindow::installServerClientFactory();
        fenster = std::make_unique<Tfrm_Hauptformular>();
        fenster->setAutoStart(false);
        createDmProvider();
        fenster->resize(1280, 800);
        fenster->show();
        ASSERT_TRUE(fenster->SitzungStarten());
        ASSERT_TRUE(fenster->FensterEinrichten());
        QApplication::processEvents();
        kartei = fenster->findChild<QTabWidget *>(QStringLiteral("Kartei"));
        ASSERT_TRUE(kartei);
    }
    void TearDown() override
    {
        fenster.reset();
        ui::removeDialogHandlers();
        ui::setModalAnswerer({});
    }
    void oeffne(const char *seite)
    {
        kartei->setCurrentWidget(kartei->findChild<QWidget *>(QString::fromLatin1(seite)));
        QApplication::processEvents();
    }

    DemoSitzung demo;
    mainwindow::ProgramModules modules;
    std::unique_ptr<Tfrm_Hauptformular> fenster;
    QTabWidget *kartei = nullptr;
    QStringList meldungen;
    QVariant antwort = int(ui::mrOk);
};

TEST_F(KartenfelderDemo, StatusPickListShowsTheStudentsStatus)
{
    oeffne("tsIndivIDual");
    auto *status = fenster->findChild<QComboBox *>(QStringLiteral("lcbxStatus"));
    ASSERT_TRUE(status);
    db::Query *q = DM1->qrySchueler;
    ASSERT_FALSE(q->isEmpty());
    EXPECT_EQ(q->fieldByName(QStringLiteral("Status"))->asInteger(), 2);
    EXPECT_GE(status->count(), 5);
    EXPECT_EQ(status->currentText(), QStringLiteral("Aktiv"));
    EXPECT_EQ(status->currentData().toInt(), 2);
}

} // namespace
