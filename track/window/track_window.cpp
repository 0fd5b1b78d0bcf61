/*
 * The window that shows one recording: the chart, a summary, the list of stored sessions, and
 * buttons that only emit signals for the controller to handle. show_live, show_log and show_stored
 * each point it at a vector of points it does not own and call refresh(), which summarizes that
 * vector and hands it to the chart. While live and visible, a timer checks whether the recording
 * grew and refreshes only then. set_sessions and update_session fill the list, whose rows carry
 * the session id that chosen_session() reads back.
 */
#include "track/window/track_window.h"

#include "display/signal_levels.h"
#include "track/window/track_chart.h"
#include "ui_trackwindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Returned while no points are set, so the chart and the summary see an empty recording rather
// than a null pointer.
const std::vector<TrackPoint> kNoPoints;
} // namespace

TrackWindow::TrackWindow(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TrackWindow>())
{
    ui->setupUi(this);
    // The chart fills the placeholder area from the form, with no margins.
    auto *area = new QVBoxLayout(ui->track_chart_area);
    area->setContentsMargins(0, 0, 0, 0);
    chart_ = new TrackChart(ui->track_chart_area);
    chart_->setObjectName(QStringLiteral("track_chart"));
    area->addWidget(chart_);
    ui->track_problem->hide();
    // Under the summary, which is of the whole recording: what the chart
    // shows when zoomed.
    ui->track_range->hide();
    connect(chart_, &TrackChart::range_changed, this, [this](qint64 from_ms, qint64 to_ms, bool zoomed) {
        ui->track_range->setText(zoomed ? TrackChart::range_text(from_ms, to_ms) : QString());
        ui->track_range->setVisible(zoomed);
    });

    refresh_timer_ = new QTimer(this);
    refresh_timer_->setInterval(kRefreshMs);
    connect(refresh_timer_, &QTimer::timeout, this, &TrackWindow::refresh_if_grown);
    connect(ui->track_map, &QPushButton::clicked, this, &TrackWindow::map_requested);
    connect(ui->track_export, &QPushButton::clicked, this, &TrackWindow::export_requested);
    connect(ui->track_evaluate, &QPushButton::clicked, this, &TrackWindow::evaluate_requested);
    connect(ui->track_close, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->track_new, &QPushButton::clicked, this, &TrackWindow::new_session_requested);
    connect(ui->track_cancel, &QPushButton::clicked, this, &TrackWindow::cancel_requested);
    // Emits only for a row with a nonzero id; the Open button and activating a row share this.
    const auto request_chosen = [this] {
        if (const qint64 id = chosen_session())
            emit session_requested(id);
    };
    connect(ui->track_open, &QPushButton::clicked, this, request_chosen);
    connect(ui->track_sessions, &QTreeWidget::itemActivated, this, request_chosen);
    connect(ui->track_delete, &QPushButton::clicked, this, [this] {
        if (const qint64 id = chosen_session())
            emit delete_requested(id);
    });
    // Open and Delete are enabled only while a row is current.
    const auto chosen_changed = [this] {
        ui->track_open->setEnabled(chosen_session() != 0);
        ui->track_delete->setEnabled(chosen_session() != 0);
    };
    connect(ui->track_sessions, &QTreeWidget::currentItemChanged, this, chosen_changed);
    chosen_changed();
    // Starts with the progress bar hidden and an empty live view.
    show_progress(-1);
    show_live(nullptr);
}

TrackWindow::~TrackWindow() = default;

const std::vector<TrackPoint> &TrackWindow::points() const
{
    return points_ ? *points_ : kNoPoints;
}

void TrackWindow::show_live(const TrackRecorder &recorder)
{
    show_live(&recorder.points(), &recorder);
}

void TrackWindow::show_live(const std::vector<TrackPoint> *points, const TrackRecorder *recorder)
{
    // The recorder is kept only so that refresh() can read dropped() and made().
    recorder_ = recorder;
    live_ = true;
    stored_summary_.reset();
    points_ = points;
    setWindowTitle(tr("Fahrtaufzeichnung"));
    ui->track_source->setText(tr("Laufende Aufzeichnung"));
    ui->track_problem->clear();
    ui->track_problem->hide();
    // A hidden window does not start the timer; showEvent() starts it.
    if (isVisible())
        refresh_timer_->start();
    refresh();
}

void TrackWindow::show_log(const std::vector<TrackPoint> *points, const QString &log_name, const QString &problem)
{
    recorder_ = nullptr;
    live_ = false;
    stored_summary_.reset();
    // Log points do not grow, so there is nothing to poll.
    refresh_timer_->stop();
    points_ = points;
    setWindowTitle(tr("Fahrtaufzeichnung – %1").arg(log_name));
    ui->track_source->setText(tr("Aus der Log-Datei %1").arg(log_name));
    ui->track_problem->setText(problem);
    ui->track_problem->setVisible(!problem.isEmpty());
    refresh();
}

namespace {

QString local_time(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

// As the summary says a duration: "1:05:09".
QString duration_text(qint64 ms)
{
    // Negative durations clamp to zero. For example, 3909000 ms is 3909 s, which prints as
    // "1:05:09".
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

void TrackWindow::show_stored(const std::vector<TrackPoint> *points, const TrackSession &session,
                              const QString &problem, const std::optional<TrackSummary> &summary)
{
    recorder_ = nullptr;
    live_ = false;
    refresh_timer_->stop();
    points_ = points;
    // When a summary is given, refresh() uses it instead of summarizing only the loaded points;
    // nullopt summarizes the points.
    stored_summary_ = summary;
    const QString what = session.source == TrackSession::Source::Log
        ? tr("Aus der Log-Datei %1").arg(session.device)
        : tr("%1 vom %2 (%3)").arg(session_source_text(session.source), local_time(session.started_ms), session.device);
    setWindowTitle(tr("Fahrtaufzeichnung – %1").arg(what));
    ui->track_source->setText(what);
    ui->track_problem->setText(problem);
    ui->track_problem->setVisible(!problem.isEmpty());
    refresh();
}

namespace {

void fill_session_row(QTreeWidgetItem &item, const TrackSession &session, qint64 live)
{
    // The start shown is the first fix, or the session's start when it has no points.
    const qint64 begin = session.points > 0 ? session.first_ms : session.started_ms;
    QString start = local_time(begin);
    if (session.id == live)
        start += TrackWindow::tr(" (läuft)");
    item.setText(0, start);
    item.setText(1, duration_text(session.last_ms - session.first_ms));
    // Kilometres with two decimals, so 12345 m shows as "12.35 km".
    item.setText(2, QStringLiteral("%1 km").arg(session.distance_m / 1000.0, 0, 'f', 2));
    item.setText(3, QString::number(session.points));
    item.setText(4, session_source_text(session.source));
    item.setText(5, session.device);
    item.setData(0, Qt::UserRole, session.id);
}

} // namespace

void TrackWindow::set_sessions(const QList<TrackSession> &sessions, qint64 live, qint64 shown)
{
    // The current id is read before the list is cleared, and the row with the same id is chosen
    // again after the rebuild.
    const qint64 chosen = chosen_session();
    QTreeWidget *list = ui->track_sessions;
    list->clear();
    for (const TrackSession &session : sessions) {
        auto *item = new QTreeWidgetItem(list);
        fill_session_row(*item, session, live);
        if (session.id == shown && shown != 0) {
            QFont bold = item->font(0);
            bold.setBold(true);
            for (int column = 0; column < list->columnCount(); ++column)
                item->setFont(column, bold);
        }
        if (session.id == chosen)
            list->setCurrentItem(item);
    }
    for (int column = 0; column < list->columnCount(); ++column)
        list->resizeColumnToContents(column);
    ui->track_open->setEnabled(chosen_session() != 0);
    ui->track_delete->setEnabled(chosen_session() != 0);
}

// Only a row that is already listed is updated; any other session waits for set_sessions().
void TrackWindow::update_session(const TrackSession &session, qint64 live)
{
    QTreeWidget *list = ui->track_sessions;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toLongLong() == session.id) {
            fill_session_row(*item, session, live);
            return;
        }
    }
}

qint64 TrackWindow::chosen_session() const
{
    const QTreeWidgetItem *item = ui->track_sessions->currentItem();
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void TrackWindow::show_progress(int percent)
{
    // A negative value hides the progress bar and Cancel and enables Evaluate again. Values above
    // 100 are clamped.
    const bool running = percent >= 0;
    ui->track_progress->setVisible(running);
    ui->track_cancel->setVisible(running);
    ui->track_evaluate->setEnabled(!running);
    if (running)
        ui->track_progress->setValue(std::min(percent, 100));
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
    summary_ = stored_summary_ ? *stored_summary_ : summarize(shown, config_);
    // made() counts every point the recorder made, while shown.size() counts only the points it
    // still keeps.
    if (live_ && recorder_ && recorder_->dropped() > 0) {
        ui->track_problem->setText(tr("Die laufende Fahrt ist länger als 24 Stunden: Grafik und Zusammenfassung "
                                      "zeigen die letzten %1 Punkte, der Export und die gespeicherte Fahrt alle %2.")
                                       .arg(shown.size())
                                       .arg(recorder_->made()));
        ui->track_problem->show();
    }
    ui->track_summary->setText(summary_text(summary_).trimmed());
    ui->track_map->setEnabled(summary_.no_network_from >= 0);
    // Saved so that refresh_if_grown() can tell whether anything changed.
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

// Esc closes the window, as it does a dialog.
void TrackWindow::keyPressEvent(QKeyEvent *event)
{
    // Also the platform's Close key sequence.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrackWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Refreshed on show to catch points that arrived while hidden, then polled by the timer.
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
    // Emitted only when the close was accepted, so the controller returns to the live view only
    // for a window that really closed.
    if (event->isAccepted())
        emit closed();
}
