#pragma once

#include "files/config_values.h"
#include "track/track_recorder.h"
#include "track/track_store.h"
#include "track/track_summary.h"

#include <optional>

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QTimer;
class TrackChart;

namespace Ui {
class TrackWindow;
}

// "Fahrtaufzeichnung": the chart of a drive and its summary, either the
// recording that runs now or a stored session (an earlier drive, a demo, an
// evaluated log), with the list of stored sessions beneath. The buttons ask
// the drive recording's controller to act.
class TrackWindow : public QWidget
{
    Q_OBJECT

public:
    // While a live recording is shown, the window looks at most this often
    // whether it grew.
    static constexpr int kRefreshMs = 1000;

    explicit TrackWindow(QWidget *parent = nullptr);
    ~TrackWindow() override;

    // The points stay the caller's; they must outlive the window or the
    // next call. A live recording is redrawn while it grows.
    void show_live(const std::vector<TrackPoint> *points, const TrackRecorder *recorder = nullptr);
    // The recording that runs now: memory keeps its last day, which the
    // window says when it is less than the whole drive.
    void show_live(const TrackRecorder &recorder);
    void show_log(const std::vector<TrackPoint> *points, const QString &log_name, const QString &problem);
    // A stored session: `points` are what the chart shows (the last day of
    // a longer one), `summary` is of all its points.
    void show_stored(const std::vector<TrackPoint> *points, const TrackSession &session, const QString &problem,
                     const std::optional<TrackSummary> &summary);
    // The stored sessions, newest first; `live` is the one recorded now,
    // `shown` the one shown (0: the live recording).
    void set_sessions(const QList<TrackSession> &sessions, qint64 live, qint64 shown);
    // The figures of one listed session anew (the running one grows).
    void update_session(const TrackSession &session, qint64 live);
    // The session chosen in the list; 0 when none is.
    qint64 chosen_session() const;
    // A log being read: the share done (0..100); -1 hides the progress.
    void show_progress(int percent);
    void set_config(const ConfigValues &config);
    // The summary and the chart anew, from the points as they are now.
    void refresh();

    bool live() const { return live_; }
    const std::vector<TrackPoint> &points() const;
    const TrackSummary &summary() const { return summary_; }
    TrackChart *chart() const { return chart_; }

signals:
    void session_requested(qint64 id);
    void new_session_requested();
    void delete_requested(qint64 id);
    void cancel_requested();
    void map_requested();
    void export_requested();
    void evaluate_requested();
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh_if_grown();

    std::unique_ptr<Ui::TrackWindow> ui;
    TrackChart *chart_ = nullptr;
    QTimer *refresh_timer_ = nullptr;
    const std::vector<TrackPoint> *points_ = nullptr;
    ConfigValues config_;
    TrackSummary summary_;
    bool live_ = true;
    // What the summary and the chart were made from.
    std::size_t shown_count_ = 0;
    qint64 shown_last_ms_ = 0;
    std::optional<TrackSummary> stored_summary_;
    const TrackRecorder *recorder_ = nullptr;  // of the live recording, when shown  // of a stored session longer than its shown points
};
