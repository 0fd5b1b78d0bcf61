/*
 * Sorts recorded points into signal classes and sums up a drive: time per class and per network
 * mode, roaming time, distance and the longest stretch without a network, then renders those
 * figures as German text. TrackSummarizer::add takes points in recorded order and keeps only the
 * previous point, the running TrackSummary and the start of a stretch still open. result() works
 * on a copy, so it can be asked between adds. summarize feeds a whole vector with thresholds from
 * the config, and summary_text formats what comes out.
 */
#include "track_summary.h"

#include "status/display_texts.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <iterator>

bool no_network_reported(const TrackPoint &point)
{
    // The operator label alone is enough; the connection state is not looked at then.
    if (point.operator_name == texts::kNoConnection)
        return true;
    // Registered or registering is a network; these states are none. The
    // modem's words come in upper or lower case.
    const QString state = point.connection.toUpper();
    // A substring match, so a state such as "limited service" hits "LIMITED" once upper-cased.
    for (const char *none : {"DEREGISTERED", "NOT REGISTERED", "UNREGISTERED", "SEARCHING", "DENIED", "LIMITED"}) {
        if (state.contains(QLatin1String(none)))
            return true;
    }
    return false;
}

SignalClass signal_class(const TrackPoint &point, const SignalThresholds &thresholds)
{
    if (no_network_reported(point))
        return SignalClass::NoNetwork;
    if (!point.has_level)
        return SignalClass::NoLevel;
    return SignalClass(signal_level(point.level_dbm, thresholds));  // 0 is NoLevel
}

QString signal_class_text(SignalClass signal)
{
    switch (signal) {
    case SignalClass::NoLevel: return QStringLiteral("kein Pegel");
    case SignalClass::NoNetwork: return QStringLiteral("kein Netz");
    default: break;
    }
    // Only the six level classes reach here, so class_level gives 1 to 6.
    return QStringLiteral("Stufe %1").arg(class_level(signal));
}

quint32 signal_class_rgb(SignalClass signal)
{
    switch (signal) {
    case SignalClass::NoLevel: return 0x808080;
    case SignalClass::NoNetwork: return 0xa000c0;  // apart from the lamps and from grey, on a map as on a chart
    default: break;
    }
    return lamp_rgb(level_lamp(class_level(signal)));
}

bool has_network(const TrackPoint &point)
{
    // A point with no level or no operator counts as without a network, even when no state says
    // so.
    return point.has_level && !point.operator_name.isEmpty() && !no_network_reported(point);
}

double distance_m(double lat1, double lon1, double lat2, double lon2)
{
    // The mean Earth radius; the formula below is the haversine.
    constexpr double kEarthRadius = 6371008.8;
    constexpr double kRad = M_PI / 180.0;
    const double dlat = (lat2 - lat1) * kRad;
    const double dlon = (lon2 - lon1) * kRad;
    const double a = std::sin(dlat / 2) * std::sin(dlat / 2)
        + std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dlon / 2) * std::sin(dlon / 2);
    // The clamp keeps rounding from pushing sqrt(a) past 1, where asin has no value. For example,
    // 0.001° of latitude gives about 111 m.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

void TrackSummarizer::count_step(const TrackPoint &point, qint64 step)
{
    // The step goes to the point's class; mode_ms is searched linearly, which keeps modes in order
    // of first appearance.
    summary_.class_ms[std::size_t(signal_class(point, thresholds_))] += step;
    auto mode = std::find_if(summary_.mode_ms.begin(), summary_.mode_ms.end(),
                             [&](const QPair<QString, qint64> &entry) { return entry.first == point.network_mode; });
    if (mode == summary_.mode_ms.end())
        summary_.mode_ms.append({point.network_mode, step});
    else
        mode->second += step;
    if (point.roaming == TrackPoint::Roaming::Roaming)
        summary_.roaming_ms += step;
}

void TrackSummarizer::end_stretch(const TrackPoint &at, qint64 index, TrackSummary &summary) const
{
    if (stretch_from_ < 0)
        return;
    // With the strict > below, a later stretch of equal length does not replace the first one
    // found.
    const qint64 length = at.time_ms - stretch_start_.time_ms;
    if (summary.no_network_from < 0 || length > summary.no_network_ms) {
        summary.no_network_ms = length;
        summary.no_network_from = stretch_from_;
        summary.no_network_to = index;
        summary.no_network_start = stretch_start_;
        summary.no_network_end = at;
    }
}

void TrackSummarizer::add(const TrackPoint &point)
{
    // The number of points before this one, which is this point's index.
    const qint64 index = summary_.points;
    if (index == 0) {
        summary_.begin_ms = summary_.end_ms = point.time_ms;
    } else {
        // A clock that went back leaves points out of order: the drive
        // still runs from its earliest point to its latest.
        summary_.begin_ms = std::min(summary_.begin_ms, point.time_ms);
        summary_.end_ms = std::max(summary_.end_ms, point.time_ms);
        // The point before stands for the way to this one; across a gap
        // nothing is known of the time or the way in between.
        const bool gap = track_gap(previous_, point);
        // Previous at 10000 ms and this at 12000 ms without a gap: the previous point's class,
        // mode and roaming get 2000 ms.
        count_step(previous_, gap ? 0 : point.time_ms - previous_.time_ms);
        if (!gap)
            summary_.distance_m += distance_m(previous_.latitude, previous_.longitude, point.latitude, point.longitude);
        // A returning network ends the stretch at that point, so the stretch includes the time up
        // to it.
        if (stretch_from_ >= 0 && (gap || has_network(point))) {
            // A gap ends a stretch at the last point before it.
            if (gap)
                end_stretch(previous_, index - 1, summary_);
            else
                end_stretch(point, index, summary_);
            stretch_from_ = -1;
        }
    }
    // After a gap closed a stretch, a point still without a network opens a new one at once.
    if (stretch_from_ < 0 && !has_network(point)) {
        stretch_from_ = index;
        stretch_start_ = point;
    }
    previous_ = point;
    ++summary_.points;
}

TrackSummary TrackSummarizer::result() const
{
    // A copy, so the open stretch can be closed here while the summarizer goes on unchanged.
    TrackSummary summary = summary_;
    if (summary.points == 0)
        return summary;
    summary.duration_ms = summary.end_ms - summary.begin_ms;
    // The last point stands for no time; the stretch still open ends there.
    auto mode = std::find_if(summary.mode_ms.begin(), summary.mode_ms.end(),
                             [&](const QPair<QString, qint64> &entry) { return entry.first == previous_.network_mode; });
    // The last point's mode is listed even with 0 ms. A single point, for instance, still names
    // its mode.
    if (mode == summary.mode_ms.end())
        summary.mode_ms.append({previous_.network_mode, 0});
    // Closes the open stretch only in the copy; stretch_from_ stays open for further adds.
    end_stretch(previous_, summary.points - 1, summary);
    return summary;
}

TrackSummary summarize(const std::vector<TrackPoint> &points, const ConfigValues &config)
{
    TrackSummarizer summarizer(signal_thresholds(config));
    for (const TrackPoint &point : points)
        summarizer.add(point);
    return summarizer.result();
}

namespace {

QString duration_text(qint64 ms)
{
    // Milliseconds are truncated and hours do not wrap: 90061000 ms gives "25:01:01".
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString share(qint64 part, qint64 whole)
{
    // A whole of 0, for example when every step lay across a gap, shows "-" instead of dividing by
    // zero.
    return whole > 0 ? QString::number(100.0 * double(part) / double(whole), 'f', 1) + QStringLiteral(" %")
                     : QStringLiteral("-");
}

QString position_text(const TrackPoint &point)
{
    return QString::number(point.latitude, 'f', 6) + QStringLiteral(", ") + QString::number(point.longitude, 'f', 6);
}

QString local_time(qint64 ms)
{
    // Shown in the machine's local time; the summary keeps UTC ms.
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

QString summary_text(const TrackSummary &summary)
{
    if (summary.points == 0)
        return QStringLiteral("Keine Positionen aufgezeichnet\n");
    // The counted time leaves out gaps, so it can be less than the duration; the shares below add
    // up to 100 % of it.
    qint64 counted = 0;
    for (const qint64 ms : summary.class_ms)
        counted += ms;
    QString text;
    text += QStringLiteral("Beginn: %1\n").arg(local_time(summary.begin_ms));
    text += QStringLiteral("Ende: %1\n").arg(local_time(summary.end_ms));
    text += QStringLiteral("Dauer: %1\n").arg(duration_text(summary.duration_ms));
    text += QStringLiteral("Strecke: %1 km\n").arg(summary.distance_m / 1000.0, 0, 'f', 2);
    text += QStringLiteral("Punkte: %1\n").arg(summary.points);
    text += QStringLiteral("Signalstufen:\n");
    // Best first; the two without a level last, "kein Netz" the worst.
    static constexpr SignalClass kOrder[] = {SignalClass::Level6, SignalClass::Level5, SignalClass::Level4,
                                             SignalClass::Level3, SignalClass::Level2, SignalClass::Level1,
                                             SignalClass::NoLevel, SignalClass::NoNetwork};
    // Ties the list's length to the enum, so a new class cannot be left out without a compile
    // error.
    static_assert(std::size(kOrder) == kSignalClassCount);
    for (const SignalClass signal : kOrder)
        text += QStringLiteral("  %1: %2\n")
                    .arg(signal_class_text(signal), share(summary.class_ms[std::size_t(signal)], counted));
    text += QStringLiteral("Netzmodus:\n");
    for (const auto &[mode, ms] : summary.mode_ms)
        text += QStringLiteral("  %1: %2\n").arg(mode.isEmpty() ? texts::kNoData : mode, share(ms, counted));
    text += QStringLiteral("Roaming: %1\n").arg(duration_text(summary.roaming_ms));
    // -1 means no point lacked a network.
    if (summary.no_network_from < 0) {
        text += QStringLiteral("Ohne Netz: nie\n");
    } else {
        const TrackPoint &from = summary.no_network_start;
        const TrackPoint &to = summary.no_network_end;
        text += QStringLiteral("Längste Strecke ohne Netz: %1, von %2 (%3) bis %4 (%5)\n")
                    .arg(duration_text(summary.no_network_ms), local_time(from.time_ms), position_text(from),
                         local_time(to.time_ms), position_text(to));
    }
    return text;
}
