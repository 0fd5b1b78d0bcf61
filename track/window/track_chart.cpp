#include "track/window/track_chart.h"

#include "display/signal_levels.h"
#include "status/display_texts.h"
#include "track/track_summary.h"

#include <QDateTime>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The level axis; reports beyond it are drawn at its edge.
constexpr int kTopDbm = -45;
constexpr int kBottomDbm = -125;
constexpr int kGridStepDbm = 10;
constexpr int kBandHeight = 14;
constexpr int kMinLabelSpacing = 90;  // pixels between two time labels at least

// Steps of the time axis, in seconds.
constexpr std::array<qint64, 16> kTimeSteps = {1,   5,    10,   30,   60,    120,   300,   600,
                                               900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};

QString mode_name(const QString &mode)
{
    return mode.isEmpty() ? texts::kNoData : mode;
}

QString local_time(qint64 ms, const QString &format)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(format);
}

// A tooltip is rich text when it looks like markup; device text never is.
QString plain_tooltip(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

struct TrackChart::Layout
{
    QRect plot;    // the level over time
    QRect band;    // the network mode beneath it
    int time_labels = 0;  // top of the time labels
    int legend = 0;       // top of the legend row
    qint64 start_ms = 0;
    qint64 span_ms = 1;

    int x_of(qint64 ms) const
    {
        const qint64 offset = qBound<qint64>(0, ms - start_ms, span_ms);
        return plot.left() + int(offset * (plot.width() - 1) / span_ms);
    }
    double y_of(int dbm) const
    {
        const int value = qBound(kBottomDbm, dbm, kTopDbm);
        return plot.top() + double(kTopDbm - value) * (plot.height() - 1) / double(kTopDbm - kBottomDbm);
    }
};

TrackChart::TrackChart(QWidget *parent) : QWidget(parent), thresholds_(signal_thresholds(ConfigValues()))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrackChart::set_points(const std::vector<TrackPoint> *points)
{
    points_ = points;
    update();
}

void TrackChart::set_thresholds(const SignalThresholds &thresholds)
{
    thresholds_ = thresholds;
    update();
}

QSize TrackChart::sizeHint() const
{
    return {720, 360};
}

QSize TrackChart::minimumSizeHint() const
{
    return {320, 200};
}

QColor TrackChart::mode_colour(const QString &mode)
{
    // No mode reported, or the device did not know it: grey.
    if (mode.isEmpty())
        return QColor(0xc8, 0xc8, 0xc8);
    if (mode == texts::kUnknown)
        return QColor(0x9a, 0x9a, 0x9a);
    const QString upper = mode.toUpper();
    if (upper.startsWith(QLatin1String("5G")) || upper.contains(QLatin1String("NR")))
        return QColor(0x94, 0x67, 0xbd);
    if (upper.startsWith(QLatin1String("LTE")))
        return QColor(0x1f, 0x77, 0xb4);
    if (upper == QLatin1String("HSPA+"))
        return QColor(0x17, 0xbe, 0xcf);
    if (upper.startsWith(QLatin1String("HSPA")) || upper.startsWith(QLatin1String("HSDPA"))
        || upper.startsWith(QLatin1String("HSUPA")))
        return QColor(0x2c, 0xa0, 0x2c);
    if (upper.startsWith(QLatin1String("UMTS")) || upper.startsWith(QLatin1String("WCDMA")))
        return QColor(0xbc, 0xbd, 0x22);
    if (upper.startsWith(QLatin1String("EDGE")))
        return QColor(0xff, 0x7f, 0x0e);
    if (upper.startsWith(QLatin1String("GPRS")))
        return QColor(0xd6, 0x27, 0x28);
    if (upper.startsWith(QLatin1String("GSM")))
        return QColor(0x8c, 0x56, 0x4b);
    static const std::array<QColor, 4> others = {QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
                                                 QColor(0x39, 0x3b, 0x79), QColor(0x63, 0x79, 0x39)};
    return others[qHash(mode) % others.size()];
}

TrackChart::Layout TrackChart::layout_of() const
{
    Layout layout;
    const QFontMetrics metrics = fontMetrics();
    const int left = metrics.horizontalAdvance(QStringLiteral("-120 dBm")) + 8;
    const int line = metrics.height();
    const int bottom = 4 + kBandHeight + 4 + line + 6 + line + 4;
    layout.plot = QRect(left, 8, std::max(10, width() - left - 12), std::max(10, height() - 8 - bottom));
    layout.band = QRect(left, layout.plot.bottom() + 5, layout.plot.width(), kBandHeight);
    layout.time_labels = layout.band.bottom() + 4;
    layout.legend = layout.time_labels + line + 6;
    if (points_ && !points_->empty()) {
        layout.start_ms = points_->front().time_ms;
        layout.span_ms = std::max<qint64>(1000, points_->back().time_ms - layout.start_ms);
    }
    return layout;
}

void TrackChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const Layout layout = layout_of();
    const QFontMetrics metrics = fontMetrics();
    const QColor text_colour = palette().text().color();

    // The signal classes as light bands behind the level, in the colours
    // of the bars, and the level grid with its labels.
    for (int level = 1; level <= kLevelCount; ++level) {
        const int low = std::max(thresholds_[std::size_t(level - 1)], kBottomDbm);
        const int high = std::min(thresholds_[std::size_t(level)], kTopDbm);
        if (high <= low)
            continue;
        QColor colour = QColor::fromRgb(lamp_rgb(level_lamp(level)));
        colour.setAlpha(36);
        painter.fillRect(QRectF(layout.plot.left(), layout.y_of(high), layout.plot.width(),
                                layout.y_of(low) - layout.y_of(high)),
                         colour);
    }
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    for (int dbm = kBottomDbm + 5; dbm <= kTopDbm; dbm += kGridStepDbm) {
        const double y = layout.y_of(dbm);
        painter.drawLine(QPointF(layout.plot.left(), y), QPointF(layout.plot.right(), y));
    }
    painter.setPen(text_colour);
    for (int dbm = kBottomDbm + 5; dbm <= kTopDbm; dbm += kGridStepDbm) {
        const QRectF label(0, layout.y_of(dbm) - metrics.height() / 2.0, layout.plot.left() - 6, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 dBm").arg(dbm));
    }
    painter.setPen(QPen(text_colour, 1));
    painter.drawRect(layout.plot.adjusted(0, 0, -1, -1));

    if (!points_ || points_->empty()) {
        painter.drawText(layout.plot, Qt::AlignCenter, tr("Keine Positionen aufgezeichnet"));
        return;
    }
    const std::vector<TrackPoint> &points = *points_;

    // One pass over the points: per pixel column the lowest and highest
    // level, a line to the column before where no gap lies between, and the
    // network mode of the columns the point stands for.
    const int columns = layout.plot.width();
    std::vector<int> low(std::size_t(columns), 0), high(std::size_t(columns), 0);
    std::vector<char> has(std::size_t(columns), 0);
    std::vector<int> mode_of(std::size_t(columns), -1);
    QStringList modes;  // in order of first appearance
    QVector<QLineF> joins;
    int mode_index = -1;
    const QString *last_mode = nullptr;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TrackPoint &point = points[i];
        const int column = layout.x_of(point.time_ms) - layout.plot.left();
        if (!last_mode || *last_mode != point.network_mode) {
            mode_index = int(modes.indexOf(point.network_mode));
            if (mode_index < 0) {
                modes.append(point.network_mode);
                mode_index = int(modes.size()) - 1;
            }
            last_mode = &point.network_mode;
        }
        // The band runs on to the next point unless a gap lies between.
        int band_to = column;
        if (i + 1 < points.size()) {
            const TrackPoint &next = points[i + 1];
            if (next.time_ms >= point.time_ms && next.time_ms - point.time_ms <= kMaxStepMs)
                band_to = layout.x_of(next.time_ms) - layout.plot.left() - 1;
        }
        for (int c = column; c <= std::max(column, band_to); ++c)
            mode_of[std::size_t(c)] = mode_index;

        if (!point.has_level)
            continue;
        const std::size_t c = std::size_t(column);
        if (!has[c]) {
            has[c] = 1;
            low[c] = high[c] = point.level_dbm;
        } else {
            low[c] = std::min(low[c], point.level_dbm);
            high[c] = std::max(high[c], point.level_dbm);
        }
        if (i > 0) {
            const TrackPoint &before = points[i - 1];
            const int before_column = layout.x_of(before.time_ms) - layout.plot.left();
            if (before.has_level && before_column != column && point.time_ms >= before.time_ms
                && point.time_ms - before.time_ms <= kMaxStepMs)
                joins.append(QLineF(layout.plot.left() + before_column, layout.y_of(before.level_dbm),
                                    layout.plot.left() + column, layout.y_of(point.level_dbm)));
        }
    }

    // The network mode band, in runs of one colour.
    for (int c = 0; c < columns;) {
        const int mode = mode_of[std::size_t(c)];
        int end = c + 1;
        while (end < columns && mode_of[std::size_t(end)] == mode)
            ++end;
        if (mode >= 0)
            painter.fillRect(QRect(layout.band.left() + c, layout.band.top(), end - c, layout.band.height()),
                             mode_colour(modes.at(mode)));
        c = end;
    }

    // The level: a vertical stroke per column from its lowest to its
    // highest value, joined to the column before.
    QVector<QLineF> strokes;
    strokes.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        if (has[std::size_t(c)])
            strokes.append(QLineF(layout.plot.left() + c, layout.y_of(high[std::size_t(c)]),
                                  layout.plot.left() + c, layout.y_of(low[std::size_t(c)])));
    }
    painter.setClipRect(layout.plot);
    painter.setPen(QPen(QColor(0x20, 0x30, 0x80), 1.5, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(joins);
    painter.drawLines(strokes);
    painter.setClipping(false);

    // The time axis in local time, on whole steps of the local clock.
    painter.setPen(text_colour);
    const qint64 span_s = layout.span_ms / 1000;
    const int label_slots = std::max(1, layout.plot.width() / kMinLabelSpacing);
    qint64 step_s = kTimeSteps.back();
    for (const qint64 step : kTimeSteps) {
        if (span_s / step <= label_slots) {
            step_s = step;
            break;
        }
    }
    const QString format = step_s < 60 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm");
    const qint64 offset_ms =
        qint64(QDateTime::fromMSecsSinceEpoch(layout.start_ms).offsetFromUtc()) * 1000;
    const qint64 step_ms = step_s * 1000;
    qint64 tick = ((layout.start_ms + offset_ms + step_ms - 1) / step_ms) * step_ms - offset_ms;
    for (; tick <= layout.start_ms + layout.span_ms; tick += step_ms) {
        const int x = layout.x_of(tick);
        painter.drawLine(x, layout.band.bottom() + 1, x, layout.band.bottom() + 3);
        const QString label = local_time(tick, format);
        const int w = metrics.horizontalAdvance(label);
        painter.drawText(QRect(x - w / 2 - 2, layout.time_labels, w + 4, metrics.height()), Qt::AlignCenter, label);
    }

    // The legend of the band.
    int x = layout.plot.left();
    for (const QString &mode : modes) {
        const QString name = mode_name(mode);
        painter.fillRect(QRect(x, layout.legend + 2, 12, metrics.height() - 4), mode_colour(mode));
        x += 16;
        painter.drawText(QRect(x, layout.legend, metrics.horizontalAdvance(name) + 2, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        x += metrics.horizontalAdvance(name) + 14;
    }
}

int TrackChart::point_at(int x) const
{
    if (!points_ || points_->empty())
        return -1;
    const Layout layout = layout_of();
    const int column = qBound(0, x - layout.plot.left(), layout.plot.width() - 1);
    const qint64 time = layout.start_ms + qint64(column) * layout.span_ms / std::max(1, layout.plot.width() - 1);
    const std::vector<TrackPoint> &points = *points_;
    const auto after = std::lower_bound(points.begin(), points.end(), time,
                                        [](const TrackPoint &point, qint64 ms) { return point.time_ms < ms; });
    if (after == points.end())
        return int(points.size()) - 1;
    if (after == points.begin())
        return 0;
    const auto before = after - 1;
    return int((time - before->time_ms <= after->time_ms - time ? before : after) - points.begin());
}

QString TrackChart::point_text(int index) const
{
    if (!points_ || index < 0 || std::size_t(index) >= points_->size())
        return QString();
    const TrackPoint &point = (*points_)[std::size_t(index)];
    QStringList lines;
    lines << tr("Zeit: %1").arg(local_time(point.time_ms, QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    if (point.has_level)
        lines << tr("Signal: %1 dBm (Stufe %2)").arg(point.level_dbm).arg(signal_level(point.level_dbm, thresholds_));
    else
        lines << tr("Signal: kein Pegel");
    lines << tr("Netzmodus: %1").arg(mode_name(point.network_mode));
    lines << tr("Betreiber: %1").arg(point.operator_name.isEmpty() ? texts::kNoData : point.operator_name);
    const QString roaming = point.roaming == TrackPoint::Roaming::Roaming ? tr("ja")
                            : point.roaming == TrackPoint::Roaming::Home  ? tr("nein")
                                                                          : texts::kNoData;
    lines << tr("Roaming: %1").arg(roaming);
    lines << tr("Position: %1, %2").arg(point.latitude, 0, 'f', 6).arg(point.longitude, 0, 'f', 6);
    if (point.satellites >= 0)
        lines << tr("Satelliten: %1").arg(point.satellites);
    return lines.join(QLatin1Char('\n'));
}

void TrackChart::mouseMoveEvent(QMouseEvent *event)
{
    const Layout layout = layout_of();
    const QPoint at = event->position().toPoint();
    const bool inside = at.x() >= layout.plot.left() && at.x() <= layout.plot.right() && at.y() >= layout.plot.top()
                        && at.y() <= layout.band.bottom();
    const int index = inside ? point_at(at.x()) : -1;
    hover_text_ = point_text(index);
    if (hover_text_.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), plain_tooltip(hover_text_), this);
}

void TrackChart::leaveEvent(QEvent *)
{
    hover_text_.clear();
    QToolTip::hideText();
}
