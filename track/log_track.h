#pragma once

#include "track/track_recorder.h"

#include <QString>

class QIODevice;

// A drive recording made afterwards from a receive log: every entry goes
// through the same decoder as received data, at the time stamp the log
// gives it (local time when it was written).
struct LogTrack
{
    TrackRecorder recorder;
    qint64 entries = 0;    // sentences decoded
    qint64 damaged = 0;    // lines that are no entry, or whose checksum is wrong
    bool cut = false;      // the last line ends without a line end
    bool too_long = false; // a line longer than any entry was skipped
    // One line about what could not be read; empty when everything could.
    QString problem() const;
};

// Reads the log line by line; memory stays that of the recording, however
// large the log. `report` gets the decoder's own lines (ignored sentences).
void read_log_track(QIODevice &log, LogTrack &track, const std::function<void(const QString &)> &report = {});
