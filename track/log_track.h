#pragma once

#include "track/track_recorder.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

class QIODevice;

// A drive recording made afterwards from a receive log: every entry goes
// through the same decoder as received data, at the time stamp the log
// gives it. The points go to a sink as they are made (a session of the
// drive store, export files, a summary), so a log of any length is read in
// bounded memory; `recorder.keep_points(false)` keeps none in memory. The stamps are local times without a zone: `zone` is the one
// the log was written in. A point takes the fix's own UTC time, on the date
// the stamp puts nearest; the stamp itself serves only fixes without one.
struct LogTrack
{
    TrackRecorder recorder;
    qint64 entries = 0;    // sentences decoded
    qint64 damaged = 0;    // lines that are no entry, or whose checksum is wrong
    bool cut = false;      // the last line ends without a line end
    bool too_long = false; // a line longer than any entry was skipped
    bool cancelled = false; // reading stopped when asked to
    // One line about what could not be read or kept; empty when everything could.
    QString problem() const;
};

// Reads the log line by line; memory stays that of the recording, however
// large the log. `report` gets the decoder's own lines (ignored sentences).
// `go_on`, when given, is asked now and then with the bytes read so far;
// false stops the reading (`cancelled`).
void read_log_track(QIODevice &log, LogTrack &track, const std::function<void(const QString &)> &report = {},
                    const QTimeZone &zone = QTimeZone::systemTimeZone(),
                    const std::function<bool(qint64)> &go_on = {});

// The UTC milliseconds of a log's local stamp in `zone`. In the hour the
// clocks are turned back every local time comes twice: the earlier is
// taken unless it lies before `previous_ms` (the stamp of the line before),
// as the log is written in order.
qint64 stamp_ms(const QDateTime &local, const QTimeZone &zone, qint64 previous_ms);
