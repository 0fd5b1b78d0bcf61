#include "track/window/track_window.h"

#include "display/signal_levels.h"
#include "track/window/track_chart.h"
#include "ui_trackwindow.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const std::vector<TrackPoint> kNoPoints;
} // namespace

TrackWindow::TrackWindow(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TrackWindow>())
{
    ui->setupUi(this);
    auto *area = new QVBoxLayout(ui->track_chart_area);
    area->setContentsMargins(0, 0, 0, 0);
    chart_ = new TrackChart(ui->track_chart_area);
    chart_->setObjectName(QStringLiteral("track_chart"));
    area->addWidget(chart_);
    ui->track_problem->hide();

    refresh_timer_ = new QTimer(this);
    refresh_timer_->setInterval(kRefreshMs);
    connect(refresh_timer_, &QTimer::timeout, this, &TrackWindow::refresh_if_grown);
    connect(ui->track_map, &QPushButton::clicked, this, &TrackWindow::map_requested);
    connect(ui->track_export, &QPushButton::clicked, this, &TrackWindow::export_requested);
    connect(ui->track_evaluate, &QPushButton::clicked, this, &TrackWindow::evaluate_requested);
    connect(ui->track_close, &QPushButton::clicked, this, &QWidget::close);
    show_live(nullptr);
}

TrackWindow::~TrackWindow() = default;

const std::vector<TrackPoint> &TrackWindow::points() const
{
    return points_ ? *points_ : kNoPoints;
}

void TrackWindow::show_live(const std::vector<TrackPoint> *points)
{
    live_ = true;
    points_ = points;
    setWindowTitle(tr("Fahrtaufzeichnung"));
    ui->track_source->setText(tr("Laufende Aufzeichnung"));
    ui->track_problem->clear();
    ui->track_problem->hide();
    if (isVisible())
        refresh_timer_->start();
    refresh();
}

void TrackWindow::show_log(const std::vector<TrackPoint> *points, const QString &log_name, const QString &problem)
{
    live_ = false;
    refresh_timer_->stop();
    points_ = points;
    setWindowTitle(tr("Fahrtaufzeichnung – %1").arg(log_name));
    ui->track_source->setText(tr("Aus der Log-Datei %1").arg(log_name));
    ui->track_problem->setText(problem);
    ui->track_problem->setVisible(!problem.isEmpty());
    refresh();
}

void TrackWindow::set_config(const ConfigValues &config)
{
    config_ = config;
    chart_->set_thresholds(signal_thresholds(config));
    refresh();
}

void TrackWindow::refresh()
{
    const std::vector<TrackPoint> &shown = points();
    summary_ = summarize(shown, config_);
    ui->track_summary->setText(summary_text(summary_, shown).trimmed());
    ui->track_map->setEnabled(summary_.no_network_from >= 0);
    shown_count_ = shown.size();
    shown_last_ms_ = shown.empty() ? 0 : shown.back().time_ms;
    chart_->set_points(&shown);
}

// The recording only grows at its end (and loses its oldest hour when full),
// so its size and last time say whether anything changed.
void TrackWindow::refresh_if_grown()
{
    const std::vector<TrackPoint> &shown = points();
    if (shown.size() != shown_count_ || (!shown.empty() && shown.back().time_ms != shown_last_ms_))
        refresh();
}

void TrackWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (live_) {
        refresh();
        refresh_timer_->start();
    }
}

void TrackWindow::hideEvent(QHideEvent *event)
{
    refresh_timer_->stop();
    QWidget::hideEvent(event);
}

void TrackWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
