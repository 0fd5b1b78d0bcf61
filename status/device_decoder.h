#pragma once

#include "control/dead_reckoning.h"
#include "status/device_state.h"

#include <QFlags>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class SentenceTable;

// What a sentence changed, for the view to show. Data-file entries change
// with most sentences and are not named: the file is written from the state
// on its own timer.
enum class Change : quint32 {
    SignalText = 1u << 0,    // signal.shown
    SignalLevel = 1u << 1,   // a new level: bars, tray, history, the silence count
    Temperature = 1u << 2,
    Connection = 1u << 3,
    Mode = 1u << 4,
    Voltage = 1u << 5,
    Analog = 1u << 6,
    Traffic = 1u << 7,
    Roaming = 1u << 8,       // with Decoded::roaming
    MobileIp = 1u << 9,      // with Decoded::mobile_ip
    Ipsec = 1u << 10,
    Position = 1u << 11,     // satellites and position texts
    Inputs = 1u << 12,
    DrAnswer = 1u << 13,     // with Decoded::dr_answer
    DrReport = 1u << 14,     // with Decoded::dr_report
    // Replies for the workflows, with their fields in Decoded::reply.
    WlanAnswer = 1u << 15,   // SHELL,WLAN: the answer (its parts joined by ",")
    GyroAnswer = 1u << 16,   // SHELL,GYRO: the answer
    Orientation = 1u << 17,  // SHELL,orientation: calibrated, actual
    WlanConnection = 1u << 18,  // WLANCON: network name, connection state
    WlanDhcp = 1u << 19,     // DHCPCON: address state
    ScanRow = 1u << 20,      // CONT: the continuation of a WLAN scan row
    Fix = 1u << 21,          // a $GPGGA with a position (with Position)
    // A new change comes last: the window's test of its views counts up to it.
};
Q_DECLARE_FLAGS(Changes, Change)
Q_DECLARE_OPERATORS_FOR_FLAGS(Changes)

// One decoded sentence: what changed, and the views of the decisions that
// come with a change once (a warning, a command, a reply for a workflow).
struct Decoded
{
    bool known = false;  // field 0 names a family of the table, whether or not a row ran
    Changes changes;
    RoamingUpdate roaming;
    MobileIpUpdate mobile_ip;
    DeadReckoning::Answer dr_answer;
    DeadReckoning::Report dr_report;
    QStringList reply;

    // Ready for the next sentence: what the last one filled is emptied, the
    // rest is left alone (a decoded object is used again for every sentence).
    void clear();
};

// The sentences the program knows and what each does to the device state:
// one row and one decoder per sentence (device_decoder.cpp). It needs no
// window: a receive log read through it gives the state the window would
// show.
class DeviceDecoder
{
public:
    // `report` takes the lines for the debug window (sentences ignored, a
    // report the device got wrong).
    explicit DeviceDecoder(std::function<void(const QString &text)> report = {});
    ~DeviceDecoder();
    DeviceDecoder(const DeviceDecoder &) = delete;
    DeviceDecoder &operator=(const DeviceDecoder &) = delete;

    // One accepted sentence, split into its fields (split_sentence), into
    // `out`, which the caller uses again from sentence to sentence.
    void decode(const QStringList &fields, Decoded &out);
    // The same into an object of its own.
    Decoded decode(const QStringList &fields);
    // The same for a line as the framers hand it over.
    Decoded decode_line(const QString &line);
    // A level that did not come in a sentence (the fast data query).
    Decoded decode_signal_level(const QString &level);

    // The traffic counted afresh from totals of 0 (a demo starts or ends).
    Decoded restart_traffic();

    // Back to the state of a fresh start, as far as the display shows it:
    // the input changed. The data file keeps its values; the next traffic
    // report is a new baseline.
    void reset_display();

    const DeviceState &state() const { return state_; }
    DeviceState &state() { return state_; }
    DeadReckoning &dead_reckoning() { return dead_reckoning_; }
    const DeadReckoning &dead_reckoning() const { return dead_reckoning_; }
    SentenceTable &table() { return *table_; }

    // The type, kind and detail names of every row, "$GPTXT,MGSTA" and so
    // on, in table order. For tests and diagnostics.
    QStringList row_names() const;

private:
    void set_df(DfLine line, const QString &value);
    void take_signal_level(const QString &level);
    void take_temperature(const QString &temperature);
    void take_connection(const QString &connection);
    void take_network_mode(const QString &mode);
    void take_supply_voltage(const QString &millivolts);
    void take_analog_input(const QString &value);
    void take_traffic_totals(const QString &sent, const QString &received);
    void take_roaming_report(const QString &setting, const QString &roaming, const QString &operator_text);
    void take_mobile_ip_report(const QString &device, const QString &status);
    void take_ipsec(const QString &status);
    void take_gga_sentence(const QStringList &fields);
    void count_impossible_position(const QStringList &fields);
    void take_vtg_sentence(const QStringList &fields);
    void take_static(const QString &latitude, const QString &longitude);
    void take_io_inputs(const QString &in1, const QString &in2, const QString &in3, const QString &in4);
    void take_gpio_reply(const QString &in1, const QString &in2, const QString &in3);
    void take_control_answer(const QString &answer);
    void take_ekf_line(const QString &line);
    void take_reply(Change change, QStringList fields);
    void show_dr_panel(DeadReckoning::Panel panel, const QString &off_text);

    DeviceState state_;
    DeadReckoning dead_reckoning_;
    std::unique_ptr<SentenceTable> table_;
    std::function<void(const QString &)> report_;
    Decoded *out_ = nullptr;  // the sentence being decoded
    qint64 impossible_positions_ = 0;  // $GPGGA positions off the earth, since the start
    QStringList fields_;      // split into again for every line, keeping the strings' buffers
    QStringList spare_;
};
