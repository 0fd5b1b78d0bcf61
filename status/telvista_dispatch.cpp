#include "app/telvista.h"

#include "status/sentence_table.h"
#include "control/wlan_workflow.h"

#include <QScopedValueRollback>

// Every sentence the program knows, first match wins. A new sentence is one
// row here and one handler.
std::unique_ptr<SentenceTable> telvista::make_sentence_table()
{
    const QLatin1String gga("$GPGGA"), vtg("$GPVTG"), txt("$GPTXT"), none;
    std::vector<SentenceRow> rows = {
        // $GPGGA: the whole field list (position, quality, satellites)
        {gga, none, none, at_least(1), [this](const QStringList &a) {
             update_gga_record(a);
             update_gga_position(a);
         }, whole_sentence()},
        // $GPVTG: the whole field list (course and speed)
        {vtg, none, none, at_least(1), [this](const QStringList &a) { update_vtg_record(a); }, whole_sentence()},
        // ADCA: 2 supply voltage mV, 5 analogue input (optional)
        {txt, QLatin1String("ADCA"), none, at_least(3), [this](const QStringList &a) {
             update_supply_voltage(a[0]);
             if (a.size() > 1)
                 update_analog_input(a[1]);
         }, pick(2, 5)},
        // INTT: 3 bytes sent, 4 bytes received
        {txt, QLatin1String("INTT"), none, at_least(5),
         [this](const QStringList &a) { update_data_transfer(a[0], a[1]); }, pick(3, 4)},
        // MGSTA: 2 signal level dBm, 4 modem temperature (optional)
        {txt, QLatin1String("MGSTA"), none, at_least(3), [this](const QStringList &a) {
             update_signal_level(a[0]);
             if (a.size() > 1)
                 update_temperature(a[1]);
         }, pick(2, 4)},
        // MGSTC: 2 connection state
        {txt, QLatin1String("MGSTC"), none, at_least(3),
         [this](const QStringList &a) { update_connection_state(a[0]); }, pick(2)},
        // MCNTI: 3 network mode
        {txt, QLatin1String("MCNTI"), none, at_least(4),
         [this](const QStringList &a) { update_network_mode(a[0]); }, pick(3)},
        // EKF: 2 report text
        {txt, QLatin1String("EKF"), none, at_least(3), [this](const QStringList &a) { update_ekf_report(a[0]); },
         pick(2)},
        // IO: 2, 4, 5 digital inputs, 6 analogue input (3 unused)
        {txt, QLatin1String("IO"), none, at_least(7),
         [this](const QStringList &a) { update_gpio_inputs(a[0], a[1], a[2], a[3]); }, pick(2, 4, 5, 6)},
        // MIP: 2 status, 3 device, 7 IPsec status (optional)
        {txt, QLatin1String("MIP"), none, at_least(4), [this](const QStringList &a) {
             update_mobile_ip(a[0], a[1]);
             if (a.size() > 2)
                 update_ipsec(a[2]);
         }, pick(2, 3, 7)},
        // ROAMING: 2 setting, 3 state, 4 operator
        {txt, QLatin1String("ROAMING"), none, at_least(5),
         [this](const QStringList &a) { update_roaming(a[0], a[1], a[2]); }, pick(2, 3, 4)},
        // GGASTAT: 2 latitude, 3 longitude of the stored position
        {txt, QLatin1String("GGASTAT"), none, at_least(4),
         [this](const QStringList &a) { update_static_position(a[0], a[1]); }, pick(2, 3)},
        // MXCTL: exactly three fields are the reply to a control command ...
        {txt, QLatin1String("MXCTL"), none, exactly(3), [this](const QStringList &a) { handle_mxctl_answer(a[0]); },
         pick(2)},
        // ... seven or more the GPIO reply: 2, 5, 6 the inputs
        {txt, QLatin1String("MXCTL"), none, at_least(7),
         [this](const QStringList &a) { update_gpio_lamps(a[0], a[1], a[2]); }, pick(2, 5, 6)},
        // SHELL,WLAN: 3 answer, 4 its second part (optional)
        {txt, QLatin1String("SHELL"), QLatin1String("WLAN"), at_least(4),
         [this](const QStringList &a) { handle_wlan_answer(a.join(QLatin1Char(','))); }, pick(3, 4)},
        // SHELL,GYRO: 3 answer
        {txt, QLatin1String("SHELL"), QLatin1String("GYRO"), at_least(4),
         [this](const QStringList &a) { handle_gyro_answer(a[0]); }, pick(3)},
        // SHELL,orientation: 3 calibrated, 4 actual orientation
        {txt, QLatin1String("SHELL"), QLatin1String("orientation"), at_least(5),
         [this](const QStringList &a) { take_orientation(a[0], a[1]); }, pick(3, 4)},
        // WLANCON: 2 network name, 3 connection state
        {txt, QLatin1String("WLANCON"), none, at_least(4),
         [this](const QStringList &a) { update_wlan_connection(a[0], a[1]); }, pick(2, 3)},
        // DHCPCON: 2 address state
        {txt, QLatin1String("DHCPCON"), none, at_least(3), [this](const QStringList &a) { update_wlan_dhcp(a[0]); },
         pick(2)},
        // CONT: 2 continues the last WLAN scan row, while a scan runs
        {txt, QLatin1String("CONT"), none, at_least(3), [this](const QStringList &a) { wlan->continue_row(a[0]); },
         pick(2)},
    };
    return std::make_unique<SentenceTable>(std::move(rows), [this](const QString &text) { debug_append(text); });
}

void telvista::dispatch_sentence(const QString &line)
{
    // A handler that dispatches a sentence of its own gets a list of its own.
    QStringList own;
    QStringList own_spare;
    QStringList &fields = dispatching ? own : sentence_fields;
    QStringList &spare = dispatching ? own_spare : spare_fields;
    const QScopedValueRollback<bool> inside(dispatching, true);
    split_sentence(line, fields, spare);

    // A WLAN scan reply or network list ends with the first sentence that is
    // not part of it.
    if (wlan->reading_reply())
        show_wlan(wlan->before_sentence(fields));

    if (!sentence_table->dispatch(fields))
        return;

    // Once a channel is up, the first sentence of the GPS family asks for the
    // WLAN device.
    if (wlan->devs_pending())
        request_wlan_devs();
}

// The acceptance test waits for the same reply as the orientation window.
void telvista::take_orientation(const QString &calibrated, const QString &actual)
{
    if (orientation_request == QLatin1String("waiting")) {
        orientation_request = calibrated + QLatin1Char(',') + actual;
        collect_acceptance_data();
    } else {
        show_orientation(calibrated, actual);
    }
}
