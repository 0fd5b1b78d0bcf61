#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

inline const QString kDemoEndOfCycle = QStringLiteral("***end of data***");

// Plays a recorded receive log in place of the device: the log is cut into
// cycles at its end-of-cycle markers, and each tick takes the next cycle.
// The window decides when to tick and feeds the sentences of a cycle into
// its normal dispatch path.
//
// The log is read as it is played, one cycle ahead: however large it is,
// only a cycle and a read buffer are held, and a tick reads no more than
// the cycle it plays.
class DemoPlayback
{
public:
    enum class Load { Ok, Missing, Empty };

    // The most one cycle holds: a recording without end-of-cycle markers (or
    // with very long cycles) is played in pieces of at most this many lines
    // and bytes, each cut behind a line end where there is one.
    static constexpr int kMaxCycleLines = 200;
    static constexpr qsizetype kMaxCycleBytes = 64 * 1024;
    // Read from the file at a time.
    static constexpr qint64 kReadChunk = 64 * 1024;

    // Opens the log at `path` (Latin-1, up to its first 0x00 byte) and reads
    // its first cycle; at most `limit` bytes of it are played. When the log
    // is longer than that, a cycle cut at the limit is not played, unless
    // there is no marker at all before it.
    Load load(const QString &path, qint64 limit);
    // The log was longer than the limit at the last load.
    bool truncated() const { return truncated_; }

    // All cycles have been played.
    bool finished() const { return next_.isNull(); }
    // The next cycle, the one after it read ahead; empty when all have been played.
    QString take_next();
    void clear();

    // The text cut into cycles: split at every end-of-cycle marker, empty
    // parts dropped.
    static QStringList cycles(const QString &text);
    // What of one cycle goes to the dispatcher: the cycle split at every
    // "*", each part without the text before its first "$". The last part
    // (checksum digits and line ends) is kept; it matches no sentence.
    static QStringList sentences(const QString &block);

private:
    QString read_cycle();
    void fill();

    QFile file_;
    QByteArray buffer_;  // read, not yet handed out
    QString next_;       // the cycle read ahead; null: none left
    qint64 left_ = 0;    // bytes of the file still to be read
    bool at_end_ = true;
    bool marker_seen_ = false;
    bool truncated_ = false;
};
