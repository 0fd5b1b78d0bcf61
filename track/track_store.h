#pragma once

#include "track/track_point.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QTimer;

// One drive as the store keeps it: a device connection, a demo playback or
// an evaluated log, each on its own.
struct TrackSession
{
    enum class Source { Live, Demo, Log };

    qint64 id = 0;
    Source source = Source::Live;
    QString device;         // the channel and address, the demo, or the log's file name
    qint64 started_ms = 0;  // when it began (UTC ms)
    qint64 first_ms = 0;    // its earliest and latest point; 0 without points
    qint64 last_ms = 0;
    qint64 points = 0;
    double distance_m = 0.0;  // along the points, none across a gap
};

// "Live", "Demo", "Log-Datei".
QString session_source_text(TrackSession::Source source);

// Every drive, written as it is recorded, in an SQLite database: a session
// per device connection, demo playback or evaluated log, its points in
// order. Points wait in memory and go to the disk in one transaction a
// second (kill -9 loses at most that second). A database that cannot be
// opened or written (damaged, locked by another program, a full disk) is
// said once through failed(), and the store takes no more points: the
// program goes on receiving without it. A bound on age and size keeps it
// from filling the disk, the oldest sessions going first.
class TrackStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFlushMs = 1000;
    static constexpr int kDefaultMaxDays = 30;
    static constexpr qint64 kDefaultMaxBytes = 500LL * 1024 * 1024;

    // "$XDG_DATA_HOME/telvista/fahrten.sqlite" (~/.local/share by default).
    static QString default_path();

    // `timed`: waiting points are written by a timer of the store's own
    // (a store on a thread without an event loop calls flush() itself).
    explicit TrackStore(QObject *parent = nullptr, bool timed = true);
    ~TrackStore() override;

    // Opens or creates the database; false (and failed()) when it cannot.
    bool open(const QString &path);
    bool is_open() const { return open_; }
    const QString &path() const { return path_; }
    // Why the store stopped, in German; empty while it works.
    const QString &problem() const { return problem_; }

    // How often waiting points are written (tests shorten it).
    void set_flush_interval(int ms);

    // A new session from now on; 0 when the store does not work.
    qint64 begin_session(TrackSession::Source source, const QString &device, qint64 now_ms);
    void add(qint64 session, const TrackPoint &point);
    // Writes the waiting points now; false when that failed.
    bool flush();

    QList<TrackSession> sessions();  // newest first
    TrackSession session(qint64 id);
    // The points of a session in recorded order, one by one until `each`
    // returns false; false when they could not be read.
    bool read(qint64 session, const std::function<bool(const TrackPoint &)> &each);
    // The last `max_points` of them in memory, for the window.
    std::vector<TrackPoint> load(qint64 session, qint64 max_points);
    bool remove(qint64 session);

    // Removes sessions that ended more than `max_days` ago and, while the
    // points take more than `max_bytes`, the oldest; never `keep`. Returns
    // how many went.
    int prune(qint64 now_ms, int max_days, qint64 max_bytes, qint64 keep = 0);
    // What the database takes on the disk, in bytes.
    qint64 size_bytes();

signals:
    // Once, when the store stops working.
    void failed(const QString &problem);

private:
    bool exec(const QString &sql);
    bool fail(const QString &what, const QString &why);
    void close();
    bool busy_error() const;

    QString path_;
    QString connection_;
    QString problem_;
    bool open_ = false;
    QTimer *flush_timer_ = nullptr;
    std::vector<std::pair<qint64, TrackPoint>> pending_;
    // The running figures of sessions that took points since the program began.
    struct Running
    {
        qint64 id = 0;
        qint64 points = 0;
        qint64 first_ms = 0, last_ms = 0;
        double distance_m = 0.0;
        TrackPoint last;
        bool any = false;
        bool dirty = false;
    };
    std::vector<Running> running_;
    QString last_error_code_;
};
