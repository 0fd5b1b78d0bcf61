/*
 * Turns the device's dead-reckoning traffic into what the window shows and writes. take_answer
 * reads the text answers to control commands and moves `switching_` from Idle to AwaitingEkfStatus
 * to AwaitingSave and back to Idle, returning the next command for a TCP channel and the panel
 * state. take_report_line reads one sensor-report line: it keeps the report box, notices the
 * device switching the EKF through steps in the temperature, and collects calibration, direction,
 * sensor and speed values as data-file entries. request_switch sets the believed state before any
 * answer comes, and switch_failed undoes only the latest request.
 */
#include "control/dead_reckoning.h"

#include "control/device_commands.h"
#include "files/data_file.h"
#include "status/device_number.h"
#include "status/display_texts.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kHeading = QStringLiteral("Sensor Data:");
const QString kOff = QStringLiteral("Aus");
const QString kUnavailable = QStringLiteral("nicht verfügbar");

// The text after the first colon; empty when there is none.
QStringView view_after_colon(QStringView text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? QStringView() : text.mid(colon + 1);
}

QString after_colon(const QString &text)
{
    return view_after_colon(text).toString();
}

// The words a report line is known by. One line can carry several.
enum Keyword : unsigned {
    // One bit per keyword, so keywords_in can gather all the keywords of a line into one mask.
    kSensorData = 1u << 0,
    kUsed = 1u << 1,
    kTemperature = 1u << 2,
    kScaleFactorTicks = 1u << 3,
    kScaleFactorGyro = 1u << 4,
    kBiasGyro = 1u << 5,
    kDirection = 1u << 6,
    kSensorFailure = 1u << 7,
    kSpeedTicks = 1u << 8,
    kPeriod = 1u << 9,
};

struct KeywordText
{
    QStringView text;
    Keyword keyword;
};

// "Period:" carries its colon, so the word "Period" without a colon right after it sets no bit.
const KeywordText kKeywords[] = {
    {u"Sensor Data", kSensorData},
    {u"Used", kUsed},
    {u"Temperature", kTemperature},
    {u"Scale Factor Ticks", kScaleFactorTicks},
    {u"Scale Factor Gyro", kScaleFactorGyro},
    {u"Bias Gyro", kBiasGyro},
    {u"Direction", kDirection},
    {u"Sensor Failure", kSensorFailure},
    {u"Speed Ticks", kSpeedTicks},
    {u"Period:", kPeriod},
};

// Every keyword anywhere in the line, in one pass: each of them starts with
// a capital letter, and only there is it compared.
unsigned keywords_in(QStringView line)
{
    unsigned found = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c < u'A' || c > u'Z')
            continue;
        const QStringView rest = line.mid(i);
        for (const KeywordText &known : kKeywords) {
            // The first-character test is a cheap filter before startsWith. A keyword found again
            // later in the line only sets the same bit once more.
            if (known.text.front() == c && rest.startsWith(known.text))
                found |= known.keyword;
        }
    }
    return found;
}

// The text after the last blank: the confidence behind a calibration value.
QString last_word(const QString &text)
{
    // Without a blank, lastIndexOf gives -1, and mid(0) returns the whole text.
    return text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1);
}

// A calibration percentage as a whole number: "98.48%" gives 98, "98%" gives
// 98, anything else 0.
int whole_percent(const QString &label)
{
    const qsizetype dot = label.indexOf(QLatin1Char('.'));
    // chopped(1) drops the trailing "%". An empty label is chopped by 0 instead of 1. A label that
    // is no number, such as the no-data text, fails toInt and gives 0.
    return (dot < 0 ? label.chopped(label.isEmpty() ? 0 : 1) : label.left(dot)).toInt();
}

double number_or_zero(QStringView text)
{
    // A missing number and a real 0 look the same to callers; compute_speeds takes a period of 0
    // as no period.
    return leading_number(text).value_or(0.0);
}

QString figure(double value)
{
    // Six significant digits: 1234.5678 becomes "1234.57".
    return QString::number(value, 'g', 6);
}

} // namespace

std::optional<double> leading_number(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    // isDigit is also true for non-ASCII digits; the bound below 128 admits 0 to 9 only.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    // Digits are counted over the whole part and the fraction together, so ".5" and "5." pass,
    // while "-", "." or "+." alone give nullopt.
    if (digits == 0)
        return std::nullopt;
    // An exponent counts only when digits follow it.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        if (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
                ++j;
            i = j;
        }
    }
    bool ok = false;
    // The span begins at the sign, after the leading blanks. For "36.1:C" it is "36.1"; in "1e"
    // the "e" is left out because no digit follows it.
    const double value = decimal_value(text.mid(start, i - start), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The belief changes at once and the previous one is saved for switch_failed. Over TCP,
// take_answer asks for the later commands one answer at a time through tcp_ekfon and tcp_gps_save.
// Over UDP, turning on sends enable, status on and save, and turning off sends disable and save.
DeadReckoning::SwitchRequest DeadReckoning::request_switch(bool on, bool tcp)
{
    enabled_before_switch_ = ekf_enabled_;
    ekf_enabled_ = on;
    const QString first = device_command(on ? DeviceCommand::EkfEnable : DeviceCommand::EkfDisable);
    if (tcp)
        return {{first}};
    if (on)
        return {{first, device_command(DeviceCommand::EkfStatusOn), device_command(DeviceCommand::GpsSave)}};
    return {{first, device_command(DeviceCommand::GpsSave)}};
}

void DeadReckoning::switch_failed()
{
    // One level of undo: after two requests it restores the state from before the second.
    ekf_enabled_ = enabled_before_switch_;
}

void DeadReckoning::turn_off(Panel &panel, QString &off_text, const QString &text)
{
    panel = Panel::Off;
    off_text = text;
    // Resetting the calibration labels to no data also holds back the direction display until all
    // three are past 10 % again.
    calibration_.fill(texts::kNoData);
    sensor_text_ = texts::kNoData;
}

DeadReckoning::Answer DeadReckoning::take_answer(const QString &answer)
{
    Answer out;
    // Exact comparisons: the field keeps the leading blank the device puts there.
    if (answer == QLatin1String(" EKF enabled: yes")) {
        ekf_enabled_ = true;
        out.send = device_command(DeviceCommand::EkfStatusOn);
        out.panel = Panel::On;
    } else if (answer == QLatin1String(" EKF enabled: no")) {
        ekf_enabled_ = false;
        turn_off(out.panel, out.off_text, kOff);
    } else if (answer.contains(u"Dead Reckoning enabled")) {
        switching_ = Switching::AwaitingEkfStatus;
        out.tcp_ekfon = true;
    } else if (answer == QLatin1String("EKF status message enabled.") && switching_ == Switching::AwaitingEkfStatus) {
        switching_ = Switching::AwaitingSave;
        out.tcp_gps_save = true;
    } else if (answer.contains(u"Dead Reckoning disabled")) {
        switching_ = Switching::AwaitingSave;
        out.tcp_gps_save = true;
    } else if (answer.contains(u"save") && switching_ != Switching::Idle) {
        switching_ = Switching::Idle;
        if (ekf_enabled_) {
            out.panel = Panel::On;
            out.info = QStringLiteral("Dead Reckoning wurde eingeschalten");
        } else {
            turn_off(out.panel, out.off_text, kOff);
            out.info = QStringLiteral("Dead Reckoning wurde ausgeschalten");
            out.clear_speed_ticks = true;
        }
    } else if (answer == QLatin1String("No EKF settings available")) {
        turn_off(out.panel, out.off_text, kUnavailable);
        out.unavailable = true;
    } else {
        // "Single Tick: 0.0249 m": the value begins after the colon and its blank.
        const qsizetype colon = answer.indexOf(QLatin1Char(':'));
        // mid(colon + 2) skips the colon and one blank: "Single Tick: 0.0249 m" gives "0.0249 m".
        // Without a colon, the whole answer is the value.
        const QString value = colon < 0 ? answer : answer.mid(colon + 2);
        if (answer.contains(u"Single Tick"))
            out.single_tick = value;
        else if (answer.contains(u"Direction"))
            out.direction = value;
    }
    return out;
}

DeadReckoning::Report DeadReckoning::take_report_line(QString text)
{
    Report out;
    // Everything from the last asterisk on, the checksum part, is cut off before any keyword is
    // looked for.
    const qsizetype star = text.lastIndexOf(QLatin1Char('*'));
    if (star >= 0)
        text.truncate(star);

    // The report box: a heading and at most kReportLines lines under it; a
    // new "Sensor Data" heading of the device starts it again.
    const auto restart = [&] {
        out.clear_box = true;
        out.append = {kHeading};
        report_lines_ = 1;
    };
    // The very first line gets a heading placed above it.
    if (report_lines_ == 0) {
        out.append.append(kHeading);
        report_lines_ = 1;
    }
    const unsigned keywords = keywords_in(text);
    // The device's own heading replaces the box and is not appended itself. A line that also holds
    // "Used" is a value line and goes under the heading.
    if ((keywords & kSensorData) && !(keywords & kUsed)) {
        restart();
    } else {
        // The count includes the heading. After twelve lines it stands at 13, so the thirteenth
        // line starts a new box: the heading plus at most kReportLines lines.
        if (report_lines_ > kReportLines)
            restart();
        out.append.append(text);
        ++report_lines_;
    }

    // `box_` follows the same clear-then-append steps the window takes, so report_box() matches
    // the window.
    if (out.clear_box)
        box_.clear();
    box_ += out.append;

    // A temperature that cannot be read stops here: the box is already updated, but no entries or
    // values come from this line.
    if (keywords & kTemperature) {
        take_temperature(text, out);
        if (out.temperature_wrong)
            return out;
    }

    // This test sees any change take_temperature just made. While the EKF is believed off, the
    // values in the line are not read, so the stored ticks and period stay as they were.
    if (!ekf_enabled_) {
        out.entries = {{DfLine::dead_reckoning, QStringLiteral("OFF")},
                       {DfLine::dr_direction, QString()},
                       {DfLine::dr_calibration_ticks, QString()},
                       {DfLine::dr_calibration_gyro, QString()},
                       {DfLine::dr_calibration_bias_gyro, QString()}};
        return out;
    }
    take_values(text, keywords, out);
    compute_speeds(out);
    return out;
}

// "Temperature: 36.1:C". The EKF reports 0 while it is off, so a step from
// a temperature to 0 or back is the device switching dead reckoning.
void DeadReckoning::take_temperature(const QString &text, Report &report)
{
    QStringView value = view_after_colon(text);
    value = value.left(value.indexOf(QLatin1Char(':')));  // all of it without a second colon
    const std::optional<double> number = leading_number(value);
    if (!number) {
        report.temperature_wrong = true;
        return;
    }
    // Only zero or not matters; the bound keeps the conversion defined.
    const int temperature = int(std::trunc(std::clamp(*number, -1.0e6, 1.0e6)));
    temperatures_.push_back(temperature);
    if (temperatures_.size() > 2)
        temperatures_.erase(temperatures_.begin());
    // One temperature alone decides nothing. The pair 36 then 0 turns the EKF off, and 0 then 36
    // turns it on; equal or both non-zero values keep it as it is.
    if (temperatures_.size() < 2)
        return;
    const int older = temperatures_[0];
    const int newer = temperatures_[1];
    if (older != 0 && newer == 0) {
        ekf_enabled_ = false;
        turn_off(report.panel, report.off_text, kOff);
    } else if (older == 0 && newer != 0) {
        ekf_enabled_ = true;
        report.panel = Panel::On;
    }
}

// One line can carry several keywords; each is looked for.
void DeadReckoning::take_values(const QString &text, unsigned keywords, Report &report)
{
    struct Calibration
    {
        Keyword keyword;
        DfLine entry;
    };
    // The order matches `calibration_` and Report::calibration: ticks, gyro, gyro bias.
    static const Calibration calibrations[] = {
        {kScaleFactorTicks, DfLine::dr_calibration_ticks},
        {kScaleFactorGyro, DfLine::dr_calibration_gyro},
        {kBiasGyro, DfLine::dr_calibration_bias_gyro},
    };
    for (int i = 0; i < 3; ++i) {
        if (!(keywords & calibrations[i].keyword))
            continue;
        // Each calibration keyword in the line takes the same last word, the confidence.
        const QString word = last_word(text);
        calibration_[i] = word;
        report.calibration[i] = word;
        report.entries.emplace_back(calibrations[i].entry, word);
        // Only the tick scale factor marks dead reckoning ON in the data file. It keeps both its
        // confidence word and the number after the colon for compute_speeds.
        if (i == 0) {
            report.entries.emplace_back(DfLine::dead_reckoning, QStringLiteral("ON"));
            scale_factor_word_ = word;
            scale_factor_ = number_or_zero(view_after_colon(text));
        }
    }

    if (keywords & kDirection) {
        // A direction is shown only once all three calibrations are past 10 %.
        const QString value = after_colon(text);
        // whole_percent drops the fraction: "10.9%" counts as 10 and does not pass. A label that
        // still shows no data counts as 0.
        const bool calibrated = std::all_of(calibration_.begin(), calibration_.end(),
                                            [](const QString &label) { return whole_percent(label) > 10; });
        if (calibrated) {
            // The comparison is exact on the text after the colon. Anything other than "Forward"
            // shows as backwards, while the data file keeps the device's word.
            report.direction = value == QLatin1String("Forward") ? QStringLiteral("Vorwärts")
                                                                 : QStringLiteral("Rückwärts");
            report.entries.emplace_back(DfLine::dr_direction, value);
        } else {
            report.direction = texts::kNoData;
        }
    }

    if (keywords & kSensorFailure) {
        // After the colons are removed, a lone "-" means no failure.
        const QString value = after_colon(text).remove(QLatin1Char(':'));
        if (value == QLatin1String("-"))
            report.sensor = Sensor{true, QStringLiteral("Sensor:"), QStringLiteral("Status ok")};
        else
            report.sensor = Sensor{false, QStringLiteral("Sensor Störung:"), value};
        sensor_text_ = report.sensor->text;
    }

    // Ticks and period can come on different lines; compute_speeds pairs whatever is stored last.
    if (keywords & kSpeedTicks)
        speed_ticks_ = number_or_zero(view_after_colon(text));
    if (keywords & kPeriod)
        period_ = number_or_zero(view_after_colon(text));
}

// Ticks per period, and the speed they make with the tick scale factor; the
// latter once per new pair of scale factor and period.
void DeadReckoning::compute_speeds(Report &report)
{
    // Without a period nothing is made, and no division by zero can occur.
    if (period_ == 0.0)
        return;
    // For 50 ticks in a period of 2 this gives "25". It is repeated for every line while a period
    // is stored.
    report.entries.emplace_back(DfLine::speed_ticks, figure(speed_ticks_ / period_));
    // A confidence of "0.00%" or a zero factor skips the speed but keeps the period, so the tick
    // rate goes on being written.
    if (scale_factor_word_ == QLatin1String("0.00%") || scale_factor_ == 0.0)
        return;
    // For 100 ticks, a factor of 50 and a period of 2: 100 × 3600 / (50 × 2) = 3600.
    report.entries.emplace_back(DfLine::speed_from_ticks, figure(speed_ticks_ * 3600.0 / (scale_factor_ * period_)));
    // With the period back at 0, the tick rate stops too until a new Period line comes.
    scale_factor_ = 0.0;
    period_ = 0.0;
}
