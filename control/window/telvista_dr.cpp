#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "app/window_placement.h"
#include "control/window/control_windows.h"
#include "control/dead_reckoning.h"
#include "display/window/style_sheet.h"
#include "link/device_link.h"
#include "status/display_texts.h"
#include "ui_telvista.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

const QString kSensorBlack = QStringLiteral("QFrame {color: black; }");
const QString kSensorGrey = QStringLiteral("QFrame {color: grey; }");
const QString kSensorGreen = QStringLiteral("QLabel {color : green; }");
const QString kSensorRed = QStringLiteral("QLabel {color : red; }");

} // namespace

// The auxiliary windows of dead reckoning and the mounting position: top-level
// windows of their own, made when first opened.
DrWindow *telvista::create_dr_window() { return new DrWindow; }
OriWidget *telvista::create_position_window() { return new OriWidget; }

void telvista::show_dr_on()
{
    ui->label_dr->setText(QStringLiteral("Ein"));
    ui->dr_onoff->setChecked(true);
    ui->widget_dr->setEnabled(true);
    set_style_sheet(ui->label_sensor, kSensorBlack);
    ui->ButtonDR->setEnabled(true);
    ui->dr_onoff->setEnabled(true);
    ui->label_dronoff->setEnabled(true);
}

// `unavailable`: the device has no dead reckoning, so it cannot be switched.
void telvista::show_dr_off(const QString &state_text, bool unavailable)
{
    ui->label_dr->setText(state_text);
    ui->dr_onoff->setChecked(false);
    ui->widget_dr->setEnabled(false);
    for (QLabel *label : {ui->label_direction, ui->label_cali1, ui->label_cali2, ui->label_cali3, ui->label_sensor})
        show_value(label, texts::kNoData);
    set_style_sheet(ui->label_sensor, kSensorGrey);
    ui->ButtonDR->setEnabled(false);
    if (unavailable) {
        ui->dr_onoff->setEnabled(false);
        ui->label_dronoff->setEnabled(false);
    }
}

// The switch checks the channel first: the technician must learn that the
// device was not switched, and the check box goes back.
void telvista::set_dr_onoff(bool check)
{
    const QString &input = link->config().data_input;
    const bool tcp = input == QLatin1String("tcp");
    const DeadReckoning::SwitchRequest request = dead_reckoning->request_switch(check, tcp);
    if (!link->command_path_open()) {
        dead_reckoning->switch_failed();
        ui->dr_onoff->setChecked(!check);
        interaction->message(QMessageBox::Critical, tr("Fehler"),
                             tr("Keine Verbindung zum Gerät\nFunktion kann nicht ausgeführt werden"), this);
        return;
    }
    for (const QString &command : request.commands)
        send_to_device(command);
}

void telvista::reset_dr()
{
    send_to_device(QStringLiteral("MXCTL:ekfreset"));
}

void telvista::open_dr_display()
{
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    dr_window->move(side_window_position(desktop, geometry(), dr_window->size()));
    dr_window->add_report(true, dead_reckoning->report_box());
    dr_window->show();
    dr_window->raise();
    dr_window->activateWindow();
}

// MXCTL with three fields: the device's answer to a control command.
void telvista::handle_mxctl_answer(const DeadReckoning::Answer &out)
{
    if (out.panel == DeadReckoning::Panel::On)
        show_dr_on();
    else if (out.panel == DeadReckoning::Panel::Off)
        show_dr_off(out.off_text, out.unavailable);
    if (!out.send.isEmpty())
        send_to_device(out.send);
    if (out.tcp_ekfon)
        emit tcp_ekfon();
    if (out.tcp_gps_save)
        emit tcp_gps_save();
    if (out.single_tick)
        position_window->show_single_tick(*out.single_tick);
    if (out.direction)
        position_window->show_direction(*out.direction);
    // Raised by an answer: shown without waiting, reception goes on.
    if (!out.info.isEmpty())
        interaction->notify(QMessageBox::Information, tr("Dead Reckoning"), out.info, this);
}

// EKF: one line of the device's sensor report.
void telvista::update_ekf_report(const DeadReckoning::Report &out)
{
    // The window is hidden most of the time; it takes the whole box when it opens.
    if (dr_window.shown())
        dr_window->add_report(out.clear_box, out.append);
    if (out.temperature_wrong)
        return;  // the decoder named it in the debug window
    if (out.panel == DeadReckoning::Panel::On)
        show_dr_on();
    else if (out.panel == DeadReckoning::Panel::Off)
        show_dr_off(out.off_text);
    QLabel *const calibration[] = {ui->label_cali1, ui->label_cali2, ui->label_cali3};
    for (int i = 0; i < 3; ++i) {
        if (out.calibration[i])
            show_value(calibration[i], *out.calibration[i]);
    }
    if (out.direction)
        show_value(ui->label_direction, *out.direction);
    if (out.sensor) {
        show_value(ui->label_sensor1, out.sensor->caption);
        set_style_sheet(ui->label_sensor, out.sensor->ok ? kSensorGreen : kSensorRed);
        show_value(ui->label_sensor, out.sensor->text);
    }
}
