#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A place of its own for a process that builds main windows (tests, fuzzing,
// benchmarks): offscreen, with private settings and runtime directories and
// a working directory and a data folder (the drive store) of its own, and a config.txt that keeps every socket
// on loopback (program 127.0.0.1, device 127.0.0.2). The configuration
// folders where config.txt is looked for after the working directory are
// its own too (config/, config-system/), and empty.
namespace sandbox {

inline QTemporaryDir &root()
{
    static QTemporaryDir dir;
    return dir;
}

// Before the application exists. False when the directories cannot be made.
inline bool enter()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!root().isValid())
        return false;
    const QDir base(root().path());
    for (const char *sub : {"config", "config-system", "data", "runtime", "work"})
        base.mkpath(QLatin1String(sub));
    QFile::setPermissions(base.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(base.filePath(QStringLiteral("config-system"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base.filePath(QStringLiteral("runtime"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base.filePath(QStringLiteral("data"))));
    return QDir::setCurrent(base.filePath(QStringLiteral("work")));
}

// config.txt in the working directory, with further lines before its end.
inline bool write_loopback_config(const QString &extra_lines = QString())
{
    QFile file(QStringLiteral("config.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    file.write("[Configuration for Telvista]\n"
               "device_ip = 127.0.0.2\n"
               "udp_ip = 127.0.0.1\n"
               "data_input = udp\n");
    file.write(extra_lines.toLatin1());
    return file.write("[End]\n") > 0;
}

// Pictures in the working directory, which the program takes before its
// built-in ones.
inline bool copy_pictures(const QString &resources)
{
    for (const QString &folder : {QStringLiteral("Icons"), QStringLiteral("data")}) {
        const QDir from(resources + QLatin1Char('/') + folder);
        QDir().mkpath(folder);
        for (const QString &name : from.entryList(QDir::Files)) {
            const QString to = folder + QLatin1Char('/') + name;
            if (!QFile::exists(to) && !QFile::copy(from.filePath(name), to))
                return false;
        }
    }
    return true;
}

} // namespace sandbox
