#include "receive_log.h"

#include "status/sentence_families.h"

#include <QFile>

namespace {

// Every entry begins with its time stamp, "dd.MM.yyyy hh:mm:ss ".
constexpr char kStampPattern[] = "99.99.9999 99:99:99 ";
constexpr qint64 kStampLength = sizeof kStampPattern - 1;
constexpr qint64 kScanBlock = 64 * 1024;

bool stamp_at(const QByteArray &text, qint64 at)
{
    if (at + kStampLength > text.size())
        return false;
    for (qint64 i = 0; i < kStampLength; ++i) {
        const char c = text.at(at + i);
        if (kStampPattern[i] == '9' ? (c < '0' || c > '9') : c != kStampPattern[i])
            return false;
    }
    return true;
}

// An entry starts with its time stamp at the start of a line: behind the
// line end of the entry before, or behind the "\n\r" that closes an
// end-of-cycle marker.
bool entry_starts_at(const QByteArray &text, qint64 at)
{
    if (at < 1 || !stamp_at(text, at))
        return false;
    return text.at(at - 1) == '\n' || (at >= 2 && text.at(at - 1) == '\r' && text.at(at - 2) == '\n');
}

// The length to which the log can be cut so that it keeps at most `keep`
// bytes and ends at an entry boundary: no half entry stays behind to be glued
// to the next one. 0 when no entry fits; -1 when the log cannot be read.
qint64 entry_boundary(const QString &path, qint64 keep)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Backwards from `keep`, one block at a time; entries are short, so the
    // first block nearly always holds the boundary.
    for (qint64 high = keep; high > 0; high -= kScanBlock) {
        const qint64 low = qMax<qint64>(0, high - kScanBlock);
        const qint64 from = qMax<qint64>(0, low - 2);  // the line end in front of a candidate
        if (!file.seek(from))
            return -1;
        const QByteArray text = file.read(high + kStampLength - from);
        if (file.error() != QFileDevice::NoError)
            return -1;
        for (qint64 at = high; at > low; --at) {
            if (entry_starts_at(text, at - from))
                return at;
        }
    }
    return 0;
}

} // namespace

QByteArray receive_log_entry(const QDateTime &received_at, const QString &line)
{
    QString entry = received_at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss ")) + line + QLatin1Char('\n');
    if (!names_logged_family(line))
        return {};
    if (entry.contains(QLatin1String("MGSMIA")))
        entry += QStringLiteral("\n\r***end of data***\n\r");
    QByteArray bytes = entry.toLatin1();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

bool append_to_receive_log(const QString &path, const QByteArray &entry, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // The oldest half stays: the log shows how a session began.
    if (file.size() > limit) {
        const qint64 cut = entry_boundary(path, limit / 2);
        if (cut < 0 || !file.resize(cut))
            return false;
    }
    file.seek(file.size());
    if (!entry.isEmpty() && file.write(entry) != entry.size())
        return false;
    // A full disk shows only when the buffered entry reaches the file.
    file.close();
    return file.error() == QFileDevice::NoError;
}
