// How the device answers the commands of the program.

#include "device_model.h"

#include "sentences.h"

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

QList<Answer> DeviceModel::answer(const QString &command)
{
    if (command.startsWith(kControlPrefix))
        return at_once(answer_control(command.mid(kControlPrefix.size())));
    if (command.startsWith(kShellPrefix))
        return answer_shell(command.mid(kShellPrefix.size()).trimmed());
    return {};
}

QList<QByteArray> DeviceModel::answer_control(const QString &keyword)
{
    if (keyword == QLatin1String("gpi"))
        return {input_answer()};
    if (keyword == QLatin1String("ekfsettings"))
        return {control_text(ekf_enabled_ ? QStringLiteral(" EKF enabled: yes") : QStringLiteral(" EKF enabled: no"))};
    if (keyword == QLatin1String("ekfon"))
        return {control_text(QStringLiteral("EKF status message enabled."))};
    if (keyword == QLatin1String("ekfenable") || keyword == QLatin1String("ekfdisable")) {
        ekf_enabled_ = keyword == QLatin1String("ekfenable");
        return {control_text(ekf_enabled_ ? QStringLiteral("Dead Reckoning enabled")
                                          : QStringLiteral("Dead Reckoning disabled"))};
    }
    if (keyword == QLatin1String("gps_save"))
        return {control_text(QStringLiteral("GPS configuration saved"))};
    if (keyword == QLatin1String("ekfreset")) {
        calibration_ticks_ = calibration_gyro_ = calibration_bias_ = 0.0;
        return {control_text(QStringLiteral("EKF calibration reset"))};
    }
    if (keyword == QLatin1String("esfsettings")) {
        return {control_text(QStringLiteral("Single Tick: %1 m").arg(1.0 / kTicksPerMetre, 0, 'f', 4)),
                control_text(QStringLiteral("Direction: ") + direction())};
    }
    if (keyword == QLatin1String("out_on") || keyword == QLatin1String("out_off"))
        output_on_ = keyword == QLatin1String("out_on");
    return {};
}

QList<Answer> DeviceModel::answer_shell(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (command == QLatin1String("wlan")) {
        // The arguments as sent: quoted values may hold several blanks.
        QList<Answer> answers;
        for (const QByteArray &sentence : wlan_.answer(text.mid(text.indexOf(QLatin1Char(' ')) + 1)))
            answers.append({kWlanAnswerMs, sentence});
        return answers;
    }
    if (command == QLatin1String("roaming")) {
        // No answer: the ROAMING status sentences show the new setting once
        // the modem has taken it, a few cycles later.
        const QString setting = words.value(1);
        if (setting == QLatin1String("enable") || setting == QLatin1String("disable")) {
            roaming_requested_ = setting == QLatin1String("enable");
            roaming_switch_in_ = kRoamingSwitchCycles;
        }
        return {};
    }
    if (command == QLatin1String("orientation")) {
        const QString position = QString::number(kMountingPosition);
        return at_once({shell_answer(QStringLiteral("orientation"), {position, position})});
    }
    if (command == QLatin1String("gyro"))
        return gyro_calibration();
    return {};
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
