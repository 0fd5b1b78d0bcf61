#include "framing.h"

#include "status/sentence_families.h"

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

// Text without any sentence start is kept a while, then discarded whole.
bool lacks_sentence_start(QString &buffer, qsizetype start)
{
    if (start >= 0)
        return false;
    if (buffer.size() > kMaxGarbageText)
        buffer.clear();
    return true;
}

// True when simplified() would give the line back as it is: no blank at
// either end and none inside but single spaces. Most sentences are, and
// simplifying makes a new string every time.
bool already_simple(QStringView line)
{
    bool after_blank = true;  // a blank at the start is not simple
    for (const QChar c : line) {
        const bool blank = c.isSpace();
        if (blank && (after_blank || c != QLatin1Char(' ')))
            return false;
        after_blank = blank;
    }
    return !after_blank || line.isEmpty();
}

// The WLAN client's shell output: network names in it count to the byte
// (a tab, a run of blanks, a byte that reads as white space in Latin-1).
bool is_wlan_shell_text(const QString &line)
{
    return line.contains(QLatin1String("GPTXT,SHELL,WLAN,")) || line.contains(QLatin1String("GPTXT,CONT,"));
}

QString trimmed_front(const QString &line)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    return line.mid(start);
}

void hand_over(const QString &line, const LineSink &take)
{
    if (!checksum_ok(line))
        take(line, false);
    else if (already_simple(line))
        take(line, true);
    else if (is_wlan_shell_text(line))
        take(trimmed_front(line), true);  // it ends in its checksum digits
    else
        take(line.simplified(), true);
}

// Where the next CR LF from `from` starts, or -1. A line feed is looked for
// alone, which is much faster than a search for the pair.
qsizetype line_end(const QString &buffer, qsizetype from)
{
    for (qsizetype feed; (feed = buffer.indexOf(QLatin1Char('\n'), from + 1)) >= 0; from = feed) {
        if (buffer.at(feed - 1) == QLatin1Char('\r'))
            return feed - 1;
    }
    return -1;
}

// Drops the lines taken; of an over-long unfinished line only the newest
// text stays.
void drop_taken(QString &buffer, qsizetype taken)
{
    buffer.remove(0, taken);
    if (buffer.size() > kMaxPendingText)
        buffer.remove(0, buffer.size() - kMaxPendingText);
}

// One line of the stream: the binary packet's header goes, and only lines
// of the GPS family are taken.
void take_stream_line(QString &line, const LineSink &take)
{
    // Looking for the packet's first byte alone is much cheaper, and it is
    // seldom there.
    if (line.contains(kBinaryPrefix.front()) && line.contains(kBinaryPrefix))
        line.remove(kBinaryPrefix);
    if (line.contains(QLatin1String("GP")))
        hand_over(line, take);
}

} // namespace

bool checksum_ok(const QString &line)
{
    // The sum follows the last "*": a network name may hold one of its own.
    const qsizetype star = line.lastIndexOf(QLatin1Char('*'));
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

QLatin1String chunk_latin1(const QByteArray &chunk)
{
    const qsizetype zero = chunk.indexOf('\0');
    return QLatin1String(chunk.constData(), zero < 0 ? chunk.size() : zero);
}

void frame_stream_text(QString &buffer, const QByteArray &chunk, const LineSink &take)
{
    buffer += chunk_latin1(chunk);  // straight into the buffer, no text of its own
    if (lacks_sentence_start(buffer, buffer.indexOf(QLatin1Char('$'))))
        return;
    qsizetype start = 0;
    for (qsizetype end; (end = line_end(buffer, start)) >= 0; start = end + kLineEnd.size()) {
        // A datagram of one sentence, the usual case, is taken in the buffer
        // itself, which then keeps its room for the next datagram.
        if (start == 0 && end + kLineEnd.size() == buffer.size()) {
            buffer.truncate(end);
            take_stream_line(buffer, take);
            buffer.truncate(0);
            return;
        }
        QString line = buffer.mid(start, end - start);
        take_stream_line(line, take);
    }
    drop_taken(buffer, start);
}

void frame_tcp_text(QString &buffer, const QByteArray &chunk, const LineSink &take)
{
    buffer += chunk_latin1(chunk);  // straight into the buffer, no text of its own
    qsizetype start = buffer.indexOf(QLatin1String("$GP"));
    if (lacks_sentence_start(buffer, start))
        return;
    for (qsizetype end; (end = line_end(buffer, start)) >= 0;) {
        QString line = buffer.mid(start, end - start);
        start = end + kLineEnd.size();
        if (!line.contains(QLatin1Char('*')))
            continue;
        if (!names_known_family(line))
            continue;
        if (line.contains(kBinaryMarker)) {
            const qsizetype gp = line.indexOf(QLatin1String("GP"));
            line.remove(0, qMax<qsizetype>(gp - 1, 0));
        }
        hand_over(line, take);
    }
    drop_taken(buffer, start);
}
