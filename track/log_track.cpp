#include "log_track.h"

#include "link/framing.h"
#include "status/device_decoder.h"

#include <QDateTime>
#include <QIODevice>
#include <QStringList>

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
    return parts.join(QStringLiteral(", "));
}

void read_log_track(QIODevice &log, LogTrack &track, const std::function<void(const QString &)> &report)
{
    DeviceDecoder decoder(report);
    QByteArray line;
    QString last_stamp_text;  // most entries share their second with the one before
    qint64 last_stamp_ms = 0;
    bool last_stamp_ok = false;
    while (!log.atEnd()) {
        line = log.readLine(kLongestLine + 2);
        if (line.isEmpty())
            break;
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
            last_stamp_ms = last_stamp_ok ? stamp.toMSecsSinceEpoch() : 0;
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
