// The further exports in the program: the demo Gymnasium signed in through ovrak-server; the
// actions "Pellago LMS (CSV)" and "SDS (MNS Pro)" dock the dialog with the server's statuses and
// the demo's platforms; credentials are made, a plain file and an archive with passwords written.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include "exports/platform/archivkennwortdialog.h"
#include "exports/platform/weitereexportedialog.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/tests/sessiontestsupport.h"

namespace weitereexportesitzungtest {

using sessiontest::DemoAnmeldung;
using sessiontest::DemoSitzung;

// Signs in to a demo school and drives one dialog through two modes. The first makes credentials
// and writes a plain file, the second writes an encrypted archive; a separate connection and the
// 7z program check the results from outside the dialog.
TEST(WeitereExporteSitzung, DemoGymnasiumLmsUndSds)
{
    DemoSitzung demo;
    ovrak::DemoOptions o;
    o.students = 120;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    QString error;
    DEMO_AUFBAUEN(demo, o);
    DemoAnmeldung anmeldung(demo, QSize(1280, 860));
    // Answers the password dialog of the archive export by filling both fields alike. An empty
    // optional says that this handler has no answer for the request.
    anmeldung.weitere = [](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (auto *d = qobject_cast<TFrmArchivKennwort *>(r.dialog)) {
            d->edPW1->setText(QStringLiteral("Demo-Archiv 1"));
            d->edPW2->setText(QStringLiteral("Demo-Archiv 1"));
            d->btnOK->click();
            return d->result();
        }
        return std::nullopt;
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    db::Connection pruef;
    ASSERT_TRUE(demo.oeffnen(pruef, &error)) << error.toStdString();
    const auto credentials = [&] {
        return pruef.scalar(QStringLiteral("select count(*) from CredentialsLernplattformen")).toInt();
    };
    // Taken before the button is pressed, so the check holds even if the demo already contains
    // credentials.
    const int vorher = credentials();

    auto *lms = anmeldung.fenster().findChild<QAction *>(QStringLiteral("Act_Datenaust_PellagoLMS"));
    ASSERT_TRUE(lms);
    lms->trigger();
    QApplication::processEvents();
    ASSERT_EQ(ModeSwitcher()->Mode(), MODE_EXPORT_PELLAGO_LMS);
    // Asks the mode switcher for the dialog now docked. It is called again after the change of
    // mode, because the earlier pointer need not belong to the new form; null means no such form.
    const auto dialog = [] {
        TModusFormular *f = ModeSwitcher()->Formular(QStringLiteral("TFrmWeitereExporte"));
        return f ? qobject_cast<TFrmWeitereExporte *>(f->Formular()) : nullptr;
    };
    auto *d = dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->layMain->isVisible());
    EXPECT_EQ(d->lcbxPellago->currentText(), QStringLiteral("Pellago LMS"));
    EXPECT_GE(d->clbxStatus->count(), 5);
    EXPECT_GT(d->clbxKlassen->count(), 3);
    // Cleared so that the check after the click sees nothing but messages of this step.
    anmeldung.meldungen.clear();
    d->btnPellagoBenutzerErzeugen->click();
    EXPECT_TRUE(anmeldung.meldungen.isEmpty()) << anmeldung.meldungen.join(u'|').toStdString();
    EXPECT_GT(credentials(), vorher);
    d->chbxPellagoSchueler->setChecked(true);
    d->edPellagoDatei->setText(demo.root.filePath(QStringLiteral("private/lms.csv")));
    d->btnPellagoExport->click();
    EXPECT_EQ(d->lblErgebnis->text(), QStringLiteral("Daten exportiert"));
    EXPECT_TRUE(QFile::exists(demo.root.filePath(QStringLiteral("private/lms.csv"))));

    auto *sds = anmeldung.fenster().findChild<QAction *>(QStringLiteral("Act_Datenaust_SDS"));
    ASSERT_TRUE(sds);
    sds->trigger();
    QApplication::processEvents();
    ASSERT_EQ(ModeSwitcher()->Mode(), MODE_EXPORT_MSTEAMS);
    d = dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->lcbxTeams->currentText().startsWith(QStringLiteral("SDS")));
    EXPECT_TRUE(d->btnTeamsExp->isEnabled());
    d->edTeamsVerzeichnis->setText(demo.root.filePath(QStringLiteral("private")));
    d->chbxTeamsKennwort->setChecked(true);
    anmeldung.meldungen.clear();
    d->btnTeamsExp->click();
    EXPECT_TRUE(anmeldung.meldungen.isEmpty()) << anmeldung.meldungen.join(u'|').toStdString();
    ASSERT_FALSE(d->LetztesArchiv.isEmpty());
    // The password belongs to -p without a gap; as one list element it reaches 7z whole, including
    // its space. The program must be found on the path.
    QProcess p;
    p.start(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"),
                                   QStringLiteral("-pDemo-Archiv 1"), d->LetztesArchiv});
    // Also false if 7z could not be started, or is still running after 30 seconds.
    ASSERT_TRUE(p.waitForFinished(30000));
    // The technical listing names the method for each entry, so six hits mean six encrypted files.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).count(QStringLiteral("AES-256")), 6);
    // With passwords in the export, the table must not also lie unpacked beside the archive.
    EXPECT_FALSE(QFile::exists(demo.root.filePath(QStringLiteral("private/student.csv"))));

    // Leaving the mode stores the settings of the kind.
    ModeSwitcher()->setMode(MODE_UNDEFINED);
    // Reads the settings through an object of its own. The key is searched as a part of the joined
    // names, so the groups above it do not matter.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessil3000"),
                QStringLiteral("Registry"));
    EXPECT_TRUE(s.allKeys().join(u'|').contains(QStringLiteral("SDSOffice365/KennwortExportieren")))
        << s.allKeys().join(u'|').toStdString();
}

} // namespace weitereexportesitzungtest
