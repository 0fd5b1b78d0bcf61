#pragma once

#include "app/window/on_demand.h"
#include "files/config_values.h"
#include "status/device_decoder.h"
#include "track/track_recorder.h"
#include "track/track_store.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QWidget;
struct LogTrack;
class TrackWindow;
class UserInteraction;

// The drive recording in the window: every fix of the device becomes a
// point of the session that runs (one per device connection, one per demo
// pass), written to the drive store as it comes; the "Fahrtaufzeichnung"
// window shows the running session or any stored one, exports it, reads a
// receive log into a session of its own, and deletes sessions.
class TrackController : public QObject
{
    Q_OBJECT

public:
    // How long a stored session may stay and how much the store may take;
    // the user's settings (keys "track/max_days", "track/max_mb") change them.
    struct Bounds
    {
        int max_days = TrackStore::kDefaultMaxDays;
        qint64 max_bytes = TrackStore::kDefaultMaxBytes;
    };
    static constexpr int kPruneMs = 3600 * 1000;
    static constexpr int kListRefreshMs = 1000;

    TrackController(UserInteraction &interaction, QWidget &main_window, std::function<ConfigValues()> config,
                    std::function<void(const QString &)> debug, QObject *parent = nullptr);
    ~TrackController() override;

    // Opens the drive store at `path` (TrackStore::default_path() normally).
    // A store that cannot be used is said once; recording goes on in memory.
    void open_store(const QString &path, const Bounds &bounds);

    // The session recorded from the next fix on: a new device connection,
    // a demo pass. The one before ends.
    void begin_session(TrackSession::Source source, const QString &device);
    // After the decoder took a sentence, at its time of receipt (UTC ms).
    void take(const DeviceState &state, Changes changes, qint64 now_ms);

    const TrackRecorder &recorder() const { return recorder_; }
    TrackStore &store() { return *store_; }
    qint64 live_session() const { return live_session_; }
    TrackWindow *window() const { return window_.made(); }
    // The points the window shows (the live recording unless a stored
    // session is open).
    const std::vector<TrackPoint> &shown_points() const;

    // "channel, address" of the device as a session names it.
    static QString device_text(const ConfigValues &config);

public slots:
    void open_window();
    void export_shown();
    void evaluate_log();
    void show_map();
    void new_drive();

private:
    void open_session(qint64 id, const QString &problem = QString());
    void show_live();
    void delete_session(qint64 id);
    void refresh_sessions();
    void window_closed();
    void prune();
    QWidget *dialog_parent();

    UserInteraction &interaction_;
    QWidget &main_window_;
    std::function<ConfigValues()> config_;
    std::function<void(const QString &)> debug_;

    TrackRecorder recorder_;
    TrackStore *store_ = nullptr;
    Bounds bounds_;
    QTimer *prune_timer_ = nullptr;
    QTimer *list_timer_ = nullptr;
    OnDemand<TrackWindow> window_;

    TrackSession::Source source_ = TrackSession::Source::Live;
    QString device_;
    qint64 live_session_ = 0;  // 0: begun at the next point

    // A stored session the window shows.
    qint64 shown_id_ = 0;
    std::vector<TrackPoint> shown_points_;

    bool exporting_ = false;  // an export is being written

    // A log read without a store: its points as memory keeps them.
    std::shared_ptr<LogTrack> evaluated_;

    // A log being read on a thread of the pool: whether to stop, how far it is.
    std::shared_ptr<std::atomic<bool>> evaluation_cancelled_;
    std::shared_ptr<std::atomic<int>> evaluation_percent_;
    QTimer *progress_timer_ = nullptr;
};
