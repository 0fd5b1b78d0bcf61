#include "control/window/gyro_controller.h"

#include "control/device_commands.h"
#include "app/window/interaction.h"
#include "control/window/control_windows.h"
#include "link/device_link.h"
#include "status/device_decoder.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QStatusBar>
#include <QTimer>

#include <utility>

GyroController::GyroController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("gyro"));
    orientation_timer = new QTimer(this);
    connect(parts_.ui.actionGyrocontrol, &QAction::triggered, this, &GyroController::start_gyrocontrol);
    connect(parts_.ui.actionLage, &QAction::triggered, this, &GyroController::get_orientation);
    position_window.when_made([this](OriWidget *window) {
        connect(window, &OriWidget::refresh_requested, this, &GyroController::get_orientation);
        connect(window, &OriWidget::close_requested, this, &GyroController::close_orientation);
        connect(window, &OriWidget::closed, this, &GyroController::position_window_closed);
    });
    connect(this, &GyroController::ori_start, orientation_timer, qOverload<int>(&QTimer::start));
    connect(orientation_timer, &QTimer::timeout, this, &GyroController::update_esfsettings);
    parts_.receiver.watch(Change::GyroAnswer, [this](const Decoded &d) { handle_gyro_answer(d.reply.at(0)); });
    parts_.receiver.watch(Change::Orientation,
                          [this](const Decoded &d) { take_orientation(d.reply.at(0), d.reply.at(1)); });
    parts_.receiver.watch(Change::DrAnswer, [this](const Decoded &d) { show_esf_settings(d.dr_answer); });
}

GyroController::~GyroController() = default;

// A top-level window of its own, made when first opened.
OriWidget *GyroController::create_position_window() { return new OriWidget; }

// The technician confirms the three preconditions; the device then looks
// for its mounting position for some minutes.
void GyroController::start_gyrocontrol()
{
    gyrodialog dialog(&parts_.window);
    const QString command = gyro.confirm(parts_.interaction.run_modal(dialog) == QDialog::Accepted);
    if (command.isEmpty())
        return;
    parts_.link.send(command);
    parts_.ui.statusBar->showMessage(GyroCalibration::status_text(), GyroCalibration::kStatusMessageMs);
}

// SHELL,GYRO: what the calibration found. Its boxes come from the receive
// path, so none of them waits for the user.
void GyroController::handle_gyro_answer(const QString &answer)
{
    const GyroCalibration::Outcome out = gyro.take_answer(answer);
    if (out.clear_status)
        parts_.ui.statusBar->clearMessage();
    switch (out.kind) {
    case GyroCalibration::Outcome::Kind::Saved:
        open_orientation();
        break;
    case GyroCalibration::Outcome::Kind::Failed:
    case GyroCalibration::Outcome::Kind::NoGyroControl:
        parts_.interaction.notify(QMessageBox::Critical, out.title, out.text, &parts_.window);
        break;
    case GyroCalibration::Outcome::Kind::None:
        break;
    }
}

// The calibrated position as a picture. The dialog is modal for the window
// but does not stop reception; it goes when it is closed.
void GyroController::open_orientation()
{
    // A repeated answer replaces the open result instead of stacking another.
    delete calibration_result;
    auto *dialog = new orientation(position_picture(gyro.calibrated_position()), &parts_.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    calibration_result = dialog;
    dialog->open();
}

void GyroController::get_orientation()
{
    parts_.link.send(device_command(DeviceCommand::Orientation));
}

void GyroController::ask_orientation_for(OrientationAnswer then)
{
    orientation_taker = OrientationTaker::Asker;
    orientation_asker = std::move(then);
    get_orientation();
}

void GyroController::update_esfsettings()
{
    parts_.link.send(device_command(DeviceCommand::EsfSettings));
}

// SHELL,orientation: to whoever asked for it, else to the position window.
void GyroController::take_orientation(const QString &calibrated, const QString &actual)
{
    if (orientation_taker == OrientationTaker::PositionWindow) {
        show_orientation(calibrated, actual);
        return;
    }
    orientation_taker = OrientationTaker::PositionWindow;
    const OrientationAnswer then = std::exchange(orientation_asker, nullptr);
    then(calibrated, actual);
}

// The calibrated and the actual position.
void GyroController::show_orientation(const QString &calibrated, const QString &actual)
{
    const PositionCheck::View view = position_check.take_orientation(calibrated, actual);
    if (view.no_sensor) {
        parts_.interaction.notify(QMessageBox::Information, tr("Fehler"), tr("kein Dead Reckoning vorhanden"),
                                  &parts_.window);
        return;
    }
    emit ori_start(PositionCheck::kPollMs);
    position_window->show_positions(view.calibrated_picture, view.actual_picture, view.invalid_position,
                                    view.positions_differ);
    position_window->show();
}

// MXCTL: the tick and direction settings the position window shows.
void GyroController::show_esf_settings(const DeadReckoning::Answer &out)
{
    if (out.single_tick)
        position_window->show_single_tick(*out.single_tick);
    if (out.direction)
        position_window->show_direction(*out.direction);
}

void GyroController::close_orientation()
{
    position_window_closed();
    if (OriWidget *window = position_window.made())
        window->close();
}

// However the position window went, its polling stops with it.
void GyroController::position_window_closed()
{
    position_check.window_closed();
    orientation_timer->stop();
}
