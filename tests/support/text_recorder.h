/*
 * Collects the strings a painter draws and drops everything else: the nested engine accepts begin
 * and end, ignores state, pixmaps, polygons and paths, and appends each text item's string to a
 * list that texts() returns in drawing order. The metrics give fixed values, so text layout does
 * not depend on a screen.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QStringList>

// A paint device that keeps the texts drawn on it and nothing else: what a
// widget says, without depending on its fonts' pixels.
class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size) : size_(size) {}
    // Qt asks for the engine through a const method, hence the mutable member; every painter
    // opened on this device shares this one engine, so texts from several paints pile up in one
    // list.
    QPaintEngine *paintEngine() const override { return &engine_; }
    const QStringList &texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    struct Engine : QPaintEngine
    {
        QStringList texts;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        // One entry per text item, in the order the painter draws them.
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
        Type type() const override { return User; }
    };
    QSize size_;
    mutable Engine engine_;
};
