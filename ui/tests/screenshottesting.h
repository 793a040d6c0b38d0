#pragma once

// Rendering windows to PNG files for a reviewer: the folder named by TESSIL_UI_SCREENSHOTS
// (empty: the screenshot tests skip), and a window written with a title bar of our own, since
// the offscreen platform draws no window frame.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace uitest {

inline QString screenshotDir()
{
    return qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
}

// Shows the window, lets it lay out and paint, and writes it as <name>.png.
inline void shootWindow(QWidget *w, const QString &name)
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
    const QString file = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(img.save(file)) << file.toStdString();
}

} // namespace uitest
