#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Every test runs offscreen, in a working directory of its own and with
// settings of its own, so it never touches the user's files.
namespace test_env {

inline QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Before the application exists: private settings and runtime directories.
inline void prepare_process()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString root = scratch().path();
    QDir(root).mkpath(QStringLiteral("config"));
    QDir(root).mkpath(QStringLiteral("runtime"));
    QDir(root).mkpath(QStringLiteral("work"));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                 | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    QDir::setCurrent(root + QStringLiteral("/work"));
}

// A config.txt that keeps the program on loopback: the program listens on
// 127.0.0.1, the device is 127.0.0.2.
inline void write_loopback_config(const QString &extra_lines = QString())
{
    QFile file(QStringLiteral("config.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
    file.write("[Configuration for Telvista]\n"
               "device_ip = 127.0.0.2\n"
               "udp_ip = 127.0.0.1\n"
               "data_input = udp\n");
    file.write(extra_lines.toLatin1());
    file.write("[End]\n");
}

inline void clear_settings()
{
    QSettings(QStringLiteral("Corvanet"), QStringLiteral("Telvista")).clear();
}

} // namespace test_env

#define TELVISTA_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        test_env::prepare_process();                                                               \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
