// Writes the sample drive's exports, and its points with their signal
// classes as JSON, into a directory, for checks with other programs' readers.
#include "sample_track.h"
#include "track/track_export.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

// Exit code 2 means wrong usage and 1 means a file was not written. The JSON is written only after
// every export file has been written.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: track_export_sample DIRECTORY\n");
        return 2;
    }
    // The exports and the JSON share this base path. Each file adds its own extension, so the JSON
    // lands as fahrt.json beside the export files.
    const QString base = QFile::decodeName(argv[1]) + QStringLiteral("/fahrt");
    const std::vector<TrackPoint> points = sample_track::points();
    // The JSON classes and the export files use this one thresholds object, both built from a
    // default ConfigValues, so the classes in the JSON match those in the files.
    const SignalThresholds thresholds = signal_thresholds(ConfigValues());
    const QStringList failed = write_track_exports(base, points, thresholds);
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "not written: %s\n", qPrintable(failed.join(QStringLiteral(", "))));
        return 1;
    }
    // JSON has no NaN or infinity, so a missing measurement is written as null instead of a
    // number.
    const auto number = [](double value) { return std::isfinite(value) ? QJsonValue(value) : QJsonValue(); };
    QJsonArray list;
    for (const TrackPoint &p : points) {
        // Times and byte counts go in as double. The largest here, 5000 + 299 * 70000000 ≈
        // 2.09e10, and the times near 1.77e12 ms are far below 2^53, so they stay exact. A byte
        // count of -1 stays -1. level_dbm is written even when has_level is false, so readers must
        // check has_level first.
        list.append(QJsonObject{{QStringLiteral("time_ms"), double(p.time_ms)},
                                {QStringLiteral("lat"), p.latitude},
                                {QStringLiteral("lon"), p.longitude},
                                {QStringLiteral("ele"), number(p.altitude)},
                                {QStringLiteral("fix"), p.fix_quality},
                                {QStringLiteral("sat"), p.satellites},
                                {QStringLiteral("hdop"), number(p.hdop)},
                                {QStringLiteral("has_level"), p.has_level},
                                {QStringLiteral("level_dbm"), p.level_dbm},
                                {QStringLiteral("mode"), p.network_mode},
                                {QStringLiteral("operator"), p.operator_name},
                                {QStringLiteral("roaming"), int(p.roaming)},
                                {QStringLiteral("connection"), p.connection},
                                {QStringLiteral("sent"), double(p.bytes_sent)},
                                {QStringLiteral("received"), double(p.bytes_received)},
                                {QStringLiteral("class"), signal_class_text(signal_class(p, thresholds))},
                                {QStringLiteral("speed_kmh"), number(p.speed_kmh)},
                                {QStringLiteral("course_deg"), number(p.course_deg)},
                                {QStringLiteral("temp_c"), number(p.temperature_c)},
                                {QStringLiteral("supply_v"), number(p.supply_v)}});
    }
    QFile json(base + QStringLiteral(".json"));
    // write() returns -1 on failure. Zero bytes also counts as a failure here, and this path exits
    // with 1 without a message.
    if (!json.open(QIODevice::WriteOnly) || json.write(QJsonDocument(list).toJson()) <= 0)
        return 1;
    return 0;
}
