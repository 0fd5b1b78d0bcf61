/*
 * Turns the device's ROAMING, MIP, INTT, $GPGGA and GGASTAT reports into changes of the state
 * structs and into update structs for the view to apply. Each take_ function judges a report
 * against the state the previous reports left, writes the new report back and returns what the
 * screen must change, so reports must be taken in the order they arrived. take_roaming_switch
 * writes the requested setting into the NetworkState that nothing_flows reads for take_traffic.
 */
#include "device_state.h"

#include "control/device_commands.h"
#include "status/nmea.h"

#include <limits>

using namespace texts;

namespace {

// now - before; the device's totals are any 64-bit numbers, so the result
// is held at the largest one instead of overflowing.
qint64 difference(qint64 now, qint64 before)
{
    qint64 result = 0;
    // On overflow the true difference lies past the range in the sign of now - before: a negative
    // before means a huge positive result, so max; otherwise min, which take_traffic clamps to 0.
    if (__builtin_sub_overflow(now, before, &result))
        return before < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

} // namespace

// Operator codes of the home networks, shown by name.
QString operator_name(const QString &code)
{
    if (code == QLatin1String("22801"))
        return QStringLiteral("\"Swisscom\"");
    if (code == QLatin1String("22802"))
        return QStringLiteral("\"Sunrise\"");
    if (code == QLatin1String("22803"))
        return QStringLiteral("\"Orange\"");
    // A code not listed, or an operator name, comes back unchanged.
    return code;
}

RoamingUpdate take_roaming(NetworkState &state, const QString &setting, const QString &roaming_state,
                           const QString &operator_text, bool switch_pending, bool warning_paused)
{
    RoamingUpdate update;
    bool roaming = roaming_state == QLatin1String("roaming");
    // Texts naming limited service or a COPS error mean no network, and roaming is then not shown
    // whatever the roaming state says.
    if (operator_text.isEmpty()) {
        update.network = kNoData;
    } else if (operator_text.contains(QLatin1String("Limited Service")) || operator_text.contains(QLatin1String("cops"))
               || operator_text.contains(QLatin1String("COPS"))) {
        update.network = kNoConnection;
        roaming = false;
    } else {
        update.network = operator_name(operator_text);
    }

    // Right after the user switched roaming, the device still reports the old setting.
    update.setting_shown = !switch_pending;
    // While a switch is pending, the setting and button keep what take_roaming_switch set; an
    // empty button_text keeps the caption.
    if (!switch_pending) {
        if (setting == QLatin1String("disabled")) {
            state.roaming_setting = NetworkState::RoamingSetting::Off;
            update.setting_text = QStringLiteral("aus");
            update.button_text = QStringLiteral("Roaming einschalten");
        } else if (setting == QLatin1String("enabled")) {
            state.roaming_setting = NetworkState::RoamingSetting::On;
            update.setting_text = QStringLiteral("ein");
            update.button_text = QStringLiteral("Roaming ausschalten");
        } else {
            // Any other setting disables the button, and take_roaming_switch then sends nothing.
            state.roaming_setting = NetworkState::RoamingSetting::Unknown;
            update.setting_text = kUnknown;
            update.button_enabled = false;
        }
    }

    // Deregistered overrides any operator text.
    if (state.connection_state == QLatin1String("DEREGISTERED")) {
        update.network = kNoConnection;
        roaming = false;
    }
    update.roaming_shown = roaming;
    // Warns only when roaming turns from not shown to shown, so two roaming reports in a row warn
    // once.
    update.warn = roaming && !state.roaming_shown && !warning_paused;
    state.roaming_shown = roaming;
    state.network = update.network;
    return update;
}

RoamingSwitch take_roaming_switch(NetworkState &state)
{
    RoamingSwitch request;
    // Only a reported On or Off flips; NotReported and Unknown return the default request, with
    // sends false.
    if (state.roaming_setting == NetworkState::RoamingSetting::On) {
        state.roaming_setting = NetworkState::RoamingSetting::Off;
        request = {true, device_command(DeviceCommand::RoamingDisable), QStringLiteral("aus"),
                   QStringLiteral("Roaming einschalten")};
    } else if (state.roaming_setting == NetworkState::RoamingSetting::Off) {
        state.roaming_setting = NetworkState::RoamingSetting::On;
        request = {true, device_command(DeviceCommand::RoamingEnable), QStringLiteral("ein"),
                   QStringLiteral("Roaming ausschalten")};
    }
    return request;
}

MobileIpUpdate take_mobile_ip(WlanState &wlan, const QString &device, const QString &status)
{
    MobileIpUpdate update;
    // The default update has shown false, and the WLAN state stays as it is.
    if (device.contains(QLatin1String("()")))
        return update;
    update.shown = true;
    update.status = status.isEmpty() ? kNotActive : status;
    update.device = device.isEmpty() ? kNoData : device;
    // A WLAN connection being set up owns the WLAN labels.
    if (wlan.status.contains(QLatin1String("verbinden")) || status != QLatin1String("Connected"))
        return update;

    if (device.contains(QLatin1String("wlan"))) {
        // Saved only on entering the mobile IP display, so later reports do not overwrite the
        // WLAN's own status with the mobile IP text.
        if (wlan.status != kMobileIpOverWlan)
            wlan.saved_status = wlan.status;
        wlan.status = kMobileIpOverWlan;
        update.wlan_changed = true;
        update.wlan_status = wlan.status;
        update.clear_tooltip = true;
        wlan.ip.clear();
        const qsizetype open = device.indexOf(QLatin1Char('('));
        if (open < 0)
            return update;
        // "wlan0(Depot)" gives "Depot)", then "Depot"; "wlan0(" gives an empty name, shown as
        // unknown.
        QString ssid = device.mid(open + 1);
        ssid.chop(1);  // the closing bracket
        wlan.ssid = ssid.isEmpty() ? kUnknown : ssid;
        update.ssid_changed = true;
        update.ssid = wlan.ssid;
        update.announce = true;
        update.announced = ssid;
        return update;
    }
    // Connected over something other than a WLAN: only a WLAN that shows mobile IP needs
    // restoring.
    if (wlan.status != kMobileIpOverWlan)
        return update;
    // Mobile IP has left the WLAN: show what the WLAN itself was doing.
    update.wlan_changed = true;
    update.announce = true;
    // A WLAN connected before gets its status back with the kept name; otherwise it becomes
    // inactive with no network.
    if (wlan.saved_status == kConnected) {
        wlan.status = kConnected;
        update.announced = wlan.ssid;
    } else {
        wlan.status = kInactive;
        wlan.ssid = kNoConnection;
        update.ssid_changed = true;
        update.ssid = wlan.ssid;
        update.clear_tooltip = true;
        wlan.ip.clear();
        update.announced = QStringLiteral("disconnected");
    }
    update.wlan_status = wlan.status;
    return update;
}

bool nothing_flows(const NetworkState &network)
{
    // contains, not equality, so a label that includes either text counts as no network.
    return network.roaming_setting == NetworkState::RoamingSetting::Off
        && (network.network.contains(kNoConnection) || network.network.contains(kNoData));
}

TrafficUpdate take_traffic(TrafficState &state, const QString &sent, const QString &received, bool nothing_flows)
{
    TrafficUpdate update;
    update.text = kNoTraffic;
    // Both empty makes 0/0 the totals, so the next report is a new baseline.
    if (sent.isEmpty() && received.isEmpty()) {
        state = {};
        return update;
    }
    // A malformed report keeps the totals, so the next good one is counted
    // from the last good one and not from zero.
    bool sent_ok = false;
    bool received_ok = false;
    const qint64 new_sent = sent.toLongLong(&sent_ok);
    const qint64 new_received = received.toLongLong(&received_ok);
    if (!sent_ok || !received_ok)
        return update;
    TrafficState previous = state;
    state = {new_sent, new_received};
    // The new totals become their own previous ones, so the report counts 0 / 0 yet still sets the
    // baseline.
    if (nothing_flows)
        previous = state;

    qint64 d_sent = 0;
    qint64 d_received = 0;
    // Example: totals 1000/2000, then 1500/2600, give "500 / 600 Bytes". A previous 0/0 counts 0 /
    // 0; a previous sent total of 0 with a received total counts every sent byte as new.
    if (previous.sent_total != 0) {
        d_sent = difference(state.sent_total, previous.sent_total);
        d_received = difference(state.received_total, previous.received_total);
    } else if (previous.received_total != 0) {
        d_sent = state.sent_total;
        d_received = difference(state.received_total, previous.received_total);
    }
    // Falling totals show as 0, never negative.
    update.sent = qMax<qint64>(d_sent, 0);
    update.received = qMax<qint64>(d_received, 0);
    update.text = QStringLiteral("%1 / %2 Bytes").arg(update.sent).arg(update.received);
    update.valid = true;
    return update;
}

GgaUpdate take_gga(GpsState &gps, const QStringList &fields)
{
    GgaUpdate update;
    // Read first: a position that cannot be is none for the data file too,
    // even where the static position keeps the screen as it is.
    const QString lat = fields.value(2);
    const QString north_south = fields.value(3);
    const QString lon = fields.value(4);
    const QString east_west = fields.value(5);
    const std::optional<double> latitude =
        lat.isEmpty() ? std::nullopt : nmea_coordinate(lat, north_south, Axis::Latitude);
    // Longitude is read only after a valid latitude, so impossible is set when a latitude text is
    // present but either coordinate fails.
    const std::optional<double> longitude =
        latitude ? nmea_coordinate(lon, east_west, Axis::Longitude) : std::nullopt;
    update.impossible = !lat.isEmpty() && !longitude;

    QString satellites = fields.value(7);
    // Under a static position, a report without satellites or with 0 leaves the position as Keep
    // and the static flag set.
    if (satellites.isEmpty()) {
        if (gps.static_position)
            return update;
        satellites = kNoData;
    } else {
        // "08" shows as 8 and "00" as 0, but a lone "0" stays.
        if (satellites.size() > 1 && satellites.startsWith(QLatin1Char('0')))
            satellites.remove(0, 1);
        if (satellites == QLatin1String("0") && gps.static_position)
            return update;
    }
    update.satellites_changed = true;
    update.satellites = satellites;
    gps.static_position = false;

    // No readable position stores 0/0, which GpsState treats as no position.
    if (!longitude) {
        update.position = GgaUpdate::Position::None;
        gps.latitude = 0.0;
        gps.longitude = 0.0;
        return update;
    }
    gps.latitude = *latitude;
    gps.longitude = *longitude;
    update.position = GgaUpdate::Position::Fix;
    update.latitude_text = format_dms(lat, north_south);
    // An east hemisphere shows as "O"; other letters pass unchanged.
    update.longitude_text = format_dms(lon, east_west == QLatin1String("E") ? QStringView(u"O") : QStringView(east_west));
    return update;
}

void take_static_position(GpsState &gps, const QString &latitude, const QString &longitude)
{
    gps.static_position = true;
    gps.latitude = latitude.toDouble();
    gps.longitude = longitude.toDouble();
}
