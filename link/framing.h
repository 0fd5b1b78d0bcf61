#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Turning received bytes into checked sentences. Both framers keep the text
// that is not yet a complete line in `buffer` and hand every complete line to
// `take` with the verdict of its checksum (accepted lines already simplified,
// but for the WLAN client's shell output, which keeps its inner text as sent).

// Longest text kept while waiting for the end of a line; older text is
// dropped so that a peer that never ends its lines cannot fill the memory.
constexpr qsizetype kMaxPendingText = 64 * 1024;
// Text without any sentence start is kept up to this length, then discarded.
constexpr qsizetype kMaxGarbageText = 999;

using LineSink = std::function<void(const QString &line, bool checksum_ok)>;

// True when the line ends in "*" and the two hexadecimal digits (either case)
// of the XOR of its bytes between the first "$" and the first "*".
bool checksum_ok(const QString &line);

// Received bytes as text: Latin-1, up to the first 0x00 byte. A view of the
// chunk's bytes, valid while the chunk is.
QLatin1String chunk_latin1(const QByteArray &chunk);

// UDP and serial data: every complete line is taken once, in order; a line
// without "GP" is dropped silently.
void frame_stream_text(QString &buffer, const QByteArray &chunk, const LineSink &take);

// TCP data: synchronises on "$GP" and takes every complete line of a known
// sentence family (status/sentence_families.h); a line without "*" is dropped silently.
void frame_tcp_text(QString &buffer, const QByteArray &chunk, const LineSink &take);
