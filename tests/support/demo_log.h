#pragma once

#include "link/demo_playback.h"
#include "link/receive_log.h"
#include "support/sentences.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Receive logs made up for the demo's tests: cycles that set the analogue
// input, so that what plays shows which cycle it was.
namespace demo_log {

inline QString analog(int value)
{
    return QStringLiteral("$GPTXT,ADCA,12000,a,b,%1").arg(value);
}

// A log entry as the receive log writes it; the mobile-IP status closes a cycle.
inline QByteArray entry(const QString &body)
{
    return receive_log_entry(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)), with_checksum(body));
}

// One recorded cycle that sets the analogue input to `value`.
inline QByteArray cycle(int value)
{
    return entry(QStringLiteral("$GPTXT,MGSTA,-71")) + entry(analog(value)) + entry(QStringLiteral("$GPTXT,MGSMIA,1,up"));
}

// Lines that set the analogue input to first, first + 1, ... first + count - 1.
inline QByteArray analog_entries(int first, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += entry(analog(first + i));
    return bytes;
}

// Every cycle of the log at `path`, as the playback hands them out.
inline QStringList all_cycles(const QString &path, qint64 limit = 100000000)
{
    DemoPlayback demo;
    if (demo.load(path, limit) != DemoPlayback::Load::Ok)
        return {};
    QStringList cycles;
    while (!demo.finished())
        cycles << demo.take_next();
    return cycles;
}

} // namespace demo_log
