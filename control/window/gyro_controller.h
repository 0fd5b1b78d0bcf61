#pragma once

#include "app/window/on_demand.h"
#include "app/window/window_parts.h"
#include "control/dead_reckoning.h"
#include "control/mounting_position.h"

#include <QObject>
#include <QPointer>

#include <functional>

class OriWidget;
class QDialog;
class QTimer;

// The mounting position: the gyro calibration ("Gyrocontrol") with its
// result, and the position window ("Lage") that sets the calibrated
// against the actual position while it asks for the tick and direction
// settings.
class GyroController : public QObject
{
    Q_OBJECT

public:
    using OrientationAnswer = std::function<void(const QString &calibrated, const QString &actual)>;

    GyroController(const WindowParts &parts, QObject *parent);
    ~GyroController() override;

    // Asks the device for its mounting position; its next answer goes to
    // `then` instead of the position window (the acceptance test's snapshot).
    void ask_orientation_for(OrientationAnswer then);

public slots:
    void start_gyrocontrol();
    void get_orientation();
    void close_orientation();
    void update_esfsettings();

signals:
    void ori_start(int ms);

private:
    friend class TelvistaProbe;

    // Who takes the next orientation answer.
    enum class OrientationTaker { PositionWindow, Asker };

    void handle_gyro_answer(const QString &answer);
    void open_orientation();
    void take_orientation(const QString &calibrated, const QString &actual);
    void show_orientation(const QString &calibrated, const QString &actual);
    void show_esf_settings(const DeadReckoning::Answer &out);
    void position_window_closed();
    static OriWidget *create_position_window();

    WindowParts parts_;
    GyroCalibration gyro;
    PositionCheck position_check;
    QTimer *orientation_timer = nullptr;  // asks for the tick and direction settings while the position window is open
    OnDemand<OriWidget> position_window{&create_position_window};
    // Empty once the dialog has gone, however it went: with the window
    // itself too, without a call back into a controller being destroyed.
    QPointer<QDialog> calibration_result;  // the open result of a gyro calibration, if any
    OrientationTaker orientation_taker = OrientationTaker::PositionWindow;
    OrientationAnswer orientation_asker;  // while the taker is the asker
};
