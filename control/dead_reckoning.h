#pragma once

#include "status/display_texts.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

enum class DfLine;

// Dead reckoning: whether the device's EKF is believed on, the switch chain
// the user starts, the device's text answers to the control commands
// (MXCTL with three fields) and its sensor report (one EKF sentence a line).
// The window shows what comes out; it never reads its labels back.
class DeadReckoning
{
public:
    // Where a switch of the user stands. Over TCP the device is switched in a
    // chain of answers; over UDP all commands go at once and the same answers
    // arrive.
    enum class Switching {
        Idle,
        AwaitingEkfStatus,  // "Dead Reckoning enabled" came: waiting for the status messages
        AwaitingSave,       // waiting for the answer that the configuration was saved
    };

    // What the dead-reckoning panel is to show.
    enum class Panel {
        Keep,
        On,           // "Ein", switch and reset enabled
        Off,          // `off_text`, values back to "keine Daten"
    };

    // The sensor line of the panel.
    struct Sensor
    {
        bool ok = true;
        QString caption;  // "Sensor:" or "Sensor Störung:"
        QString text;     // "Status ok" or the fault as the device names it
    };

    // The view of one MXCTL text answer.
    struct Answer
    {
        Panel panel = Panel::Keep;
        QString off_text;           // with Panel::Off: "Aus" or "nicht verfügbar"
        bool unavailable = false;   // the device has no dead reckoning: its switch goes too
        QString send;               // a command for every channel, empty: none
        bool tcp_ekfon = false;     // "MXCTL:ekfon" on a TCP channel
        bool tcp_gps_save = false;  // "MXCTL:gps_save" on a TCP channel
        QString info;               // the switch is done: an information box with this text
        bool clear_speed_ticks = false;
        std::optional<QString> single_tick;  // position window: ticks
        std::optional<QString> direction;    // position window: direction
    };

    // The view of one sensor-report line.
    struct Report
    {
        bool clear_box = false;      // empty the report box first
        QStringList append;          // then append these lines
        bool temperature_wrong = false;  // "dr_temp_int is wrong" for the debug window
        Panel panel = Panel::Keep;
        QString off_text;
        std::array<std::optional<QString>, 3> calibration;  // ticks, gyro, gyro bias
        std::optional<QString> direction;
        std::optional<Sensor> sensor;
        std::vector<std::pair<DfLine, QString>> entries;  // data-file entries, in order
    };

    // The commands of a switch, in sending order: over TCP the first one
    // only, the answers bring the rest.
    struct SwitchRequest
    {
        QStringList commands;
    };

    static constexpr int kReportLines = 12;  // lines under the heading of the report box

    // The user switches dead reckoning. `tcp`: the input is a TCP channel.
    SwitchRequest request_switch(bool on, bool tcp);
    // The switch could not go out: the belief returns to what it was.
    void switch_failed();

    // MXCTL with three fields: field 2.
    Answer take_answer(const QString &answer);
    // EKF: field 2, one line of the sensor report.
    Report take_report_line(QString text);

    bool ekf_enabled() const { return ekf_enabled_; }
    Switching switching() const { return switching_; }
    int report_lines() const { return report_lines_; }
    // What the report box shows: the heading and the lines under it.
    const QStringList &report_box() const { return box_; }
    const QString &calibration(int index) const { return calibration_.at(index); }
    // What the sensor line shows: "Status ok", a fault, or "keine Daten".
    const QString &sensor_text() const { return sensor_text_; }

private:
    void turn_off(Panel &panel, QString &off_text, const QString &text);
    void take_temperature(const QString &text, Report &report);
    void take_values(const QString &text, unsigned keywords, Report &report);
    void compute_speeds(Report &report);

    bool ekf_enabled_ = true;
    bool enabled_before_switch_ = true;
    Switching switching_ = Switching::Idle;
    int report_lines_ = 0;
    QStringList box_;
    std::vector<int> temperatures_;  // the last two, older first
    // The values of the report as the last lines gave them, 0 for none; the
    // tick scale factor and the period go back to 0 once a speed is made.
    double speed_ticks_ = 0.0;
    double period_ = 0.0;
    double scale_factor_ = 0.0;
    QString scale_factor_word_;
    // What the calibration labels show; the direction is judged by them.
    std::array<QString, 3> calibration_{texts::kNoData, texts::kNoData, texts::kNoData};
    QString sensor_text_ = texts::kNoData;
};

// The number a report value starts with, leaving what follows it (a unit, a
// percentage); nullopt when it starts with none.
std::optional<double> leading_number(QStringView text);
