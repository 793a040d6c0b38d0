/*
 * Checks the picture functions and the photo viewer on generated pictures instead of stored files.
 * A picture is computed by formula, encoded into bytes of a chosen format and handed to the
 * loader, the shrinker or the viewer; the result is then compared by size, pixel colour or bytes.
 * The two viewer tests follow a photo from loading through rotation to OK, where it leaves as
 * Base64 text of a JPEG, once into a callback and once into a dataset field.
 */
#include <QBuffer>
#include <QCheckBox>
#include <QImageReader>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "qtprint.h"
#include "ui/graphictools.h"
#include "ui/viewerform.h"

using namespace ui;

namespace {

// Gives each colour channel its own formula of x and y, so neighbouring pixels differ and a change
// in one channel can be seen. Pixel (10, 3), for example, is red 70, green 15, blue 39.
QImage testPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return img;
}

QByteArray encode(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

TEST(GraphicTools, LoadBySignature)
{
    QImage img(QSize(3, 3), QImage::Format_RGB888);
    img.fill(Qt::red);
    // Nine letters x match no known picture type, and the image passed in must keep its old
    // content.
    EXPECT_FALSE(LoadBitmapFromStream(img, QByteArray(9, 'x')));
    EXPECT_EQ(img.size(), QSize(3, 3));
    QString error;
    // The BM start marks a bitmap, but the rest is no valid header. Decoding fails, fills the
    // error text and again leaves the image alone.
    EXPECT_FALSE(LoadBitmapFromStream(img, QByteArray("BM") + QByteArray(40, '\x07'), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(img.size(), QSize(3, 3));

    const QImage pic = testPicture(20, 10);
    QImage out;
    EXPECT_TRUE(LoadBitmapFromStream(out, encode(pic, "BMP")));
    EXPECT_EQ(out.size(), QSize(20, 10));
    EXPECT_TRUE(LoadBitmapFromStream(out, encode(pic, "PNG")));
    const QByteArray jpeg = toJpeg(testPicture(30, 15));
    // In a JFIF file these four letters follow the two-byte start marker, the two-byte segment
    // marker and the two-byte length, hence offset 6.
    ASSERT_EQ(jpeg.mid(6, 4), QByteArray("JFIF"));
    EXPECT_TRUE(LoadBitmapFromStream(out, jpeg));
    EXPECT_EQ(out.size(), QSize(30, 15));
    // Another type is read and assigned, but answers false.
    EXPECT_FALSE(LoadBitmapFromStream(out, encode(testPicture(8, 4), "XPM")));
    EXPECT_EQ(out.size(), QSize(8, 4));
}

TEST(GraphicTools, ShrinkKeepsTypeAndAspect)
{
    // A picture exactly at the limit is not encoded again, so its bytes stay identical.
    QByteArray exact = encode(testPicture(160, 120), "PNG");
    const QByteArray before = exact;
    EXPECT_TRUE(ShrinkImageStream(exact, 160));
    EXPECT_EQ(exact, before);

    // One pixel over the limit is enough to shrink: 100 * 160 / 161 is about 99.4, so the height
    // may round to either side.
    QByteArray wide = encode(testPicture(161, 100), "PNG");
    EXPECT_TRUE(ShrinkImageStream(wide, 160));
    QBuffer b(&wide);
    QImageReader r(&b);
    EXPECT_EQ(r.format(), QByteArray("png"));
    EXPECT_EQ(r.size().width(), 160);
    EXPECT_NEAR(r.size().height(), 99, 1);

    // The limit applies to the longer side, here the height: 600 becomes 160 and 300 becomes 80.
    QByteArray tall = toJpeg(testPicture(300, 600));
    EXPECT_TRUE(ShrinkImageStream(tall, 160));
    QImage t;
    ASSERT_TRUE(t.loadFromData(tall, "JPEG"));
    EXPECT_EQ(t.size(), QSize(80, 160));

    QByteArray junk("kein Bild, sondern Text");
    EXPECT_FALSE(ShrinkImageStream(junk, 160));
}

TEST(GraphicTools, AdjustmentTables)
{
    const QImage pic = testPicture(16, 16);
    QImage c99 = pic, c100 = pic;
    // The arguments after the image are brightness, contrast and saturation. Contrast 99 and 100
    // must give the same picture.
    BrightnessContrastSaturation(c99, 255, 99, 255);
    BrightnessContrastSaturation(c100, 255, 100, 255);
    EXPECT_EQ(c99, c100);
    // Contrast 0 (f = 1) with full saturation only applies the tone table.
    QImage plain = pic;
    BrightnessContrastSaturation(plain, 255, 0, 255);
    const QColor p = plain.pixelColor(10, 3);
    const QColor o = pic.pixelColor(10, 3);
    EXPECT_NEAR(p.red(), o.red(), 2);
    EXPECT_NEAR(p.green(), o.green(), 2);
    QImage bright = pic;
    BrightnessContrastSaturation(bright, 400, 0, 255);
    EXPECT_GT(bright.pixelColor(5, 5).red(), pic.pixelColor(5, 5).red());
    QImage grey = pic;
    // Saturation 0 removes the colour, which leaves the three channels equal.
    BrightnessContrastSaturation(grey, 255, 0, 0);
    const QColor g = grey.pixelColor(7, 9);
    EXPECT_EQ(g.red(), g.green());
    EXPECT_EQ(g.green(), g.blue());
}

TEST(GraphicTools, RotationClockwise)
{
    // Two different colours tell the directions apart: turned clockwise, the left pixel ends on
    // top, turned the other way it would end at the bottom.
    QImage img(2, 1, QImage::Format_RGB888);
    img.setPixelColor(0, 0, Qt::red);
    img.setPixelColor(1, 0, Qt::blue);
    QImage r;
    RotateBitmap90(img, r);
    EXPECT_EQ(r.size(), QSize(1, 2));
    EXPECT_EQ(r.pixelColor(0, 0), QColor(Qt::red)); // top-left goes to the top-right corner
    EXPECT_EQ(r.pixelColor(0, 1), QColor(Qt::blue));
}

TEST(PhotoViewer, AdjustRotateUndoAndStore)
{
    TViewerForm v;
    v.setStream(encode(testPicture(40, 20), "PNG"));
    v.setAllowModify(false);
    v.show();
    EXPECT_TRUE(v.chbxTools->isHidden());
    v.hide();
    v.setAllowModify(true);
    v.show();
    EXPECT_FALSE(v.chbxTools->isHidden());
    EXPECT_FALSE(v.chbxTools->isChecked());
    EXPECT_FALSE(v.Modified());
    EXPECT_FALSE(v.btnOK->isVisible());

    v.btnRotate->click();
    EXPECT_EQ(v.shownImage().size(), QSize(20, 40));
    EXPECT_TRUE(v.Modified());
    EXPECT_TRUE(v.btnOK->isVisible() || !v.pnlEdit->isVisible());
    const QImage once = v.shownImage();
    // Three more quarter turns after the first make a full circle, so the count returns to 0 and
    // the size to 40 x 20.
    for (int i = 0; i < 3; ++i)
        v.btnRotate->click();
    EXPECT_EQ(v.rotationCount(), 0);
    EXPECT_EQ(v.shownImage().size(), QSize(40, 20));
    v.tbHelligkeit->setValue(80);
    const QImage brighter = v.shownImage();
    v.tbHelligkeit->setValue(80); // same value: no signal, nothing changes
    // Moving the contrast away and back gives the same picture only if each change is computed
    // from the unadjusted image, not from the one on display.
    v.tbKontrast->setValue(10);
    v.tbKontrast->setValue(0);
    EXPECT_EQ(v.shownImage(), brighter); // adjustments never accumulate
    v.undoClicked();
    EXPECT_FALSE(v.Modified());
    EXPECT_EQ(v.tbHelligkeit->value(), 0);

    QString field, text;
    v.setFieldname(QStringLiteral("FotoBase64"));
    // Takes the place of the real storage and keeps what OK delivers. Returning true reports
    // success, after which the viewer no longer counts as modified or rotated.
    v.setStore([&](const QString &f, const QString &b64) {
        field = f;
        text = b64;
        return true;
    });
    v.btnRotate->click();
    v.okClicked();
    EXPECT_EQ(field, QStringLiteral("FotoBase64"));
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
    // The text contains line breaks, which fromBase64 skips by default.
    const QByteArray jpeg = QByteArray::fromBase64(text.toLatin1());
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(jpeg, "JPEG"));
    // The undo before cleared the earlier changes, so only the last quarter turn counts and 40 x
    // 20 is stored as 20 x 40.
    EXPECT_EQ(stored.size(), QSize(20, 40));
    EXPECT_FALSE(v.Modified());
    EXPECT_FALSE(v.RotationDone());
}

} // namespace

namespace {

TEST(PhotoViewer, OkWritesIntoTheDatasetField)
{
    db::MemTable fotos;
    fotos.addField(QStringLiteral("ID"), db::FieldType::Integer);
    fotos.addField(QStringLiteral("FotoBase64"), db::FieldType::WideMemo);
    // The photo field starts out null, so any text found later was written by the viewer.
    ASSERT_TRUE(fotos.loadRows({{7, QVariant()}}));
    TViewerForm v;
    v.setStream(encode(testPicture(30, 20), "PNG"));
    v.setAllowModify(true);
    v.setDataset(&fotos, QStringLiteral("FotoBase64"));
    int stored = 0;
    QObject::connect(&v, &TViewerForm::photoStored, [&] { ++stored; });
    v.show();
    v.btnRotate->click();
    v.okClicked();
    EXPECT_EQ(stored, 1);
    // Back in Browse state, the record has been posted and is not left open for editing.
    EXPECT_EQ(fotos.state(), db::DatasetState::Browse);
    const QString text = fotos.fieldByName(QStringLiteral("FotoBase64"))->asString();
    QImage back;
    ASSERT_TRUE(back.loadFromData(QByteArray::fromBase64(text.toLatin1()), "JPEG"));
    EXPECT_EQ(back.size(), QSize(20, 30));
}

} // namespace
