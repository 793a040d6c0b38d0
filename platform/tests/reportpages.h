#pragma once

// Pages recorded the way the renderer records them (0.1 mm units), for the device tests.

#include <QFont>
#include <QPainter>
#include <QPicture>
#include <QStringList>

#include "platform/report/renderedpages.h"

namespace reporttest {

// One page per text; each page carries its text at 20/30 mm and a black box 20..60 x 60..80 mm.
inline report::RenderedDocument documentWithPages(const QStringList &texts, QSizeF sizeMm = QSizeF(210, 297))
{
    report::RenderedDocument doc;
    doc.title = QStringLiteral("Prüfliste Größen");
    for (const QString &text : texts) {
        report::RenderedPage page;
        page.sizeMm = sizeMm;
        QPainter p(&page.picture);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(50); // 5 mm
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(200, 300), text);
        p.fillRect(QRectF(200, 600, 400, 200), Qt::black);
        p.end();
        doc.pages.append(page);
    }
    return doc;
}

} // namespace reporttest
