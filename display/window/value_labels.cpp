/*
 * Keeps the one table of the main window's value labels and wires it up. The ValueLabels
 * constructor walks the table once, reserving each label's width and subscribing each row that has
 * a text function to its changes on the receiver. On a watched change, the row's function reads
 * the decoder's current state, and show passes the text on. A display reset walks the table again
 * and puts up each reset text that is set.
 */
#include "display/window/value_labels.h"

#include "display/window/held_values.h"
#include "display/window/value_label.h"
#include "status/device_state.h"
#include "status/display_texts.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

// The rows are built on the first call and kept in a function-local static, so every call returns
// the same vector and references to its rows stay valid for the rest of the program.
const std::vector<ValueLabelRow> &value_label_rows()
{
    using namespace texts;
    using F = Ui::Form;
    using S = DeviceState;
    constexpr auto Held = ValueLabelRow::Shown::Held;
    constexpr auto AtOnce = ValueLabelRow::Shown::AtOnce;
    // The rows given none also have no text function, so the constructor subscribes nothing for
    // them.
    const Changes none;
    // An empty optional: a display reset leaves these labels as they are (demo, timer, sensor
    // caption), unlike a reset of QString(), which clears the roaming labels.
    const std::optional<QString> kept;
    static const std::vector<ValueLabelRow> rows = {
        {&F::label_demo, none, nullptr, AtOnce, {}, kept},
        {&F::label_timer, none, nullptr, Held, {QStringLiteral("99999 Sekunden"), QStringLiteral("-")}, kept},
        {&F::label_mode, Change::Mode, [](const S &s) { return s.network.mode; }, AtOnce,
         {QStringLiteral("HSDPA/HSUPA"), QStringLiteral("DC-HSPA+"), kNoData, kUnknown}, kNoData},
        {&F::label_rx, Change::SignalText | Change::SignalLevel, [](const S &s) { return s.signal.shown; }, Held,
         {QStringLiteral("-113 dBm"), kNoData}, kNoData},
        {&F::label_state, Change::Connection, [](const S &s) { return s.network.connection_shown; }, AtOnce,
         {QStringLiteral("NOT REGISTERED"), QStringLiteral("REGISTERING"), kNoData, kUnknown}, kNoData},
        {&F::label_temp, Change::Temperature, [](const S &s) { return s.modem.temperature; }, Held,
         {QStringLiteral("-40 °C"), QStringLiteral("100 °C"), kNoData}, kNoData},
        {&F::label_batt, Change::Voltage, [](const S &s) { return s.modem.voltage; }, Held,
         {QStringLiteral("24.5 V"), kNoData, kUnknown}, kNoData},
        {&F::label_up_down, Change::Traffic, [](const S &s) { return s.modem.traffic; }, Held,
         {QStringLiteral("99999999 / 99999999 Bytes"), kTrafficReset, kNoTraffic}, kTrafficReset},
        {&F::label_net, none, nullptr, AtOnce,
         {QStringLiteral("\"Vodafone.de\""), QStringLiteral("\"Telekom.de\""), kNoData}, kNoData},
        {&F::label_roaming, none, nullptr, AtOnce, {QStringLiteral("aus"), QStringLiteral("ein"), kNoData}, kNoData},
        {&F::label_roaming1, none, nullptr, AtOnce, {QStringLiteral("ROAMING")}, QString()},
        {&F::label_roaming2, none, nullptr, AtOnce, {QStringLiteral("AKTIV!")}, QString()},
        {&F::label_gps1, Change::Position, [](const S &s) { return s.gps.latitude_shown; }, Held,
         {QStringLiteral("89° 59' 59.9\" N"), kNoData}, kNoData},
        {&F::label_gps2, Change::Position, [](const S &s) { return s.gps.longitude_shown; }, Held,
         {QStringLiteral("179° 59' 59.9\" O"), kNoData}, kNoData},
        {&F::label_sat, Change::Position, [](const S &s) { return s.gps.satellites_shown; }, Held,
         {kStaticPosition, kNoData}, kNoData},
        {&F::label_dr, none, nullptr, AtOnce, {QStringLiteral("nicht verfügbar"), kNoData}, kNoData},
        {&F::label_cali1, none, nullptr, Held, {QStringLiteral("100.00%"), kNoData}, kNoData},
        {&F::label_cali2, none, nullptr, Held, {QStringLiteral("100.00%"), kNoData}, kNoData},
        {&F::label_cali3, none, nullptr, Held, {QStringLiteral("100.00%"), kNoData}, kNoData},
        {&F::label_sensor1, none, nullptr, AtOnce, {QStringLiteral("Sensor Störung:"), QStringLiteral("Sensor:")}, kept},
        {&F::label_sensor, none, nullptr, Held, {QStringLiteral("Status ok"), kNoData}, kNoData},
        {&F::label_direction, none, nullptr, Held,
         {QStringLiteral("Rückwärts"), QStringLiteral("Vorwärts"), kNoData}, kNoData},
        {&F::label_mip_status, none, nullptr, AtOnce,
         {QStringLiteral("Request Tunnel"), kNoConnection, kNotActive, kNoData}, kNoData},
        {&F::label_mip_device, none, nullptr, AtOnce, {QStringLiteral("wlan0(Werkstatt)"), kNoData}, kNoData},
        {&F::label_ipsec_status, Change::Ipsec, [](const S &s) { return s.modem.ipsec; }, AtOnce,
         {kNoConnection, kConnected, kNotActive, kNoData}, kNoData},
        {&F::label_wlan, none, nullptr, AtOnce, {kNoConnection, kNoData}, kNoData},
        {&F::label_wlan_status, none, nullptr, AtOnce,
         {kMobileIpOverWlan, QStringLiteral("Verbindung unterbrochen"), kNoData}, kNoData},
    };
    return rows;
}

ValueLabels::ValueLabels(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("value_labels"));
    // Every row reserves its width, those without a text function included, so a label keeps its
    // width from the start whatever its controller shows later.
    for (const ValueLabelRow &row : value_label_rows()) {
        (parts_.ui.*row.label)->reserve_width(row.widest);
        if (row.text) {
            // The lambda keeps a reference to the row, which holds because the rows live in the
            // static vector and it is never changed after it is built.
            parts_.receiver.watch(row.changes, [this, &row](const Decoded &) {
                // The text comes from the decoder's whole state at the time of the change, not
                // from the decoded report passed in.
                show(row, row.text(parts_.decoder.state()));
            });
        }
    }
    connect(&parts_.receiver, &Receiver::display_reset, this, [this] {
        for (const ValueLabelRow &row : value_label_rows()) {
            if (row.reset)
                show(row, *row.reset);
        }
    });
}

void ValueLabels::show(const ValueLabelRow &row, const QString &text)
{
    QLabel *label = parts_.ui.*row.label;
    // Held rows hand the text to the window's held values instead of setting it; AtOnce rows set
    // the label's text immediately.
    if (row.shown == ValueLabelRow::Shown::Held)
        parts_.values.show(label, text);
    else
        label->setText(text);
}
