#pragma once

#include "status/display_texts.h"

#include <QString>
#include <QList>
#include <QStringList>

#include <array>
#include <cmath>

// What the device last reported, as far as later reports are judged by it,
// and the decisions on each report. The window shows the results; it never
// reads its labels back to decide.

// --- Mobile network and roaming

struct NetworkState
{
    enum class RoamingSetting { NotReported, Off, On, Unknown };

    QString connection_state;       // MGSTC as reported; empty: not reported
    QString network = texts::kNoData;  // what the network label shows
    RoamingSetting roaming_setting = RoamingSetting::NotReported;
    bool roaming_shown = false;     // the red "ROAMING AKTIV!" pair is up
    QString connection_shown = texts::kNoData;  // the connection state as shown
    QString mode = texts::kNoData;  // the network mode as shown ("LTE", "UMTS", "unbekannt")
    QString roaming_text = texts::kNoData;  // the roaming setting as shown: "aus", "ein", "unbekannt"
    // Set by the view's timers: the user just switched roaming, and the
    // device still reports the old setting; a warning was given within the hour.
    bool switch_pending = false;
    bool warning_paused = false;
};

// The view of one ROAMING report.
struct RoamingUpdate
{
    QString network;                // text of the network label
    bool setting_shown = false;     // false while a switch of the user is pending
    QString setting_text;           // "aus", "ein" or "unbekannt"
    QString button_text;            // empty: keep the caption
    bool button_enabled = true;
    bool roaming_shown = false;     // the red pair
    bool warn = false;              // roaming just began: raise the window and warn
};

// ROAMING: `setting` "enabled"/"disabled", `state` "roaming" or not, the
// operator code or name. `switch_pending`: the user just switched roaming
// and the device still reports the old setting. `warning_paused`: a warning
// was given within the hour.
RoamingUpdate take_roaming(NetworkState &state, const QString &setting, const QString &roaming_state,
                           const QString &operator_text, bool switch_pending, bool warning_paused);

// The roaming button: what a click asks the device for and shows at once.
struct RoamingSwitch
{
    bool sends = false;       // false: nothing to switch (no setting reported yet, or an unknown one)
    QString command;          // "SHELL: roaming disable" or "SHELL: roaming enable"
    QString setting_text;     // "aus" or "ein", shown until the device reports again
    QString button_text;      // the caption naming the next action
};

// The user switches roaming. The requested setting becomes the state, so the
// view and the traffic rule follow it until the device reports.
RoamingSwitch take_roaming_switch(NetworkState &state);

// Shown name of an operator code.
QString operator_name(const QString &code);

// --- WLAN as far as mobile IP shows it

struct WlanState
{
    QString status = texts::kInactive;    // what the WLAN status label shows
    QString ssid = texts::kNoConnection;  // what the WLAN label shows
    QString saved_status;  // the WLAN's own status while mobile IP runs over it
    QString ip;            // the WLAN address, the tool tip of the WLAN label
};

// The view of one MIP report.
struct MobileIpUpdate
{
    bool shown = false;          // false: a device "()" changes nothing on screen
    QString status;              // mobile IP status label
    QString device;              // mobile IP device label
    bool wlan_changed = false;   // the WLAN labels below apply
    QString wlan_status;
    bool ssid_changed = false;
    QString ssid;
    bool clear_tooltip = false;
    bool announce = false;       // tell the WLAN workflow `announced`
    QString announced;           // the network name, or "disconnected"
};

// MIP: 2 device ("wlan0(Depot)" over a WLAN), 3 status.
MobileIpUpdate take_mobile_ip(WlanState &wlan, const QString &device, const QString &status);

// --- Traffic

struct TrafficState
{
    qint64 sent_total = 0;      // totals of the previous report; 0/0 is a new baseline
    qint64 received_total = 0;
};

struct TrafficUpdate
{
    QString text;               // "<sent> / <received> Bytes", or "-/- Bytes"
    qint64 sent = -1;           // bytes since the previous report; -1 none
    qint64 received = -1;
    bool valid = false;         // the data file takes the totals
};

// INTT: the device's byte totals. `nothing_flows`: roaming is off and there
// is no network, so nothing can have gone through.
TrafficUpdate take_traffic(TrafficState &state, const QString &sent, const QString &received, bool nothing_flows);

// True when roaming is switched off and there is no network.
bool nothing_flows(const NetworkState &network);

// --- GPS position

struct GpsState
{
    bool static_position = false;  // the stored position of GGASTAT is shown
    double latitude = 0.0;         // decimal degrees; 0/0: no position
    double longitude = 0.0;
    QString satellites_shown = texts::kNoData;  // what the position panel shows
    QString latitude_shown = texts::kNoData;
    QString longitude_shown = texts::kNoData;
    // The last $GPGGA as reported, for a recording of the route.
    int fix_quality = 0;     // 0 no fix, 1 GPS, 2 differential, 6 dead reckoning
    int fix_time_ms = -1;    // the fix's UTC time of day (field 1); -1: none given
    int satellites = -1;     // -1: not reported
    // HDOP and altitude (metres) as reported, read as numbers only when a
    // recording takes a point; empty: not reported.
    QString hdop;
    QString altitude;
    // The last $GPVTG: speed over ground and course (true), NaN: not reported.
    double speed_kmh = NAN;
    double course_deg = NAN;
};

struct GgaUpdate
{
    bool satellites_changed = false;
    QString satellites;
    // None: no position reported, or one that cannot be (`impossible`).
    enum class Position { Keep, None, Fix } position = Position::Keep;
    bool impossible = false;
    QString latitude_text;   // degrees, minutes, seconds and hemisphere
    QString longitude_text;
};

// $GPGGA: 2 lat ddmm.mmmm, 3 N/S, 4 lon dddmm.mmmm, 5 E/W, 7 satellites.
// Missing fields count as empty. A static position stays while there is no fix.
// A position off the earth (see nmea_coordinate) is no position.
GgaUpdate take_gga(GpsState &gps, const QStringList &fields);

// GGASTAT: 2 latitude, 3 longitude in decimal degrees.
void take_static_position(GpsState &gps, const QString &latitude, const QString &longitude);

// --- Signal level and the modem's other values

struct SignalState
{
    QString shown = texts::kNoData;  // "-67 dBm"; "keine Daten" after a level that is no number
    bool has_level = false;          // a level was reported since the display was reset
    double level_dbm = 0.0;          // the last level, never 0
    QList<int> history;              // the last kHistoryColumns levels, oldest first
};

struct ModemState
{
    QString temperature = texts::kNoData;       // "41 °C"
    QString voltage = texts::kNoData;           // "12.3 V"
    double temperature_c = NAN;                 // as numbers; NaN: not reported or no number
    double supply_v = NAN;                      // rounded to tenths as shown
    QString ipsec = texts::kNoData;             // "verbunden", "nicht aktiv", "keine Verbindung"
    QString mobile_ip_status = texts::kNoData;
    QString mobile_ip_device = texts::kNoData;
    QString traffic = QString();                // "<sent> / <received> Bytes"; empty before a report
    qint64 traffic_sent = -1;                   // bytes since the report before; -1 none
    qint64 traffic_received = -1;
};

struct InputState
{
    std::array<bool, 3> lit{};  // the lamps of the three digital inputs
    int analog = 0;             // the analogue input in the device's units
};

struct DeadReckoningView
{
    QString state = texts::kNoData;  // "Ein", "Aus" or "nicht verfügbar"
    bool on = false;                 // the panel's values and reset apply
};

// Everything the device reported, as far as the window shows it or later
// reports are judged by it. The window shows it; it never reads its labels
// back to decide.
struct DeviceState
{
    NetworkState network;
    WlanState wlan;
    TrafficState traffic;
    GpsState gps;
    SignalState signal;
    ModemState modem;
    InputState inputs;
    DeadReckoningView dead_reckoning;
    QStringList data_file;  // the data file's entries, "key" "0"... "=" value, in file order
};
