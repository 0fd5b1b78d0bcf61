#pragma once

#include <QString>
#include <QStringList>

inline const QString kDemoEndOfCycle = QStringLiteral("***end of data***");

// Plays a recorded receive log in place of the device: the log is cut into
// cycles at its end-of-cycle markers, and each tick takes the next cycle.
// The window decides when to tick and feeds the sentences of a cycle into
// its normal dispatch path.
class DemoPlayback
{
public:
    enum class Load { Ok, Missing, Empty };

    // Reads the log at `path` (Latin-1, up to its first 0x00 byte) and cuts
    // it into cycles; at most `limit` bytes are read, so that a log grown
    // huge cannot take all memory. When cut, only whole cycles are kept.
    Load load(const QString &path, qint64 limit);
    // The log was longer than the limit at the last load.
    bool truncated() const { return truncated_; }

    // The cycles not yet played.
    const QStringList &blocks() const { return blocks_; }
    bool finished() const { return blocks_.isEmpty(); }
    // The next cycle, taken from the list; empty when all have been played.
    QString take_next();
    void clear() { blocks_.clear(); }

    // The text cut into cycles: split at every end-of-cycle marker, empty
    // parts dropped.
    static QStringList cycles(const QString &text);
    // What of one cycle goes to the dispatcher: the cycle split at every
    // "*", each part without the text before its first "$". The last part
    // (checksum digits and line ends) is kept; it matches no sentence.
    static QStringList sentences(const QString &block);

private:
    QStringList blocks_;
    bool truncated_ = false;
};
