// The guardians page in the signed-in program on the demo school: as administrator a guardian's
// street is edited on the page, saved and read back after the student was loaded again.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "mainwindow/card/erzieherseite.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programstart.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/loginwindow.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

TEST(ErzieherSeite, GuardianStreetEditedOnThePageShowsAfterReloading)
{
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    ovrak::DemoOptions options;
    options.students = 40;
    if (!demo.aufbauen(options, &error, &skipped)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    // a student with a guardian row
    qint64 schuelerID = 0;
    {
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
        schuelerID =
            c.scalar(QStringLiteral("select min(e.Schueler_ID) from SchuelerErzAdr e join Schueler s on "
                                    "s.ID=e.Schueler_ID where s.Status=2 and s.Geloescht='-'"))
                .toLongLong();
    }
    ASSERT_GT(schuelerID, 0) << "the demo school has no guardian rows";

    QStringList messages;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            messages << box->Msg();
            return int(ui::mrOk);
        }
        if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            loginWindow->setBenutzer(demo.login);
            loginWindow->setKennwort(demo.password);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    ui::installDialogHandlers();
    {
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        Tfrm_Hauptformular fenster;
        fenster.setAutoStart(false);
        createDmProvider();
        fenster.resize(1280, 860);
        fenster.show();
        ASSERT_TRUE(fenster.SitzungStarten()) << messages.join(u'|').toStdString();
        ASSERT_TRUE(fenster.FensterEinrichten()) << messages.join(u'|').toStdString();
        QApplication::processEvents();

        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), schuelerID));
        auto *kartei = fenster.findChild<QTabWidget *>(QStringLiteral("Kartei"));
        ASSERT_TRUE(kartei);
        kartei->setCurrentWidget(kartei->findChild<QWidget *>(QStringLiteral("tsErzieher")));
        QApplication::processEvents();
        auto *seite = fenster.findChild<mainwindow::TErzieherSeite *>();
        ASSERT_TRUE(seite);
        ASSERT_TRUE(seite->grdErz->dataset());
        ASSERT_GT(seite->grdErz->dataset()->recordCount(), 0);
        if (!uitest::screenshotDir().isEmpty())
            uitest::shootWindow(&fenster, QStringLiteral("karte-erzieher"));

        // typed into the street field and left: the row is being edited, then saved
        const QString strasse = QStringLiteral("Neue Gartenstraße");
        seite->cbxErzStatkueStrasse->setEditText(strasse);
        emit seite->cbxErzStatkueStrasse->lineEdit()->editingFinished();
        ASSERT_EQ(AktSchueler->ErzieherAdresse->Datenquelle()->state(), db::DatasetState::Edit);
        ASSERT_TRUE(AktSchueler->ZustandPruefen()) << messages.join(u'|').toStdString();

        // the student again from the list, as after reopening the card
        DM1->qrySchueler->refresh();
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), schuelerID));
        AktSchueler->ErzieherAdresse->Datenquelle()->close();
        AktSchueler->DetailsLaden();
        seite->Zeigen();
        EXPECT_EQ(seite->cbxErzStatkueStrasse->currentText(), strasse);
        db::Connection c;
        ASSERT_TRUE(demo.oeffnen(c, &error));
        EXPECT_EQ(
            c.scalar(QStringLiteral("select ErzStrassenname from SchuelerErzAdr where Schueler_ID=? order by "
                                    "Sortierung, ID"),
                     {schuelerID})
                .toString(),
            strasse);
    }
    ui::setModalAnswerer({});
    ui::removeDialogHandlers();
}

} // namespace
