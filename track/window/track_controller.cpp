/*
 * Connects the device's fixes to the drive store and to the recording window. Each fix goes
 * through take() to the recorder, whose sink begins a store session at the first point after
 * begin_session() and adds every point to it. The window is made on demand; once made, its signals
 * reach this controller, which switches what it shows between the live recorder, a stored session
 * loaded into shown_points_, and a log read without a store, kept in evaluated_. Export and log
 * evaluation run on a pool thread with a store connection of their own and report back on this
 * object's thread. Timers prune the store hourly, update the running session's row every second
 * and show how far a log is read.
 */
#include "track/window/track_controller.h"

#include "app/window/interaction.h"
#include "app/window_placement.h"
#include "display/signal_levels.h"
#include "app/background.h"
#include "status/map_url.h"
#include "track/log_track.h"
#include "track/track_export.h"
#include "track/window/track_window.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

// A log's points go to the store in transactions of this many.
constexpr int kLogPointsPerTransaction = 2000;
// How often the window shows how far a log is read.
constexpr int kProgressMs = 100;

} // namespace

// The channel is compared in lower case, so "TCP" and "tcp" both give "TCP, <address>:<port>", for
// example with port 4001. Any other value, the empty one included, falls through to the last line,
// which names no channel.
QString TrackController::device_text(const ConfigValues &config)
{
    const QString input = config.data_input.toLower();
    if (input == QLatin1String("tcp"))
        return QStringLiteral("TCP, %1:%2").arg(config.device_ip).arg(config.tcp_port);
    if (input == QLatin1String("serial"))
        return QStringLiteral("Seriell, %1").arg(config.serial_port);
    if (input == QLatin1String("udp"))
        return QStringLiteral("UDP, %1, Port %2").arg(config.device_ip).arg(config.udp_port);
    return QStringLiteral("kein Kanal, %1").arg(config.device_ip);
}

TrackController::TrackController(UserInteraction &interaction, QWidget &main_window,
                                 std::function<ConfigValues()> config, std::function<void(const QString &)> debug,
                                 QObject *parent)
    : QObject(parent), interaction_(interaction), main_window_(main_window), config_(std::move(config)),
      debug_(std::move(debug)), window_([] { return new TrackWindow; })
{
    // Parented to the controller, so the store is deleted with it.
    store_ = new TrackStore(this);
    connect(store_, &TrackStore::failed, this, [this](const QString &problem) {
        // Said once; reception goes on, the window keeps the live recording.
        debug_(tr("Fahrtaufzeichnung: %1").arg(problem));
        interaction_.notify(QMessageBox::Warning, tr("Fahrtaufzeichnung"),
                            tr("Fahrten werden nicht gespeichert.\n%1").arg(problem), &main_window_);
        // The sink begins a session at the next point only while the store still reports itself
        // open.
        live_session_ = 0;
    });
    // The sink sees every point the recorder makes. While the store is closed the point is not
    // written at all. The session is begun at the first point after begin_session() or after the
    // running session was deleted, so a connection that never yields a fix leaves no empty session
    // behind. The list is refreshed then so that the new row appears.
    recorder_.set_sink([this](const TrackPoint &point) {
        if (!store_->is_open())
            return;
        if (live_session_ == 0) {
            live_session_ = store_->begin_session(source_, device_, QDateTime::currentMSecsSinceEpoch());
            if (window_.shown())
                refresh_sessions();
        }
        store_->add(live_session_, point);
    });
    // The pool thread cannot touch the window, so it only writes an atomic percentage; this timer
    // reads it every 100 ms. It runs from the start of evaluate_log() to its result handler.
    progress_timer_ = new QTimer(this);
    progress_timer_->setInterval(kProgressMs);
    connect(progress_timer_, &QTimer::timeout, this, [this] {
        if (evaluation_percent_ && window_.made())
            window_->show_progress(*evaluation_percent_);
    });
    // The running session's row grows with it while the window is open.
    list_timer_ = new QTimer(this);
    list_timer_->setInterval(kListRefreshMs);
    // The timer stops itself at the first tick after the window was hidden; open_window() starts
    // it again.
    connect(list_timer_, &QTimer::timeout, this, [this] {
        if (!window_.shown()) {
            list_timer_->stop();
            return;
        }
        if (live_session_ && store_->is_open())
            window_->update_session(store_->session(live_session_), live_session_);
    });
    // Started only in open_store(), once the store has opened.
    prune_timer_ = new QTimer(this);
    prune_timer_->setInterval(kPruneMs);
    connect(prune_timer_, &QTimer::timeout, this, &TrackController::prune);

    // Runs once, when the window is first made, so that each signal gets exactly one connection.
    window_.when_made([this](TrackWindow *window) {
        connect(window, &TrackWindow::map_requested, this, &TrackController::show_map);
        connect(window, &TrackWindow::export_requested, this, &TrackController::export_shown);
        connect(window, &TrackWindow::evaluate_requested, this, &TrackController::evaluate_log);
        connect(window, &TrackWindow::closed, this, &TrackController::window_closed);
        connect(window, &TrackWindow::new_session_requested, this, &TrackController::new_drive);
        connect(window, &TrackWindow::session_requested, this, [this](qint64 id) { open_session(id); });
        connect(window, &TrackWindow::delete_requested, this, &TrackController::delete_session);
        // Cancelling only sets the shared flag. The pool thread sees it at its next progress
        // callback, and the result handler does the rest.
        connect(window, &TrackWindow::cancel_requested, this, [this] {
            if (evaluation_cancelled_)
                *evaluation_cancelled_ = true;
        });
    });
}

TrackController::~TrackController()
{
    // The pool thread holds its own reference to the flag, so setting it here still asks a running
    // log read to stop after the controller is gone.
    if (evaluation_cancelled_)
        *evaluation_cancelled_ = true;
    window_.reset();
}

void TrackController::open_store(const QString &path, const Bounds &bounds)
{
    // The bounds are kept even when the store fails to open. In that case nothing is pruned and
    // the hourly timer is never started.
    bounds_ = bounds;
    if (!store_->open(path))
        return;
    prune();
    prune_timer_->start();
}

void TrackController::prune()
{
    // Along with the bounds, the running session's id is passed. Sizes are reported in MB, for
    // example 524288000 bytes as 500.
    const int removed =
        store_->prune(QDateTime::currentMSecsSinceEpoch(), bounds_.max_days, bounds_.max_bytes, live_session_);
    if (removed > 0) {
        debug_(tr("Fahrtenspeicher: %1 alte Fahrten gelöscht (älter als %2 Tage oder über %3 MB)")
                   .arg(removed)
                   .arg(bounds_.max_days)
                   .arg(bounds_.max_bytes / (1024 * 1024)));
        if (window_.shown())
            refresh_sessions();
    }
}

void TrackController::begin_session(TrackSession::Source source, const QString &device)
{
    // Points still pending for the ending session are flushed before its id is dropped. Resetting
    // the id makes the next point begin a new session, and the live window is redrawn from the
    // cleared recorder.
    store_->flush();
    source_ = source;
    device_ = device;
    live_session_ = 0;
    recorder_.clear();
    if (window_.made() && window_->live())
        window_->refresh();
    if (window_.shown())
        refresh_sessions();
}

void TrackController::take(const DeviceState &state, Changes changes, qint64 now_ms)
{
    recorder_.take(state, changes, now_ms);
}

const std::vector<TrackPoint> &TrackController::shown_points() const
{
    // Precedence is an evaluated log first, then an open stored session, then the live recorder.
    // The reference stays valid until the next switch.
    if (evaluated_)
        return evaluated_->recorder.points();
    return shown_id_ ? shown_points_ : recorder_.points();
}

QWidget *TrackController::dialog_parent()
{
    return window_.shown() ? static_cast<QWidget *>(window_.get()) : &main_window_;
}

void TrackController::refresh_sessions()
{
    // Passing both ids lets the window mark the running row and bold the shown one.
    window_->set_sessions(store_->sessions(), live_session_, shown_id_);
}

void TrackController::open_window()
{
    // The config is set first so that the summary uses the current thresholds.
    window_->set_config(config_());
    if (!shown_id_)
        window_->show_live(recorder_);
    refresh_sessions();
    // Only a hidden window is placed beside the main window, so one the user already moved stays
    // where it is.
    if (!window_->isVisible()) {
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        window_->move(side_window_position(desktop, main_window_.geometry(), window_->size()));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    list_timer_->start();
}

void TrackController::show_live()
{
    // Frees the loaded session's points and drops the log's points. The window is touched only if
    // it has been made.
    shown_id_ = 0;
    shown_points_ = {};
    evaluated_.reset();
    if (window_.made()) {
        window_->show_live(recorder_);
        if (window_.shown())
            refresh_sessions();
    }
}

// Closed, the window goes back to the live recording.
void TrackController::window_closed()
{
    if (shown_id_ || evaluated_)
        show_live();
}

// A stored session: the chart takes its last day, the summary all of it.
void TrackController::open_session(qint64 id, const QString &problem_before)
{
    // The running session is shown from the recorder, which holds its newest points, rather than
    // loaded from the store.
    if (id == live_session_) {
        show_live();
        return;
    }
    const TrackSession session = store_->session(id);
    // An id of 0 comes back for a session the store does not have.
    if (session.id == 0)
        return;
    // At most kMaxPoints are loaded, the newest of the session.
    shown_points_ = store_->load(id, qint64(TrackRecorder::kMaxPoints));
    shown_id_ = id;
    evaluated_.reset();
    std::optional<TrackSummary> whole;
    QString problem = problem_before;
    // When the session holds more points than were loaded, every point is streamed through a
    // summarizer so that the summary covers the whole drive. The note is then appended on its own
    // line after any problem passed in.
    if (session.points > qint64(shown_points_.size())) {
        TrackSummarizer summarizer(signal_thresholds(config_()));
        store_->read(id, [&summarizer](const TrackPoint &point) {
            summarizer.add(point);
            return true;
        });
        whole = summarizer.result();
        if (!problem.isEmpty())
            problem += QLatin1Char('\n');
        problem += tr("Die Grafik zeigt die letzten 24 Stunden; Zusammenfassung und Export umfassen die ganze Fahrt.");
    }
    window_->set_config(config_());
    window_->show_stored(&shown_points_, session, problem, whole);
    refresh_sessions();
}

void TrackController::delete_session(qint64 id)
{
    const TrackSession session = store_->session(id);
    if (session.id == 0)
        return;
    QMessageBox ask(QMessageBox::Question, tr("Fahrt löschen"),
                    tr("Die Fahrt vom %1 (%2, %3 Punkte) löschen?")
                        .arg(QDateTime::fromMSecsSinceEpoch(session.points ? session.first_ms : session.started_ms)
                                 .toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                             session.device)
                        .arg(session.points),
                    QMessageBox::Yes | QMessageBox::No, dialog_parent());
    ask.setDefaultButton(QMessageBox::No);
    // Plain text keeps a device name from being read as markup.
    ask.setTextFormat(Qt::PlainText);
    if (interaction_.run_modal(ask) != QMessageBox::Yes)
        return;
    // If removal fails, nothing changes and the list stays as it is.
    if (!store_->remove(id))
        return;
    if (id == live_session_) {
        // The drive goes on: what comes from now is a session of its own.
        live_session_ = 0;
        recorder_.clear();
    }
    // An id of 0 means the window shows the live recording, which is redrawn here after a possible
    // clear.
    if (id == shown_id_ || shown_id_ == 0)
        show_live();
    refresh_sessions();
}

// "Neue Fahrt": the running session ends here.
void TrackController::new_drive()
{
    // The new session keeps the current source and device.
    begin_session(source_, device_);
    show_live();
}

// "Fahrt exportieren…": every format beside each other, each written as
// the session is read.
void TrackController::export_shown()
{
    // exporting_ is set just before the thread starts and cleared in its result handler.
    if (exporting_)
        return;  // one export at a time
    QWidget *const parent = dialog_parent();
    // Exports the stored session on screen if there is one, otherwise the running session.
    const qint64 id = shown_id_ ? shown_id_ : live_session_;
    // Refuses only when memory holds no points and the store has none for the id either.
    if (shown_points().empty() && !(id && store_->is_open() && store_->session(id).points > 0)) {
        interaction_.message(QMessageBox::Information, tr("Fahrt exportieren"), tr("Keine Positionen aufgezeichnet"),
                             parent);
        return;
    }
    QStringList patterns, names;
    for (const TrackFormat &format : kTrackFormats) {
        patterns << QStringLiteral("*.") + QLatin1String(format.suffix);
        names << QLatin1String(format.name);
    }
    const QString filter = tr("%1 (%2)").arg(names.join(QStringLiteral(", ")), patterns.join(QLatin1Char(' ')));
    QString base = interaction_.save_file_name(parent, tr("Fahrt exportieren"), QStringLiteral("fahrt.gpx"), filter);
    if (base.isEmpty())
        return;
    // A name ending in a suffix that track_format_of() recognises loses it, together with the dot.
    // For example "fahrt.gpx" becomes the base "fahrt", and each format appends its own suffix.
    if (const TrackFormat *format = track_format_of(base))
        base.chop(qsizetype(qstrlen(format->suffix)) + 1);

    // Written on a thread of the pool, so that reception goes on while a
    // long drive is exported: from the store through a connection of its
    // own (the live session's last points written first, memory keeps only
    // its last day), or from memory when there is no store.
    const SignalThresholds thresholds = signal_thresholds(config_());
    QString store_path;
    std::shared_ptr<const std::vector<TrackPoint>> copy;
    // The store is used only if the flush succeeds, so the thread's own connection sees every
    // point written so far. Otherwise the thread gets a copy of the shown points, which it owns
    // through the shared pointer.
    if (id && store_->is_open() && store_->flush())
        store_path = store_->path();
    else
        copy = std::make_shared<const std::vector<TrackPoint>>(shown_points());
    struct Written
    {
        QStringList written, failed;
    };
    exporting_ = true;
    run_in_background(
        this,
        [base, thresholds, store_path, id, copy] {
            Written result;
            std::vector<std::pair<QString, std::unique_ptr<TrackWriter>>> writers;
            for (const TrackFormat &format : kTrackFormats) {
                const QString path = base + QLatin1Char('.') + QLatin1String(format.suffix);
                // A file that cannot be opened is listed as failed, while the other formats are
                // still written.
                if (std::unique_ptr<TrackWriter> writer = open_track_writer(format, path, thresholds))
                    writers.emplace_back(path, std::move(writer));
                else
                    result.failed << path;
            }
            const auto add = [&writers](const TrackPoint &point) {
                for (auto &writer : writers)
                    writer.second->add(point);
                return true;
            };
            bool read = true;
            if (copy) {
                for (const TrackPoint &point : *copy)
                    add(point);
            } else {
                // A store without a parent, used by this thread alone.
                TrackStore store(nullptr, false);
                read = store.open(store_path) && store.read(id, add);
            }
            for (auto &[path, writer] : writers) {
                // If the read failed, every file counts as failed and its writer is never
                // finished.
                if (read && writer->finish())
                    result.written << path;
                else
                    result.failed << path;
            }
            return result;
        },
        [this](const Written &result) {
            // Runs on the controller's thread. The flag is cleared first, so a new export can
            // start even while the message is still open.
            exporting_ = false;
            QWidget *const parent = dialog_parent();
            if (result.failed.isEmpty()) {
                interaction_.notify(QMessageBox::Information, tr("Fahrt exportieren"),
                                    tr("Fahrt exportiert:\n%1").arg(result.written.join(QLatin1Char('\n'))), parent);
                return;
            }
            interaction_.notify(QMessageBox::Warning, tr("Fahrt exportieren"),
                                tr("Fahrt konnte nicht exportiert werden:\n%1").arg(result.failed.join(QLatin1Char('\n'))),
                                parent);
            debug_(tr("Fahrt konnte nicht exportiert werden: %1").arg(result.failed.join(QStringLiteral(", "))));
        });
}

// "Log-Datei auswerten…": the log becomes a session of its own, read on a
// thread of the pool while reception goes on; the window shows its progress
// and can stop it.
void TrackController::evaluate_log()
{
    const QString path = interaction_.open_file_name(dialog_parent(), tr("Log-Datei auswerten"), QString(),
                                                      tr("Log-Dateien (*.txt *.log);;Alle Dateien (*)"));
    // evaluation_cancelled_ is non-null exactly while a log is being read, so a second request is
    // dropped after the file was chosen.
    if (path.isEmpty() || evaluation_cancelled_)
        return;  // one log at a time
    const QString name = QFileInfo(path).fileName();
    {
        // What cannot be read is said at once, without a window for its progress.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            interaction_.notify(QMessageBox::Warning, tr("Log-Datei auswerten"),
                                tr("Log-Datei %1 kann nicht gelesen werden").arg(name), dialog_parent());
            debug_(tr("Log-Datei %1 kann nicht gelesen werden: %2").arg(path, file.errorString()));
            return;
        }
    }
    struct Reading
    {
        QString error;  // the log could not be opened
        qint64 session = 0;
        std::shared_ptr<LogTrack> track;  // its points in memory when there is no store
        QString problem;
    };
    // The controller and the thread share these, so the cancel button and the progress timer can
    // reach the running read.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto percent_done = std::make_shared<std::atomic<int>>(0);
    evaluation_cancelled_ = cancelled;
    evaluation_percent_ = percent_done;
    progress_timer_->start();
    // An empty path means the thread writes no session and the points stay in memory.
    const QString store_path = store_->is_open() ? store_->path() : QString();
    debug_(tr("Log-Datei %1 wird ausgewertet").arg(name));
    window_->show_progress(0);
    if (!window_->isVisible())
        open_window();
    run_in_background(
        this,
        [path, name, store_path, cancelled, percent_done] {
            Reading reading;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                reading.error = file.errorString();
                return reading;
            }
            reading.track = std::make_shared<LogTrack>();
            LogTrack &track = *reading.track;
            // The store of this thread, a connection of its own.
            std::unique_ptr<TrackStore> store;
            if (!store_path.isEmpty()) {
                store = std::make_unique<TrackStore>(nullptr, false);
                // A session is begun only if the thread's own connection opens; otherwise session
                // stays 0.
                if (store->open(store_path))
                    reading.session =
                        store->begin_session(TrackSession::Source::Log, name, QDateTime::currentMSecsSinceEpoch());
            }
            int waiting = 0;  // points not yet in a transaction
            if (reading.session) {
                // With a session, points go only to the store and are not kept in memory. A flush
                // after every 2000 points keeps each transaction to that many.
                track.recorder.keep_points(false);
                track.recorder.set_sink([&](const TrackPoint &point) {
                    store->add(reading.session, point);
                    if (++waiting == kLogPointsPerTransaction) {
                        waiting = 0;
                        store->flush();
                    }
                });
            }
            // The size is at least 1, so an empty file cannot divide by zero; for example 250000
            // of 1000000 bytes read gives 25. Returning false stops the read once cancelled.
            const qint64 size = std::max<qint64>(1, file.size());
            read_log_track(file, track, {}, QTimeZone::systemTimeZone(), [&](qint64 done) {
                *percent_done = int(done * 100 / size);
                return !*cancelled;
            });
            if (store) {
                store->flush();
                if (!store->problem().isEmpty())
                    reading.problem = store->problem();
                // A cancelled read deletes the partial session it had begun.
                if (track.cancelled && reading.session)
                    store->remove(reading.session);
            }
            // The sink refers to this thread's store, which goes now.
            track.recorder.set_sink({});
            return reading;
        },
        [this, path, name](const Reading &reading) {
            // Clearing the shared state here allows the next log to be read.
            evaluation_cancelled_.reset();
            evaluation_percent_.reset();
            progress_timer_->stop();
            window_->show_progress(-1);
            if (!reading.error.isEmpty()) {
                interaction_.notify(QMessageBox::Warning, tr("Log-Datei auswerten"),
                                    tr("Log-Datei %1 kann nicht gelesen werden").arg(name), dialog_parent());
                debug_(tr("Log-Datei %1 kann nicht gelesen werden: %2").arg(path, reading.error));
                return;
            }
            if (reading.track->cancelled) {
                debug_(tr("Auswertung der Log-Datei %1 abgebrochen").arg(name));
                // The list is refreshed so that it matches the store after the partial session was
                // removed.
                refresh_sessions();
                return;
            }
            QString problem = reading.track->problem();
            if (!reading.problem.isEmpty())
                problem = problem.isEmpty() ? reading.problem : problem + QStringLiteral(", ") + reading.problem;
            if (!problem.isEmpty())
                debug_(tr("Log-Datei %1: %2").arg(name, problem));
            // Only a session written without a store problem is opened from the store. Otherwise
            // the recorder's points are shown, and evaluated_ keeps them alive while the window
            // points into them.
            if (reading.session && reading.problem.isEmpty()) {
                open_session(reading.session, problem);
            } else {
                // No store: the log's points as memory keeps them.
                shown_id_ = 0;
                window_->set_config(config_());
                window_->show_log(&reading.track->recorder.points(), name, problem);
                evaluated_ = reading.track;
            }
            open_window();
        });
}

// "Karte": where the longest stretch without a network began.
void TrackController::show_map()
{
    // A made window supplies the summary of what it shows, which for a stored session covers the
    // whole drive. A negative no_network_from means there was no stretch without a network.
    const TrackSummary summary = window_.made() ? window_->summary() : summarize(shown_points(), config_());
    if (summary.no_network_from < 0) {
        interaction_.message(QMessageBox::Information, tr("Karte"), tr("Keine Strecke ohne Netz aufgezeichnet"),
                             dialog_parent());
        return;
    }
    const TrackPoint &start = summary.no_network_start;
    interaction_.open_url(map_url(start.latitude, start.longitude));
}
