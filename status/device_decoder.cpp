#include "device_decoder.h"

#include "display/signal_levels.h"
#include "files/data_file.h"
#include "status/device_number.h"
#include "status/nmea.h"
#include "status/sentence_families.h"
#include "status/sentence_table.h"

#include <QScopedValueRollback>

#include <algorithm>

using namespace texts;

namespace {

// Radio access technologies the modem reports; anything else is unknown.
const char *const kNetworkModes[] = {"GSM",  "GPRS",  "EDGE", "UMTS",     "HSDPA",   "HSUPA",
                                     "HSDPA/HSUPA", "HSPA", "HSPA+", "LTE", "DC-HSPA+"};

// Short sentences are read as if their missing fields were empty.
QString field(const QStringList &fields, int index)
{
    return fields.value(index);
}

QString fix_source(const QString &quality)
{
    if (quality == QLatin1String("0"))
        return QStringLiteral("invalid");
    if (quality == QLatin1String("1"))
        return QStringLiteral("gps");
    if (quality == QLatin1String("2"))
        return QStringLiteral("differential gps");
    if (quality == QLatin1String("6"))
        return QStringLiteral("dead reckoning");
    return QString();
}

// The "IO" form reports an active input as 0.
QString io_entry(const QString &value)
{
    return value.toInt() == 0 ? QStringLiteral("ON") : QStringLiteral("OFF");
}

} // namespace

DeviceDecoder::DeviceDecoder(std::function<void(const QString &)> report) : report_(std::move(report))
{
    state_.data_file = empty_df_list();
    const QLatin1String gga = kSentenceFamilies[0].type, vtg = kSentenceFamilies[1].type,
                        txt = kSentenceFamilies[2].type, none;
    // Every sentence the program knows, first match wins. A new sentence is
    // one row here and one decoder below.
    std::vector<SentenceRow> rows = {
        // $GPGGA: the whole field list (position, quality, satellites)
        {gga, none, none, at_least(1), [this](const QStringList &a) { take_gga_sentence(a); }, whole_sentence()},
        // $GPVTG: the whole field list (course and speed)
        {vtg, none, none, at_least(1), [this](const QStringList &a) { take_vtg_sentence(a); }, whole_sentence()},
        // ADCA: 2 supply voltage mV, 5 analogue input (optional)
        {txt, QLatin1String("ADCA"), none, at_least(3), [this](const QStringList &a) {
             take_supply_voltage(a[0]);
             if (a.size() > 1)
                 take_analog_input(a[1]);
         }, pick(2, 5)},
        // INTT: 3 bytes sent, 4 bytes received
        {txt, QLatin1String("INTT"), none, at_least(5),
         [this](const QStringList &a) { take_traffic_totals(a[0], a[1]); }, pick(3, 4)},
        // MGSTA: 2 signal level dBm, 4 modem temperature (optional)
        {txt, QLatin1String("MGSTA"), none, at_least(3), [this](const QStringList &a) {
             take_signal_level(a[0]);
             if (a.size() > 1)
                 take_temperature(a[1]);
         }, pick(2, 4)},
        // MGSTC: 2 connection state
        {txt, QLatin1String("MGSTC"), none, at_least(3), [this](const QStringList &a) { take_connection(a[0]); },
         pick(2)},
        // MCNTI: 3 network mode
        {txt, QLatin1String("MCNTI"), none, at_least(4), [this](const QStringList &a) { take_network_mode(a[0]); },
         pick(3)},
        // EKF: 2 report text
        {txt, QLatin1String("EKF"), none, at_least(3), [this](const QStringList &a) { take_ekf_line(a[0]); },
         pick(2)},
        // IO: 2, 4, 5 digital inputs, 6 analogue input (3 unused)
        {txt, QLatin1String("IO"), none, at_least(7),
         [this](const QStringList &a) { take_io_inputs(a[0], a[1], a[2], a[3]); }, pick(2, 4, 5, 6)},
        // MIP: 2 device, 3 status, 7 IPsec status (optional)
        {txt, QLatin1String("MIP"), none, at_least(4), [this](const QStringList &a) {
             take_mobile_ip_report(a[0], a[1]);
             if (a.size() > 2)
                 take_ipsec(a[2]);
         }, pick(2, 3, 7)},
        // ROAMING: 2 setting, 3 state, 4 operator
        {txt, QLatin1String("ROAMING"), none, at_least(5),
         [this](const QStringList &a) { take_roaming_report(a[0], a[1], a[2]); }, pick(2, 3, 4)},
        // GGASTAT: 2 latitude, 3 longitude of the stored position
        {txt, QLatin1String("GGASTAT"), none, at_least(4),
         [this](const QStringList &a) { take_static(a[0], a[1]); }, pick(2, 3)},
        // MXCTL: exactly three fields are the reply to a control command ...
        {txt, QLatin1String("MXCTL"), none, exactly(3), [this](const QStringList &a) { take_control_answer(a[0]); },
         pick(2)},
        // ... seven or more the GPIO reply: 2, 5, 6 the inputs
        {txt, QLatin1String("MXCTL"), none, at_least(7),
         [this](const QStringList &a) { take_gpio_reply(a[0], a[1], a[2]); }, pick(2, 5, 6)},
        // SHELL,WLAN: 3 to the end the answer; a network name in it may hold
        // commas of its own
        {txt, QLatin1String("SHELL"), QLatin1String("WLAN"), at_least(4),
         [this](const QStringList &a) { take_reply(Change::WlanAnswer, {a.join(QLatin1Char(','))}); }, from_field(3)},
        // SHELL,GYRO: 3 answer
        {txt, QLatin1String("SHELL"), QLatin1String("GYRO"), at_least(4),
         [this](const QStringList &a) { take_reply(Change::GyroAnswer, {a[0]}); }, pick(3)},
        // SHELL,orientation: 3 calibrated, 4 actual orientation
        {txt, QLatin1String("SHELL"), QLatin1String("orientation"), at_least(5),
         [this](const QStringList &a) { take_reply(Change::Orientation, {a[0], a[1]}); }, pick(3, 4)},
        // WLANCON: 2 network name, 3 connection state
        {txt, QLatin1String("WLANCON"), none, at_least(4),
         [this](const QStringList &a) { take_reply(Change::WlanConnection, {a[0], a[1]}); }, pick(2, 3)},
        // DHCPCON: 2 address state
        {txt, QLatin1String("DHCPCON"), none, at_least(3),
         [this](const QStringList &a) { take_reply(Change::WlanDhcp, {a[0]}); }, pick(2)},
        // CONT: 2 to the end continues the last WLAN scan row, while a scan runs
        {txt, QLatin1String("CONT"), none, at_least(3),
         [this](const QStringList &a) { take_reply(Change::ScanRow, {a.join(QLatin1Char(','))}); }, from_field(2)},
    };
    table_ = std::make_unique<SentenceTable>(std::move(rows), [this](const QString &text) {
        if (report_)
            report_(text);
    });
}

DeviceDecoder::~DeviceDecoder() = default;

void Decoded::clear()
{
    if (changes & Change::Roaming)
        roaming = {};
    if (changes & Change::MobileIp)
        mobile_ip = {};
    if (changes & Change::DrAnswer)
        dr_answer = {};
    if (changes & Change::DrReport)
        dr_report = {};
    if (!reply.isEmpty())
        reply.clear();
    changes = {};
    known = false;
}

void DeviceDecoder::decode(const QStringList &fields, Decoded &out)
{
    out.clear();
    const QScopedValueRollback<Decoded *> current(out_, &out);
    out.known = table_->dispatch(fields);
}

Decoded DeviceDecoder::decode(const QStringList &fields)
{
    Decoded decoded;
    decode(fields, decoded);
    return decoded;
}

Decoded DeviceDecoder::decode_line(const QString &line)
{
    split_sentence(line, fields_, spare_);
    return decode(fields_);
}

Decoded DeviceDecoder::decode_signal_level(const QString &level)
{
    Decoded decoded;
    const QScopedValueRollback<Decoded *> current(out_, &decoded);
    take_signal_level(level);
    return decoded;
}

Decoded DeviceDecoder::restart_traffic()
{
    Decoded decoded;
    const QScopedValueRollback<Decoded *> current(out_, &decoded);
    state_.traffic = {};
    take_traffic_totals(QStringLiteral("0"), QStringLiteral("0"));
    return decoded;
}

QStringList DeviceDecoder::row_names() const
{
    return table_->row_names();
}

void DeviceDecoder::set_df(DfLine line, const QString &value)
{
    set_df_entry(state_.data_file, line, value);
}

// MGSTA: 2 level in dBm (the first word). An empty level clears the data
// file's entry, one that is no number shows "keine Daten", 0 is no report.
void DeviceDecoder::take_signal_level(const QString &level)
{
    if (level.isEmpty()) {
        set_df(DfLine::signal, QString());
        return;
    }
    const QString first = level.left(level.indexOf(QLatin1Char(' ')));  // all of it without a blank
    double value = 0;
    SignalState &signal = state_.signal;
    if (!read_device_number(first, value)) {
        signal.shown = kNoData;
        out_->changes |= Change::SignalText;
        return;
    }
    if (value == 0)
        return;
    signal.has_level = true;
    signal.level_dbm = value;
    signal.shown = first + QStringLiteral(" dBm");
    signal.history.append(int(value));
    if (signal.history.size() > kHistoryColumns)
        signal.history.removeFirst();
    set_df(DfLine::signal, first);
    out_->changes |= Change::SignalText | Change::SignalLevel;
}

// MGSTA: 4 modem temperature in °C
void DeviceDecoder::take_temperature(const QString &temperature)
{
    if (temperature.isEmpty()) {
        set_df(DfLine::temperature, QString());
        return;
    }
    bool ok = false;
    const int degrees = temperature.toInt(&ok);
    state_.modem.temperature = ok ? temperature + QStringLiteral(" °C") : kNoData;
    state_.modem.temperature_c = ok ? degrees : NAN;
    set_df(DfLine::temperature, ok ? temperature : QString());
    out_->changes |= Change::Temperature;
}

// MGSTC: 2 connection state, shown as the modem words it
void DeviceDecoder::take_connection(const QString &connection)
{
    NetworkState &network = state_.network;
    network.connection_state = connection;
    network.connection_shown = connection.isEmpty() ? kUnknown : connection;
    set_df(DfLine::connection, network.connection_shown);
    out_->changes |= Change::Connection;
}

// MCNTI: 3 radio access technology
void DeviceDecoder::take_network_mode(const QString &mode)
{
    QString shown = kUnknown;
    if (mode.contains(QLatin1String("WCDMA"))) {
        shown = QStringLiteral("UMTS");
    } else {
        for (const char *known : kNetworkModes) {
            if (mode.contains(QLatin1String(known)))
                shown = mode;
        }
    }
    state_.network.mode = shown;
    set_df(DfLine::mode, shown);
    out_->changes |= Change::Mode;
}

// ADCA: 2 supply voltage in millivolts, shown in volts to one decimal
void DeviceDecoder::take_supply_voltage(const QString &millivolts)
{
    if (millivolts.isEmpty()) {
        set_df(DfLine::supply_voltage, QString());
        return;
    }
    out_->changes |= Change::Voltage;
    double mv = 0;
    if (!read_device_number(millivolts, mv)) {
        state_.modem.voltage = kUnknown;
        state_.modem.supply_v = NAN;
        set_df(DfLine::supply_voltage, QString());
        return;
    }
    const int tenths = int(mv / 1000 * 10 + 0.5);
    const QString volts = QString::number(tenths / 10.0, 'g', 6);
    state_.modem.voltage = volts + QStringLiteral(" V");
    state_.modem.supply_v = tenths / 10.0;
    set_df(DfLine::supply_voltage, volts);
}

// ADCA: 5 analogue input; text that is no number counts as 0.
void DeviceDecoder::take_analog_input(const QString &value)
{
    state_.inputs.analog = value.toInt();
    out_->changes |= Change::Analog;
}

// INTT: the device's byte totals; the panel shows what went through since
// the previous report.
void DeviceDecoder::take_traffic_totals(const QString &sent, const QString &received)
{
    const TrafficUpdate update = take_traffic(state_.traffic, sent, received, nothing_flows(state_.network));
    ModemState &modem = state_.modem;
    modem.traffic = update.text;
    modem.traffic_sent = update.sent;
    modem.traffic_received = update.received;
    set_df(DfLine::data_upload, update.valid ? sent : QString());
    set_df(DfLine::data_download, update.valid ? received : QString());
    out_->changes |= Change::Traffic;
}

// ROAMING: 2 roaming setting, 3 roaming state, 4 operator
void DeviceDecoder::take_roaming_report(const QString &setting, const QString &roaming, const QString &operator_text)
{
    NetworkState &network = state_.network;
    out_->roaming = take_roaming(network, setting, roaming, operator_text, network.switch_pending,
                                 network.warning_paused);
    if (out_->roaming.setting_shown)
        network.roaming_text = out_->roaming.setting_text;
    out_->changes |= Change::Roaming;
}

// MIP: 2 device, e.g. wlan0(Depot) when the tunnel runs over a WLAN; 3 status
void DeviceDecoder::take_mobile_ip_report(const QString &device, const QString &status)
{
    set_df(DfLine::mobile_ip_device, device);
    set_df(DfLine::mobile_ip_status, status);
    out_->mobile_ip = take_mobile_ip(state_.wlan, device, status);
    if (!out_->mobile_ip.shown)
        return;
    state_.modem.mobile_ip_status = out_->mobile_ip.status;
    state_.modem.mobile_ip_device = out_->mobile_ip.device;
    out_->changes |= Change::MobileIp;
}

// MIP: 7 IPsec tunnel state
void DeviceDecoder::take_ipsec(const QString &status)
{
    if (status.contains(QLatin1String("up")))
        state_.modem.ipsec = kConnected;
    else if (status.contains(QLatin1String("not_active")))
        state_.modem.ipsec = kNotActive;
    else
        state_.modem.ipsec = kNoConnection;
    out_->changes |= Change::Ipsec;
}

// $GPGGA: 1 UTC time hhmmss.ss, 2 lat ddmm.mmmm, 3 N/S, 4 lon dddmm.mmmm, 5 E/W, 6 quality,
// 7 satellites, 8 HDOP, 9 altitude. A static position stays on screen while
// the receiver has no fix.
void DeviceDecoder::take_gga_sentence(const QStringList &fields)
{
    bool counted = false;
    const int satellites = field(fields, 7).toInt(&counted);
    set_df(DfLine::gps_satellites, QString::number(satellites));
    set_df(DfLine::gps_or_dr, fix_source(field(fields, 6)));

    GpsState &gps = state_.gps;
    gps.fix_quality = field(fields, 6).toInt();
    gps.fix_time_ms = nmea_time_of_day_ms(field(fields, 1));
    gps.satellites = counted ? satellites : -1;
    gps.hdop = field(fields, 8);
    gps.altitude = field(fields, 9);

    const GgaUpdate update = take_gga(gps, fields);
    // A coordinate with its hemisphere, "4807.038,N"; nothing without one,
    // and nothing for a position that cannot be.
    for (const auto &[line, at] : {std::pair{DfLine::latitude, 2}, std::pair{DfLine::longitude, 4}}) {
        const QString value = field(fields, at);
        if (value.isEmpty() || update.impossible)
            set_df(line, QString());
        else
            set_df_entry(state_.data_file, line, {value, u",", field(fields, at + 1)});
    }
    if (update.impossible)
        count_impossible_position(fields);
    if (update.satellites_changed) {
        gps.satellites_shown = update.satellites;
        out_->changes |= Change::Position;
    }
    if (update.position == GgaUpdate::Position::None) {
        gps.latitude_shown = kNoData;
        gps.longitude_shown = kNoData;
        out_->changes |= Change::Position;
    } else if (update.position == GgaUpdate::Position::Fix) {
        gps.latitude_shown = update.latitude_text;
        gps.longitude_shown = update.longitude_text;
        out_->changes |= Change::Position | Change::Fix;
    }
}

// A device that sends one impossible position usually sends many: the first
// is named in the debug window, then the count at 10, 100, 1000 and so on.
void DeviceDecoder::count_impossible_position(const QStringList &fields)
{
    ++impossible_positions_;
    if (!report_)
        return;
    if (impossible_positions_ == 1) {
        // Cut, so that a field of any length stays one readable line.
        constexpr int kShownField = 20;
        QStringList shown;
        for (int at = 2; at <= 5; ++at)
            shown << field(fields, at).left(kShownField);
        report_(QStringLiteral("Unmögliche GPS-Position verworfen: %1").arg(shown.join(QLatin1Char(','))));
        return;
    }
    qint64 rest = impossible_positions_;
    while (rest % 10 == 0)
        rest /= 10;
    if (rest == 1)
        report_(QStringLiteral("Unmögliche GPS-Positionen verworfen: %1").arg(impossible_positions_));
}

// $GPVTG: 1 track over ground, 7 speed in km/h
void DeviceDecoder::take_vtg_sentence(const QStringList &fields)
{
    set_df(DfLine::gps_speed, field(fields, 7));
    set_df(DfLine::gps_direction, field(fields, 1));
    GpsState &gps = state_.gps;
    double value = 0;
    gps.speed_kmh = read_device_number(field(fields, 7), value) && value >= 0 ? value : NAN;
    gps.course_deg = read_device_number(field(fields, 1), value) && value >= 0 && value <= 360 ? value : NAN;
}

// GGASTAT: 2 latitude, 3 longitude, both in decimal degrees
void DeviceDecoder::take_static(const QString &latitude, const QString &longitude)
{
    GpsState &gps = state_.gps;
    take_static_position(gps, latitude, longitude);
    gps.satellites_shown = kStaticPosition;
    gps.latitude_shown = latitude + QStringLiteral(" N");
    gps.longitude_shown = longitude + QStringLiteral(" O");
    out_->changes |= Change::Position;
}

// IO: 2 ignition, 4 and 5 digital inputs, 6 a fourth input shown only in the
// data file; an input is active at 0 (text that is no number counts as 0).
void DeviceDecoder::take_io_inputs(const QString &in1, const QString &in2, const QString &in3, const QString &in4)
{
    state_.inputs.lit = {in1.toInt() == 0, in2.toInt() == 0, in3.toInt() == 0};
    set_df(DfLine::input_ignition, io_entry(in1));
    set_df(DfLine::input_1, io_entry(in2));
    set_df(DfLine::input_2, io_entry(in3));
    set_df(DfLine::input_3, io_entry(in4));
    out_->changes |= Change::Inputs;
}

// The long reply to "MXCTL:gpi": a lamp is lit for every input that is not 0.
void DeviceDecoder::take_gpio_reply(const QString &in1, const QString &in2, const QString &in3)
{
    state_.inputs.lit = {in1.toInt() != 0, in2.toInt() != 0, in3.toInt() != 0};
    out_->changes |= Change::Inputs;
}

void DeviceDecoder::show_dr_panel(DeadReckoning::Panel panel, const QString &off_text)
{
    if (panel == DeadReckoning::Panel::On)
        state_.dead_reckoning = {QStringLiteral("Ein"), true};
    else if (panel == DeadReckoning::Panel::Off)
        state_.dead_reckoning = {off_text, false};
}

// MXCTL with three fields: the device's answer to a control command.
void DeviceDecoder::take_control_answer(const QString &answer)
{
    DeadReckoning::Answer &out = out_->dr_answer;
    out = dead_reckoning_.take_answer(answer);
    show_dr_panel(out.panel, out.off_text);
    if (out.clear_speed_ticks)
        set_df(DfLine::speed_ticks, QString());
    out_->changes |= Change::DrAnswer;
}

// EKF: one line of the device's sensor report.
void DeviceDecoder::take_ekf_line(const QString &line)
{
    DeadReckoning::Report &out = out_->dr_report;
    out = dead_reckoning_.take_report_line(line);
    out_->changes |= Change::DrReport;
    if (out.temperature_wrong) {
        if (report_)
            report_(QStringLiteral("dr_temp_int is wrong"));
        return;
    }
    show_dr_panel(out.panel, out.off_text);
    for (const auto &[line_of_file, value] : out.entries)
        set_df(line_of_file, value);
}

void DeviceDecoder::take_reply(Change change, QStringList fields)
{
    out_->reply = std::move(fields);
    out_->changes |= change;
}

void DeviceDecoder::reset_display()
{
    state_.signal.shown = kNoData;
    state_.signal.has_level = false;
    state_.signal.history.clear();
    const NetworkState network = state_.network;
    state_.network = {};
    // The view's timers go on.
    state_.network.switch_pending = network.switch_pending;
    state_.network.warning_paused = network.warning_paused;
    state_.modem.temperature = kNoData;
    state_.modem.voltage = kNoData;
    state_.modem.temperature_c = NAN;
    state_.modem.supply_v = NAN;
    state_.modem.traffic = kTrafficReset;
    state_.modem.traffic_sent = -1;
    state_.modem.traffic_received = -1;
    state_.modem.mobile_ip_status = kNoData;
    state_.modem.mobile_ip_device = kNoData;
    state_.modem.ipsec = kNoData;
    state_.traffic = {};
    state_.gps = {};
    state_.dead_reckoning = {};
    state_.wlan.status = kNoData;
    state_.wlan.ssid = kNoData;
}
