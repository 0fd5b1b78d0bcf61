#include "framing.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
// A binary receiver packet that some GPS modules put in front of a sentence.
const QString kBinaryPrefix = QString::fromLatin1("\xb5\x62\x01\x40\x24", 5);
const QString kBinaryMarker = QString::fromLatin1("\xb5\x62", 2);

int hex_value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Keeps only the newest text of an over-long unfinished line.
void bound(QString &buffer)
{
    if (buffer.size() > kMaxPendingText)
        buffer.remove(0, buffer.size() - kMaxPendingText);
}

} // namespace

bool checksum_ok(const QString &line)
{
    const qsizetype star = line.indexOf(QLatin1Char('*'));
    const qsizetype end = star < 0 ? line.size() : star;
    unsigned sum = 0;
    bool started = false;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = line.at(i).unicode();
        if (c == '$') {
            started = true;  // the first "$" starts the sum; later ones are skipped
            continue;
        }
        if (started)
            sum ^= c > 0xff ? '?' : c;  // as the 8-bit conversion would give it
    }
    // The text behind the "*" (the whole line without one) must be the sum.
    const qsizetype digits = star < 0 ? 0 : star + 1;
    if (line.size() - digits != 2)
        return false;
    const int high = hex_value(line.at(digits));
    const int low = hex_value(line.at(digits + 1));
    return high >= 0 && low >= 0 && unsigned(high * 16 + low) == (sum & 0xff);
}

QString chunk_text(const QByteArray &chunk)
{
    const qsizetype zero = chunk.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? chunk : chunk.left(zero));
}

void frame_stream_text(QString &buffer, const QByteArray &chunk, const LineSink &take)
{
    buffer += chunk_text(chunk);
    if (!buffer.contains(QLatin1Char('$'))) {
        if (buffer.size() > kMaxGarbageText)
            buffer.clear();
        return;
    }
    qsizetype start = 0;
    for (qsizetype end; (end = buffer.indexOf(kLineEnd, start)) >= 0; start = end + kLineEnd.size()) {
        QString line = buffer.mid(start, end - start);
        if (line.contains(kBinaryPrefix))
            line.remove(kBinaryPrefix);
        if (!line.contains(QLatin1String("GP")))
            continue;
        if (checksum_ok(line))
            take(line.simplified(), true);
        else
            take(line, false);
    }
    buffer.remove(0, start);
    bound(buffer);
}

void frame_tcp_text(QString &buffer, const QByteArray &chunk, const LineSink &take)
{
    buffer += chunk_text(chunk);
    const qsizetype sync = buffer.indexOf(QLatin1String("$GP"));
    if (sync < 0) {
        if (buffer.size() > kMaxGarbageText)
            buffer.clear();
        return;
    }
    qsizetype start = sync;
    for (qsizetype end; (end = buffer.indexOf(kLineEnd, start)) >= 0;) {
        QString line = buffer.mid(start, end - start);
        start = end + kLineEnd.size();
        if (!line.contains(QLatin1Char('*')))
            continue;
        if (!line.contains(QLatin1String("GPTXT")) && !line.contains(QLatin1String("GPGGA"))
            && !line.contains(QLatin1String("GPVTG")))
            continue;
        if (line.contains(kBinaryMarker)) {
            const qsizetype gp = line.indexOf(QLatin1String("GP"));
            line.remove(0, qMax<qsizetype>(gp - 1, 0));
        }
        if (checksum_ok(line))
            take(line.simplified(), true);
        else
            take(line, false);
    }
    buffer.remove(0, start);
    bound(buffer);
}
