#include "link/receive_log.h"
#include "status/device_decoder.h"
#include "support/sentences.h"
#include "track/log_track.h"
#include "track/track_recorder.h"
#include "track/track_summary.h"

#include <QBuffer>
#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace {

const QString kFix = QStringLiteral("$GPGGA,100000,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,");
const QString kLevel = QStringLiteral("$GPTXT,MGSTA,-71,x,41");

// A fix at 10:00:00 UTC plus `second` seconds; the date is the one the time
// of receipt puts nearest.
QString fix_at(int second, const QString &quality = QStringLiteral("1"))
{
    const QTime time = QTime(10, 0).addSecs(second);
    return QStringLiteral("$GPGGA,%1.00,4807.0380,N,01131.0000,E,%2,08,0.9,545.4,M,46.9,M,,")
        .arg(time.toString(QStringLiteral("hhmmss")), quality);
}
// The UTC milliseconds of 10:00:00 + `second` on 1 January 1970.
constexpr qint64 at(double second) { return qint64(10 * 3600 * 1000 + second * 1000); }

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
    void every_fix_whatever_its_arrival_data();
    void every_fix_whatever_its_arrival();
    void fix_date_nearest_its_receipt();
    void fix_times_do_not_depend_on_the_zone();
    void repeated_hour_by_order();
    void level_not_stale();
    void bounded_to_a_day();
    void damaged_and_cut_log();
    void summary();
    void summary_stops_at_gaps();
    void machine_values_in_points();
};

// One point per fix, known by its own time; no fix, no point.
void TestTrack::point_rules()
{
    Feed feed;
    feed(kLevel, at(0));
    feed(fix_at(0), at(0.1));
    feed(fix_at(0), at(0.6));            // the same fix again: no point
    feed(fix_at(1, "0"), at(1.2));       // quality 0: no point
    feed(fix_at(2), at(2.1));
    feed(QStringLiteral("$GPTXT,MCNTI,x,LTE"), at(2.2));
    feed(fix_at(3), at(3.1));
    const auto &points = feed.recorder.points();
    QCOMPARE(points.size(), std::size_t(3));
    QCOMPARE(points[0].time_ms, at(0));  // the fix's time, not its receipt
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

// Fixes a second apart come a little early or late, two in one datagram, or
// in a burst after a stall: every one of them is a point, at its own time.
void TestTrack::every_fix_whatever_its_arrival_data()
{
    QTest::addColumn<QList<qint64>>("arrivals");  // ms after 10:00:00 of fix n (n = 0, 1, ...)

    QTest::newRow("999 and 1001 ms apart") << QList<qint64>{0, 999, 2000, 2999, 4000, 5001, 5999};
    QTest::newRow("two in one datagram") << QList<qint64>{0, 1000, 2500, 2500, 4000, 4000};
    QTest::newRow("a late burst") << QList<qint64>{0, 1000, 6200, 6200, 6201, 6202, 6300};
    QTest::newRow("steps of 1 and 2 s alternating with jitter") << QList<qint64>{10, 1990, 2010, 3990, 4010, 5990};
}

void TestTrack::every_fix_whatever_its_arrival()
{
    QFETCH(QList<qint64>, arrivals);
    Feed feed;
    for (int n = 0; n < arrivals.size(); ++n)
        feed(fix_at(n), at(0) + arrivals[n]);
    const auto &points = feed.recorder.points();
    QCOMPARE(points.size(), std::size_t(arrivals.size()));
    for (int n = 0; n < arrivals.size(); ++n)
        QCOMPARE(points[std::size_t(n)].time_ms, at(n));
}

// A fix gives its time of day only: its date is the UTC date that puts it
// nearest its receipt, across midnight either way.
void TestTrack::fix_date_nearest_its_receipt()
{
    const qint64 midnight = QDateTime(QDate(2026, 10, 25), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    QCOMPARE(fix_instant(23 * 3600 * 1000 + 59 * 60 * 1000, midnight + 500), midnight - 60 * 1000);
    QCOMPARE(fix_instant(1000, midnight - 500), midnight + 1000);
    QCOMPARE(fix_instant(12 * 3600 * 1000, midnight + 11 * 3600 * 1000), midnight + 12 * 3600 * 1000);
    QCOMPARE(fix_instant(0, -1), 0);
}

void TestTrack::level_not_stale()
{
    Feed feed;
    feed(fix_at(0), at(0));   // no level reported yet
    feed(kLevel, at(0.5));
    feed(fix_at(1), at(1));
    const int later = 1 + int(TrackRecorder::kLevelMaxAgeMs / 1000) + 1;
    feed(fix_at(later), at(later));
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
        feed(fix_at(int(second % 86400)), at(second));
    const auto &points = feed.recorder.points();
    QVERIFY(points.size() <= TrackRecorder::kMaxPoints);
    QVERIFY(points.size() >= TrackRecorder::kMaxPoints - TrackRecorder::kDropWhenFull);
    QCOMPARE(points.back().time_ms, at(count - 1));
    QCOMPARE(feed.recorder.dropped() + qint64(points.size()), count);

    // An evaluated log says what gave way.
    LogTrack track;
    track.recorder = feed.recorder;
    QVERIFY2(track.problem().contains(QStringLiteral("länger als 24 Stunden")), qPrintable(track.problem()));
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
    // The fix repeated at 10:00:02 has the time of the first: one point.
    QCOMPARE(track.recorder.points().size(), std::size_t(1));
    const QDateTime first(QDate(2026, 12, 13), QTime(10, 0), QTimeZone::utc());
    QCOMPARE(track.recorder.points()[0].time_ms, first.toMSecsSinceEpoch());
    QVERIFY(track.problem().contains(QStringLiteral("3 Zeilen")));
    QVERIFY(track.problem().contains(QStringLiteral("abgeschnitten")));
}

// The same log read in three zones gives the same UTC times: they are the
// fixes' own, on the date the stamps put nearest (here the day before in
// UTC for a stamp just after midnight in Berlin).
void TestTrack::fix_times_do_not_depend_on_the_zone()
{
    const QByteArray log = log_of({{"25.10.2026 00:30:00", "$GPGGA,223000.00,4807.0380,N,01131.0000,E,1,08"},
                                   {"25.10.2026 00:30:01", "$GPGGA,223001.00,4807.0380,N,01131.0000,E,1,08"}});
    const qint64 expected = QDateTime(QDate(2026, 10, 24), QTime(22, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    for (const char *zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        QByteArray copy = log;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        LogTrack track;
        read_log_track(buffer, track, {}, QTimeZone(zone));
        QCOMPARE(track.recorder.points().size(), std::size_t(2));
        QCOMPARE(track.recorder.points()[0].time_ms, expected);
        QCOMPARE(track.recorder.points()[1].time_ms, expected + 1000);
    }
}

// Fixes without a time of their own take the stamp: in the hour the clocks
// go back, the order of the lines tells the first 02:30 from the second,
// and the summary's duration is the real one.
void TestTrack::repeated_hour_by_order()
{
    const QString fix = QStringLiteral("$GPGGA,,4807.0380,N,01131.0000,E,1,08");
    const QByteArray log = log_of({{"25.10.2026 02:30:00", fix},
                                   {"25.10.2026 02:59:59", fix},
                                   {"25.10.2026 02:00:00", fix},  // the clocks went back an hour
                                   {"25.10.2026 02:30:00", fix},
                                   {"25.10.2026 03:00:00", fix}});
    QByteArray copy = log;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    LogTrack track;
    read_log_track(buffer, track, {}, QTimeZone("Europe/Berlin"));
    const auto &points = track.recorder.points();
    QCOMPARE(points.size(), std::size_t(5));
    const qint64 first = QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    const QList<qint64> seconds_after{0, 1799, 1800, 3600, 5400};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(points[std::size_t(i)].time_ms, first + seconds_after[i] * 1000);
    const TrackSummary summary = summarize(points, ConfigValues{});
    QCOMPARE(summary.duration_ms, 5400 * 1000);

    // Points out of order (a clock that went back): the drive still runs
    // from the earliest to the latest, never backwards.
    std::vector<TrackPoint> shuffled = points;
    std::swap(shuffled.front(), shuffled.back());
    const TrackSummary backwards = summarize(shuffled, ConfigValues{});
    QCOMPARE(backwards.duration_ms, 5400 * 1000);
    QCOMPARE(backwards.begin_ms, first);
    QVERIFY(summary_text(backwards).contains(QStringLiteral("Dauer: 1:30:00")));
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
    const QString text = summary_text(summary);
    QVERIFY(text.contains(QStringLiteral("Längste Strecke ohne Netz: 0:00:05")));
    QVERIFY(text.contains(QStringLiteral("Strecke: 0.22 km")));
}

// Nothing is known across a gap: neither the way (no distance) nor a
// stretch without network, which ends at the last point before it.
void TestTrack::summary_stops_at_gaps()
{
    std::vector<TrackPoint> points;
    const auto add = [&points](qint64 second, double latitude, bool network) {
        TrackPoint point;
        point.time_ms = second * 1000;
        point.latitude = latitude;
        point.longitude = 8.0;
        point.has_level = network;
        point.level_dbm = -60;
        point.operator_name = network ? QStringLiteral("Telvia") : QString();
        points.push_back(point);
    };
    add(0, 47.0, true);
    add(1, 47.0, false);
    add(2, 47.0, false);   // a stretch of 1 s, then a gap of a minute
    add(62, 48.0, false);  // 111 km away after the gap: no way counted
    add(63, 48.0, false);
    add(64, 48.0, false);
    add(65, 48.0, true);   // a stretch of 3 s
    const TrackSummary summary = summarize(points, ConfigValues{});
    QCOMPARE(summary.distance_m, 0.0);
    QCOMPARE(summary.no_network_ms, 3000);
    QCOMPARE(summary.no_network_from, 3);
    QCOMPARE(summary.no_network_to, 6);
    QCOMPARE(summary.no_network_start.time_ms, 62000);
    QCOMPARE(summary.duration_ms, 65000);
    QCOMPARE(summary.points, 7);
}

// Speed and course (VTG), the modem's temperature (MGSTA) and the supply
// voltage (ADCA) go into every point as numbers; what is no number is none.
void TestTrack::machine_values_in_points()
{
    Feed feed;
    feed(QStringLiteral("$GPVTG,87.5,T,,M,0.0,N,42.3,K"), at(0));
    feed(QStringLiteral("$GPTXT,MGSTA,-71,x,41"), at(0));
    feed(QStringLiteral("$GPTXT,ADCA,12345,x,x,0"), at(0));
    feed(fix_at(0), at(0.1));
    feed(QStringLiteral("$GPVTG,,T,,M,,N,,K"), at(1));
    feed(QStringLiteral("$GPTXT,MGSTA,-71,x,warm"), at(1));
    feed(QStringLiteral("$GPTXT,ADCA,x,x,x,0"), at(1));
    feed(fix_at(1), at(1.1));
    const auto &points = feed.recorder.points();
    QCOMPARE(points.size(), std::size_t(2));
    QCOMPARE(points[0].speed_kmh, 42.3);
    QCOMPARE(points[0].course_deg, 87.5);
    QCOMPARE(points[0].temperature_c, 41.0);
    QCOMPARE(points[0].supply_v, 12.3);
    QVERIFY(std::isnan(points[1].speed_kmh));
    QVERIFY(std::isnan(points[1].course_deg));
    QVERIFY(std::isnan(points[1].temperature_c));
    QVERIFY(std::isnan(points[1].supply_v));
}

QTEST_GUILESS_MAIN(TestTrack)
#include "tst_track.moc"
