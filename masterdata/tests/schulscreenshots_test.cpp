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

namespace {

QString schulScreenshotOrdner()
{
    return qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
}

// Shows the window, lets it lay out and paint, and writes it with a title bar of our own (the
// offscreen platform draws no window frame).
void schulScreenshot(QWidget *w, const QString &name)
{
    w->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QPixmap content = w->grab();
    const int bar = 22;
    QImage img(content.width() + 2, content.height() + bar + 1, QImage::Format_RGB32);
    img.fill(QColor(90, 110, 140));
    QPainter p(&img);
    p.drawPixmap(1, bar, content);
    p.setPen(Qt::white);
    QFont f = QApplication::font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(8, 0, img.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    p.end();
    const QString file = QDir(schulScreenshotOrdner()).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(img.save(file)) << file.toStdString();
}

TEST(Screenshots, SchoolChoiceAndCourseKindPickList)
{
    if (schulScreenshotOrdner().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(schulScreenshotOrdner());
    schultest::ServerListen server;
    ASSERT_TRUE(server.bereit()) << server.fehler().toStdString();
    ASSERT_TRUE(server.schulenLaden());
    {
        Tfrm_SchulAuswahl dlg(server.tabellen().mtblKelvSchulen, false);
        dlg.ListeHolen();
        dlg.Markieren(QStringLiteral("100023"));
        dlg.Markieren(QStringLiteral("100035"));
        schulScreenshot(&dlg, QStringLiteral("masterdata-01-schulauswahl"));
        dlg.edtFilter->setText(QStringLiteral("kelvstadt"));
        dlg.cbSchulform->setCurrentIndex(13); // Gymnasium
        dlg.btnFilterAktivieren->click();
        dlg.rgSortierung->button(1)->click();
        schulScreenshot(&dlg, QStringLiteral("masterdata-02-schulauswahl-gefiltert"));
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
        schulScreenshot(&dlg, QStringLiteral("masterdata-03-kursarten-auswahl"));
        dlg.done(QDialog::Rejected);
    }
}

} // namespace
