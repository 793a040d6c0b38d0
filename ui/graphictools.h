#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ui {

// Shrinks a picture file so that its longer edge is at most maxEdge pixels, keeping its file type.
// False (and the bytes unchanged) when the picture cannot be read.
bool ShrinkImageStream(QByteArray &stream, int maxEdge, QString *error = nullptr);

// Loads a picture: BMP, JFIF-JPEG and PNG by their signature (true), any other readable picture is
// assigned but answers false; shorter than 10 bytes: false, bitmap unchanged. A picture of a known
// signature that does not decode answers false with the reader's message in `error`.
bool LoadBitmapFromStream(QImage &bitmap, const QByteArray &stream, QString *error = nullptr);

// Brightness, contrast and saturation on a 24-bit picture, in place (lookup tables, pivot 170).
void BrightnessContrastSaturation(QImage &bitmap, int brightness, int contrast, int saturation);

// Turns the source 90 degrees clockwise into the target.
void RotateBitmap90(const QImage &source, QImage &target);
void RotateBitmapInPlace(QImage &bitmap);

// The picture as JPEG bytes of the given quality.
QByteArray toJpeg(const QImage &image, int quality = 90);

} // namespace ui
