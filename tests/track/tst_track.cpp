#include "link/receive_log.h"
#include "status/device_decoder.h"
#include "support/sentences.h"
#include "track/log_track.h"
#include "track/track_recorder.h"
#include "track/track_summary.h"

#include <QBuffer>
#include <QDateTime>
#include <QTest>

namespace {

const QString kFix = QStringLiteral("$GPGGA,100000,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,");
const QString kNoFix = QStringLiteral("$GPGGA,100000,4807.0380,N,01131.0000,E,0,00,,,M,,M,,");
const QString kLevel = QStringLiteral("$GPTXT,MGSTA,-71,x,41");

// Sentences with the milliseconds of their receipt.
struct Feed
{
    DeviceDecoder decoder;
    TrackRecorder recorder;
    void operator()(const QString &sentence, qint64 ms)
    {
        const Decoded decoded = decoder.decode_line(with_checksum(sentence));
        recorder.take(decoder.state(), decoded.changes, ms);
    }
};

QByteArray log_of(const QList<QPair<QString, QString>> &entries)
{
    QByteArray log;
    for (const auto &[stamp, sentence] : entries)
        log += receive_log_entry(QDateTime::fromString(stamp, QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                                 with_checksum(sentence));
    return log;
}

} // namespace

class TestTrack : public QObject
{
    Q_OBJECT

private slots:
    void point_rules();
    void level_not_stale();
    void bounded_to_a_day();
    void damaged_and_cut_log();
    void summary();
};

// One point per fix, at most one a second; no fix, no point.
void TestTrack::point_rules()
{
    Feed feed;
    feed(kLevel, 0);
    feed(kFix, 100);
    feed(kFix, 600);    // within the second: no point
    feed(kNoFix, 1200); // quality 0: no point
    feed(kFix, 2100);
    feed(QStringLiteral("$GPTXT,MCNTI,x,LTE"), 2200);
    feed(kFix, 3100);
    const auto &points = feed.recorder.points();
    QCOMPARE(points.size(), std::size_t(3));
    QCOMPARE(points[0].time_ms, 100);
    QVERIFY(qAbs(points[0].latitude - 48.1173) < 1e-9);
    QVERIFY(qAbs(points[0].longitude - 11.516666666) < 1e-6);
    QCOMPARE(points[0].satellites, 8);
    QCOMPARE(points[0].hdop, 0.9);
    QCOMPARE(points[0].altitude, 545.4);
    QCOMPARE(points[0].fix_quality, 1);
    QVERIFY(points[0].has_level);
    QCOMPARE(points[0].level_dbm, -71);
    QCOMPARE(points[0].network_mode, QString());
    QCOMPARE(points[2].network_mode, QStringLiteral("LTE"));
}

void TestTrack::level_not_stale()
{
    Feed feed;
    feed(kFix, 0);   // no level reported yet
    feed(kLevel, 500);
    feed(kFix, 1000);
    feed(kFix, 1000 + TrackRecorder::kLevelMaxAgeMs + 1000);
    const auto &points = feed.recorder.points();
    QCOMPARE(points.size(), std::size_t(3));
    QVERIFY(!points[0].has_level);
    QVERIFY(points[1].has_level);
    QVERIFY(!points[2].has_level);
}

void TestTrack::bounded_to_a_day()
{
    Feed feed;
    const qint64 count = qint64(TrackRecorder::kMaxPoints) + 10;
    for (qint64 second = 0; second < count; ++second)
        feed(kFix, second * 1000);
    const auto &points = feed.recorder.points();
    QVERIFY(points.size() <= TrackRecorder::kMaxPoints);
    QVERIFY(points.size() >= TrackRecorder::kMaxPoints - TrackRecorder::kDropWhenFull);
    QCOMPARE(points.back().time_ms, (count - 1) * 1000);
    QCOMPARE(feed.recorder.dropped() + qint64(points.size()), count);
}

void TestTrack::damaged_and_cut_log()
{
    QByteArray log = log_of({{"13.12.2026 10:00:00", kLevel}, {"13.12.2026 10:00:00", kFix}});
    log += "13.12.2026 10:00:01 $GPGGA,broken*00\n";        // wrong checksum
    log += "garbage without a time stamp\n";
    log += QByteArray(10000, 'x') + "\n";                    // far too long
    log += "\n\r***end of data***\n\r";
    log += log_of({{"13.12.2026 10:00:02", kFix}});
    log += "13.12.2026 10:00:03 $GPGGA,100003,4807";        // cut
    QBuffer buffer(&log);
    buffer.open(QIODevice::ReadOnly);
    LogTrack track;
    read_log_track(buffer, track);
    QCOMPARE(track.entries, 3);
    QCOMPARE(track.damaged, 3);
    QVERIFY(track.cut);
    QCOMPARE(track.recorder.points().size(), std::size_t(2));
    const QDateTime first = QDateTime::fromString(QStringLiteral("13.12.2026 10:00:00"), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    QCOMPARE(track.recorder.points()[0].time_ms, first.toMSecsSinceEpoch());
    QVERIFY(track.problem().contains(QStringLiteral("3 Zeilen")));
    QVERIFY(track.problem().contains(QStringLiteral("abgeschnitten")));
}

void TestTrack::summary()
{
    // Ten seconds with a level, five without a network (roaming), five again.
    std::vector<TrackPoint> points;
    for (int second = 0; second <= 20; ++second) {
        TrackPoint point;
        point.time_ms = second * 1000;
        point.latitude = 47.0 + second * 0.0001;  // about 11 m a second northwards
        point.longitude = 8.0;
        const bool dead = second >= 10 && second < 15;
        point.has_level = !dead;
        point.level_dbm = -60;
        point.operator_name = dead ? QString() : QStringLiteral("\"Swisscom\"");
        point.network_mode = second < 10 ? QStringLiteral("LTE") : QStringLiteral("UMTS");
        point.roaming = dead ? TrackPoint::Roaming::Roaming : TrackPoint::Roaming::Home;
        points.push_back(point);
    }
    const TrackSummary summary = summarize(points, ConfigValues{});
    QCOMPARE(summary.duration_ms, 20000);
    QVERIFY(qAbs(summary.distance_m - 20 * 11.12) < 1.0);
    QCOMPARE(summary.class_ms[0], 5000);
    QCOMPARE(summary.roaming_ms, 5000);
    QCOMPARE(summary.mode_ms.size(), 2);
    QCOMPARE(summary.mode_ms[0].second, 10000);
    QCOMPARE(summary.no_network_ms, 5000);
    QCOMPARE(summary.no_network_from, 10);
    QCOMPARE(summary.no_network_to, 15);
    const QString text = summary_text(summary, points);
    QVERIFY(text.contains(QStringLiteral("Längste Strecke ohne Netz: 0:00:05")));
    QVERIFY(text.contains(QStringLiteral("Strecke: 0.22 km")));
}

QTEST_GUILESS_MAIN(TestTrack)
#include "tst_track.moc"
