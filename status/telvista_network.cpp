/*
 * Turns modem status values (signal level, temperature, connection state, network mode, supply
 * voltage, roaming, mobile IP and IPsec) into window labels and data file values. Each function
 * receives fields already picked by the sentence table. Roaming and mobile IP leave their
 * decisions to take_roaming and take_mobile_ip, which update the shared device state and return
 * what to show. The functions here only apply that result to the widgets and emit roaming_started
 * or mip_wlan when asked to.
 */
#include "app/telvista.h"

#include "files/data_file.h"

#include "app/interaction.h"
#include "display/style_sheet.h"
#include "status/device_state.h"
#include "link/device_link.h"
#include "status/device_number.h"
#include "ui_telvista.h"

#include <QPushButton>
#include <QTimer>

using namespace texts;

namespace {

const QString kRedText = QStringLiteral("QLabel {color : red; }");
// Sent along with roaming_started when a roaming warning is shown.
constexpr int kRoamingWarningPauseMs = 3600000;  // one warning per hour at most

// Radio access technologies the modem reports; anything else is unknown.
const char *const kNetworkModes[] = {"GSM",  "GPRS",  "EDGE", "UMTS",     "HSDPA",   "HSUPA",
                                     "HSDPA/HSUPA", "HSPA", "HSPA+", "LTE", "DC-HSPA+"};

} // namespace

// MGSTA: 2 level in dBm (first word), 4 modem temperature
void telvista::update_signal_level(const QString &level)
{
    // An empty field clears the data file value but leaves the label as it was.
    if (level.isEmpty()) {
        set_df_value(DfLine::signal, QString());
        return;
    }
    // Without a blank, indexOf gives -1 and left(-1) keeps the whole text; "-71 dBm" gives "-71".
    const QString first = level.left(level.indexOf(QLatin1Char(' ')));  // all of it without a blank
    double value = 0;
    // An unreadable level shows "no data" and keeps the previous data file value.
    if (!read_device_number(first, value)) {
        show_value(ui->label_rx, kNoData);
        return;
    }
    // A level of zero is taken as no reading: bars, history, link and timer all stay unchanged.
    if (value == 0)
        return;
    show_signal_bars(value);
    show_value(ui->label_rx, first + QStringLiteral(" dBm"));
    add_history_value(int(value));
    // A valid level is reported to the link, and the shown timer starts again from 0 seconds.
    link->signal_report();
    show_value(ui->label_timer, QStringLiteral("0") + tr(" Sekunden"));
    set_df_value(DfLine::signal, first);
}

void telvista::update_temperature(const QString &temperature)
{
    if (temperature.isEmpty()) {
        set_df_value(DfLine::temperature, QString());
        return;
    }
    bool ok = false;
    // Only whole numbers count: "23.5" shows "no data" and clears the data file value.
    temperature.toInt(&ok);
    show_value(ui->label_temp, ok ? temperature + QStringLiteral(" °C") : kNoData);
    set_df_value(DfLine::temperature, ok ? temperature : QString());
}

// MGSTC: 2 connection state, shown as the modem words it
void telvista::update_connection_state(const QString &state)
{
    // The raw state is stored even when empty; only the label and the data file get kUnknown in
    // its place.
    this->state->network.connection_state = state;
    const QString &shown = state.isEmpty() ? kUnknown : state;
    ui->label_state->setText(shown);
    set_df_value(DfLine::connection, shown);
}

// MCNTI: 3 radio access technology
void telvista::update_network_mode(const QString &mode)
{
    QString shown = kUnknown;
    // WCDMA is checked first and shown as UMTS. Otherwise any listed name contained in the text
    // shows the modem's whole text, so the order of kNetworkModes does not matter.
    if (mode.contains(QLatin1String("WCDMA"))) {
        shown = QStringLiteral("UMTS");
    } else {
        for (const char *known : kNetworkModes) {
            if (mode.contains(QLatin1String(known)))
                shown = mode;
        }
    }
    ui->label_mode->setText(shown);
    set_df_value(DfLine::mode, shown);
}

// ADCA: 2 supply voltage in millivolts, shown in volts to one decimal
void telvista::update_supply_voltage(const QString &millivolts)
{
    if (millivolts.isEmpty()) {
        set_df_value(DfLine::supply_voltage, QString());
        return;
    }
    double mv = 0;
    if (!read_device_number(millivolts, mv)) {
        show_value(ui->label_batt, kUnknown);
        set_df_value(DfLine::supply_voltage, QString());
        return;
    }
    // 12345 mV gives 123.45 + 0.5, i.e. 123 tenths, shown as "12.3"; 12000 mV gives "12".
    const int tenths = int(mv / 1000 * 10 + 0.5);
    const QString volts = QString::number(tenths / 10.0, 'g', 6);
    show_value(ui->label_batt, volts + QStringLiteral(" V"));
    set_df_value(DfLine::supply_voltage, volts);
}

// ROAMING: 2 roaming setting, 3 roaming state, 4 operator
void telvista::update_roaming(const QString &setting, const QString &state, const QString &operator_name_text)
{
    // Whether the roaming switch and warning timers are running goes into take_roaming, which
    // decides the texts, the button state and whether to warn.
    const RoamingUpdate shown = take_roaming(this->state->network, setting, state, operator_name_text,
                                             roaming_switch_timer->isActive(), roaming_warning_timer->isActive());
    ui->label_net->setText(shown.network);
    if (shown.setting_shown) {
        ui->label_roaming->setText(shown.setting_text);
        if (!shown.button_text.isEmpty())
            ui->ButtonRoaming->setText(shown.button_text);
    }
    ui->ButtonRoaming->setEnabled(shown.button_enabled);
    // When no roaming is shown, both labels are cleared and no warning can follow.
    if (!shown.roaming_shown) {
        ui->label_roaming1->clear();
        ui->label_roaming2->clear();
        return;
    }
    set_style_sheet(ui->label_roaming1, kRedText);
    set_style_sheet(ui->label_roaming2, kRedText);
    ui->label_roaming1->setText(QStringLiteral("ROAMING"));
    ui->label_roaming2->setText(QStringLiteral("AKTIV!"));
    if (shown.warn) {
        tray_icon_clicked(QSystemTrayIcon::Trigger);
        // Raised from the receive path: shown without waiting, so that
        // reception goes on while the box is open.
        interaction->notify(QMessageBox::Critical, tr("Roaming"),
                            tr("Achtung:\nEs können hohe Roamingkosten anfallen"), this);
        // The receiver gets the pause of one hour with the signal.
        emit roaming_started(kRoamingWarningPauseMs);
    }
}

// MIP: 2 device, e.g. wlan0(Depot) when the tunnel runs over a WLAN; 3 status
void telvista::update_mobile_ip(const QString &device, const QString &status)
{
    // The data file takes the raw device and status before take_mobile_ip decides what, if
    // anything, the labels show.
    set_df_value(DfLine::mobile_ip_device, device);
    set_df_value(DfLine::mobile_ip_status, status);
    const MobileIpUpdate shown = take_mobile_ip(state->wlan, device, status);
    if (!shown.shown)
        return;
    ui->label_mip_status->setText(shown.status);
    ui->label_mip_device->setText(shown.device);
    if (shown.wlan_changed)
        ui->label_wlan_status->setText(shown.wlan_status);
    if (shown.ssid_changed)
        ui->label_wlan->setText(shown.ssid);
    if (shown.clear_tooltip)
        ui->label_wlan->setToolTip(QString());
    if (shown.announce) {
        QString ssid = shown.announced;
        emit mip_wlan(ssid);
    }
}

// MIP: 7 IPsec tunnel state
void telvista::update_ipsec(const QString &status)
{
    // Substring checks in this order: any status containing "up" counts as connected, and anything
    // matching neither check shows no connection.
    if (status.contains(QLatin1String("up")))
        ui->label_ipsec_status->setText(kConnected);
    else if (status.contains(QLatin1String("not_active")))
        ui->label_ipsec_status->setText(kNotActive);
    else
        ui->label_ipsec_status->setText(kNoConnection);
}
