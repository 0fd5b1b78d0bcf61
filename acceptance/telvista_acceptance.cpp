#include "app/telvista.h"

#include "acceptance/acceptance.h"
#include "acceptance/acceptance_window.h"
#include "app/interaction.h"
#include "app/window_placement.h"
#include "control/dead_reckoning.h"
#include "files/replace_file.h"
#include "link/device_link.h"
#include "status/device_state.h"
#include "ui_telvista.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kAnswerWaitMs = 20000;
const QString kTitle = QStringLiteral("Abnahmetest");
} // namespace

// "Abnahmetest durchführen": refused while connection, data link, signal or
// GPS are not good enough; otherwise the device is asked for its mounting
// position, and its answer brings the report.
void telvista::check_acceptance_test()
{
    show_held_values();  // what the window shows, whether or not a read is done
    AcceptanceStart start;
    start.tcp_connected = link->config().data_input == QLatin1String("tcp") && link->command_path_open();
    start.mode = ui->label_mode->text();
    start.signal = ui->label_rx->text();
    start.satellites = ui->label_sat->text();
    start.latitude = ui->label_gps1->text();
    start.min_signal = config.ac_signal;
    const QString refusal = acceptance_refusal(start);
    if (!refusal.isEmpty()) {
        interaction->message(QMessageBox::Information, kTitle, refusal, this);
        return;
    }
    orientation_request = QStringLiteral("waiting");
    emit ac_start(kAnswerWaitMs);
    get_orientation();
}

// No answer in time. A late answer still brings the report.
void telvista::ac_abort()
{
    interaction->notify(QMessageBox::Information, kTitle,
                        tr("Der Abnahmetest kann nicht durchgeführt werden\nKeine Verbindung zum Vantabox vorhanden."),
                        this);
}

// The orientation answer is in (in `orientation_request`): the snapshot of
// what the window shows now.
void telvista::collect_acceptance_data()
{
    ac_timer->stop();
    show_held_values();  // the answer comes within a read
    AcceptanceData data;
    data.date = acceptance_date(QDateTime::currentDateTime());
    data.signal = ui->label_rx->text();
    data.mode = ui->label_mode->text();
    data.connection = ui->label_state->text();
    data.ipsec = ui->label_ipsec_status->text();
    data.mip_status = ui->label_mip_status->text();
    data.mip_device = ui->label_mip_device->text();
    data.satellites = shown_count(ui->label_sat->text());
    data.gps_lat = ui->label_gps1->text();
    data.gps_lon = ui->label_gps2->text();
    data.orientation = orientation_request;
    data.ticks = shown_percent(dead_reckoning->calibration(0));
    data.gyro = shown_percent(dead_reckoning->calibration(1));
    data.bias_gyro = shown_percent(dead_reckoning->calibration(2));
    data.sensor = dead_reckoning->sensor_text();
    data.wlan_ssid = state->wlan.ssid;
    data.wlan_status = state->wlan.status;
    data.voltage = shown_voltage(ui->label_batt->text());
    build_acceptance_report(data);
}

void telvista::build_acceptance_report(const AcceptanceData &data)
{
    ac_window->set_report(acceptance_report(data, config.device_ip, dead_reckoning->ekf_enabled(),
                                            {config.ac_dr, config.ac_voltage}));
    show_acceptance_window();
}

void telvista::show_acceptance_window()
{
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    ac_window->move(side_window_position(desktop, geometry(), ac_window->size()));
    ac_window->show();
    ac_window->raise();
    ac_window->activateWindow();
}

void telvista::save_ac_content()
{
    const QString name = interaction->save_file_name(ac_window.get(), tr("Inhalt speichern"),
                                                     QStringLiteral("abnahme.txt"), tr("Text (*.txt)"));
    // In one step: a failing write leaves a file of the same name whole.
    if (!replace_file(name, acceptance_columns(ac_window->report()))) {
        interaction->message(QMessageBox::Information, tr("Abnahmeprotokoll"), tr("Keine Datei erstellt"), ac_window.get());
        debug_append(tr("Inhalt wurde nicht gespeichert"));
    }
}

AcceptanceWindow *telvista::create_ac_window() { return new AcceptanceWindow; }
