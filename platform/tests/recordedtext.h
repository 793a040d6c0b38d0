/*
 * Replays a recorded page through a QPainter whose paint engine draws nothing and only collects
 * text. pageTexts() sets up the device, QPainter asks it for the engine, and each text item is
 * appended to the device's list with its mapped position. The resolution the device reports and
 * the one given to the playback are both 254 dpi, which makes device pixels and recorded units
 * coincide, so the two have to change together.
 */
#pragma once

// Plays recorded pages into a paint device that keeps the texts drawn and where, so tests read a
// page's text and its position in tenths of millimetres.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QStringList>
#include <QTextItem>
#include <vector>

#include "platform/report/playback.h"
#include "platform/report/renderedpages.h"

namespace reporttest {

struct DrawnText
{
    QString text;
    QPointF pos; // 0.1 mm from the paper's top left (base line)
};

class TextRecorder : public QPaintDevice
{
public:
    TextRecorder() : m_engine(this) {}
    // Qt declares this const but wants a writable engine, hence the cast.
    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&m_engine); }
    std::vector<DrawnText> texts;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            // 10000 pixels at 254 dpi are 1000 mm, which agrees with the millimetre sizes below.
            return 10000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 254; // one device pixel per recorded unit
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder *owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        // Returning false here would leave the painter inactive and the list empty.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // With AllFeatures the painter leaves the transform to the engine, so p is still in
            // the coordinates of the drawing call and has to be mapped here.
            m_owner->texts.push_back({item.text(), painter()->transform().map(p)});
        }
        Type type() const override { return User; }

    private:
        TextRecorder *m_owner;
    };
    Engine m_engine;
};

// The texts of one page in drawing order.
inline std::vector<DrawnText> pageTexts(const report::RenderedPage &page)
{
    // Declared before the painter so that the device outlives it.
    TextRecorder recorder;
    QPainter painter(&recorder);
    report::playPage(painter, page, 254);
    painter.end();
    return recorder.texts;
}

inline QStringList textsOf(const report::RenderedPage &page)
{
    QStringList out;
    for (const DrawnText &t : pageTexts(page))
        out.append(t.text);
    return out;
}

} // namespace reporttest
