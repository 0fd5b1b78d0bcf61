#include "replace_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Synced to disk before the rename; also the way for everything that is not
// a plain file to replace (a link is followed).
bool save_whole(const QString &path, const QByteArray &content)
{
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

#ifdef Q_OS_UNIX

constexpr int kNameAttempts = 16;

bool write_all(int fd, const QByteArray &content)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// A name beside `target` that nothing has: "<target>.<6 letters>".
int create_beside(const QByteArray &target, QByteArray &name)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = target + '.';
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        // 0666 as any new file: the umask takes off what the user keeps to himself.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

#endif

} // namespace

bool replace_file(const QString &path, const QByteArray &content, ToDisk to_disk)
{
    if (path.isEmpty())
        return false;
    if (to_disk == ToDisk::now)
        return save_whole(path, content);
#ifdef Q_OS_UNIX
    const QByteArray target = QFile::encodeName(path);
    struct stat existing {};
    const bool exists = ::lstat(target.constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return save_whole(path, content);

    QByteArray name;
    const int fd = create_beside(target, name);
    if (fd < 0)
        return false;
    bool done = write_all(fd, content);
    if (done && exists)
        done = ::fchmod(fd, existing.st_mode & 07777) == 0;
    if (::close(fd) != 0)
        done = false;
    if (done)
        done = std::rename(name.constData(), target.constData()) == 0;
    if (!done)
        ::unlink(name.constData());
    return done;
#else
    return save_whole(path, content);
#endif
}
