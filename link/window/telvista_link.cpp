#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "link/device_link.h"
#include "ui_telvista.h"

// The window's side of the device link: it hands the configuration to the
// link and shows what the link reports.
void telvista::create_link()
{
    link->set_config(config);
    link->open_configured();
}

void telvista::open_udp_channel() { link->open_udp(); }
void telvista::open_tcp_channel() { link->open_tcp(); }
void telvista::open_serial_channel() { link->open_serial(); }
void telvista::close_channels() { link->close_channels(); }
void telvista::send_to_device(const QString &command) { link->send(command); }
void telvista::write_tcp_gps_save() { link->send_over_tcp("MXCTL:gps_save"); }

void telvista::show_link_failure(const QString &text)
{
    interaction->notify(QMessageBox::Critical, tr("Fehler"), text, this);
}

void telvista::change_udp(QString &devip, QString &input, QString &host, int port_u, QStringList &list_ip,
                          QStringList &list_udp, QStringList &list_udp_port)
{
    link->renew_udp_socket();
    config.data_input = input;
    config.device_ip = devip;
    config.snmp_arguments = config.compose_snmp_arguments();
    config.udp_ip = host;
    config.udp_port = port_u;
    ip_list = list_ip;
    udp_ip_list = list_udp;
    udp_port_list = list_udp_port;
    close_channels();
    reset_display();
    link->set_config(config);
    open_udp_channel();
}

void telvista::change_tcp(QString &input, QString &host_tcp, int port_t, QStringList &list_ip,
                          QStringList &list_tcp_port)
{
    config.data_input = input;
    config.device_ip = host_tcp;
    config.snmp_arguments = config.compose_snmp_arguments();
    config.tcp_port = port_t;
    ip_list = list_ip;
    tcp_port_list = list_tcp_port;
    close_channels();
    reset_display();
    link->set_config(config);
    open_tcp_channel();
}

void telvista::change_serial(QString &devip, QString &input, QString &port_s, QString &baudrate)
{
    config.data_input = input;
    config.device_ip = devip;
    config.snmp_arguments = config.compose_snmp_arguments();
    config.serial_port = port_s;
    config.baud_rate = baudrate;
    close_channels();
    reset_display();
    link->set_config(config);
    open_serial_channel();
}
