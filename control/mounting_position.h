#pragma once

#include <QString>

// How the device is mounted in the vehicle: the gyro calibration that finds
// it, and the check of the calibrated against the actual position.

// The picture file of a position text: the first of the codes 1 to 4 it
// contains decides; "error" (no such file) when it has none. Codes 3 and 4
// show the pictures numbered 4 and 3.
QString position_picture(const QString &position_text);

// The gyro calibration: confirmed by the user, run by the device for some
// minutes, answered by SHELL,GYRO sentences.
class GyroCalibration
{
public:
    enum class Stage { Idle, Running };

    // What one answer of the device leads to.
    struct Outcome
    {
        enum class Kind { None, Saved, Failed, NoGyroControl } kind = Kind::None;
        bool clear_status = false;  // the status-bar message goes
        QString picture;            // Saved: the calibrated position's picture
        QString title;              // Failed, NoGyroControl: the error box
        QString text;
    };

    static constexpr int kStatusMessageMs = 480000;

    // The "ok" of the confirmation is offered only while all three
    // preconditions are ticked.
    static bool can_confirm(bool level, bool ignition_on, bool not_in_reverse);

    // The confirmation was answered. The command to send when it was
    // accepted; empty otherwise.
    QString confirm(bool accepted);
    static QString status_text() { return QStringLiteral("  Lagekalibrierung wird durchgeführt..."); }

    // SHELL,GYRO: field 3.
    Outcome take_answer(const QString &answer);

    Stage stage() const { return stage_; }
    const QString &calibrated_position() const { return calibrated_position_; }

private:
    Stage stage_ = Stage::Idle;
    QString calibrated_position_;  // the last answer that named a position
};

// The position window: the calibrated and the actual position side by side,
// kept fresh by asking for the tick and direction settings while it is open.
class PositionCheck
{
public:
    enum class Polling { Stopped, Running };

    struct View
    {
        bool no_sensor = false;         // only the information box, nothing else changes
        QString calibrated_picture;
        QString actual_picture;         // empty: no valid position, no picture
        bool invalid_position = false;  // the three lines "keine gültige Einbaulage"
        bool positions_differ = false;  // the two red lines
    };

    static constexpr int kPollMs = 5000;

    // SHELL,orientation: fields 3 and 4. Shows the window and (re)starts the
    // polling unless the device has no acceleration sensor.
    View take_orientation(const QString &calibrated, const QString &actual);
    // The window was closed, by its button or its title bar.
    void window_closed() { polling_ = Polling::Stopped; }

    Polling polling() const { return polling_; }

private:
    Polling polling_ = Polling::Stopped;
};
