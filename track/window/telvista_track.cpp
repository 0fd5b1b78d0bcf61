#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "app/window_placement.h"
#include "files/password.h"
#include "track/log_track.h"
#include "track/track_export.h"
#include "track/window/track_window.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

TrackWindow *telvista::create_track_window() { return new TrackWindow; }

// The window shows a track read from a log until it is closed; otherwise,
// and for the menu's export, the recording that runs now.
const std::vector<TrackPoint> &telvista::shown_track() const
{
    return evaluated_track ? evaluated_track->recorder.points() : track_recorder.points();
}

void telvista::open_track_window()
{
    track_window->set_config(config);
    if (!evaluated_track)
        track_window->show_live(&track_recorder.points());
    if (!track_window->isVisible()) {
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        track_window->move(side_window_position(desktop, geometry(), track_window->size()));
    }
    track_window->show();
    track_window->raise();
    track_window->activateWindow();
}

// Closed, the window goes back to the live recording; the log's track goes.
void telvista::track_window_closed()
{
    if (!evaluated_track)
        return;
    track_window->show_live(&track_recorder.points());
    evaluated_track.reset();
}

QWidget *telvista::track_dialog_parent()
{
    return track_window.shown() ? static_cast<QWidget *>(track_window.get()) : this;
}

// "Fahrt exportieren…": GPX, KML and CSV beside each other, each written in
// one step.
void telvista::export_track()
{
    const std::vector<TrackPoint> &points = shown_track();
    QWidget *const parent = track_dialog_parent();
    if (points.empty()) {
        interaction->message(QMessageBox::Information, tr("Fahrt exportieren"), tr("Keine Positionen aufgezeichnet"),
                             parent);
        return;
    }
    QString base = interaction->save_file_name(parent, tr("Fahrt exportieren"), QStringLiteral("fahrt.gpx"),
                                               tr("GPX, KML und CSV (*.gpx *.kml *.csv)"));
    if (base.isEmpty())
        return;
    for (const QLatin1String suffix : {QLatin1String(".gpx"), QLatin1String(".kml"), QLatin1String(".csv")}) {
        if (base.endsWith(suffix, Qt::CaseInsensitive)) {
            base.chop(suffix.size());
            break;
        }
    }
    const QStringList failed = write_track_exports(base, points, signal_thresholds(config));
    if (failed.isEmpty())
        return;
    interaction->message(QMessageBox::Warning, tr("Fahrt exportieren"),
                         tr("Fahrt konnte nicht exportiert werden:\n%1").arg(failed.join(QLatin1Char('\n'))), parent);
    debug_append(tr("Fahrt konnte nicht exportiert werden: %1").arg(failed.join(QStringLiteral(", "))));
}

// "Log-Datei auswerten…": the track of a receive log, shown in place of the
// live one.
void telvista::evaluate_log()
{
    const QString path = interaction->open_file_name(track_dialog_parent(), tr("Log-Datei auswerten"), QString(),
                                                     tr("Log-Dateien (*.txt *.log);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    if (evaluating_log)
        return;  // one log at a time; its track comes when it is read
    const QString name = QFileInfo(path).fileName();
    // A large log takes seconds to read: it is read on a thread of the pool,
    // and reception goes on meanwhile.
    struct Reading
    {
        std::shared_ptr<LogTrack> track;
        QString error;  // the log could not be opened
    };
    evaluating_log = true;
    debug_append(tr("Log-Datei %1 wird ausgewertet").arg(name));
    password::in_background(
        this,
        [path] {
            Reading reading;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                reading.error = file.errorString();
                return reading;
            }
            reading.track = std::make_shared<LogTrack>();
            read_log_track(file, *reading.track);
            return reading;
        },
        [this, path, name](const Reading &reading) {
            evaluating_log = false;
            if (!reading.track) {
                interaction->notify(QMessageBox::Warning, tr("Log-Datei auswerten"),
                                    tr("Log-Datei %1 kann nicht gelesen werden").arg(name), track_dialog_parent());
                debug_append(tr("Log-Datei %1 kann nicht gelesen werden: %2").arg(path, reading.error));
                return;
            }
            const QString problem = reading.track->problem();
            if (!problem.isEmpty())
                debug_append(tr("Log-Datei %1: %2").arg(name, problem));
            track_window->set_config(config);
            track_window->show_log(&reading.track->recorder.points(), name, problem);
            evaluated_track = reading.track;  // the window no longer shows the one before
            open_track_window();
        });
}

// "Karte": where the longest stretch without a network began.
void telvista::show_track_map()
{
    const std::vector<TrackPoint> &points = shown_track();
    const TrackSummary summary = summarize(points, config);
    if (summary.no_network_from < 0) {
        interaction->message(QMessageBox::Information, tr("Karte"), tr("Keine Strecke ohne Netz aufgezeichnet"),
                             track_dialog_parent());
        return;
    }
    const TrackPoint &start = points[std::size_t(summary.no_network_from)];
    interaction->open_url(map_url(start.latitude, start.longitude));
}
