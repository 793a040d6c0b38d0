// Renders the school choice and the course-kind pick list to PNG files for a reviewer, with the
// lists the administration server delivers. Runs only when the environment variable
// TESSIL_UI_SCREENSHOTS names the output folder.

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "masterdata/schulauswahl.h"
#include "schultestsupport.h"
#include "ui/auswahlausliste.h"
#include "ui/datagrid.h"
#include "ui/tests/screenshottesting.h"

namespace {

TEST(Screenshots, SchoolChoiceAndCourseKindPickList)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    schultest::ServerListen server;
    ASSERT_TRUE(server.bereit()) << server.fehler().toStdString();
    ASSERT_TRUE(server.schulenLaden());
    {
        Tfrm_SchulAuswahl dlg(server.tabellen().mtblKelvSchulen, false);
        dlg.ListeHolen();
        dlg.Markieren(QStringLiteral("100023"));
        dlg.Markieren(QStringLiteral("100035"));
        uitest::shootWindow(&dlg, QStringLiteral("masterdata-01-schulauswahl"));
        dlg.edtFilter->setText(QStringLiteral("kelvstadt"));
        dlg.cbSchulform->setCurrentIndex(13); // Gymnasium
        dlg.btnFilterAktivieren->click();
        dlg.rgSortierung->button(1)->click();
        uitest::shootWindow(&dlg, QStringLiteral("masterdata-02-schulauswahl-gefiltert"));
        dlg.done(QDialog::Rejected);
    }
    {
        db::MemTable *kursarten = server.tabellen().mtblASDZulKursarten;
        ASSERT_TRUE(server.client().KatalogdatenHolen(QStringLiteral("ZulaessigeKursart"), *kursarten));
        ASSERT_GT(kursarten->recordCount(), 0);
        // Widths for the two columns as the course-kind object sets them.
        kursarten->fieldByName(QStringLiteral("kuerzel"))->setDisplayWidth(8);
        kursarten->fieldByName(QStringLiteral("text"))->setDisplayWidth(55);
        TFrm_AuswahlAusListe dlg;
        dlg.setWindowTitle(QStringLiteral("Kursart aus dem Katalog auswählen"));
        dlg.setDataset(kursarten);
        dlg.GrIDFields = QStringLiteral("kuerzel;text");
        dlg.GrIDTitles = QStringLiteral("Kürzel;Bezeichnung");
        dlg.SearchFields = QStringLiteral("kuerzel;text");
        dlg.MultiSelect = true;
        uitest::shootWindow(&dlg, QStringLiteral("masterdata-03-kursarten-auswahl"));
        dlg.done(QDialog::Rejected);
    }
}

} // namespace
