#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// A character device with the numbers of the system's "full" device, made at
// `path` in the test's own folder (tests never write under /dev): every
// write to it fails as on a full disk. Making one needs root; false
// otherwise, and the test skips what needs it.
inline bool make_full_device(const QString &path)
{
    return ::geteuid() == 0 && ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}
