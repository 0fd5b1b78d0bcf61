// The drive store and the exports at the size of a working day: a session of
// 24 hours at one fix a second written as the program writes it (a point
// and a transaction a second), the database's size per hour of driving, the
// time to open the session as the window does (its points and its summary),
// and the time to export it in every format. Prints one line per figure.
//   track_store_bench [FOLDER]   (a temporary folder unless given)
#include "display/signal_levels.h"
#include "track/track_export.h"
#include "track/track_recorder.h"
#include "track/track_store.h"
#include "track/track_summary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kHours = 24;
constexpr int kPoints = kHours * 3600;

TrackPoint point_at(int second)
{
    TrackPoint p;
    p.time_ms = 1772355907000 + qint64(second) * 1000;
    p.latitude = 47.5 + 0.0002 * std::sin(second / 600.0) + second * 1e-6;
    p.longitude = 9.2 + 0.0002 * std::cos(second / 600.0);
    p.altitude = 400 + (second % 100) * 0.1;
    p.fix_quality = 1;
    p.satellites = 7 + second % 5;
    p.hdop = 0.9;
    p.has_level = second % 600 > 30;
    p.level_dbm = -70 - second % 40;
    p.network_mode = second % 7200 < 3600 ? QStringLiteral("LTE") : QStringLiteral("UMTS");
    p.operator_name = QStringLiteral("Telekom.de");
    p.roaming = TrackPoint::Roaming::Home;
    p.connection = QStringLiteral("REGISTERED");
    p.bytes_sent = 1000 + qint64(second) * 517;
    p.bytes_received = 5000 + qint64(second) * 7000;
    p.speed_kmh = 50 + second % 30;
    p.course_deg = second % 360;
    p.temperature_c = 40 + second % 5;
    p.supply_v = 12.3;
    return p;
}

double ms_since(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString path = folder + QStringLiteral("/fahrten.sqlite");
    QFile::remove(path);
    const SignalThresholds thresholds = signal_thresholds(ConfigValues());

    TrackStore store(nullptr, false);
    if (!store.open(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(store.problem()));
        return 1;
    }
    const qint64 session = store.begin_session(TrackSession::Source::Live, QStringLiteral("UDP, 127.0.0.2"), 0);
    // As received: one point, then its second's transaction.
    QElapsedTimer timer;
    timer.start();
    for (int second = 0; second < kPoints; ++second) {
        store.add(session, point_at(second));
        store.flush();
    }
    const double write_ms = ms_since(timer);
    store.flush();
    std::printf("write, a point and a transaction a second: %.1f us per point\n", write_ms * 1000 / kPoints);
    const qint64 bytes = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    std::printf("database: %.2f MB for %d hours, %.0f kB per hour\n", bytes / 1e6, kHours, bytes / 1e3 / kHours);

    // Opened as the window opens it: the points for the chart, their summary.
    timer.restart();
    const std::vector<TrackPoint> points = store.load(session, qint64(TrackRecorder::kMaxPoints));
    const double load_ms = ms_since(timer);
    ConfigValues config;
    const TrackSummary summary = summarize(points, config);
    std::printf("open a %d-hour session: %.0f ms (load %.0f ms, %zu points, %.1f km)\n", kHours, ms_since(timer),
                load_ms, points.size(), summary.distance_m / 1000);

    for (const TrackFormat &format : kTrackFormats) {
        const QString out = folder + QStringLiteral("/fahrt.") + QLatin1String(format.suffix);
        timer.restart();
        std::unique_ptr<TrackWriter> writer = open_track_writer(format, out, thresholds);
        store.read(session, [&writer](const TrackPoint &point) {
            writer->add(point);
            return true;
        });
        const bool ok = writer->finish();
        std::printf("export %-10s %6.0f ms, %6.1f MB%s\n", format.name, ms_since(timer), QFileInfo(out).size() / 1e6,
                    ok ? "" : " (failed)");
    }
    timer.restart();
    store.read(session, [](const TrackPoint &) { return true; });
    std::printf("read the session alone: %.0f ms\n", ms_since(timer));
    return 0;
}
