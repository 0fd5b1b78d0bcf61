/*
 * Turns each decoded device state into drive points. take is called with every decoded sentence
 * and its time of receipt: it notes when a signal level arrived, drops sentences without a fix or
 * repeating the last fix's time, builds the point with track_point, hands it to the sink and then
 * keeps it in a bounded vector when keeping is on. fix_instant gives a fix that only knows its
 * time of day a full UTC date taken from the receipt time.
 */
#include "track_recorder.h"

#include "status/device_number.h"
#include "status/display_texts.h"

namespace {

// A label text that says nothing was reported is no value of a point.
QString reported(const QString &shown)
{
    // A label showing kNoData turns into an empty string, which TrackPoint reads as not reported.
    return shown == texts::kNoData ? QString() : shown;
}

// Operator names come in quotes ("Swisscom"); a recording keeps the name.
QString without_quotes(const QString &name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2);
    return name;
}

// Text that decimal_value cannot read becomes NaN, the point's mark for a value that was not
// reported.
double number_or_nan(const QString &text)
{
    bool ok = false;
    const double value = decimal_value(text, &ok);
    return ok ? value : NAN;
}

} // namespace

// Takes the receipt's UTC date and tries the day before and after, keeping the one nearest the
// receipt. E.g. a fix at 23:59:59 received at 00:00:02 lands on the previous day, 3 s before
// receipt, not 23:59:57 later.
qint64 fix_instant(int time_of_day_ms, qint64 received_ms)
{
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    // Integer division rounds toward zero, so a negative receipt time is moved down one day to get
    // the floor.
    qint64 day = received_ms / kDayMs;
    if (received_ms % kDayMs < 0)
        --day;
    qint64 best = day * kDayMs + time_of_day_ms;
    for (const qint64 other : {best - kDayMs, best + kDayMs}) {
        if (qAbs(other - received_ms) < qAbs(best - received_ms))
            best = other;
    }
    return best;
}

TrackPoint track_point(const DeviceState &state, qint64 now_ms, bool has_level)
{
    TrackPoint point;
    point.time_ms = now_ms;
    point.latitude = state.gps.latitude;
    point.longitude = state.gps.longitude;
    point.altitude = number_or_nan(state.gps.altitude);
    point.fix_quality = state.gps.fix_quality;
    point.satellites = state.gps.satellites;
    point.hdop = number_or_nan(state.gps.hdop);
    // The level counts only when the caller found it fresh and the state holds one; otherwise
    // level_dbm stays 0.
    point.has_level = has_level && state.signal.has_level;
    point.level_dbm = point.has_level ? int(state.signal.level_dbm) : 0;
    point.network_mode = reported(state.network.mode);
    point.operator_name = without_quotes(reported(state.network.network));
    // Shown roaming gives Roaming; a reported roaming setting without it gives Home; neither
    // leaves Unknown.
    if (state.network.roaming_shown)
        point.roaming = TrackPoint::Roaming::Roaming;
    else if (state.network.roaming_setting != NetworkState::RoamingSetting::NotReported)
        point.roaming = TrackPoint::Roaming::Home;
    point.connection = state.network.connection_state;
    point.speed_kmh = state.gps.speed_kmh;
    point.course_deg = state.gps.course_deg;
    point.temperature_c = state.modem.temperature_c;
    point.supply_v = state.modem.supply_v;
    // The byte totals are taken only while a traffic text is shown that is not the reset text;
    // otherwise they stay -1.
    if (!state.modem.traffic.isEmpty() && state.modem.traffic != texts::kTrafficReset) {
        point.bytes_sent = state.traffic.sent_total;
        point.bytes_received = state.traffic.received_total;
    }
    return point;
}

void TrackRecorder::take(const DeviceState &state, Changes changes, qint64 now_ms)
{
    // This comes before the fix test, so a level that arrives in a sentence without a fix still
    // counts for the next point.
    if (changes & Change::SignalLevel) {
        last_level_ms_ = now_ms;
        level_seen_ = true;
    }
    // No fix, no point.
    if (!(changes & Change::Fix) || state.gps.fix_quality <= 0)
        return;
    // One point per fix: a fix is known by its own time, whenever it
    // arrives (arrival jitters, and a datagram may bring two). Only a fix
    // without a time falls back to at most one a second by receipt.
    qint64 time_ms = now_ms;
    if (state.gps.fix_time_ms >= 0) {
        time_ms = fix_instant(state.gps.fix_time_ms, now_ms);
        if (have_last_ && time_ms == last_time_ms_)
            return;
    } else if (have_last_ && now_ms - last_receipt_ms_ < kMinSpacingMs && now_ms >= last_receipt_ms_) {
        return;
    }
    last_receipt_ms_ = now_ms;
    last_time_ms_ = time_ms;
    have_last_ = true;
    // Fresh means seen, at most 5000 ms old and not stamped after this receipt.
    const bool fresh_level = level_seen_ && now_ms - last_level_ms_ <= kLevelMaxAgeMs && now_ms >= last_level_ms_;
    TrackPoint point = track_point(state, time_ms, fresh_level);
    ++made_;
    if (sink_)
        sink_(point);
    if (!keep_)
        return;
    // At 86400 points the oldest 3600 are erased in one step instead of one per new point.
    if (points_.size() >= kMaxPoints) {
        points_.erase(points_.begin(), points_.begin() + kDropWhenFull);
        dropped_ += kDropWhenFull;
    }
    points_.push_back(std::move(point));
}

void TrackRecorder::clear()
{
    points_.clear();
    level_seen_ = false;
    dropped_ = 0;
    made_ = 0;
    have_last_ = false;
}
