#include "app/telvista.h"

#include "app/interaction.h"
#include "link/device_link.h"
#include "status/device_number.h"
#include "ui_telvista.h"

#include <QPushButton>
#include <QTimer>

namespace {

const QString kNoData = QStringLiteral("keine Daten");
const QString kUnknown = QStringLiteral("unbekannt");
const QString kNoConnection = QStringLiteral("keine Verbindung");
const QString kRedText = QStringLiteral("QLabel {color : red; }");
const QString kMobileIpOverWlan = QStringLiteral("verbunden über MobileIP");
constexpr int kRoamingWarningPauseMs = 3600000;  // one warning per hour at most

// Radio access technologies the modem reports; anything else is unknown.
const char *const kNetworkModes[] = {"GSM",  "GPRS",  "EDGE", "UMTS",     "HSDPA",   "HSUPA",
                                     "HSDPA/HSUPA", "HSPA", "HSPA+", "LTE", "DC-HSPA+"};

// Operator codes of the home networks, shown by name.
QString operator_name(const QString &code)
{
    if (code == QLatin1String("22801"))
        return QStringLiteral("\"Swisscom\"");
    if (code == QLatin1String("22802"))
        return QStringLiteral("\"Sunrise\"");
    if (code == QLatin1String("22803"))
        return QStringLiteral("\"Orange\"");
    return code;
}

} // namespace

// MGSTA: 2 level in dBm (first word), 4 modem temperature
void telvista::update_signal_level(const QString &level)
{
    if (level.isEmpty()) {
        set_df_value(DfLine::signal, QString());
        return;
    }
    const QString first = level.split(QLatin1Char(' ')).first();
    double value = 0;
    if (!read_device_number(first, value)) {
        ui->label_rx->setText(kNoData);
        return;
    }
    if (value == 0)
        return;
    show_signal_bars(value);
    ui->label_rx->setText(first + QStringLiteral(" dBm"));
    add_history_value(int(value));
    link->signal_report();
    ui->label_timer->setText(QStringLiteral("0") + tr(" Sekunden"));
    set_df_value(DfLine::signal, first);
}

void telvista::update_temperature(const QString &temperature)
{
    if (temperature.isEmpty()) {
        set_df_value(DfLine::temperature, QString());
        return;
    }
    bool ok = false;
    temperature.toInt(&ok);
    ui->label_temp->setText(ok ? temperature + QStringLiteral(" °C") : kNoData);
    set_df_value(DfLine::temperature, ok ? temperature : QString());
}

// MGSTC: 2 connection state, shown as the modem words it
void telvista::update_connection_state(const QString &state)
{
    ui->label_state->setText(state.isEmpty() ? kUnknown : state);
    set_df_value(DfLine::connection, ui->label_state->text());
}

// MCNTI: 3 radio access technology
void telvista::update_network_mode(const QString &mode)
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
        ui->label_batt->setText(kUnknown);
        set_df_value(DfLine::supply_voltage, QString());
        return;
    }
    const int tenths = int(mv / 1000 * 10 + 0.5);
    const QString volts = QString::number(tenths / 10.0, 'g', 6);
    ui->label_batt->setText(volts + QStringLiteral(" V"));
    set_df_value(DfLine::supply_voltage, volts);
}

// ROAMING: 2 roaming setting, 3 roaming state, 4 operator
void telvista::update_roaming(const QString &setting, const QString &state, const QString &operator_name_text)
{
    if (!ui->ButtonRoaming->isEnabled())
        ui->ButtonRoaming->setEnabled(true);

    bool roaming = state == QLatin1String("roaming");
    if (operator_name_text.isEmpty()) {
        ui->label_net->setText(kNoData);
    } else if (operator_name_text.contains(QLatin1String("Limited Service"))
               || operator_name_text.contains(QLatin1String("cops"))
               || operator_name_text.contains(QLatin1String("COPS"))) {
        ui->label_net->setText(kNoConnection);
        roaming = false;
    } else {
        ui->label_net->setText(operator_name(operator_name_text));
    }

    // Right after the user switched roaming, the device still reports the old setting.
    if (!roaming_switch_timer->isActive()) {
        if (setting == QLatin1String("disabled")) {
            ui->label_roaming->setText(QStringLiteral("aus"));
            ui->ButtonRoaming->setText(tr("Roaming einschalten"));
        } else if (setting == QLatin1String("enabled")) {
            ui->label_roaming->setText(QStringLiteral("ein"));
            ui->ButtonRoaming->setText(tr("Roaming ausschalten"));
        } else {
            ui->label_roaming->setText(kUnknown);
            ui->ButtonRoaming->setEnabled(false);
        }
    }

    if (ui->label_state->text() == QLatin1String("DEREGISTERED")) {
        ui->label_net->setText(kNoConnection);
        ui->label_roaming1->clear();
        ui->label_roaming2->clear();
        return;
    }
    if (!roaming) {
        ui->label_roaming1->clear();
        ui->label_roaming2->clear();
        return;
    }
    const bool just_began = ui->label_roaming1->text().isEmpty();
    ui->label_roaming1->setStyleSheet(kRedText);
    ui->label_roaming2->setStyleSheet(kRedText);
    ui->label_roaming1->setText(QStringLiteral("ROAMING"));
    ui->label_roaming2->setText(QStringLiteral("AKTIV!"));
    if (just_began && !roaming_warning_timer->isActive()) {
        tray_icon_clicked(QSystemTrayIcon::Trigger);
        // Shown without waiting: this runs while a sentence is being received.
        interaction->notify(QMessageBox::Critical, tr("Roaming"),
                            tr("Achtung:\nEs können hohe Roamingkosten anfallen"), this);
        emit roaming_started(kRoamingWarningPauseMs);
    }
}

// MIP: 2 device, e.g. wlan0(Depot) when the tunnel runs over a WLAN; 3 status
void telvista::update_mobile_ip(const QString &device, const QString &status)
{
    set_df_value(DfLine::mobile_ip_device, device);
    set_df_value(DfLine::mobile_ip_status, status);
    if (device.contains(QLatin1String("()")))
        return;
    ui->label_mip_status->setText(status.isEmpty() ? QStringLiteral("nicht aktiv") : status);
    ui->label_mip_device->setText(device.isEmpty() ? kNoData : device);
    // A WLAN connection being set up owns the WLAN labels.
    if (ui->label_wlan_status->text().contains(QLatin1String("verbinden")))
        return;
    if (status != QLatin1String("Connected"))
        return;

    if (device.contains(QLatin1String("wlan"))) {
        if (ui->label_wlan_status->text() != kMobileIpOverWlan)
            saved_wlan_status = ui->label_wlan_status->text();
        ui->label_wlan_status->setText(kMobileIpOverWlan);
        ui->label_wlan->setToolTip(QString());
        const qsizetype open = device.indexOf(QLatin1Char('('));
        if (open < 0)
            return;
        QString ssid = device.mid(open + 1).chopped(1);
        ui->label_wlan->setText(ssid.isEmpty() ? kUnknown : ssid);
        emit mip_wlan(ssid);
        return;
    }
    if (ui->label_wlan_status->text() != kMobileIpOverWlan)
        return;
    // Mobile IP has left the WLAN: show what the WLAN itself was doing.
    QString ssid;
    if (saved_wlan_status == QLatin1String("verbunden")) {
        ui->label_wlan_status->setText(QStringLiteral("verbunden"));
        ssid = ui->label_wlan->text();
    } else {
        ui->label_wlan_status->setText(QStringLiteral("inaktiv"));
        ui->label_wlan->setText(kNoConnection);
        ui->label_wlan->setToolTip(QString());
        ssid = QStringLiteral("disconnected");
    }
    emit mip_wlan(ssid);
}

// MIP: 7 IPsec tunnel state
void telvista::update_ipsec(const QString &status)
{
    if (status.contains(QLatin1String("up")))
        ui->label_ipsec_status->setText(QStringLiteral("verbunden"));
    else if (status.contains(QLatin1String("not_active")))
        ui->label_ipsec_status->setText(QStringLiteral("nicht aktiv"));
    else
        ui->label_ipsec_status->setText(kNoConnection);
}
