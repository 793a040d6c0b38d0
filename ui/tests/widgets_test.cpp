/*
 * Tests the form helpers for label scaling, child heights and printing a form as an image, the
 * painted group panel, and the choice widgets with their search texts. Most expectations are
 * worked out by hand from sizes set in the test, and the panel tests also read single pixels from
 * a grabbed image. Label scale factor, panel scale and panel style name are set through functions
 * shared by all forms and panels, so each test sets the ones it relies on. Printing goes through
 * the modal hook or into a PDF, so no printer dialog appears.
 */
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "qtprint.h"
#include "ui/choicewidgets.h"
#include "ui/formhelpers.h"
#include "ui/grayboxex.h"
#include "ui/modalhook.h"

using namespace ui;

namespace {

TEST(FormHelpers, LabelScaling)
{
    QWidget form;
    auto *free = new QLabel(QStringLiteral("frei"), &form);
    // Three labels of equal height: a plain one that may be scaled, one with a Tag and one placed
    // by a layout, which both have to keep their 13.
    free->setGeometry(0, 0, 80, 13);
    auto *tagged = new QLabel(QStringLiteral("Tag 5"), &form);
    tagged->setGeometry(0, 20, 80, 13);
    tagged->setProperty("Tag", 5);
    auto *panel = new QWidget(&form);
    auto *layout = new QVBoxLayout(panel);
    auto *aligned = new QLabel(QStringLiteral("im Layout"), panel);
    layout->addWidget(aligned);
    aligned->resize(80, 13);

    // A factor of 1 changes nothing, and zero or a negative one is ignored for heights.
    const double factors[] = {1.0, 0.0, -1.0};
    for (double f : factors) {
        SetLabelScaleFactor(f);
        ScaleLabelHeights(&form);
        EXPECT_EQ(free->height(), 13) << f;
    }
    SetLabelScaleFactor(1.25);
    ScaleLabelHeights(&form);
    // 13 * 1.25 = 16.25 is rounded up, so the text is not clipped; ScaleLabelValue rounds to the
    // nearest number instead.
    EXPECT_EQ(free->height(), 17);
    EXPECT_EQ(tagged->height(), 13);
    EXPECT_EQ(aligned->height(), 13);
    EXPECT_EQ(ScaleLabelValue(10), 12); // 12.5 to the even neighbour
    // Unlike the heights, single values are multiplied even by a negative factor.
    SetLabelScaleFactor(-1.0);
    EXPECT_EQ(ScaleLabelValue(10), -10);
}

TEST(FormHelpers, ChildHeightsAndCounts)
{
    QWidget form;
    auto *panel = new QWidget(&form);
    auto *a = new QWidget(panel);
    a->setProperty("Align", "top");
    a->resize(100, 20);
    auto *b = new QWidget(panel);
    b->setProperty("Align", "top");
    b->setProperty("AlignWithMargins", true);
    b->setProperty("MarginTop", 3);
    b->setProperty("MarginBottom", 3);
    b->resize(100, 30);
    // Top-aligned children add up with their margins: 20 + 3 + 30 + 3 = 56.
    EXPECT_EQ(GetChildControlsHeight(&form, panel), 56);
    auto *loose = new QWidget(panel);
    loose->setGeometry(0, 40, 10, 30); // bottom 70 raises the total
    EXPECT_EQ(GetChildControlsHeight(&form, panel), 70);
    loose->hide();
    EXPECT_EQ(GetChildControlsHeight(&form, panel), 56);
    // The form is never shown, so a child counts as visible unless it was hidden itself;
    // isVisible() would be false for all of them.
    EXPECT_EQ(CountVisibleChildControls(&form, panel), 2);
    ScaleFormToScreen(&form);
    EXPECT_TRUE(isScaledToScreen(&form));
}

TEST(FormHelpers, PrintedImageFillsTheWidthAndIsCentred)
{
    // A margin of 50 leaves 900 by 600. The width sets the scale, 900 / 400 = 2.25, giving a
    // height of 225, centred in 600.
    const QRect wide = imageRectOnPage(QSize(1000, 700), QSize(400, 100));
    EXPECT_EQ(wide, QRect(50, 50 + (600 - 225) / 2, 900, 225));
    // Filling the width would make this one 3600 high, so the height limits it: 600 high and 150
    // wide, centred across the page.
    const QRect tall = imageRectOnPage(QSize(1000, 700), QSize(100, 400));
    EXPECT_EQ(tall.height(), 600);
    EXPECT_EQ(tall.y(), 50);
    EXPECT_EQ(tall.center().x(), QRect(50, 50, 900, 600).center().x());

    QWidget form;
    form.setWindowTitle(QStringLiteral("Schülerliste"));
    form.resize(300, 100);
    int asked = 0;
    // Answers the print request with false, as if cancelled, and counts that it was asked exactly
    // once.
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        asked += r.kind == ModalRequest::Print;
        return false;
    });
    EXPECT_FALSE(PrintFormImage(&form));
    setModalAnswerer({});
    EXPECT_EQ(asked, 1);
    // Declared before the printer, so the folder is removed only after the printer is gone.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("bild.pdf")));
    const QRect r = printImage(&printer, form.grab().toImage(), form.windowTitle());
    EXPECT_FALSE(r.isEmpty());
    // The form is 300 by 100, wider than high, so the page is turned.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST(GroupPanel, PropertiesAndHeights)
{
    // The override holds for the whole class, so these tests set their own scale and put it back
    // to 0 at the end.
    TGrayBoxEx::setScaleOverride(1.5);
    TGrayBoxEx box;
    box.setShadowIntensity(300);
    EXPECT_EQ(box.ShadowIntensity(), 255);
    box.setShadowIntensity(-5);
    EXPECT_EQ(box.ShadowIntensity(), 0);
    // The height given is in scaled pixels; the one remembered is for 96 dpi: 100 / 1.5 = 66.7,
    // rounded to 67. The outer height adds DeltaHeight, 100 + 45 = 145.
    box.setClientHeight(100);
    EXPECT_EQ(box.remembered96ClientHeight(), 67);
    EXPECT_EQ(box.height(), 145);
    EXPECT_EQ(box.DeltaHeight(), 36 + 1 + 8);
    EXPECT_EQ(box.contentsMargins().top(), 36);
    box.setShadowWidth(0);
    EXPECT_EQ(box.ShadowBitmap().size(), QSize(1, 1));
    TGrayBoxEx::setScaleOverride(0);
}

TEST(GroupPanel, PaintsCaptionBodyAndShadow)
{
    // Scale 1 keeps the pixel positions read below independent of the screen's resolution.
    TGrayBoxEx::setScaleOverride(1.0);
    TGrayBoxEx::setActiveStyleName(QString());
    TGrayBoxEx box;
    box.resize(200, 100);
    box.setCaption(QStringLiteral("Allgemein"));
    const QImage img = box.grab().toImage();
    EXPECT_EQ(QColor(img.pixel(100, 2)), QColor(160, 160, 160)); // caption body
    EXPECT_EQ(QColor(img.pixel(0, 2)), QColor(128, 128, 128));   // caption frame
    EXPECT_EQ(QColor(img.pixel(100, 60)), QColor(Qt::white));    // panel body
    EXPECT_EQ(QColor(img.pixel(0, 60)), QColor(128, 128, 128));  // panel frame
    const QColor shadow(img.pixel(196, 60));
    EXPECT_LT(shadow.red(), 240); // shadow darker than background
    // The centre of the template is the darkest: factor 1 - k.
    const QImage &t = box.ShadowBitmap();
    // With the numbers used here, 240 * (1 - 80 / 255) = 164.7, cut down to 164; the corner keeps
    // the plain background of 240.
    EXPECT_EQ(QColor(t.pixel(8, 8)).red(), int(std::trunc(240 / 255.0f * (1 - 80 / 255.0f) * 255)));
    EXPECT_EQ(QColor(t.pixel(0, 0)), QColor(240, 240, 240));
    TGrayBoxEx::setScaleOverride(0);
}

TEST(GroupPanel, FollowsTheApplicationStyle)
{
    TGrayBoxEx::setScaleOverride(1.0);
    TGrayBoxEx box;
    box.resize(200, 100);
    // Without this the panel would not take its look from the application style.
    box.setUseCustomTheme(false);
    TGrayBoxEx::setActiveStyleName(QStringLiteral("Mtn_Luna"));
    QImage img = box.grab().toImage();
    EXPECT_EQ(TGrayBoxEx::styleTheme(), GBT_LUNA);
    EXPECT_EQ(QColor(img.pixel(100, 5)), QColor(36, 167, 213));
    TGrayBoxEx::setActiveStyleName(QStringLiteral("Carbon"));
    // Grabbed again after each change of name, as an image already taken keeps the old colours.
    img = box.grab().toImage();
    EXPECT_EQ(TGrayBoxEx::styleTheme(), GBT_LUNA);
    EXPECT_EQ(QColor(img.pixel(100, 5)), QColor(36, 167, 213));
    TGrayBoxEx::setActiveStyleName(QString());
    img = box.grab().toImage();
    EXPECT_EQ(TGrayBoxEx::styleTheme(), GBT_CUSTOM);
    TGrayBoxEx::setScaleOverride(0);
}

TEST(ChoiceWidgets, CheckListIdsAndTexts)
{
    TFrm_AnkreuzListe dlg;
    dlg.EintragAnlegen(5, QStringLiteral("5a"));
    dlg.EintragAnlegen(7, QStringLiteral("Doppelt"));
    dlg.EintragAnlegen(9, QStringLiteral("doppelt"));
    EXPECT_EQ(dlg.AuswahlIDs(), QString());
    // With ID 0 the entry is looked up by its text, ignoring case, and only the first match is
    // ticked: 7, not 9.
    dlg.EintragAnkreuzen(0, QStringLiteral("DOPPELT"));
    EXPECT_EQ(dlg.AuswahlIDs(), QStringLiteral("7"));
    dlg.EintragAnkreuzen(5, QString());
    dlg.EintragAnkreuzen(42, QStringLiteral("5a")); // ID given: the text is not used
    // The IDs come in list order, not in the order of ticking.
    EXPECT_EQ(dlg.AuswahlIDs(), QStringLiteral("5|7"));
    dlg.setSeparator(QStringLiteral(","));
    EXPECT_EQ(dlg.AuswahlItems(), QStringLiteral("5a,Doppelt"));
}

TEST(ChoiceWidgets, YesNoPanelStates)
{
    TYesNoPanel p;
    p.setIsChecked(true); // without IsDefined: both cleared
    EXPECT_FALSE(p.rbJa->isChecked());
    EXPECT_FALSE(p.IsDefined());
    // The order matters: an answer is accepted only once the panel is defined, so setting it
    // first, as above, is lost.
    p.setIsDefined(true);
    p.setIsChecked(false);
    EXPECT_TRUE(p.IsDefined());
    EXPECT_TRUE(p.rbNein->isChecked());
    EXPECT_FALSE(p.IsChecked());
    p.show();
    p.rbJa->click();
    EXPECT_TRUE(p.IsChecked());
    EXPECT_FALSE(p.rbNein->isChecked());
    QTest::mouseClick(p.btnX, Qt::LeftButton);
    EXPECT_FALSE(p.IsDefined());
    p.setIsChecked(true); // the flag was cleared by X
    EXPECT_FALSE(p.IsDefined());
    p.setCaptionYes(QStringLiteral("vorhanden"));
    EXPECT_EQ(p.rbJa->text(), QStringLiteral("vorhanden"));
    p.resize(200, 30);
    EXPECT_EQ(p.btnX->width(), 18);
    // The buttons share what the X leaves: (200 - 18) * 0.4 = 72.8, so "Nein" starts at 73.
    EXPECT_EQ(p.rbNein->x(), int(std::nearbyint((200 - 18) * 0.4)));
}

TEST(ChoiceWidgets, SearchLabelAndPattern)
{
    // Field names and captions are matched by position, so SchulNr appears as "Schul-Nr."; the
    // last caption is joined with "oder", the others with commas. In the second call the unknown
    // field "Fehlt" is dropped.
    EXPECT_EQ(auswahlSearchLabel("Name;Ort;SchulNr", "Name;Ort;Schul-Nr.", ""),
              QStringLiteral("Suche Zeichenfolge (Name,Ort oder Schul-Nr.)"));
    EXPECT_EQ(auswahlSearchLabel("Name;Ort;SchulNr", "Name;Ort;Schul-Nr.", "Ort;Fehlt"),
              QStringLiteral("Suche Zeichenfolge (Ort)"));
    // A star becomes the SQL wildcard and the text is wrapped in percent signs, but one already at
    // the front is not doubled.
    EXPECT_EQ(auswahlSearchPattern("Gym*Nord"), QStringLiteral("%Gym%Nord%"));
    EXPECT_EQ(auswahlSearchPattern("%Real"), QStringLiteral("%Real%"));
}

} // namespace
