#include "acceptance/window/acceptance_controller.h"

#include "acceptance/acceptance.h"
#include "acceptance/window/acceptance_details_dialog.h"
#include "acceptance/window/acceptance_pdf.h"
#include "acceptance/window/acceptance_window.h"
#include "app/window/interaction.h"
#include "app/window_placement.h"
#include "control/dead_reckoning.h"
#include "control/window/gyro_controller.h"
#include "files/replace_file.h"
#include "link/device_link.h"
#include "status/device_state.h"
#include "status/device_decoder.h"
#include "ui_telvista.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kAnswerWaitMs = 20000;
const QString kTitle = QStringLiteral("Abnahmetest");


// "abnahme_<serial>.pdf" when the serial number is fit for a file name, so
// that the protocols of a fleet do not overwrite each other.
QString proposed_pdf_name(const QString &serial)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]{1,40}$"));
    if (!plain.match(serial).hasMatch() || serial.startsWith(QLatin1Char('.')))
        return QStringLiteral("abnahme.pdf");
    return QStringLiteral("abnahme_%1.pdf").arg(serial);
}

} // namespace

AcceptanceController::AcceptanceController(const WindowParts &parts, GyroController &gyro, QObject *parent)
    : QObject(parent), parts_(parts), gyro_(gyro)
{
    setObjectName(QStringLiteral("acceptance"));
    ac_timer = new QTimer(this);
    ac_timer->setSingleShot(true);
    connect(parts_.ui.actionAbnahmetest, &QAction::triggered, this, &AcceptanceController::check_acceptance_test);
    connect(this, &AcceptanceController::ac_start, ac_timer, qOverload<int>(&QTimer::start));
    connect(ac_timer, &QTimer::timeout, this, &AcceptanceController::ac_abort);
    ac_window.when_made([this](AcceptanceWindow *window) {
        connect(window, &AcceptanceWindow::save_requested, this, &AcceptanceController::save_ac_content);
        connect(window, &AcceptanceWindow::pdf_requested, this, &AcceptanceController::save_ac_pdf);
    });
}

// The report window has no parent: it goes with its controller.
AcceptanceController::~AcceptanceController() = default;

// "Abnahmetest durchführen": refused while connection, data link, signal or
// GPS are not good enough; otherwise the device is asked for its mounting
// position, and its answer brings the report.
void AcceptanceController::check_acceptance_test()
{
    const DeviceState &state = parts_.decoder.state();
    AcceptanceStart start;
    start.tcp_connected = parts_.link.config().channel() == ConnectionChannel::Tcp && parts_.link.command_path_open();
    start.mode = state.network.mode;
    start.signal = state.signal.shown;
    start.satellites = state.gps.satellites_shown;
    start.latitude = state.gps.latitude_shown;
    start.min_signal = parts_.config.ac_signal;
    const QString refusal = acceptance_refusal(start);
    if (!refusal.isEmpty()) {
        parts_.interaction.message(QMessageBox::Information, kTitle, refusal, &parts_.window);
        return;
    }
    emit ac_start(kAnswerWaitMs);
    gyro_.ask_orientation_for([this](const QString &calibrated, const QString &actual) {
        collect_acceptance_data(calibrated + QLatin1Char(',') + actual);
    });
}

// No answer in time. A late answer still brings the report.
void AcceptanceController::ac_abort()
{
    parts_.interaction.notify(QMessageBox::Information, kTitle,
                        tr("Der Abnahmetest kann nicht durchgeführt werden\nKeine Verbindung zum Vantabox vorhanden."),
                        &parts_.window);
}

// The orientation answer is in ("calibrated,actual"): the snapshot of the
// device state, as the window shows it.
void AcceptanceController::collect_acceptance_data(const QString &orientation)
{
    ac_timer->stop();
    const DeviceState &state = parts_.decoder.state();
    const DeadReckoning &dead_reckoning = parts_.decoder.dead_reckoning();
    AcceptanceData data;
    data.date = acceptance_date(QDateTime::currentDateTime());
    data.signal = state.signal.shown;
    data.mode = state.network.mode;
    data.connection = state.network.connection_shown;
    data.ipsec = state.modem.ipsec;
    data.mip_status = state.modem.mobile_ip_status;
    data.mip_device = state.modem.mobile_ip_device;
    data.satellites = shown_count(state.gps.satellites_shown);
    data.gps_lat = state.gps.latitude_shown;
    data.gps_lon = state.gps.longitude_shown;
    data.orientation = orientation;
    data.ticks = shown_percent(dead_reckoning.calibration(0));
    data.gyro = shown_percent(dead_reckoning.calibration(1));
    data.bias_gyro = shown_percent(dead_reckoning.calibration(2));
    data.sensor = dead_reckoning.sensor_text();
    data.wlan_ssid = state.wlan.ssid;
    data.wlan_status = state.wlan.status;
    data.voltage = shown_voltage(state.modem.voltage);
    build_acceptance_report(data);
}

void AcceptanceController::build_acceptance_report(const AcceptanceData &data)
{
    const DeadReckoning &dead_reckoning = parts_.decoder.dead_reckoning();
    ac_window->set_report(acceptance_report(data, parts_.config.device_ip, dead_reckoning.ekf_enabled(),
                                            {parts_.config.ac_dr, parts_.config.ac_voltage}));
    show_acceptance_window();
}

void AcceptanceController::show_acceptance_window()
{
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    ac_window->move(side_window_position(desktop, parts_.window.geometry(), ac_window->size()));
    ac_window->show();
    ac_window->raise();
    ac_window->activateWindow();
}

void AcceptanceController::save_ac_content()
{
    const QString name = parts_.interaction.save_file_name(ac_window.get(), tr("Inhalt speichern"),
                                                     QStringLiteral("abnahme.txt"), tr("Text (*.txt)"));
    // In one step: a failing write leaves a file of the same name whole.
    if (!replace_file(name, acceptance_columns(ac_window->report()))) {
        parts_.interaction.message(QMessageBox::Information, tr("Abnahmeprotokoll"), tr("Keine Datei erstellt"), ac_window.get());
        parts_.debug(tr("Inhalt wurde nicht gespeichert"));
    }
}

AcceptanceWindow *AcceptanceController::create_ac_window() { return new AcceptanceWindow; }

// "Als PDF speichern" in the report window: first who and what the protocol
// is about, then the file; written in one step. A cancel anywhere and a
// failed write give the same message as when the text could not be saved.
void AcceptanceController::save_ac_pdf()
{
    AcceptanceDetailsDialog dialog(remembered_acceptance_details(), ac_window.get());
    QString name;
    QByteArray document;
    if (parts_.interaction.run_modal(dialog) == QDialog::Accepted) {
        const AcceptanceDetails details = dialog.details();
        remember_acceptance_details(details);
        name = parts_.interaction.save_file_name(ac_window.get(), tr("Als PDF speichern"), proposed_pdf_name(details.serial),
                                           tr("PDF-Dokument (*.pdf)"));
        if (!name.isEmpty()) {
            AcceptancePdfInfo info;
            info.device_ip = parts_.config.device_ip;
            info.channel = acceptance_channel(parts_.config);
            info.version = QStringLiteral(TELVISTA_VERSION);
            info.details = details;
            info.min_signal = parts_.config.ac_signal;
            info.limits = {parts_.config.ac_dr, parts_.config.ac_voltage};
            document = acceptance_pdf(ac_window->paragraphs(), info);
        }
    }
    if (document.isEmpty() || !replace_file(name, document)) {
        parts_.interaction.message(QMessageBox::Information, tr("Abnahmeprotokoll"), tr("Keine Datei erstellt"),
                             ac_window.get());
        parts_.debug(tr("Inhalt wurde nicht gespeichert"));
    }
}
