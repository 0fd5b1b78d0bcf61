#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "files/window/connection_dialog.h"

// "Verbindungsoptionen": the dialog proposes a channel; change_udp,
// change_tcp and change_serial switch to it and keep the history lists.
void telvista::open_dialog()
{
    Dialog dialog(*interaction, this);
    dialog.set_values(config.data_input, config.udp_ip, config.udp_port, config.device_ip, config.tcp_port,
                      config.serial_port, config.baud_rate, config_ok);
    dialog.set_lists(ip_list, udp_ip_list, udp_port_list, tcp_port_list, config.history_size);
    dialog.set_config_file(config_path);
    connect(&dialog, &Dialog::request_udp_change, this, &telvista::change_udp);
    connect(&dialog, &Dialog::request_tcp_change, this, &telvista::change_tcp);
    connect(&dialog, &Dialog::request_serial_change, this, &telvista::change_serial);
    interaction->run_modal(dialog);
    setWindowTitle(QStringLiteral("Telvista ") + config.device_ip);
}
