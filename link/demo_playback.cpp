#include "demo_playback.h"

#include <algorithm>

namespace {

const QByteArray kMarker = kDemoEndOfCycle.toLatin1();

// Where a piece of `text` ends at the latest: behind its kMaxCycleLines-th
// line end, and no further than kMaxCycleBytes; -1 when `text` is shorter
// than both.
qsizetype piece_end(const QByteArray &text)
{
    qsizetype from = 0;
    for (int line = 0; line < DemoPlayback::kMaxCycleLines; ++line) {
        const qsizetype end = text.indexOf('\n', from);
        if (end < 0 || end >= DemoPlayback::kMaxCycleBytes)
            return text.size() > DemoPlayback::kMaxCycleBytes ? DemoPlayback::kMaxCycleBytes : -1;
        from = end + 1;
    }
    return from;
}

} // namespace

DemoPlayback::Load DemoPlayback::load(const QString &path, qint64 limit)
{
    clear();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Text))
        return Load::Missing;
    left_ = qMax<qint64>(limit, 0);
    truncated_ = file_.size() > left_;
    at_end_ = false;
    next_ = read_cycle();
    return finished() ? Load::Empty : Load::Ok;
}

void DemoPlayback::clear()
{
    file_.close();
    buffer_.clear();
    next_ = QString();
    left_ = 0;
    at_end_ = true;
    marker_seen_ = false;
    truncated_ = false;
}

QString DemoPlayback::take_next()
{
    QString cycle = next_;
    next_ = read_cycle();
    return cycle;
}

// The text up to the next marker, or a bounded piece of it; empty parts
// between markers are skipped. Null when nothing is left.
QString DemoPlayback::read_cycle()
{
    for (;;) {
        while (buffer_.startsWith(kMarker)) {
            buffer_.remove(0, kMarker.size());
            marker_seen_ = true;
        }
        const qsizetype bound = piece_end(buffer_);
        const qsizetype marker = buffer_.indexOf(kMarker);
        if (marker > 0 && (bound < 0 || marker <= bound)) {
            const QString cycle = QString::fromLatin1(buffer_.left(marker));
            buffer_.remove(0, marker + kMarker.size());
            marker_seen_ = true;
            return cycle;
        }
        // A marker that begins before the bound is whole in the buffer: a
        // marker holds no line end, and behind a byte bound a marker's length is waited for.
        const bool whole = bound >= 0 && (bound < kMaxCycleBytes || buffer_.size() >= bound + kMarker.size());
        if (whole || (bound >= 0 && at_end_)) {
            const QString piece = QString::fromLatin1(buffer_.left(bound));
            buffer_.remove(0, bound);
            return piece;
        }
        if (at_end_) {
            // A cycle cut by the limit is not played, if there are whole ones.
            if (buffer_.isEmpty() || (truncated_ && marker_seen_)) {
                buffer_.clear();
                return QString();
            }
            const QString rest = QString::fromLatin1(buffer_);
            buffer_.clear();
            return rest;
        }
        fill();
    }
}

// The next chunk of the file into the buffer; the text ends at the limit,
// at the end of the file and at its first 0x00 byte.
void DemoPlayback::fill()
{
    QByteArray chunk = file_.read(std::min(kReadChunk, left_));
    left_ -= chunk.size();
    const qsizetype zero = chunk.indexOf('\0');
    if (zero >= 0)
        chunk.truncate(zero);
    buffer_ += chunk;
    if (zero >= 0 || left_ == 0 || chunk.isEmpty() || file_.atEnd()) {
        at_end_ = true;
        file_.close();
    }
}

QStringList DemoPlayback::cycles(const QString &text)
{
    return text.split(kDemoEndOfCycle, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

QStringList DemoPlayback::sentences(const QString &block)
{
    QStringList parts = block.split(QLatin1Char('*'));
    for (QString &part : parts) {
        const qsizetype dollar = part.indexOf(QLatin1Char('$'));
        if (dollar > 0)
            part.remove(0, dollar);
    }
    return parts;
}
