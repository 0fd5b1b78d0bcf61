/*
 * Maps the device's position texts to picture files and keeps the state of the two
 * mounting-position workflows. GyroCalibration moves to Running when the user accepts the
 * confirmation and hands back the command to send. Each SHELL,GYRO answer then goes through
 * take_answer, which remembers the last text naming a position; a saved, failed or no-gyro answer
 * returns it to Idle with what the window should show. PositionCheck turns an orientation answer
 * into the pictures and flags of the position window and starts polling, which window_closed
 * stops.
 */
#include "control/mounting_position.h"

#include "control/device_commands.h"
QString position_picture(const QString &position_text)
{
    // The loop tests the codes in table order, not in the order they appear in the text. "3 ... 1"
    // therefore gives arlage1.png, because '1' is tested first.
    static const struct
    {
        QLatin1Char code;
        QLatin1String picture;
    } pictures[] = {
        {QLatin1Char('1'), QLatin1String("data/arlage1.png")},
        {QLatin1Char('2'), QLatin1String("data/arlage2.png")},
        {QLatin1Char('3'), QLatin1String("data/arlage4.png")},
        {QLatin1Char('4'), QLatin1String("data/arlage3.png")},
    };
    for (const auto &entry : pictures) {
        if (position_text.contains(entry.code))
            return entry.picture;
    }
    return QStringLiteral("error");
}

bool GyroCalibration::can_confirm(bool level, bool ignition_on, bool not_in_reverse)
{
    return level && ignition_on && not_in_reverse;
}

QString GyroCalibration::confirm(bool accepted)
{
    if (!accepted)
        return QString();
    // The stage changes as soon as the command text is returned, before the caller has sent it.
    stage_ = Stage::Running;
    return device_command(DeviceCommand::GyroCalibration);
}

GyroCalibration::Outcome GyroCalibration::take_answer(const QString &answer)
{
    // This runs before the outcome checks, so a "saved" answer that also names a position shows
    // its own picture rather than an older one.
    if (answer.contains(QLatin1String("position")))
        calibrated_position_ = answer;

    Outcome out;
    // The phrases are tested in this order, so an answer holding more than one counts as the first
    // that matches.
    if (answer.contains(QLatin1String("GPS configuration saved"))) {
        out.kind = Outcome::Kind::Saved;
        out.picture = position_picture(calibrated_position_);
    } else if (answer.contains(QLatin1String("calibration error"))) {
        out.kind = Outcome::Kind::Failed;
        out.title = QStringLiteral("Gyrocontrol");
        out.text = QStringLiteral("Fehler:\nKalibrierung konnte nicht durchgeführt werden.\n"
                                  "Der Vantabox hat keine gültige Lage oder liegt nicht ruhig.");
    } else if (answer.contains(QLatin1String("v2: no gyrocontrol"))) {
        out.kind = Outcome::Kind::NoGyroControl;
        out.title = QStringLiteral("Gyrocontrol");
        out.text = QStringLiteral("Fehler:\nGerät ist vom Typ V2. Die Lagekalbrierung muss manuell über die die "
                                  "DIP Switches durchgeführt werden");
    } else {
        // Any other answer is kind None: the stage stays Running and the status message stays.
        return out;
    }
    out.clear_status = true;
    stage_ = Stage::Idle;
    return out;
}

PositionCheck::View PositionCheck::take_orientation(const QString &calibrated, const QString &actual)
{
    View view;
    // Returns before the polling is touched, so a poll already running keeps running.
    if (actual.contains(QLatin1String("no acceleration sensor"))) {
        view.no_sensor = true;
        return view;
    }
    polling_ = Polling::Running;
    view.calibrated_picture = position_picture(calibrated);
    if (actual.contains(QLatin1String("no valid position"))) {
        view.invalid_position = true;
    } else {
        view.actual_picture = position_picture(actual);
        // A plain text comparison: two texts naming the same code but worded differently count as
        // different positions.
        view.positions_differ = calibrated != actual;
    }
    return view;
}
