#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <cmath>

// What a test sees of painting: the texts drawn, and whether colours stand
// apart.

// A paint device that keeps the texts drawn on it and nothing else: what a
// widget says, without depending on its fonts' pixels.
class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size) : size_(size) {}
    QPaintEngine *paintEngine() const override { return &engine_; }
    const QStringList &texts() const { return engine_.texts; }
    // Each text with the rectangle it took, in the device's coordinates.
    const QList<QPair<QRectF, QString>> &placed() const { return engine_.placed; }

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
        QList<QPair<QRectF, QString>> placed;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            texts << item.text();
            // `at` is the base line's start, in the painter's coordinates.
            const QPointF left = state->transform().map(at);
            placed.append({QRectF(left.x(), left.y() - item.ascent(), item.width(), item.ascent() + item.descent()),
                           item.text()});
        }
        Type type() const override { return User; }
    };
    QSize size_;
    mutable Engine engine_;
};

// WCAG contrast ratio of two opaque colours, 1 to 21.
inline double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels in the rectangle standing out from the base as text does (4.5:1).
inline int pixels_standing_out(const QImage &image, const QRect &area, const QColor &base)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += contrast(image.pixelColor(x, y), base) >= 4.5;
    return count;
}
