#pragma once

#include <QByteArray>
#include <QString>

// Puts `content` in place of the file at `path` in one step: it is written
// to a new file beside it, synced to the disk and renamed over it. A reader
// finds the complete old file or the complete new one, and a write that
// fails (a full disk, a missing directory) leaves the old file as it was and
// nothing beside it. A link is followed and its target replaced. Whatever
// else is not a regular file (a directory, a device node, a FIFO, a socket)
// is refused and left alone. Returns whether the new content is in place.
bool replace_file(const QString &path, const QByteArray &content);

// Whether replace_file would put a file at `path`: nothing is there, or a
// regular file (reached directly or through links).
bool replaceable_file(const QString &path);

// A file rewritten every few seconds, each time in one step as with
// replace_file, but cheaply: the new content goes into a spare file beside
// it (".<name>.spare"), which then changes places with the file. The next
// write reuses the spare, so no file is created or deleted and nothing is
// synced to the disk; the next write comes long before a lost one would
// matter. A reader finds the complete old or new content as long as it does
// not hold the file open across two writes. A new file gets the permissions
// the user's umask gives, a replaced one keeps its own.
class RewrittenFile
{
public:
    RewrittenFile() = default;
    RewrittenFile(const RewrittenFile &) = delete;
    RewrittenFile &operator=(const RewrittenFile &) = delete;
    ~RewrittenFile() { close(); }

    // Writes `content` as the file at `path`; a new path leaves nothing of
    // the old one's spare behind. Returns whether the content is in place.
    bool write(const QString &path, const QByteArray &content);
    // Removes the spare; the file itself stays.
    void close();

private:
    QString path_;
    QByteArray spare_;
    bool spare_made_ = false;  // the spare at spare_ is this writer's own
};
