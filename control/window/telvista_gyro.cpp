#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "control/window/control_windows.h"
#include "control/mounting_position.h"
#include "ui_telvista.h"

#include <QStatusBar>
#include <QTimer>

// The technician confirms the three preconditions; the device then looks
// for its mounting position for some minutes.
void telvista::start_gyrocontrol()
{
    gyrodialog dialog(this);
    const QString command = gyro->confirm(interaction->run_modal(dialog) == QDialog::Accepted);
    if (command.isEmpty())
        return;
    send_to_device(command);
    statusBar()->showMessage(GyroCalibration::status_text(), GyroCalibration::kStatusMessageMs);
}

// SHELL,GYRO: what the calibration found. Its boxes come from the receive
// path, so none of them waits for the user.
void telvista::handle_gyro_answer(const QString &answer)
{
    const GyroCalibration::Outcome out = gyro->take_answer(answer);
    if (out.clear_status)
        statusBar()->clearMessage();
    switch (out.kind) {
    case GyroCalibration::Outcome::Kind::Saved:
        open_orientation();
        break;
    case GyroCalibration::Outcome::Kind::Failed:
    case GyroCalibration::Outcome::Kind::NoGyroControl:
        interaction->notify(QMessageBox::Critical, out.title, out.text, this);
        break;
    case GyroCalibration::Outcome::Kind::None:
        break;
    }
}

// The calibrated position as a picture. The dialog is modal for the window
// but does not stop reception; it goes when it is closed.
void telvista::open_orientation()
{
    // A repeated answer replaces the open result instead of stacking another.
    delete calibration_result;
    auto *dialog = new orientation(position_picture(gyro->calibrated_position()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    calibration_result = dialog;
    dialog->open();
}

void telvista::get_orientation()
{
    send_to_device(QStringLiteral("SHELL: orientation"));
}

void telvista::update_esfsettings()
{
    send_to_device(QStringLiteral("MXCTL:esfsettings"));
}

// SHELL,orientation: the calibrated and the actual position.
void telvista::show_orientation(const QString &calibrated, const QString &actual)
{
    const PositionCheck::View view = position_check->take_orientation(calibrated, actual);
    if (view.no_sensor) {
        interaction->notify(QMessageBox::Information, tr("Fehler"), tr("kein Dead Reckoning vorhanden"), this);
        return;
    }
    emit ori_start(PositionCheck::kPollMs);
    position_window->show_positions(view.calibrated_picture, view.actual_picture, view.invalid_position,
                                    view.positions_differ);
    position_window->show();
}

void telvista::close_orientation()
{
    position_window_closed();
    if (OriWidget *window = position_window.made())
        window->close();
}

// However the position window went, its polling stops with it.
void telvista::position_window_closed()
{
    position_check->window_closed();
    orientation_timer->stop();
}
