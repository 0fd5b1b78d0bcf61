/*
 * Keeps drive sessions and their points in an SQLite database through Qt's SQL module. open
 * creates the file, switches it to WAL and creates the tables; begin_session adds a session row
 * and an in-memory Running entry; add updates that entry's figures and queues the point; flush
 * writes the queued points and changed figures in one transaction, on a timer or before any read,
 * removal or new session. Any failure except a briefly busy database goes through fail, which
 * keeps the first problem, closes the store and emits failed, after which the data calls return
 * empty, zero or false until open succeeds again.
 */
#include "track/track_store.h"

#include "track/track_summary.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

// Points that waited this long for a database that stays busy are given up.
constexpr std::size_t kMaxPending = 2 * 3600;

// IF NOT EXISTS lets open run every statement on each opening, leaving an existing store's tables
// as they are. A session's figures stay at their defaults until the first flush after its points
// arrive.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS sessions (id INTEGER PRIMARY KEY, source INTEGER NOT NULL, device TEXT NOT NULL, "
    "started_ms INTEGER NOT NULL, first_ms INTEGER NOT NULL DEFAULT 0, last_ms INTEGER NOT NULL DEFAULT 0, "
    "points INTEGER NOT NULL DEFAULT 0, distance_m REAL NOT NULL DEFAULT 0)",
    // Points in the order recorded (rowid); unknown values are NULL.
    "CREATE TABLE IF NOT EXISTS points (session INTEGER NOT NULL, time_ms INTEGER NOT NULL, lat REAL NOT NULL, "
    "lon REAL NOT NULL, alt REAL, fix INTEGER NOT NULL, sats INTEGER, hdop REAL, level_dbm INTEGER, mode TEXT, "
    "operator TEXT, roaming INTEGER NOT NULL, connection TEXT, sent INTEGER, received INTEGER, speed_kmh REAL, "
    "course_deg REAL, temp_c REAL, supply_v REAL)",
    "CREATE INDEX IF NOT EXISTS points_of_session ON points (session)",
};

// bind_point binds these columns after the session in this order and point_of reads them in the
// same order, so adding or moving a column means changing all three together; kSessionColumns
// likewise matches session_of's indexes.
constexpr char kPointColumns[] = "time_ms, lat, lon, alt, fix, sats, hdop, level_dbm, mode, operator, roaming, "
                                 "connection, sent, received, speed_kmh, course_deg, temp_c, supply_v";

// NaN or an infinity becomes a NULL of type double, so an unreported value is stored as NULL
// rather than as a number.
QVariant real(double value)
{
    return std::isfinite(value) ? QVariant(value) : QVariant(QMetaType(QMetaType::Double));
}

// An unknown whole number, such as -1 satellites, is stored as a NULL of type long long.
QVariant whole(qint64 value, bool known)
{
    return known ? QVariant(value) : QVariant(QMetaType(QMetaType::LongLong));
}

double real_of(const QVariant &value)
{
    return value.isNull() ? NAN : value.toDouble();
}

// Binds positions 0 to 18, the session and then the columns of kPointColumns, matching the 19
// placeholders of flush's insert.
void bind_point(QSqlQuery &query, qint64 session, const TrackPoint &p)
{
    int i = 0;
    query.bindValue(i++, session);
    query.bindValue(i++, p.time_ms);
    query.bindValue(i++, p.latitude);
    query.bindValue(i++, p.longitude);
    query.bindValue(i++, real(p.altitude));
    query.bindValue(i++, p.fix_quality);
    query.bindValue(i++, whole(p.satellites, p.satellites >= 0));
    query.bindValue(i++, real(p.hdop));
    query.bindValue(i++, whole(p.level_dbm, p.has_level));
    query.bindValue(i++, p.network_mode);
    query.bindValue(i++, p.operator_name);
    query.bindValue(i++, int(p.roaming));
    query.bindValue(i++, p.connection);
    query.bindValue(i++, whole(p.bytes_sent, p.bytes_sent >= 0));
    query.bindValue(i++, whole(p.bytes_received, p.bytes_received >= 0));
    query.bindValue(i++, real(p.speed_kmh));
    query.bindValue(i++, real(p.course_deg));
    query.bindValue(i++, real(p.temperature_c));
    query.bindValue(i++, real(p.supply_v));
}

// The inverse of bind_point: NULL reads back as NaN or -1, and a NULL level clears has_level,
// leaving level_dbm at 0. A roaming number other than Home's or Roaming's reads as Unknown.
TrackPoint point_of(const QSqlQuery &query)
{
    TrackPoint p;
    int i = 0;
    p.time_ms = query.value(i++).toLongLong();
    p.latitude = query.value(i++).toDouble();
    p.longitude = query.value(i++).toDouble();
    p.altitude = real_of(query.value(i++));
    p.fix_quality = query.value(i++).toInt();
    const QVariant sats = query.value(i++);
    p.satellites = sats.isNull() ? -1 : sats.toInt();
    p.hdop = real_of(query.value(i++));
    const QVariant level = query.value(i++);
    p.has_level = !level.isNull();
    p.level_dbm = level.toInt();
    p.network_mode = query.value(i++).toString();
    p.operator_name = query.value(i++).toString();
    const int roaming = query.value(i++).toInt();
    p.roaming = roaming == int(TrackPoint::Roaming::Home)      ? TrackPoint::Roaming::Home
                : roaming == int(TrackPoint::Roaming::Roaming) ? TrackPoint::Roaming::Roaming
                                                               : TrackPoint::Roaming::Unknown;
    p.connection = query.value(i++).toString();
    const QVariant sent = query.value(i++);
    p.bytes_sent = sent.isNull() ? -1 : sent.toLongLong();
    const QVariant received = query.value(i++);
    p.bytes_received = received.isNull() ? -1 : received.toLongLong();
    p.speed_kmh = real_of(query.value(i++));
    p.course_deg = real_of(query.value(i++));
    p.temperature_c = real_of(query.value(i++));
    p.supply_v = real_of(query.value(i++));
    return p;
}

// A source number that matches neither Demo nor Log reads as Live.
TrackSession session_of(const QSqlQuery &query)
{
    TrackSession s;
    s.id = query.value(0).toLongLong();
    const int source = query.value(1).toInt();
    s.source = source == int(TrackSession::Source::Demo) ? TrackSession::Source::Demo
               : source == int(TrackSession::Source::Log) ? TrackSession::Source::Log
                                                          : TrackSession::Source::Live;
    s.device = query.value(2).toString();
    s.started_ms = query.value(3).toLongLong();
    s.first_ms = query.value(4).toLongLong();
    s.last_ms = query.value(5).toLongLong();
    s.points = query.value(6).toLongLong();
    s.distance_m = query.value(7).toDouble();
    return s;
}

constexpr char kSessionColumns[] = "id, source, device, started_ms, first_ms, last_ms, points, distance_m";

} // namespace

QString session_source_text(TrackSession::Source source)
{
    switch (source) {
    case TrackSession::Source::Live: return QStringLiteral("Live");
    case TrackSession::Source::Demo: return QStringLiteral("Demo");
    case TrackSession::Source::Log: return QStringLiteral("Log-Datei");
    }
    return QString();
}

QString TrackStore::default_path()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("telvista/fahrten.sqlite"));
}

TrackStore::TrackStore(QObject *parent, bool timed) : QObject(parent)
{
    // The counter gives each store its own connection name (telvista-store-0, -1, ...), so two
    // stores in one process never open or remove each other's Qt connection.
    static QAtomicInt counter;
    connection_ = QStringLiteral("telvista-store-%1").arg(counter.fetchAndAddRelaxed(1));
    // Without the timer, points are written only when a call flushes.
    if (timed) {
        flush_timer_ = new QTimer(this);
        flush_timer_->setInterval(kFlushMs);
        connect(flush_timer_, &QTimer::timeout, this, [this] { flush(); });
    }
}

TrackStore::~TrackStore()
{
    // close drops pending points, so they are written first while the store is still open.
    if (open_)
        flush();
    close();
}

void TrackStore::set_flush_interval(int ms)
{
    if (flush_timer_)
        flush_timer_->setInterval(ms);
}

bool TrackStore::fail(const QString &what, const QString &why)
{
    // Only the first problem is kept and emitted; later ones neither replace it nor signal again.
    // The false return lets callers write "return fail(...)".
    if (problem_.isEmpty()) {
        problem_ = why.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, why);
        close();
        emit failed(problem_);
    }
    return false;
}

void TrackStore::close()
{
    open_ = false;
    pending_.clear();
    if (flush_timer_)
        flush_timer_->stop();
    // The QSqlDatabase handle lives in an inner block so it is destroyed before removeDatabase,
    // which Qt expects of a connection it removes.
    if (QSqlDatabase::contains(connection_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
}

// The native error code is kept so that busy_error can tell a busy database from other failures.
bool TrackStore::exec(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (query.exec(sql))
        return true;
    last_error_code_ = query.lastError().nativeErrorCode();
    return fail(QStringLiteral("Fahrtenspeicher %1 kann nicht benutzt werden").arg(path_), query.lastError().text());
}

bool TrackStore::busy_error() const
{
    // SQLITE_BUSY and SQLITE_LOCKED: another connection writes just now.
    return last_error_code_ == QLatin1String("5") || last_error_code_ == QLatin1String("6");
}

bool TrackStore::open(const QString &path)
{
    // Reopening starts from a closed store with no problem, so a new failure is reported and
    // emitted again.
    close();
    path_ = path;
    problem_.clear();
    const QString what = QStringLiteral("Fahrtenspeicher %1 kann nicht geöffnet werden").arg(path);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(what, QStringLiteral("SQLite-Treiber von Qt fehlt"));
    const QFileInfo info(path);
    // The folder is created first; an existing path that is not a regular file is refused before
    // SQLite touches it.
    if (!QDir().mkpath(info.absolutePath()))
        return fail(what, QStringLiteral("Ordner kann nicht angelegt werden"));
    if (info.exists() && !info.isFile())
        return fail(what, QStringLiteral("keine Datei"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path);
        // A busy database is waited for briefly, never long enough to hold up reception.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        if (!db.open())
            return fail(what, db.lastError().text());
    }
    open_ = true;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // Space of removed sessions goes back to the disk as they go, so the
    // bound holds. Only a new database takes this.
    if (!query.exec(QStringLiteral("PRAGMA auto_vacuum = FULL")) || !query.exec(QStringLiteral("PRAGMA journal_mode = WAL"))
        || !query.next() || query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return fail(what, query.lastError().text());
    query.finish();
    if (!exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
        return false;
    for (const char *statement : kSchema) {
        if (!exec(QLatin1String(statement)))
            return false;
    }
    // The timer runs only while the store is open; close stops it.
    if (flush_timer_)
        flush_timer_->start();
    return true;
}

qint64 TrackStore::begin_session(TrackSession::Source source, const QString &device, qint64 now_ms)
{
    // Queued points are written before the new session exists. 0 means no session, and add ignores
    // it.
    if (!open_ || !flush())
        return 0;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("INSERT INTO sessions (source, device, started_ms) VALUES (?, ?, ?)"));
    query.addBindValue(int(source));
    query.addBindValue(device);
    query.addBindValue(now_ms);
    if (!query.exec()) {
        fail(QStringLiteral("Fahrtenspeicher %1 kann nicht geschrieben werden").arg(path_), query.lastError().text());
        return 0;
    }
    const qint64 id = query.lastInsertId().toLongLong();
    Running running;
    running.id = id;
    running_.push_back(running);
    return id;
}

void TrackStore::add(qint64 session, const TrackPoint &point)
{
    if (!open_ || session <= 0)
        return;
    // Points for an id that has no Running entry, for instance a removed session, are dropped.
    auto running = std::find_if(running_.begin(), running_.end(), [session](const Running &r) { return r.id == session; });
    if (running == running_.end())
        return;
    // The first point sets both times; later ones widen them with min and max, so a clock going
    // back does not shrink the span. Distance is added only between points with no gap (over 5000
    // ms apart or backwards) between them.
    if (running->any) {
        running->first_ms = std::min(running->first_ms, point.time_ms);
        running->last_ms = std::max(running->last_ms, point.time_ms);
        if (!track_gap(running->last, point))
            running->distance_m += distance_m(running->last.latitude, running->last.longitude, point.latitude,
                                              point.longitude);
    } else {
        running->first_ms = running->last_ms = point.time_ms;
        running->any = true;
    }
    running->last = point;
    ++running->points;
    running->dirty = true;
    // The point is only queued here; it reaches the database at the next flush.
    pending_.emplace_back(session, point);
}

bool TrackStore::flush()
{
    if (!open_)
        return false;
    const bool figures = std::any_of(running_.begin(), running_.end(), [](const Running &r) { return r.dirty; });
    if (pending_.empty() && !figures)
        return true;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const QString what = QStringLiteral("Fahrtenspeicher %1 kann nicht geschrieben werden").arg(path_);
    // On a busy database the transaction is rolled back but the store stays open, and pending_ and
    // the dirty flags are left as they are, so the next flush repeats the whole batch. Once 7200
    // points are waiting, busy is treated as a failure.
    const auto failed_now = [&](const QSqlError &error) {
        last_error_code_ = error.nativeErrorCode();
        db.rollback();
        // Busy: another program holds the database a moment; the points
        // wait for the next turn unless they have waited too long.
        if (busy_error() && pending_.size() < kMaxPending)
            return false;
        return fail(what, error.text());
    };
    if (!db.transaction())
        return failed_now(db.lastError());
    {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO points (session, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?)")
                           .arg(QLatin1String(kPointColumns)));
        for (const auto &[session, point] : pending_) {
            bind_point(insert, session, point);
            if (!insert.exec())
                return failed_now(insert.lastError());
        }
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE sessions SET first_ms = ?, last_ms = ?, points = ?, distance_m = ? "
                                      "WHERE id = ?"));
        // Figures are written as totals, not increments, so repeating a rolled-back batch gives
        // the same rows.
        for (const Running &r : running_) {
            if (!r.dirty)
                continue;
            update.addBindValue(r.first_ms);
            update.addBindValue(r.last_ms);
            update.addBindValue(r.points);
            update.addBindValue(r.distance_m);
            update.addBindValue(r.id);
            if (!update.exec())
                return failed_now(update.lastError());
        }
    }
    if (!db.commit())
        return failed_now(db.lastError());
    // Points and flags are cleared only after the commit went through.
    pending_.clear();
    for (Running &r : running_)
        r.dirty = false;
    return true;
}

QList<TrackSession> TrackStore::sessions()
{
    QList<TrackSession> out;
    if (!open_ || !flush())
        return out;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.setForwardOnly(true);
    // Newest first by id; prune relies on this order to find the oldest session at the end of the
    // list.
    if (!query.exec(QStringLiteral("SELECT %1 FROM sessions ORDER BY id DESC").arg(QLatin1String(kSessionColumns)))) {
        fail(QStringLiteral("Fahrtenspeicher %1 kann nicht gelesen werden").arg(path_), query.lastError().text());
        return out;
    }
    while (query.next())
        out << session_of(query);
    return out;
}

TrackSession TrackStore::session(qint64 id)
{
    if (!open_ || !flush())
        return {};
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("SELECT %1 FROM sessions WHERE id = ?").arg(QLatin1String(kSessionColumns)));
    query.addBindValue(id);
    // A missing id gives a default session with id 0, which load takes as nothing to read.
    if (!query.exec() || !query.next())
        return {};
    return session_of(query);
}

bool TrackStore::read(qint64 session, const std::function<bool(const TrackPoint &)> &each)
{
    if (!open_ || !flush())
        return false;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM points WHERE session = ? ORDER BY rowid").arg(QLatin1String(kPointColumns)));
    query.addBindValue(session);
    if (!query.exec())
        return fail(QStringLiteral("Fahrtenspeicher %1 kann nicht gelesen werden").arg(path_), query.lastError().text());
    // A false from each stops reading early and still counts as success.
    while (query.next()) {
        if (!each(point_of(query)))
            break;
    }
    return true;
}

std::vector<TrackPoint> TrackStore::load(qint64 session, qint64 max_points)
{
    std::vector<TrackPoint> out;
    const TrackSession about = this->session(session);
    if (about.id == 0)
        return out;
    // Only the last max_points points are read: e.g. 10000 points with max_points 3600 give skip
    // 6400, so the rows from the 6401st on.
    const qint64 skip = std::max<qint64>(0, about.points - max_points);
    out.reserve(std::size_t(about.points - skip));
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.setForwardOnly(true);
    // LIMIT -1 is SQLite's "no limit", needed because OFFSET cannot stand without LIMIT.
    query.prepare(QStringLiteral("SELECT %1 FROM points WHERE session = ? ORDER BY rowid LIMIT -1 OFFSET ?")
                      .arg(QLatin1String(kPointColumns)));
    query.addBindValue(session);
    query.addBindValue(skip);
    if (!query.exec()) {
        fail(QStringLiteral("Fahrtenspeicher %1 kann nicht gelesen werden").arg(path_), query.lastError().text());
        return out;
    }
    while (query.next())
        out.push_back(point_of(query));
    return out;
}

bool TrackStore::remove(qint64 session)
{
    if (!open_ || !flush())
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    const QString what = QStringLiteral("Fahrtenspeicher %1 kann nicht geschrieben werden").arg(path_);
    if (!db.transaction())
        return fail(what, db.lastError().text());
    // Both deletes share one transaction, so a session never loses its points while keeping its
    // row; either failing rolls both back.
    for (const char *sql : {"DELETE FROM points WHERE session = ?", "DELETE FROM sessions WHERE id = ?"}) {
        query.prepare(QLatin1String(sql));
        query.addBindValue(session);
        if (!query.exec()) {
            db.rollback();
            return fail(what, query.lastError().text());
        }
    }
    if (!db.commit())
        return fail(what, db.lastError().text());
    // Dropping the Running entry makes later add calls for this id do nothing.
    running_.erase(std::remove_if(running_.begin(), running_.end(), [session](const Running &r) { return r.id == session; }),
                   running_.end());
    return true;
}

qint64 TrackStore::size_bytes()
{
    if (!open_)
        return 0;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    qint64 pages = 0, page_size = 0, free_pages = 0;
    if (query.exec(QStringLiteral("PRAGMA page_count")) && query.next())
        pages = query.value(0).toLongLong();
    if (query.exec(QStringLiteral("PRAGMA page_size")) && query.next())
        page_size = query.value(0).toLongLong();
    if (query.exec(QStringLiteral("PRAGMA freelist_count")) && query.next())
        free_pages = query.value(0).toLongLong();
    // Free pages do not count: e.g. 1000 pages with 100 free at 4096 bytes give 3686400.
    return (pages - free_pages) * page_size;
}

int TrackStore::prune(qint64 now_ms, int max_days, qint64 max_bytes, qint64 keep)
{
    if (!open_ || !flush())
        return 0;
    int removed = 0;
    // E.g. max_days 30 puts the limit 2592000000 ms before now_ms.
    const qint64 oldest_kept = now_ms - qint64(max_days) * 24 * 3600 * 1000;
    for (const TrackSession &s : sessions()) {
        // A session without points has last_ms 0, so the larger of the two lets its start time
        // decide. The session keep is never removed.
        if (s.id != keep && std::max(s.last_ms, s.started_ms) < oldest_kept && remove(s.id))
            ++removed;
    }
    // Then, while too large, the oldest first.
    QList<TrackSession> left = sessions();
    // takeLast gives the oldest session of the newest-first list. The loop ends once the size is
    // small enough, when the list is empty, or when a failure closed the store; keep is taken from
    // the list without removal, so it cannot hold the loop.
    while (open_ && size_bytes() > max_bytes && !left.isEmpty()) {
        const TrackSession oldest = left.takeLast();
        if (oldest.id != keep && remove(oldest.id))
            ++removed;
    }
    // What the sessions took is given back to the file system now, not at
    // the next checkpoint.
    if (removed > 0 && open_)
        exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return removed;
}
