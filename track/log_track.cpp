#include "log_track.h"

#include "link/framing.h"
#include "status/device_decoder.h"

#include <QDateTime>
#include <QIODevice>
#include <QStringList>

#include <limits>

namespace {

// "13.12.2026 10:00:00 " before the sentence.
constexpr int kStampLength = 19;
// An entry is one sentence; a line far longer than that is damage.
constexpr qint64 kLongestLine = 4096;

} // namespace

QString LogTrack::problem() const
{
    QStringList parts;
    if (damaged == 1)
        parts << QStringLiteral("1 Zeile der Log-Datei nicht lesbar");
    else if (damaged > 1)
        parts << QStringLiteral("%1 Zeilen der Log-Datei nicht lesbar").arg(damaged);
    if (cut)
        parts << (parts.isEmpty() ? QStringLiteral("Letzte Zeile der Log-Datei abgeschnitten")
                                  : QStringLiteral("letzte Zeile abgeschnitten"));
    // What memory keeps of a long log is the last day; the sink had every
    // point, but whoever shows the kept ones must not pass them for all.
    if (recorder.dropped() > 0)
        parts << (parts.isEmpty() ? QStringLiteral("Fahrt länger als 24 Stunden: die ersten %1 Punkte nicht angezeigt")
                                  : QStringLiteral("die ersten %1 Punkte nicht angezeigt (über 24 Stunden)"))
                     .arg(recorder.dropped());
    if (cancelled)
        parts << (parts.isEmpty() ? QStringLiteral("Auswertung abgebrochen") : QStringLiteral("abgebrochen"));
    return parts.join(QStringLiteral(", "));
}

qint64 stamp_ms(const QDateTime &local, const QTimeZone &zone, qint64 previous_ms)
{
    const QDateTime chosen(local.date(), local.time(), zone);
    const qint64 ms = chosen.toMSecsSinceEpoch();
    // Within an hour of a change to an earlier offset the same local time
    // comes twice, an offset's difference apart; Qt picks one of the two.
    constexpr qint64 kHourMs = 3600 * 1000;
    const auto offset_ms = [&zone](qint64 at) {
        return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(at, zone))) * 1000;
    };
    qint64 candidates[3] = {ms - (offset_ms(ms - 2 * kHourMs) - offset_ms(ms)), ms,
                            ms + (offset_ms(ms) - offset_ms(ms + 2 * kHourMs))};
    const auto same_local = [&](qint64 at) {
        const QDateTime there = QDateTime::fromMSecsSinceEpoch(at, zone);
        return there.date() == local.date() && there.time() == local.time();
    };
    // The first of them that does not lie before the line before; the last
    // when all do.
    qint64 best = ms;
    for (const qint64 at : candidates) {
        if (!same_local(at))
            continue;
        best = at;
        if (at >= previous_ms)
            return at;
    }
    return best;
}

void read_log_track(QIODevice &log, LogTrack &track, const std::function<void(const QString &)> &report,
                    const QTimeZone &zone, const std::function<bool(qint64)> &go_on)
{
    constexpr int kLinesBetweenAsks = 4096;
    int until_ask = kLinesBetweenAsks;
    qint64 read_bytes = 0;
    DeviceDecoder decoder(report);
    QByteArray line;
    QString last_stamp_text;  // most entries share their second with the one before
    qint64 last_stamp_ms = std::numeric_limits<qint64>::min();
    bool last_stamp_ok = false;
    while (!log.atEnd()) {
        line = log.readLine(kLongestLine + 2);
        if (line.isEmpty())
            break;
        read_bytes += line.size();
        if (go_on && --until_ask == 0) {
            until_ask = kLinesBetweenAsks;
            if (!go_on(read_bytes)) {
                track.cancelled = true;
                break;
            }
        }
        const bool ended = line.endsWith('\n');
        if (!ended && line.size() > kLongestLine) {
            // The rest of an overlong line is skipped up to its end.
            track.too_long = true;
            ++track.damaged;
            while (!log.atEnd() && !log.readLine(kLongestLine + 2).endsWith('\n')) {
            }
            continue;
        }
        if (!ended && log.atEnd()) {
            // The end-of-cycle marker ends in "\r" alone; anything else is cut.
            track.cut = !line.trimmed().isEmpty();
            break;
        }
        const QString text = QString::fromLatin1(line).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1String("***end of data***")))
            continue;
        const QString stamp_text = text.left(kStampLength);
        if (stamp_text != last_stamp_text) {
            const QDateTime stamp = QDateTime::fromString(stamp_text, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
            last_stamp_text = stamp_text;
            last_stamp_ok = stamp.isValid();
            if (last_stamp_ok)
                last_stamp_ms = stamp_ms(stamp, zone, last_stamp_ms);
        }
        const QString sentence = text.mid(kStampLength + 1);
        if (!last_stamp_ok || text.size() <= kStampLength || text.at(kStampLength) != QLatin1Char(' ')
            || !checksum_ok(sentence)) {
            ++track.damaged;
            continue;
        }
        ++track.entries;
        const Decoded decoded = decoder.decode_line(sentence);
        track.recorder.take(decoder.state(), decoded.changes, last_stamp_ms);
    }
}
