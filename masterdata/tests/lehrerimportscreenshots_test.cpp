// Renders the import dialog of "Lehrer.txt" to PNG files for a reviewer: with a file chosen, and
// in the middle of the teachers' phase. Runs only when TESSIL_UI_SCREENSHOTS names the folder.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "masterdata/lehrerimportdialog.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace {

TEST(LehrerImportScreenshot, ImportDialog)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    TFrm_LehrerImpOrt dlg(nullptr);
    uitest::shootWindow(&dlg, QStringLiteral("lehrerimport-1-leer"));
    ui::setModalAnswerer([](const ui::ModalRequest &) -> QVariant {
        return QStringLiteral("/home/sekretariat/Statistik/Lehrer.txt");
    });
    dlg.btnDateiClick();
    ui::setModalAnswerer({});
    dlg.cbxBehalten->setChecked(true);
    uitest::shootWindow(&dlg, QStringLiteral("lehrerimport-2-datei"));
    dlg.lblStatus->setText(QStringLiteral("Lehrkräfte (SatzArt 61)"));
    dlg.pbFortschritt->setMaximum(40);
    dlg.pbFortschritt->setValue(17);
    for (QWidget *w : QList<QWidget *>{dlg.btnDatei, dlg.btnStart, dlg.btnSchliessen, dlg.cbxBehalten})
        w->setEnabled(false);
    uitest::shootWindow(&dlg, QStringLiteral("lehrerimport-3-laeuft"));
}

} // namespace
