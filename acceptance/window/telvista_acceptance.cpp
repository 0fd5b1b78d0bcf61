/*
 * The main window's side of the acceptance test. A check of the device state decides whether the
 * test may start; if it passes, the device is asked for its mounting orientation, and its answer
 * triggers a snapshot of the shown state. That snapshot becomes the report in the acceptance
 * window, which is placed beside the main window. collect_acceptance_data stops ac_timer before
 * anything else, and saving writes the window's text in columns in a single replace step.
 */
#include "app/window/telvista.h"

#include "acceptance/acceptance.h"
#include "acceptance/window/acceptance_window.h"
#include "app/window/interaction.h"
#include "app/window_placement.h"
#include "control/dead_reckoning.h"
#include "control/window/gyro_controller.h"
#include "files/replace_file.h"
#include "link/device_link.h"
#include "status/device_state.h"
#include "ui_telvista.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {
// 20000 ms, so 20 seconds, handed on with ac_start as the wait for the orientation answer.
constexpr int kAnswerWaitMs = 20000;
const QString kTitle = QStringLiteral("Abnahmetest");
} // namespace

// "Abnahmetest durchführen": refused while connection, data link, signal or
// GPS are not good enough; otherwise the device is asked for its mounting
// position, and its answer brings the report.
void telvista::check_acceptance_test()
{
    AcceptanceStart start;
    // This counts as connected only when the input channel is "tcp" and the command path is open;
    // with udp or serial input it stays false even with an open path.
    start.tcp_connected = link->config().data_input == QLatin1String("tcp") && link->command_path_open();
    start.mode = state->network.mode;
    start.signal = state->signal.shown;
    start.satellites = state->gps.satellites_shown;
    start.latitude = state->gps.latitude_shown;
    // The lowest signal accepted comes from config.ac_signal, the same value the PDF states as its
    // limit.
    start.min_signal = config.ac_signal;
    const QString refusal = acceptance_refusal(start);
    // An empty refusal means every condition is met; otherwise the text is shown and the device is
    // asked nothing.
    if (!refusal.isEmpty()) {
        interaction->message(QMessageBox::Information, kTitle, refusal, this);
        return;
    }
    emit ac_start(kAnswerWaitMs);
    // Both orientation values are joined with a comma, so "a" and "b" give "a,b", the form
    // collect_acceptance_data expects.
    gyro->ask_orientation_for([this](const QString &calibrated, const QString &actual) {
        collect_acceptance_data(calibrated + QLatin1Char(',') + actual);
    });
}

// No answer in time. A late answer still brings the report.
void telvista::ac_abort()
{
    interaction->notify(QMessageBox::Information, kTitle,
                        tr("Der Abnahmetest kann nicht durchgeführt werden\nKeine Verbindung zum Vantabox vorhanden."),
                        this);
}

// The orientation answer is in ("calibrated,actual"): the snapshot of the
// device state, as the window shows it.
void telvista::collect_acceptance_data(const QString &orientation)
{
    // Stopped first so the wait does not run out after the answer has come.
    ac_timer->stop();
    AcceptanceData data;
    data.date = acceptance_date(QDateTime::currentDateTime());
    data.signal = state->signal.shown;
    data.mode = state->network.mode;
    data.connection = state->network.connection_shown;
    data.ipsec = state->modem.ipsec;
    data.mip_status = state->modem.mobile_ip_status;
    data.mip_device = state->modem.mobile_ip_device;
    // Raw values pass through shown_count, shown_percent and shown_voltage to become the text the
    // window shows; calibration slots 0, 1 and 2 give ticks, gyro and gyro bias.
    data.satellites = shown_count(state->gps.satellites_shown);
    data.gps_lat = state->gps.latitude_shown;
    data.gps_lon = state->gps.longitude_shown;
    data.orientation = orientation;
    data.ticks = shown_percent(dead_reckoning->calibration(0));
    data.gyro = shown_percent(dead_reckoning->calibration(1));
    data.bias_gyro = shown_percent(dead_reckoning->calibration(2));
    data.sensor = dead_reckoning->sensor_text();
    data.wlan_ssid = state->wlan.ssid;
    data.wlan_status = state->wlan.status;
    data.voltage = shown_voltage(state->modem.voltage);
    build_acceptance_report(data);
}

void telvista::build_acceptance_report(const AcceptanceData &data)
{
    // The dead-reckoning and voltage limits are passed in the same pair as the PDF gets, so the
    // text and the PDF are judged alike.
    ac_window->set_report(acceptance_report(data, config.device_ip, dead_reckoning->ekf_enabled(),
                                            {config.ac_dr, config.ac_voltage}));
    show_acceptance_window();
}

void telvista::show_acceptance_window()
{
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // The position is computed against the primary screen's available area; raise and
    // activateWindow then bring a window that is already open to the front.
    ac_window->move(side_window_position(desktop, geometry(), ac_window->size()));
    ac_window->show();
    ac_window->raise();
    ac_window->activateWindow();
}

void telvista::save_ac_content()
{
    // The saved text is acceptance_columns of the window's report, the same column layout the
    // window shows.
    const QString name = interaction->save_file_name(ac_window.get(), tr("Inhalt speichern"),
                                                     QStringLiteral("abnahme.txt"), tr("Text (*.txt)"));
    // In one step: a failing write leaves a file of the same name whole.
    if (!replace_file(name, acceptance_columns(ac_window->report()))) {
        interaction->message(QMessageBox::Information, tr("Abnahmeprotokoll"), tr("Keine Datei erstellt"), ac_window.get());
        debug_append(tr("Inhalt wurde nicht gespeichert"));
    }
}

// Created without a parent, so it is a top-level window of its own rather than a child of the main
// window.
AcceptanceWindow *telvista::create_ac_window() { return new AcceptanceWindow; }
