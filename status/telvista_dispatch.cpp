#include "app/telvista.h"

#include "status/wlan_states.h"

#include "status/sentence_routes.h"


void telvista::dispatch_sentence(const QString &line)
{
    const QStringList fields = split_sentence(line);
    const qsizetype count = fields.size();

    // A WLAN scan reply ends with the first sentence that is neither one of
    // its rows nor a continuation.
    if (scan_header_seen && count > 2 && fields.at(2) != QLatin1String("WLAN")
        && fields.at(1) != QLatin1String("CONT")) {
        scan_header_seen = false;
        scan_running = false;
        build_wlan_list();
    }
    // Likewise a network list reply; the rows of the first one are kept.
    if (wlan_state == kWlanListReply && count > 2) {
        if (fields.at(2) == QLatin1String("WLAN")) {
            if (record_first_list && count > 3)
                first_list_text += fields.at(3) + QLatin1Char(' ');
        } else {
            wlan_state = wlan_return_state;
            qDebug("end_list");
            record_first_list = false;
            wlan_step(QStringLiteral("end_list"));
        }
    }

    if (!is_known_sentence(fields))
        return;
    for (const HandlerCall &call : route_sentence(fields))
        run_handler(call);

    // Once a channel is up, the first known sentence asks for the WLAN device.
    if (devs_pending) {
        devs_pending = false;
        wlan_state = kWlanLinkSetUp;
        request_wlan_devs();
    }
}

void telvista::run_handler(const HandlerCall &call)
{
    const QStringList &a = call.args;
    switch (call.handler) {
    case Handler::GgaRecord: update_gga_record(a); break;
    case Handler::GgaPosition: update_gga_position(a); break;
    case Handler::VtgRecord: update_vtg_record(a); break;
    case Handler::SupplyVoltage: update_supply_voltage(a[0]); break;
    case Handler::AnalogInput: update_analog_input(a[0]); break;
    case Handler::DataTransfer: update_data_transfer(a[0], a[1]); break;
    case Handler::SignalLevel: update_signal_level(a[0]); break;
    case Handler::Temperature: update_temperature(a[0]); break;
    case Handler::ConnectionState: update_connection_state(a[0]); break;
    case Handler::NetworkMode: update_network_mode(a[0]); break;
    case Handler::EkfReport: update_ekf_report(a[0]); break;
    case Handler::GpioInputs: update_gpio_inputs(a[0], a[1], a[2], a[3]); break;
    case Handler::MobileIp: update_mobile_ip(a[0], a[1]); break;
    case Handler::Ipsec: update_ipsec(a[0]); break;
    case Handler::Roaming: update_roaming(a[0], a[1], a[2]); break;
    case Handler::StaticPosition: update_static_position(a[0], a[1]); break;
    case Handler::MxctlAnswer: handle_mxctl_answer(a[0]); break;
    case Handler::GpioLamps: update_gpio_lamps(a[0], a[1], a[2]); break;
    case Handler::WlanAnswer: handle_wlan_answer(a[0]); break;
    case Handler::GyroAnswer: handle_gyro_answer(a[0]); break;
    case Handler::Orientation:
        // The acceptance test waits for the same reply as the orientation window.
        if (orientation_request == QLatin1String("waiting")) {
            orientation_request = a[0] + QLatin1Char(',') + a[1];
            collect_acceptance_data();
        } else {
            show_orientation(a[0], a[1]);
        }
        break;
    case Handler::WlanConnection: update_wlan_connection(a[0], a[1]); break;
    case Handler::WlanDhcp: update_wlan_dhcp(a[0]); break;
    case Handler::ScanContinuation:
        if (scan_running && !scan_rows.isEmpty())
            scan_rows.last() += a[0];
        break;
    }
}
