/*
 * Qt Test cases that drive TrackStore only through its public calls and check the SQLite file it
 * writes. Each test gets its own database path from init, so the tests share no data. A few
 * helpers build points, read a session back and compare points field by field, with NaN counting
 * as equal. Other connections are opened alongside the store: a second TrackStore, plain
 * QSqlDatabase connections that read the journal mode or hold an exclusive lock, and a separate
 * writer process that is killed partway through.
 */
#include "track/track_store.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include <signal.h>

// The drive store: sessions kept apart and read back as recorded, a crash
// loses at most the last second, a damaged or busy database, the bound on
// age and size.
class TestTrackStore : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and before each data row. The static counter gives each run a
    // new file in the same temporary directory.
    void init();
    void sessions_apart_and_read_back();
    void written_on_its_timer();
    void kill_loses_at_most_the_last_second();
    void damaged_database_said_once_data();
    void damaged_database_said_once();
    void busy_database_waits_then_gives_up();
    void bounded_by_age_and_size();

private:
    // Kept for the whole test object, so every run's file stays in it until the object is
    // destroyed.
    QTemporaryDir dir_;
    QString path_;
};

namespace {

// Times are a fixed base plus whole seconds, so point_at(20) is 20000 ms after point_at(0). Fields
// it does not set keep TrackPoint's defaults, which the tests treat as unknown values.
TrackPoint point_at(qint64 second, double latitude = 47.0)
{
    TrackPoint p;
    p.time_ms = 1772355907000 + second * 1000;
    p.latitude = latitude;
    p.longitude = 9.0;
    p.fix_quality = 1;
    return p;
}

// Every value of a point, unknown ones as such.
TrackPoint full_point()
{
    TrackPoint p = point_at(0);
    p.altitude = 412.5;
    p.satellites = 9;
    p.hdop = 0.8;
    p.has_level = true;
    p.level_dbm = -81;
    p.network_mode = QStringLiteral("LTE");
    p.operator_name = QStringLiteral("Telvia \"Süd\"");
    p.roaming = TrackPoint::Roaming::Roaming;
    p.connection = QStringLiteral("REGISTERED");
    p.bytes_sent = 1234;
    p.bytes_received = 5678901234;
    p.speed_kmh = 88.5;
    p.course_deg = 271.0;
    p.temperature_c = 41;
    p.supply_v = 12.3;
    return p;
}

// NaN never equals itself, so a plain QCOMPARE would fail when both values are unknown; this
// counts two NaNs as the same.
bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// A failed QCOMPARE here returns only from this helper; the test is still marked failed, but the
// caller keeps running. level_dbm is compared only when has_level is set.
void compare_points(const TrackPoint &got, const TrackPoint &want)
{
    QCOMPARE(got.time_ms, want.time_ms);
    QCOMPARE(got.latitude, want.latitude);
    QCOMPARE(got.longitude, want.longitude);
    QVERIFY(same(got.altitude, want.altitude));
    QCOMPARE(got.fix_quality, want.fix_quality);
    QCOMPARE(got.satellites, want.satellites);
    QVERIFY(same(got.hdop, want.hdop));
    QCOMPARE(got.has_level, want.has_level);
    if (want.has_level)
        QCOMPARE(got.level_dbm, want.level_dbm);
    QCOMPARE(got.network_mode, want.network_mode);
    QCOMPARE(got.operator_name, want.operator_name);
    QCOMPARE(got.roaming, want.roaming);
    QCOMPARE(got.connection, want.connection);
    QCOMPARE(got.bytes_sent, want.bytes_sent);
    QCOMPARE(got.bytes_received, want.bytes_received);
    QVERIFY(same(got.speed_kmh, want.speed_kmh));
    QVERIFY(same(got.course_deg, want.course_deg));
    QVERIFY(same(got.temperature_c, want.temperature_c));
    QVERIFY(same(got.supply_v, want.supply_v));
}

// Collects each point that read hands to the callback, which returns true every time.
std::vector<TrackPoint> read_all(TrackStore &store, qint64 session)
{
    std::vector<TrackPoint> out;
    store.read(session, [&out](const TrackPoint &p) {
        out.push_back(p);
        return true;
    });
    return out;
}

} // namespace

void TestTrackStore::init()
{
    QVERIFY(dir_.isValid());
    static int n = 0;
    // The telvista subdirectory does not exist yet, so open has to create it.
    path_ = dir_.filePath(QStringLiteral("telvista/fahrten-%1.sqlite").arg(++n));
}

void TestTrackStore::sessions_apart_and_read_back()
{
    TrackStore store;
    QVERIFY2(store.open(path_), qPrintable(store.problem()));
    const qint64 live = store.begin_session(TrackSession::Source::Live, QStringLiteral("TCP, 127.0.0.2:13179"), 1000);
    store.add(live, full_point());
    store.add(live, point_at(1, 47.001));  // unknown values stay unknown
    const qint64 demo = store.begin_session(TrackSession::Source::Demo, QStringLiteral("Demo"), 2000);
    store.add(demo, point_at(0, 50.0));
    store.add(live, point_at(20, 47.002));  // after a gap: no way counted
    QVERIFY(store.flush());

    const QList<TrackSession> sessions = store.sessions();
    QCOMPARE(sessions.size(), 2);
    // The demo session began later than the live one, so it is listed first.
    QCOMPARE(sessions[0].id, demo);  // newest first
    QCOMPARE(sessions[0].source, TrackSession::Source::Demo);
    QCOMPARE(sessions[0].points, 1);
    QCOMPARE(sessions[1].device, QStringLiteral("TCP, 127.0.0.2:13179"));
    QCOMPARE(sessions[1].points, 3);
    QCOMPARE(sessions[1].first_ms, point_at(0).time_ms);
    QCOMPARE(sessions[1].last_ms, point_at(20).time_ms);
    QVERIFY(qAbs(sessions[1].distance_m - 111.2) < 0.5);

    const std::vector<TrackPoint> points = read_all(store, live);
    QCOMPARE(points.size(), std::size_t(3));
    compare_points(points[0], full_point());
    compare_points(points[1], point_at(1, 47.001));
    // load returns the last two of the three points, so the front one is the point at second one.
    QCOMPARE(store.load(live, 2).front().time_ms, point_at(1).time_ms);  // the last two

    // In WAL mode, so that a reader never waits for the writer.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(path_);
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
    // The query and the handle must be dropped before removeDatabase; otherwise Qt reports that
    // the connection is still in use.
    query = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    QVERIFY(store.remove(live));
    QCOMPARE(store.sessions().size(), 1);
    QVERIFY(read_all(store, live).empty());
}

void TestTrackStore::written_on_its_timer()
{
    TrackStore store;
    // No flush is called in this test, so the point reaches the file only when the store's own
    // timer writes it.
    store.set_flush_interval(20);
    QVERIFY(store.open(path_));
    const qint64 session = store.begin_session(TrackSession::Source::Live, QStringLiteral("UDP"), 0);
    store.add(session, point_at(0));
    // Another connection sees it once the timer wrote it.
    TrackStore reader(nullptr, false);
    QVERIFY(reader.open(path_));
    // QTRY_COMPARE polls and runs the event loop meanwhile, which is what lets the store's timer
    // fire.
    QTRY_COMPARE(reader.session(session).points, 1);
}

void TestTrackStore::kill_loses_at_most_the_last_second()
{
    QProcess writer;
    // TRACK_STORE_WRITER is the path of a helper program given by the build. It writes to path_
    // and prints one number per line.
    writer.start(QStringLiteral(TRACK_STORE_WRITER), {path_});
    QVERIFY(writer.waitForStarted());
    int said = 0;
    // Keeps the last number printed and stops once it reaches 30, or when no output arrives for
    // ten seconds.
    while (said < 30 && writer.waitForReadyRead(10000)) {
        while (writer.canReadLine())
            said = writer.readLine().trimmed().toInt();
    }
    QVERIFY(said >= 30);
    ::kill(pid_t(writer.processId()), SIGKILL);
    QVERIFY(writer.waitForFinished());
    // Lines still buffered after the kill may carry a higher number, so the largest one is kept.
    while (writer.canReadLine())
        said = std::max(said, writer.readLine().trimmed().toInt());

    TrackStore store;
    QVERIFY2(store.open(path_), qPrintable(store.problem()));
    const QList<TrackSession> sessions = store.sessions();
    QCOMPARE(sessions.size(), 1);
    const std::vector<TrackPoint> points = read_all(store, sessions[0].id);
    // Every count the writer had printed must already be in the file. A killed writer may have
    // stored more than it printed, but never less.
    QVERIFY2(qint64(points.size()) >= said, qPrintable(QStringLiteral("%1 of %2").arg(points.size()).arg(said)));
    // Asserts that points are committed ten at a time.
    QVERIFY(points.size() % 10 == 0);  // whole batches only
    QCOMPARE(sessions[0].points, qint64(points.size()));
}

void TestTrackStore::damaged_database_said_once_data()
{
    QTest::addColumn<QByteArray>("content");
    // Plain text repeated, so the file is clearly not SQLite.
    QTest::newRow("not a database") << QByteArray("this is no database, only text that looks like none\n").repeated(100);
    // SQLite's header string plus its NUL, then 0xff bytes, 4096 bytes in all: it looks like
    // SQLite at first but cannot be read.
    QByteArray header("SQLite format 3");
    header.append('\0');
    header.append(QByteArray(4080, '\xff'));
    QTest::newRow("damaged header") << header;
}

void TestTrackStore::damaged_database_said_once()
{
    QFETCH(QByteArray, content);
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    TrackStore store;
    QSignalSpy failed(&store, &TrackStore::failed);
    // failed must fire exactly once, and problem must name the file.
    QVERIFY(!store.open(path_));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(store.problem().contains(path_), qPrintable(store.problem()));
    // Whatever comes after is taken quietly, and the file stays as it was.
    QCOMPARE(store.begin_session(TrackSession::Source::Live, QStringLiteral("UDP"), 0), 0);
    // 1 is just some session id, since begin_session gave back 0.
    store.add(1, point_at(0));
    QVERIFY(!store.flush());
    QVERIFY(store.sessions().isEmpty());
    QCOMPARE(failed.size(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The store must not rewrite or repair a file it could not open.
    QCOMPARE(file.readAll(), content);
}

// Another program holding the database a moment: the points wait for the
// next turn; one that never lets go stops the recording, said once.
void TestTrackStore::busy_database_waits_then_gives_up()
{
    TrackStore store(nullptr, false);
    QSignalSpy failed(&store, &TrackStore::failed);
    QVERIFY(store.open(path_));
    const qint64 session = store.begin_session(TrackSession::Source::Live, QStringLiteral("UDP"), 0);

    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    other.setDatabaseName(path_);
    QVERIFY(other.open());
    {
        QSqlQuery lock(other);
        // Holds a write lock, so the store's flush cannot commit.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        store.add(session, point_at(0));
        QVERIFY(!store.flush());
        // A short hold is not a failure: the point stays queued and goes out with the next flush.
        QCOMPARE(failed.size(), 0);
        QVERIFY(lock.exec(QStringLiteral("COMMIT")));
        QVERIFY(store.flush());
        QCOMPARE(store.session(session).points, 1);

        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        // Queues 7209 points, more than two hours at one per second, while the lock is held again.
        for (int second = 1; second < 2 * 3600 + 10; ++second)
            store.add(session, point_at(second));
        QVERIFY(!store.flush());
        // With this backlog the store gives up and signals failed once.
        QCOMPARE(failed.size(), 1);
        QVERIFY(lock.exec(QStringLiteral("COMMIT")));
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // Even after the lock is released, the store stays stopped and does not signal again.
    store.add(session, point_at(9000));
    QVERIFY(!store.flush());
    QCOMPARE(failed.size(), 1);
}

void TestTrackStore::bounded_by_age_and_size()
{
    TrackStore store(nullptr, false);
    QVERIFY(store.open(path_));
    constexpr qint64 kDay = 24 * 3600 * 1000;
    const qint64 now = 100 * kDay;
    QList<qint64> ids;
    // Four sessions of an hour each, ended 40, 20, 10 and 0 days ago.
    for (const int days_ago : {40, 20, 10, 0}) {
        const qint64 id = store.begin_session(TrackSession::Source::Live, QStringLiteral("UDP"), now - days_ago * kDay);
        for (int second = 0; second < 3600; ++second) {
            TrackPoint p = point_at(second);
            // Points fill the hour that ends days_ago days before now.
            p.time_ms = now - days_ago * kDay - 3600 * 1000 + second * 1000;
            p.operator_name = QStringLiteral("Telvia");
            store.add(id, p);
        }
        QVERIFY(store.flush());
        ids << id;
    }
    // Thirty days: the oldest goes.
    QCOMPARE(store.prune(now, 30, qint64(1) << 40, ids[3]), 1);
    QCOMPARE(store.sessions().size(), 3);
    // An id that is not in the store comes back as a session with id 0.
    QCOMPARE(store.session(ids[0]).id, 0);

    // Room for about one session: the oldest go first, the kept one never.
    const qint64 one = store.size_bytes() / 3;
    QCOMPARE(store.prune(now, 30, one + one / 2, ids[1]), 2);
    QList<qint64> left;
    for (const TrackSession &s : store.sessions())
        left << s.id;
    QCOMPARE(left, QList<qint64>({ids[1]}));
    QVERIFY(store.size_bytes() <= one + one / 2);
    // The space went back to the disk.
    QVERIFY(QFileInfo(path_).size() < 3 * one);
}

// Runs the tests with a core application and no GUI; the event loop it provides drives the store's
// timer.
QTEST_GUILESS_MAIN(TestTrackStore)
#include "tst_track_store.moc"
