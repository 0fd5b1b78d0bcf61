#include "track/window/track_chart.h"

#include "display/signal_levels.h"
#include "status/display_texts.h"
#include "track/track_summary.h"

#include <QDateTime>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The level axis; reports beyond it are drawn at its edge.
constexpr int kTopDbm = -45;
constexpr int kBottomDbm = -125;
constexpr int kGridStepDbm = 10;
constexpr int kMinLabelSpacing = 90;  // pixels between two time labels at least
constexpr int kSwatch = 12;           // width of a colour in a legend
constexpr int kMarker = 4;            // half the width of a mark for a level beyond the axis
constexpr int kMarkRoom = 1 + kMarker * 3 / 2;  // its height and a pixel off the frame
// A notch of the wheel shows this share of the span; "+" and "-" halve and
// double it.
constexpr double kWheelZoom = 0.8;
constexpr double kKeyZoom = 0.5;
constexpr int kPanShare = 10;         // the arrows move by a tenth of the span

// Steps of the time axis, in seconds; each divides a day, so midnight is
// always a tick when it lies in the span.
constexpr std::array<qint64, 16> kTimeSteps = {1,   5,    10,   30,   60,    120,   300,   600,
                                               900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};

// Which class a column shows when its points differ: no network before
// anything, then the weakest level; no report only where nothing else is.
int class_rank(SignalClass signal)
{
    switch (signal) {
    case SignalClass::NoNetwork: return 0;
    case SignalClass::NoLevel: return kLevelCount + 1;
    default: break;
    }
    return class_level(signal);
}

QString mode_name(const QString &mode)
{
    return mode.isEmpty() ? texts::kNoData : mode;
}

QString local_time(qint64 ms, const QString &format)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(format);
}

QDate local_date(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).date();
}

// A triangle pointing up or down from its tip.
QPainterPath triangle(double x, double tip, bool up)
{
    const double base = up ? tip + 1.5 * kMarker : tip - 1.5 * kMarker;
    QPainterPath path;
    path.moveTo(x, tip);
    path.lineTo(x + kMarker, base);
    path.lineTo(x - kMarker, base);
    path.closeSubpath();
    return path;
}

// A tooltip is rich text when it looks like markup; device text never is.
QString plain_tooltip(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QColor class_colour(SignalClass signal)
{
    return QColor::fromRgb(signal_class_rgb(signal));
}

// The legend of the class band: levels grouped by the lamp of their bars
// ("Stufe 1–2"), then the two classes without a level.
QList<QPair<QString, QColor>> class_legend()
{
    QList<QPair<QString, QColor>> out;
    for (int level = 1; level <= kLevelCount;) {
        int last = level;
        while (last < kLevelCount && level_lamp(last + 1) == level_lamp(level))
            ++last;
        const QString name = last == level ? QStringLiteral("Stufe %1").arg(level)
                                           : QStringLiteral("Stufe %1–%2").arg(level).arg(last);
        out.append({name, class_colour(SignalClass(level))});
        level = last + 1;
    }
    for (const SignalClass signal : {SignalClass::NoLevel, SignalClass::NoNetwork})
        out.append({signal_class_text(signal), class_colour(signal)});
    return out;
}

} // namespace

struct TrackChart::Layout
{
    int title = 0;        // top of the level axis title
    QRect plot;           // the level over time
    QRect class_band;     // the signal class beneath it
    QRect mode_band;      // the network mode beneath that
    int time_labels = 0;  // top of the time labels
    int time_title = 0;   // top of the time axis title
    int class_legend = 0; // top of the legend rows
    int mode_legend = 0;
    qint64 start_ms = 0;
    qint64 span_ms = 1;

    int x_of(qint64 ms) const
    {
        const qint64 offset = qBound<qint64>(0, ms - start_ms, span_ms);
        return plot.left() + int(offset * (plot.width() - 1) / span_ms);
    }
    // The pixel column of a time, counted from the plot's left and beyond
    // either side of it when zoomed.
    qint64 column_of(qint64 ms) const
    {
        const qint64 scaled = (ms - start_ms) * (plot.width() - 1);
        return scaled >= 0 ? scaled / span_ms : -((-scaled + span_ms - 1) / span_ms);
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
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Signalpegel der Fahrt"));
    setAccessibleDescription(tr("Signalpegel, Signalklasse und Netzmodus über der Uhrzeit. Mausrad oder Plus "
                                "und Minus zoomen, Ziehen oder die Pfeiltasten verschieben den Ausschnitt, "
                                "Doppelklick, Pos1 oder 0 zeigen die ganze Aufzeichnung."));
}

void TrackChart::set_points(const std::vector<TrackPoint> *points)
{
    points_ = points;
    const bool has_points = points && !points->empty();
    // The live recording grows at its end and, when full, loses its oldest
    // hour: its new start lies within the old one.
    bool same = false;
    if (has_points && had_points_) {
        const qint64 first = points->front().time_ms;
        same = first == first_ms_ || (first > first_ms_ && first <= last_ms_);
    }
    had_points_ = has_points;
    if (has_points) {
        first_ms_ = points->front().time_ms;
        last_ms_ = points->back().time_ms;
    }
    if (zoomed_) {
        if (same) {
            set_range(from_ms_, to_ms_);  // keeps it, or what is left of it
        } else {
            zoomed_ = false;
            const auto [from, to] = shown_range();
            emit range_changed(from, to, false);
        }
    }
    update();
}

QPair<qint64, qint64> TrackChart::whole_range() const
{
    if (!points_ || points_->empty())
        return {0, 0};
    const qint64 first = points_->front().time_ms;
    return {first, first + std::max<qint64>(1000, points_->back().time_ms - first)};
}

QPair<qint64, qint64> TrackChart::shown_range() const
{
    return zoomed_ ? QPair<qint64, qint64>(from_ms_, to_ms_) : whole_range();
}

void TrackChart::show_range(qint64 from_ms, qint64 to_ms)
{
    set_range(from_ms, to_ms);
}

void TrackChart::show_all()
{
    if (!zoomed_)
        return;
    zoomed_ = false;
    update();
    const auto [from, to] = shown_range();
    emit range_changed(from, to, false);
}

void TrackChart::set_range(qint64 from_ms, qint64 to_ms)
{
    const auto [first, last] = whole_range();
    const qint64 whole = last - first;
    if (whole <= 0)
        return;
    if (to_ms < from_ms)
        std::swap(from_ms, to_ms);
    qint64 span = to_ms - from_ms;
    const qint64 least = std::min(kMinSpanMs, whole);
    if (span < least) {
        from_ms += span / 2 - least / 2;
        span = least;
    }
    if (span >= whole) {
        show_all();
        return;
    }
    from_ms = qBound(first, from_ms, last - span);
    to_ms = from_ms + span;
    if (zoomed_ && from_ms == from_ms_ && to_ms == to_ms_)
        return;
    zoomed_ = true;
    from_ms_ = from_ms;
    to_ms_ = to_ms;
    update();
    emit range_changed(from_ms, to_ms, true);
}

void TrackChart::zoom_by(double factor, qint64 anchor_ms)
{
    const auto [first, last] = whole_range();
    const auto [from, to] = shown_range();
    const qint64 span = to - from;
    if (span <= 0)
        return;
    const qint64 wanted = qBound(std::min(kMinSpanMs, last - first), qint64(std::llround(double(span) * factor)),
                                 last - first);
    if (wanted == span)
        return;
    const double share = double(anchor_ms - from) / double(span);
    const qint64 new_from = anchor_ms - qint64(std::llround(share * double(wanted)));
    set_range(new_from, new_from + wanted);
}

void TrackChart::pan_by(qint64 ms)
{
    if (zoomed_ && ms != 0)
        set_range(from_ms_ + ms, to_ms_ + ms);
}

QString TrackChart::range_text(qint64 from_ms, qint64 to_ms)
{
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(from_ms);
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(to_ms);
    const QString format =
        from.date() == to.date() ? QStringLiteral("hh:mm:ss") : QStringLiteral("dd.MM. hh:mm:ss");
    const qint64 seconds = std::max<qint64>(0, to_ms - from_ms + 500) / 1000;
    QString span;
    if (seconds < 120)
        span = tr("%1 s").arg(seconds);
    else if (seconds < 7200)
        span = tr("%1 min").arg(seconds / 60);
    else
        span = tr("%1 h %2 min").arg(seconds / 3600).arg(seconds / 60 % 60);
    return tr("Ausschnitt: %1 – %2 (%3), Doppelklick zeigt alles")
        .arg(from.toString(format), to.toString(format), span);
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
    return {320, 240};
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
    const int left = std::max(metrics.horizontalAdvance(QStringLiteral("-120 dBm")),
                              metrics.horizontalAdvance(tr("Signal")))
                     + 8;
    const int line = metrics.height();
    const int band = std::max(8, line - 4);
    layout.title = 4;
    // Room above and below the plot for the marks of levels beyond it.
    const int top = layout.title + line + 2 + kMarkRoom;
    const int bottom = 3 + kMarkRoom + band + 3 + band + 4 + line + 2 + line + 6 + line + 2 + line + 4;
    layout.plot = QRect(left, top, std::max(10, width() - left - 12), std::max(10, height() - top - bottom));
    layout.class_band = QRect(left, layout.plot.bottom() + 3 + kMarkRoom, layout.plot.width(), band);
    layout.mode_band = QRect(left, layout.class_band.bottom() + 4, layout.plot.width(), band);
    layout.time_labels = layout.mode_band.bottom() + 4;
    layout.time_title = layout.time_labels + line + 2;
    layout.class_legend = layout.time_title + line + 6;
    layout.mode_legend = layout.class_legend + line + 2;
    if (points_ && !points_->empty()) {
        const auto [from, to] = shown_range();
        layout.start_ms = from;
        layout.span_ms = std::max<qint64>(1, to - from);
    }
    return layout;
}

QRect TrackChart::plot_rect() const
{
    return layout_of().plot;
}

void TrackChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (hasFocus()) {
        // The keys act on the chart; a frame says where they go.
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const Layout layout = layout_of();
    const QFontMetrics metrics = fontMetrics();
    // The palette's text colour stands out from its base in any theme; so
    // does the curve drawn in it.
    const QColor text_colour = palette().text().color();
    QColor grid_colour = text_colour;
    grid_colour.setAlpha(40);

    // Draws a legend row: a title, then a swatch and a name per entry.
    const auto legend = [&](int top, const QString &title, const QList<QPair<QString, QColor>> &entries) {
        int x = 4;
        const auto text = [&](const QString &name) {
            const int w = metrics.horizontalAdvance(name);
            painter.drawText(QRect(x, top, w + 2, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
            x += w;
        };
        painter.setPen(text_colour);
        text(title);
        x = std::max(x + 8, layout.plot.left());
        for (const auto &[name, colour] : entries) {
            painter.fillRect(QRect(x, top + 2, kSwatch, metrics.height() - 4), colour);
            x += kSwatch + 4;
            text(name);
            x += 14;
        }
    };

    // The level classes as light bands behind the level, in the colours of
    // the bars, and the level grid with its labels.
    for (int level = 1; level <= kLevelCount; ++level) {
        const int low = std::max(thresholds_[std::size_t(level - 1)], kBottomDbm);
        const int high = std::min(thresholds_[std::size_t(level)], kTopDbm);
        if (high <= low)
            continue;
        QColor colour = class_colour(SignalClass(level));
        colour.setAlpha(36);
        painter.fillRect(QRectF(layout.plot.left(), layout.y_of(high), layout.plot.width(),
                                layout.y_of(low) - layout.y_of(high)),
                         colour);
    }
    painter.setPen(QPen(grid_colour, 1));
    for (int dbm = kBottomDbm + 5; dbm <= kTopDbm; dbm += kGridStepDbm) {
        const double y = layout.y_of(dbm);
        painter.drawLine(QPointF(layout.plot.left(), y), QPointF(layout.plot.right(), y));
    }
    painter.setPen(text_colour);
    for (int dbm = kBottomDbm + 5; dbm <= kTopDbm; dbm += kGridStepDbm) {
        const QRectF label(0, layout.y_of(dbm) - metrics.height() / 2.0, layout.plot.left() - 6, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 dBm").arg(dbm));
    }
    painter.drawText(QRect(4, layout.title, width() - 8, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Signalpegel in dBm"));
    const auto band_title = [&](const QRect &band, const QString &title) {
        painter.drawText(QRect(0, band.top() - 4, layout.plot.left() - 6, band.height() + 8),
                         Qt::AlignRight | Qt::AlignVCenter, title);
    };
    band_title(layout.class_band, tr("Signal"));
    band_title(layout.mode_band, tr("Netz"));
    legend(layout.class_legend, tr("Signal:"), class_legend());

    if (!points_ || points_->empty()) {
        painter.setPen(QPen(text_colour, 1));
        painter.drawRect(layout.plot.adjusted(0, 0, -1, -1));
        painter.drawText(layout.plot, Qt::AlignCenter, tr("Keine Positionen aufgezeichnet"));
        return;
    }
    const std::vector<TrackPoint> &points = *points_;

    // One pass over the shown points: per pixel column the lowest and
    // highest level and whether one lies beyond the axis, a line to the
    // column before where no gap lies between, and the class and network
    // mode of the columns the point stands for. The points on either side
    // of the range count for their lines and bands into it; a day's
    // recording zoomed to a minute is searched, not walked.
    const int columns = layout.plot.width();
    std::vector<int> low(std::size_t(columns), 0), high(std::size_t(columns), 0);
    std::vector<char> has(std::size_t(columns), 0);
    std::vector<char> beyond(std::size_t(columns), 0);  // kAbove, kBelow
    constexpr char kAbove = 1, kBelow = 2;
    std::vector<int> mode_of(std::size_t(columns), -1);
    std::vector<signed char> class_of(std::size_t(columns), -1);
    QStringList modes;  // in order of first appearance
    QVector<QLineF> joins;
    int mode_index = -1;
    const QString *last_mode = nullptr;
    const auto by_time = [](const TrackPoint &point, qint64 ms) { return point.time_ms < ms; };
    const auto first_shown = std::lower_bound(points.begin(), points.end(), layout.start_ms, by_time);
    const auto after_shown =
        std::lower_bound(first_shown, points.end(), layout.start_ms + layout.span_ms + 1, by_time);
    const std::size_t begin = std::size_t(std::max<std::ptrdiff_t>(0, first_shown - points.begin() - 1));
    const std::size_t end = std::min(points.size(), std::size_t(after_shown - points.begin()) + 1);
    const qint64 end_ms = layout.start_ms + layout.span_ms;
    for (std::size_t i = begin; i < end; ++i) {
        const TrackPoint &point = points[i];
        const qint64 column = layout.column_of(point.time_ms);
        // A point just after the range may round into its last column; it
        // only lends its line.
        const bool shown = point.time_ms >= layout.start_ms && point.time_ms <= end_ms;
        // The bands run on to the next point unless a gap lies between.
        qint64 band_to = column;
        if (i + 1 < points.size() && !track_gap(point, points[i + 1]))
            band_to = std::max(column, layout.column_of(points[i + 1].time_ms) - 1);
        const int band_first = int(std::max<qint64>(0, column));
        const int band_last = int(std::min<qint64>(columns - 1, band_to));
        if (point.time_ms <= end_ms && band_first <= band_last) {
            if (!last_mode || *last_mode != point.network_mode) {
                mode_index = int(modes.indexOf(point.network_mode));
                if (mode_index < 0) {
                    modes.append(point.network_mode);
                    mode_index = int(modes.size()) - 1;
                }
                last_mode = &point.network_mode;
            }
            const SignalClass signal = signal_class(point, thresholds_);
            for (int c = band_first; c <= band_last; ++c) {
                mode_of[std::size_t(c)] = mode_index;
                signed char &shown = class_of[std::size_t(c)];
                if (shown < 0 || class_rank(signal) < class_rank(SignalClass(shown)))
                    shown = static_cast<signed char>(int(signal));
            }
        }

        if (!point.has_level)
            continue;
        if (shown) {
            const std::size_t c = std::size_t(column);
            if (!has[c]) {
                has[c] = 1;
                low[c] = high[c] = point.level_dbm;
            } else {
                low[c] = std::min(low[c], point.level_dbm);
                high[c] = std::max(high[c], point.level_dbm);
            }
            if (point.level_dbm > kTopDbm)
                beyond[c] |= kAbove;
            else if (point.level_dbm < kBottomDbm)
                beyond[c] |= kBelow;
        }
        if (i > begin) {
            const TrackPoint &before = points[i - 1];
            const qint64 before_column = layout.column_of(before.time_ms);
            if (before.has_level && before_column != column && !track_gap(before, point)) {
                joins.append(QLineF(double(layout.plot.left() + before_column), layout.y_of(before.level_dbm),
                                    double(layout.plot.left() + column), layout.y_of(point.level_dbm)));
                // Zoomed in, points lie columns apart; the curve along the
                // edge between two beyond it is beyond it all the way.
                const char side = point.level_dbm > kTopDbm ? kAbove : point.level_dbm < kBottomDbm ? kBelow : 0;
                const char side_before = before.level_dbm > kTopDbm   ? kAbove
                                         : before.level_dbm < kBottomDbm ? kBelow
                                                                         : 0;
                if (side && side == side_before) {
                    for (qint64 c = std::max<qint64>(0, before_column); c <= std::min<qint64>(columns - 1, column); ++c)
                        beyond[std::size_t(c)] |= side;
                }
            }
        }
    }

    // The bands in runs of one colour; no network also tints the plot above.
    const auto runs = [columns](const auto &of, const auto &paint) {
        for (int c = 0; c < columns;) {
            int end = c + 1;
            while (end < columns && of[std::size_t(end)] == of[std::size_t(c)])
                ++end;
            if (of[std::size_t(c)] >= 0)
                paint(c, end, int(of[std::size_t(c)]));
            c = end;
        }
    };
    QColor no_network_tint = class_colour(SignalClass::NoNetwork);
    no_network_tint.setAlpha(48);
    runs(class_of, [&](int from, int to, int signal) {
        const int x = layout.plot.left() + from;
        painter.fillRect(QRect(x, layout.class_band.top(), to - from, layout.class_band.height()),
                         class_colour(SignalClass(signal)));
        if (SignalClass(signal) == SignalClass::NoNetwork)
            painter.fillRect(QRect(x, layout.plot.top(), to - from, layout.plot.height()), no_network_tint);
    });
    runs(mode_of, [&](int from, int to, int mode) {
        painter.fillRect(QRect(layout.mode_band.left() + from, layout.mode_band.top(), to - from,
                               layout.mode_band.height()),
                         mode_colour(modes.at(mode)));
    });
    painter.setPen(QPen(text_colour, 1));
    painter.drawRect(layout.plot.adjusted(0, 0, -1, -1));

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
    painter.setPen(QPen(text_colour, 1.5, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(joins);
    painter.drawLines(strokes);

    // A level beyond the axis lies on its edge like one just at it; a
    // triangle outside the frame points the way out, one per run of such
    // columns or a row of them along a long run. Outside, the curve of a
    // short dip cannot hide it.
    painter.setClipRect(layout.plot.adjusted(0, -kMarkRoom, 0, kMarkRoom));
    bool any_beyond = false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(text_colour);
    for (const char side : {kAbove, kBelow}) {
        const bool up = side == kAbove;
        const double tip = up ? layout.plot.top() - kMarkRoom : layout.plot.bottom() + 1 + kMarkRoom;
        for (int c = 0; c < columns;) {
            if (!(beyond[std::size_t(c)] & side)) {
                ++c;
                continue;
            }
            int run_end = c + 1;
            while (run_end < columns && (beyond[std::size_t(run_end)] & side))
                ++run_end;
            any_beyond = true;
            const int run = run_end - c;
            const int step = 4 * kMarker;
            const int count = std::max(1, run / step);
            const double first_x = layout.plot.left() + c + (run - (count - 1) * step) / 2.0;
            for (int k = 0; k < count; ++k)
                painter.drawPath(triangle(first_x + k * step, tip, up));
            c = run_end;
        }
    }
    painter.setClipping(false);
    if (any_beyond) {
        // The legend of the marks, at the right end of the level axis title.
        const QString name = tr("außerhalb der Achse");
        const int w = metrics.horizontalAdvance(name);
        const int text_left = layout.plot.right() - w - 1;
        const double middle = layout.title + metrics.height() / 2.0;
        const double down_x = text_left - 4 - kMarker;
        painter.drawPath(triangle(down_x - 2 * kMarker - 2, middle - 0.75 * kMarker, true));
        painter.drawPath(triangle(down_x, middle + 0.75 * kMarker, false));
        painter.setPen(text_colour);
        painter.drawText(QRect(text_left, layout.title, w + 2, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         name);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);

    // The time axis in local time, on whole steps of the local clock; the
    // first label of a day also names the day.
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
    const QDate first_day = local_date(layout.start_ms);
    const QDate last_day = local_date(end_ms);
    const qint64 offset_ms =
        qint64(QDateTime::fromMSecsSinceEpoch(layout.start_ms).offsetFromUtc()) * 1000;
    const qint64 step_ms = step_s * 1000;
    qint64 tick = ((layout.start_ms + offset_ms + step_ms - 1) / step_ms) * step_ms - offset_ms;
    QDate labelled_day = first_day;
    for (; tick <= end_ms; tick += step_ms) {
        const int x = layout.x_of(tick);
        painter.drawLine(x, layout.mode_band.bottom() + 1, x, layout.mode_band.bottom() + 3);
        QString label = local_time(tick, format);
        const QDate day = local_date(tick);
        if (day != labelled_day) {
            label = day.toString(QStringLiteral("dd.MM. ")) + label;
            labelled_day = day;
        }
        const int w = metrics.horizontalAdvance(label);
        // Centred under its tick, but whole at the chart's edges.
        const int left = std::clamp(x - w / 2 - 2, 0, std::max(0, width() - w - 4));
        painter.drawText(QRect(left, layout.time_labels, w + 4, metrics.height()), Qt::AlignCenter, label);
    }
    const QString days = first_day == last_day
        ? first_day.toString(QStringLiteral("dd.MM.yyyy"))
        : first_day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" – ")
              + last_day.toString(QStringLiteral("dd.MM.yyyy"));
    painter.drawText(QRect(layout.plot.left(), layout.time_title, layout.plot.width(), metrics.height()),
                     Qt::AlignCenter, tr("Ortszeit, %1").arg(days));

    QList<QPair<QString, QColor>> mode_entries;
    for (const QString &mode : modes)
        mode_entries.append({mode_name(mode), mode_colour(mode)});
    legend(layout.mode_legend, tr("Netz:"), mode_entries);
}

qint64 TrackChart::time_at(int x) const
{
    if (!points_ || points_->empty())
        return 0;
    const Layout layout = layout_of();
    const int column = qBound(0, x - layout.plot.left(), layout.plot.width() - 1);
    return layout.start_ms + qint64(column) * layout.span_ms / std::max(1, layout.plot.width() - 1);
}

int TrackChart::point_at(int x) const
{
    if (!points_ || points_->empty())
        return -1;
    const qint64 time = time_at(x);
    const auto [from, to] = shown_range();
    const std::vector<TrackPoint> &points = *points_;
    const auto by_time = [](const TrackPoint &point, qint64 ms) { return point.time_ms < ms; };
    const auto first = std::lower_bound(points.begin(), points.end(), from, by_time);
    const auto last = std::lower_bound(first, points.end(), to + 1, by_time);
    if (first == last)
        return -1;
    const auto after = std::lower_bound(first, last, time, by_time);
    if (after == last)
        return int(last - points.begin()) - 1;
    if (after == first)
        return int(first - points.begin());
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
    const SignalClass signal = signal_class(point, thresholds_);
    if (!point.has_level)
        lines << tr("Signal: kein Pegel");
    else if (class_level(signal) > 0)
        lines << tr("Signal: %1 dBm (Stufe %2)").arg(point.level_dbm).arg(class_level(signal));
    else
        lines << tr("Signal: %1 dBm").arg(point.level_dbm);
    if (point.has_level && (point.level_dbm > kTopDbm || point.level_dbm < kBottomDbm))
        lines.last() += tr(", außerhalb der Achse");
    lines << tr("Signalklasse: %1").arg(signal_class_text(signal));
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

void TrackChart::update_hover(const QPoint &at, const QPoint &global)
{
    const Layout layout = layout_of();
    const bool inside = at.x() >= layout.plot.left() && at.x() <= layout.plot.right() && at.y() >= layout.plot.top()
                        && at.y() <= layout.mode_band.bottom();
    const int index = inside ? point_at(at.x()) : -1;
    hover_text_ = point_text(index);
    if (hover_text_.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(global, plain_tooltip(hover_text_), this);
}

void TrackChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    drag_x_ = event->position().toPoint().x();
    drag_range_ = shown_range();
    if (zoomed_)
        setCursor(Qt::ClosedHandCursor);
}

void TrackChart::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        // The time under the mouse stays under it.
        const int width = std::max(1, plot_rect().width() - 1);
        const qint64 span = drag_range_.second - drag_range_.first;
        const qint64 shift = -qint64(event->position().toPoint().x() - drag_x_) * span / width;
        if (zoomed_)
            set_range(drag_range_.first + shift, drag_range_.second + shift);
        hover_text_.clear();
        QToolTip::hideText();
        return;
    }
    update_hover(event->position().toPoint(), event->globalPosition().toPoint());
}

void TrackChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    unsetCursor();
}

void TrackChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    show_all();
}

void TrackChart::wheelEvent(QWheelEvent *event)
{
    if (!points_ || points_->empty()) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    const QPoint at = event->position().toPoint();
    if (delta.y() != 0) {
        zoom_by(std::pow(kWheelZoom, delta.y() / 120.0), time_at(at.x()));
    } else if (delta.x() != 0) {
        const auto [from, to] = shown_range();
        pan_by(-(to - from) * delta.x() / (120 * kPanShare));
    }
    update_hover(at, event->globalPosition().toPoint());
    event->accept();
}

void TrackChart::keyPressEvent(QKeyEvent *event)
{
    if (!points_ || points_->empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto [from, to] = shown_range();
    const qint64 middle = from + (to - from) / 2;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // "+" without shift on some keyboards
        zoom_by(kKeyZoom, middle);
        break;
    case Qt::Key_Minus:
        zoom_by(1.0 / kKeyZoom, middle);
        break;
    case Qt::Key_Left:
        pan_by(-(to - from) / kPanShare);
        break;
    case Qt::Key_Right:
        pan_by((to - from) / kPanShare);
        break;
    case Qt::Key_Home:
    case Qt::Key_0:
        show_all();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TrackChart::leaveEvent(QEvent *)
{
    hover_text_.clear();
    QToolTip::hideText();
}
