// How the device answers the commands of the program.

#include "device_model.h"

#include "sentences.h"

#include "control/device_commands.h"

namespace sim {

namespace {

// A control command's text answer: an MXCTL sentence of exactly three fields.
QByteArray control_text(const QString &text)
{
    return gptxt(QStringLiteral("MXCTL"), {text});
}

QByteArray shell_answer(const QString &kind, const QStringList &values)
{
    return gptxt(QStringLiteral("SHELL"), QStringList{kind} + values);
}

QList<Answer> at_once(const QList<QByteArray> &sentences)
{
    QList<Answer> answers;
    for (const QByteArray &sentence : sentences)
        answers.append({0, sentence});
    return answers;
}

// An input reads 1 while active in this form, the opposite of IO.
QString active_flag(bool active)
{
    return active ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// The command read through the program's own command table, so a command
// whose text changes there is still understood here, and every command of
// the table is handled below (the build treats a missing case as an error).
QList<Answer> DeviceModel::answer(const QString &command)
{
    const std::optional<ParsedCommand> parsed = parse_device_command(command);
    if (!parsed)
        return unknown_command(command);
    const DeviceCommand which = parsed->command;
    switch (which) {
    case DeviceCommand::Inputs:
        return at_once({input_answer()});
    case DeviceCommand::OutputOn:
    case DeviceCommand::OutputOff:
        // Not confirmed: the input states show the output.
        output_on_ = which == DeviceCommand::OutputOn;
        return {};
    case DeviceCommand::EkfSettings:
        return at_once(
            {control_text(ekf_enabled_ ? QStringLiteral(" EKF enabled: yes") : QStringLiteral(" EKF enabled: no"))});
    case DeviceCommand::EkfEnable:
    case DeviceCommand::EkfDisable:
        ekf_enabled_ = which == DeviceCommand::EkfEnable;
        return at_once({control_text(ekf_enabled_ ? QStringLiteral("Dead Reckoning enabled")
                                                  : QStringLiteral("Dead Reckoning disabled"))});
    case DeviceCommand::EkfStatusOn:
        return at_once({control_text(QStringLiteral("EKF status message enabled."))});
    case DeviceCommand::GpsSave:
        return at_once({control_text(QStringLiteral("GPS configuration saved"))});
    case DeviceCommand::EkfReset:
        calibration_ticks_ = calibration_gyro_ = calibration_bias_ = 0.0;
        return at_once({control_text(QStringLiteral("EKF calibration reset"))});
    case DeviceCommand::EsfSettings:
        return at_once({control_text(QStringLiteral("Single Tick: %1 m").arg(1.0 / kTicksPerMetre, 0, 'f', 4)),
                        control_text(QStringLiteral("Direction: ") + direction())});
    case DeviceCommand::Orientation: {
        const QString position = QString::number(kMountingPosition);
        return at_once({shell_answer(QStringLiteral("orientation"), {position, position})});
    }
    case DeviceCommand::GyroCalibration:
        return gyro_calibration();
    case DeviceCommand::RoamingEnable:
    case DeviceCommand::RoamingDisable:
        // No answer: the ROAMING status sentences show the new setting once
        // the modem has taken it, a few cycles later.
        roaming_requested_ = which == DeviceCommand::RoamingEnable;
        roaming_switch_in_ = kRoamingSwitchCycles;
        return {};
    case DeviceCommand::WlanDevices:
    case DeviceCommand::WlanUpdate:
    case DeviceCommand::WlanScan:
    case DeviceCommand::WlanStatus:
    case DeviceCommand::WlanList:
    case DeviceCommand::WlanAdd:
    case DeviceCommand::WlanSelect:
    case DeviceCommand::WlanRemove:
    case DeviceCommand::WlanSetSsid:
    case DeviceCommand::WlanSetKeyMgmt:
    case DeviceCommand::WlanSetPsk:
    case DeviceCommand::WlanSetIdentity:
    case DeviceCommand::WlanSetPassword:
        return wlan_answers(wlan_.answer(which, parsed->arguments));
    case DeviceCommand::Console:
        // Never read as such: typed text is read as the command it is.
        break;
    }
    return {};
}

// Each WLAN shell command takes the device the same moment.
QList<Answer> DeviceModel::wlan_answers(const QList<QByteArray> &sentences)
{
    QList<Answer> answers;
    for (const QByteArray &sentence : sentences)
        answers.append({kWlanAnswerMs, sentence});
    return answers;
}

// Text that is no command of the table: the WLAN client refuses what it
// does not know, everything else goes unanswered.
QList<Answer> DeviceModel::unknown_command(const QString &command)
{
    const QLatin1String shell = latin1_view(kShellPrefix);
    if (!command.startsWith(shell))
        return {};
    const QStringList words = command.mid(shell.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString wlan = QString(latin1_view(kWlanPrefix.substr(kShellPrefix.size()))).trimmed();
    if (words.value(0) != wlan)
        return {};
    return wlan_answers(wlan_.refuse(words.mid(1)));
}

// The calibration answers only when it is done: the position it found and
// the saved configuration, or why it failed. The failure names no position,
// so the position calibrated before stays the one the program knows.
QList<Answer> DeviceModel::gyro_calibration() const
{
    const int delay = behaviour_.gyro_delay_ms;
    if (behaviour_.gyro_error)
        return {{delay, shell_answer(QStringLiteral("GYRO"), {QStringLiteral("calibration error: device not at rest")})}};
    const QString position = QString::number(kMountingPosition);
    return {{delay, shell_answer(QStringLiteral("GYRO"), {QStringLiteral("calibrated position: ") + position})},
            {delay, shell_answer(QStringLiteral("GYRO"), {QStringLiteral("GPS configuration saved")})}};
}

// Answer to "MXCTL:gpi", at least seven fields: ignition, digital output,
// reverse gear, door contact, spare input. The program lights its three
// lamps from fields 2, 5 and 6.
QByteArray DeviceModel::input_answer() const
{
    return gptxt(QStringLiteral("MXCTL"), {active_flag(phase_ != Phase::Parked), active_flag(output_on_),
                                          active_flag(reverse_gear_), active_flag(door_open_), active_flag(false)});
}

} // namespace sim
