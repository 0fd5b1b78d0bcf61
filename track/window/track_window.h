#pragma once

#include "files/config_values.h"
#include "track/track_summary.h"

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
// recording that runs now or one made from a receive log. The buttons ask
// the main window to act.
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
    void show_live(const std::vector<TrackPoint> *points);
    void show_log(const std::vector<TrackPoint> *points, const QString &log_name, const QString &problem);
    void set_config(const ConfigValues &config);
    // The summary and the chart anew, from the points as they are now.
    void refresh();

    bool live() const { return live_; }
    const std::vector<TrackPoint> &points() const;
    const TrackSummary &summary() const { return summary_; }
    TrackChart *chart() const { return chart_; }

signals:
    void map_requested();
    void export_requested();
    void evaluate_requested();
    void closed();

protected:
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
};
