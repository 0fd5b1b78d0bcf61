// Writes a drive into the store as the program does, a batch of points a
// "second", and says on standard output when each batch is on the disk:
//   track_store_writer DATABASE
// For a test that kills it with SIGKILL: what it said was written must be
// there afterwards, and the database whole.
#include "track/track_store.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    TrackStore store(nullptr, false);
    if (!store.open(QString::fromLocal8Bit(argv[1])))
        return 1;
    const qint64 session = store.begin_session(TrackSession::Source::Live, QStringLiteral("UDP, 127.0.0.2"), 0);
    for (int batch = 0;; ++batch) {
        for (int i = 0; i < 10; ++i) {
            TrackPoint point;
            point.time_ms = qint64(batch) * 10000 + i * 1000;
            point.latitude = 47.0 + batch * 0.001;
            point.longitude = 9.0;
            point.fix_quality = 1;
            store.add(session, point);
        }
        if (!store.flush())
            return 1;
        std::printf("%d\n", (batch + 1) * 10);
        std::fflush(stdout);
    }
}
