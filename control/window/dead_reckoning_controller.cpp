/*
 * Ties the dead-reckoning part of the main window to the device link and the decoder. Commands go
 * out when a channel comes up, when the switch or reset button is used, or when a decoded answer
 * asks for a follow-up. The receiver's DrAnswer and DrReport changes come back through
 * handle_mxctl_answer and update_ekf_report, which set the panel on or off and fill its labels.
 * The switching state lives in the decoder's DeadReckoning object: set_dr_onoff asks it for a
 * switch request and tells it when the switch could not be sent. The report window receives lines
 * only while shown.
 */
#include "control/window/dead_reckoning_controller.h"

#include "control/device_commands.h"
#include "app/window/interaction.h"
#include "app/window_placement.h"
#include "control/window/control_windows.h"
#include "display/window/held_values.h"
#include "display/window/style_sheet.h"
#include "link/device_link.h"
#include "status/device_decoder.h"
#include "status/display_texts.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// All four styles go on label_sensor: black and grey follow the panel being on or off, green and
// red the sensor state in a report.
const QString kSensorBlack = QStringLiteral("QFrame {color: black; }");
const QString kSensorGrey = QStringLiteral("QFrame {color: grey; }");
const QString kSensorGreen = QStringLiteral("QLabel {color : green; }");
const QString kSensorRed = QStringLiteral("QLabel {color : red; }");

} // namespace

DeadReckoningController::DeadReckoningController(const WindowParts &parts, QObject *parent)
    : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("dead_reckoning"));
    Ui::Form &ui = parts_.ui;
    connect(ui.dr_onoff, &QCheckBox::clicked, this, &DeadReckoningController::set_dr_onoff);
    connect(ui.ButtonDR, &QPushButton::clicked, this, &DeadReckoningController::reset_dr);
    connect(ui.actionDRInfo, &QAction::triggered, this, &DeadReckoningController::open_dr_display);
    // The answer handler only raises these signals; the slots do the TCP writes, so the writes
    // stay separate from the answer processing.
    connect(this, &DeadReckoningController::tcp_ekfon, this, &DeadReckoningController::write_tcp_ekfon);
    connect(this, &DeadReckoningController::tcp_gps_save, this, &DeadReckoningController::write_tcp_gps_save);
    // UDP opened or TCP connected: the dead-reckoning settings are asked for now.
    connect(&parts_.link, &DeviceLink::channel_up, this, &DeadReckoningController::request_ekf_settings);
    // The decoder has already reduced each sentence; these lambdas only pass the relevant part of
    // Decoded on.
    parts_.receiver.watch(Change::DrAnswer, [this](const Decoded &d) { handle_mxctl_answer(d.dr_answer); });
    parts_.receiver.watch(Change::DrReport, [this](const Decoded &d) { update_ekf_report(d.dr_report); });
    // A display reset clears the panel's texts but leaves the switch and the buttons as they were.
    connect(&parts_.receiver, &Receiver::display_reset, this, &DeadReckoningController::clear);
}

DeadReckoningController::~DeadReckoningController() = default;

// A top-level window of its own, made when first opened.
DrWindow *DeadReckoningController::create_dr_window() { return new DrWindow; }

void DeadReckoningController::request_ekf_settings() { parts_.link.send(device_command(DeviceCommand::EkfSettings)); }
void DeadReckoningController::write_tcp_ekfon()
{
    // Sent as bytes over the TCP connection, bypassing send. Commands are ASCII, so toLatin1 keeps
    // every character.
    parts_.link.send_over_tcp(device_command(DeviceCommand::EkfStatusOn).toLatin1());
}

void DeadReckoningController::write_tcp_gps_save()
{
    parts_.link.send_over_tcp(device_command(DeviceCommand::GpsSave).toLatin1());
}

void DeadReckoningController::show_dr_on()
{
    Ui::Form &ui = parts_.ui;
    // Re-enables the switch and its caption as well, undoing a show_dr_off that marked dead
    // reckoning unavailable.
    ui.label_dr->setText(QStringLiteral("Ein"));
    ui.dr_onoff->setChecked(true);
    ui.widget_dr->setEnabled(true);
    set_style_sheet(ui.label_sensor, kSensorBlack);
    ui.ButtonDR->setEnabled(true);
    ui.dr_onoff->setEnabled(true);
    ui.label_dronoff->setEnabled(true);
}

// `unavailable`: the device has no dead reckoning, so it cannot be switched.
void DeadReckoningController::show_dr_off(const QString &state_text, bool unavailable)
{
    Ui::Form &ui = parts_.ui;
    ui.label_dr->setText(state_text);
    ui.dr_onoff->setChecked(false);
    ui.widget_dr->setEnabled(false);
    for (QLabel *label : {ui.label_direction, ui.label_cali1, ui.label_cali2, ui.label_cali3, ui.label_sensor})
        parts_.values.show(label, texts::kNoData);
    set_style_sheet(ui.label_sensor, kSensorGrey);
    ui.ButtonDR->setEnabled(false);
    // When dead reckoning is merely off, the switch stays usable so the technician can turn it
    // back on.
    if (unavailable) {
        ui.dr_onoff->setEnabled(false);
        ui.label_dronoff->setEnabled(false);
    }
}

void DeadReckoningController::clear()
{
    Ui::Form &ui = parts_.ui;
    ui.label_dr->setText(texts::kNoData);
    for (QLabel *label : {ui.label_direction, ui.label_cali1, ui.label_cali2, ui.label_cali3, ui.label_sensor})
        parts_.values.show(label, texts::kNoData);
    // Only the texts and the sensor colour are reset; the check box and the buttons keep their
    // state.
    ui.label_sensor->setStyleSheet(kSensorBlack);
}

// The switch checks the channel first: the technician must learn that the
// device was not switched, and the check box goes back.
void DeadReckoningController::set_dr_onoff(bool check)
{
    DeviceLink &link = parts_.link;
    DeadReckoning &dead_reckoning = parts_.decoder.dead_reckoning();
    // The data input decides which commands the request holds.
    const bool tcp = link.config().data_input == QLatin1String("tcp");
    // The request is made before the channel check, so that switch_failed can undo it in the
    // decoder's state.
    const DeadReckoning::SwitchRequest request = dead_reckoning.request_switch(check, tcp);
    if (!link.command_path_open()) {
        dead_reckoning.switch_failed();
        // The box returns to its state before the click, because the click has already toggled it.
        parts_.ui.dr_onoff->setChecked(!check);
        parts_.interaction.message(QMessageBox::Critical, tr("Fehler"),
                                   tr("Keine Verbindung zum Gerät\nFunktion kann nicht ausgeführt werden"),
                                   &parts_.window);
        return;
    }
    // Every command of the request goes out, in the order the decoder listed them.
    for (const QString &command : request.commands)
        link.send(command);
}

void DeadReckoningController::reset_dr()
{
    parts_.link.send(device_command(DeviceCommand::EkfReset));
}

void DeadReckoningController::open_dr_display()
{
    // The position is recomputed on every opening from the primary screen's free area and the main
    // window's current place, so the report window follows a moved main window.
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    dr_window->move(side_window_position(desktop, parts_.window.geometry(), dr_window->size()));
    // On opening, the report is rebuilt from the decoder's whole report box, replacing whatever it
    // showed when it was last hidden.
    dr_window->add_report(true, parts_.decoder.dead_reckoning().report_box());
    dr_window->show();
    dr_window->raise();
    dr_window->activateWindow();
}

// MXCTL with three fields: the device's answer to a control command. The
// tick and direction settings in it are the position window's.
void DeadReckoningController::handle_mxctl_answer(const DeadReckoning::Answer &out)
{
    // Any other panel value leaves the panel as it is.
    if (out.panel == DeadReckoning::Panel::On)
        show_dr_on();
    else if (out.panel == DeadReckoning::Panel::Off)
        show_dr_off(out.off_text, out.unavailable);
    // A follow-up command the decoder derived from this answer goes straight back to the device.
    if (!out.send.isEmpty())
        parts_.link.send(out.send);
    if (out.tcp_ekfon)
        emit tcp_ekfon();
    if (out.tcp_gps_save)
        emit tcp_gps_save();
    // Raised by an answer: shown without waiting, reception goes on.
    if (!out.info.isEmpty())
        parts_.interaction.notify(QMessageBox::Information, tr("Dead Reckoning"), out.info, &parts_.window);
}

// EKF: one line of the device's sensor report.
void DeadReckoningController::update_ekf_report(const DeadReckoning::Report &out)
{
    // The window is hidden most of the time; it takes the whole box when it opens.
    if (dr_window.shown())
        dr_window->add_report(out.clear_box, out.append);
    // The report window has already taken this report's lines; only the panel and its labels are
    // skipped.
    if (out.temperature_wrong)
        return;  // the decoder named it in the debug window
    if (out.panel == DeadReckoning::Panel::On)
        show_dr_on();
    else if (out.panel == DeadReckoning::Panel::Off)
        show_dr_off(out.off_text);
    Ui::Form &ui = parts_.ui;
    QLabel *const calibration[] = {ui.label_cali1, ui.label_cali2, ui.label_cali3};
    // An empty entry keeps the label's previous value, so a report may update only some of the
    // three calibration labels.
    for (int i = 0; i < 3; ++i) {
        if (out.calibration[i])
            parts_.values.show(calibration[i], *out.calibration[i]);
    }
    if (out.direction)
        parts_.values.show(ui.label_direction, *out.direction);
    // The caption, the colour and the text change together, and only when the report carries a
    // sensor entry.
    if (out.sensor) {
        parts_.values.show(ui.label_sensor1, out.sensor->caption);
        set_style_sheet(ui.label_sensor, out.sensor->ok ? kSensorGreen : kSensorRed);
        parts_.values.show(ui.label_sensor, out.sensor->text);
    }
}
