#pragma once

#include "track/track_store.h"

#include "harness/sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

// Every test runs offscreen, in a working directory of its own and with
// settings of its own, so it never touches the user's files.
namespace test_env {

inline void prepare_process()
{
    if (!sandbox::enter())
        qFatal("no working directory of its own");
}

inline void write_loopback_config(const QString &extra_lines = QString())
{
    QVERIFY(sandbox::write_loopback_config(extra_lines));
}

// A user without settings and without stored drives.
inline void clear_settings()
{
    QSettings(QStringLiteral("Corvanet"), QStringLiteral("Telvista")).clear();
    // Only ever the sandbox's own.
    const QString store = TrackStore::default_path();
    if (sandbox::root().isValid() && store.startsWith(sandbox::root().path() + QLatin1Char('/')))
        QDir(QFileInfo(store).absolutePath()).removeRecursively();
}

// The next window opens in extended mode, as after a run in which "Immer im
// erweiterten Modus öffnen" was ticked.
inline void store_extended_mode()
{
    QSettings(QStringLiteral("Corvanet"), QStringLiteral("Telvista")).setValue(QStringLiteral("extend"), true);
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
