#include "replace_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A rename puts a regular file in place of whatever bears the name: a device
// node or a FIFO (as root even /dev/null) would be gone for good. Only a
// regular file, reached directly or through links, or nothing at all, may be
// replaced.
bool replaceable(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
#else
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
#endif
}

} // namespace

bool replaceable_file(const QString &path)
{
    return !path.isEmpty() && replaceable(path);
}

bool replace_file(const QString &path, const QByteArray &content)
{
    if (path.isEmpty() || !replaceable(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Flushed here: a write that fails while commit() flushes it would
    // still be renamed over the old file.
    if (file.write(content) != content.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

#ifdef Q_OS_LINUX

namespace {

// Written over the old content; cut only when it was longer, since even a
// cut to the same length costs the file system a change of the inode.
bool write_all_at_start(int fd, const QByteArray &content, off_t old_size)
{
    const char *data = content.constData();
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t written = ::pwrite(fd, data + done, size_t(content.size() - done), off_t(done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += written;
    }
    return old_size <= off_t(content.size()) || ::ftruncate(fd, off_t(content.size())) == 0;
}

QByteArray spare_name(const QString &path)
{
    const QFileInfo info(path);
    return QFile::encodeName(info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".spare")));
}

// The spare may be written in place: a plain file of this user's that no
// other name shares.
bool own_spare(int fd, struct stat &st)
{
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
}

} // namespace

bool RewrittenFile::write(const QString &path, const QByteArray &content)
{
    if (path != path_) {
        close();
        path_ = path;
    }
    if (path.isEmpty())
        return false;
    const QByteArray target = QFile::encodeName(path);
    struct stat existing {};
    const bool exists = ::lstat(target.constData(), &existing) == 0;
    // A link, or whatever else is not a plain file, is left to the general way.
    if (exists && !S_ISREG(existing.st_mode))
        return replace_file(path, content);

    if (spare_.isEmpty())
        spare_ = spare_name(path);
    const int fd = ::open(spare_.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != ENOENT && errno != EACCES)
        return replace_file(path, content);  // something else bears the spare's name
    if (fd < 0)
        return false;
    struct stat spare {};
    if (!own_spare(fd, spare)) {
        ::close(fd);
        return replace_file(path, content);
    }
    spare_made_ = true;
    bool done = write_all_at_start(fd, content, spare.st_size);
    if (done && exists && (spare.st_mode & 07777) != (existing.st_mode & 07777))
        done = ::fchmod(fd, existing.st_mode & 07777) == 0;
    if (::close(fd) != 0)
        done = false;
    if (done) {
#ifdef RENAME_EXCHANGE
        if (exists && ::renameat2(AT_FDCWD, spare_.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0)
            return true;
#endif
        // No file yet, or a file system that cannot exchange: the spare
        // becomes the file, and the next write makes a new spare.
        if (std::rename(spare_.constData(), target.constData()) == 0) {
            spare_made_ = false;
            return true;
        }
    }
    ::unlink(spare_.constData());
    spare_made_ = false;
    return false;
}

void RewrittenFile::close()
{
    if (spare_made_)
        ::unlink(spare_.constData());
    spare_made_ = false;
    spare_.clear();
}

#else

bool RewrittenFile::write(const QString &path, const QByteArray &content)
{
    path_ = path;
    return replace_file(path, content);
}

void RewrittenFile::close() {}

#endif
