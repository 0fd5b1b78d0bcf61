/*
 * Ties the window's connection menu and dialog to DeviceLink and the sentence dispatcher. Accepted
 * lines pass through take_line into the receive log (while the demo controller says logging) and
 * then to the receiver. Rejected lines and channel events go to the debug output, and open
 * failures to a message box. The dialog's request_change runs through change_connection to one
 * change_* method that stores fields and history lists, then ends in switch_to.
 */
#include "link/window/connection_controller.h"

#include "app/window/interaction.h"
#include "files/config_values.h"
#include "files/window/connection_dialog.h"
#include "link/device_link.h"
#include "link/receive_log.h"
#include "link/window/demo_controller.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QAction>
#include <QDateTime>
#include <QSettings>

#include <algorithm>

ConnectionController::ConnectionController(const WindowParts &parts, const DemoController &demo, QObject *parent)
    : QObject(parent), parts_(parts), demo_(demo)
{
    setObjectName(QStringLiteral("connection"));
    connect(parts_.ui.actionVerbindungsoptionen, &QAction::triggered, this, &ConnectionController::open_dialog);
    DeviceLink *link = &parts_.link;
    connect(link, &DeviceLink::line_accepted, this, &ConnectionController::take_line);
    connect(link, &DeviceLink::line_rejected, this, &ConnectionController::take_rejected_line);
    connect(link, &DeviceLink::channel_event, this, [this](const QString &text) { parts_.debug(text); });
    connect(link, &DeviceLink::open_failed, this, &ConnectionController::show_link_failure);
}

void ConnectionController::load_settings(const QSettings &settings)
{
    // These defaults apply only when a key is missing from the settings.
    ip_list = settings.value(QStringLiteral("ip_list"), QStringList{QStringLiteral("192.168.1.3")}).toStringList();
    udp_ip_list = settings.value(QStringLiteral("udp_ip_list"), QStringList{QStringLiteral("192.168.1.1")}).toStringList();
    udp_port_list = settings.value(QStringLiteral("udp_port_list"), QStringList{QStringLiteral("13179")}).toStringList();
    tcp_port_list = settings.value(QStringLiteral("tcp_port_list"), QStringList{QStringLiteral("13179")}).toStringList();
}

void ConnectionController::save_settings(QSettings &settings) const
{
    settings.setValue(QStringLiteral("ip_list"), ip_list);
    settings.setValue(QStringLiteral("udp_ip_list"), udp_ip_list);
    settings.setValue(QStringLiteral("udp_port_list"), udp_port_list);
    settings.setValue(QStringLiteral("tcp_port_list"), tcp_port_list);
}

void ConnectionController::trim_history_lists()
{
    // A negative history size counts as 0 and empties every list. Example: size 3 with five
    // entries removes the first two and keeps the newest three.
    const qsizetype limit = std::max(parts_.config.history_size, 0);
    for (QStringList *list : {&ip_list, &udp_ip_list, &udp_port_list, &tcp_port_list}) {
        while (list->size() > limit)
            list->removeFirst();
    }
}

void ConnectionController::set_config_file(const QString &path, bool ok)
{
    config_path = path;
    config_ok = ok;
}

void ConnectionController::create_link()
{
    // The link needs the configuration before it can open the configured channel.
    parts_.link.set_config(parts_.config);
    parts_.link.open_configured();
}

void ConnectionController::open_udp_channel() { parts_.link.open_udp(); }
void ConnectionController::open_tcp_channel() { parts_.link.open_tcp(); }
void ConnectionController::open_serial_channel() { parts_.link.open_serial(); }
void ConnectionController::close_channels() { parts_.link.close_channels(); }

void ConnectionController::show_link_failure(const QString &text)
{
    parts_.interaction.notify(QMessageBox::Critical, tr("Fehler"), text, &parts_.window);
}

void ConnectionController::open_dialog()
{
    const ConfigValues &config = parts_.config;
    // The dialog lives on the stack and run_modal returns only when it closes, so its
    // request_change connection ends with it.
    Dialog dialog(parts_.interaction, &parts_.window);
    dialog.set_values(config.data_input, config.udp_ip, config.udp_port, config.device_ip, config.tcp_port,
                      config.serial_port, config.baud_rate, config_ok);
    dialog.set_lists(ip_list, udp_ip_list, udp_port_list, tcp_port_list, config.history_size);
    dialog.set_config_file(config_path);
    connect(&dialog, &Dialog::request_change, this, &ConnectionController::change_connection);
    parts_.interaction.run_modal(dialog);
    // Set after the dialog closes, so the title shows the device address now in force.
    parts_.window.setWindowTitle(QStringLiteral("Telvista ") + config.device_ip);
}

// The channel the dialog asks for: the configuration in force takes its
// fields, the remembered entries it used are kept, the old channel closes,
// the display empties and the new channel opens. No channel: none opens.
void ConnectionController::change_connection(const ConnectionChange &change)
{
    switch (change.channel) {
    case ConnectionChannel::Udp: change_udp(change); break;
    case ConnectionChannel::Tcp: change_tcp(change); break;
    case ConnectionChannel::Serial: change_serial(change); break;
    // With no channel, the configuration is still updated and the old channel closed, but nothing
    // opens.
    case ConnectionChannel::None: switch_to(change, [] {}); break;
    }
}

void ConnectionController::change_udp(const ConnectionChange &change)
{
    // The socket is renewed before switch_to closes and reopens, so the new bind uses a fresh
    // socket.
    parts_.link.renew_udp_socket();
    parts_.config.udp_ip = change.udp_host;
    parts_.config.udp_port = change.udp_port;
    ip_list = change.ips;
    udp_ip_list = change.udp_ips;
    udp_port_list = change.udp_ports;
    switch_to(change, [this] { open_udp_channel(); });
}

void ConnectionController::change_tcp(const ConnectionChange &change)
{
    // Only the TCP fields change; the UDP history lists stay as they were.
    parts_.config.tcp_port = change.tcp_port;
    ip_list = change.ips;
    tcp_port_list = change.tcp_ports;
    switch_to(change, [this] { open_tcp_channel(); });
}

void ConnectionController::change_serial(const ConnectionChange &change)
{
    parts_.config.serial_port = change.serial_port;
    parts_.config.baud_rate = change.baud_rate;
    switch_to(change, [this] { open_serial_channel(); });
}

void ConnectionController::switch_to(const ConnectionChange &change, const std::function<void()> &open)
{
    ConfigValues &config = parts_.config;
    // channel_name gives the text that data_input holds for the chosen channel.
    config.data_input = channel_name(change.channel);
    config.device_ip = change.device_ip;
    // Recomposed from the configuration just updated.
    config.snmp_arguments = config.compose_snmp_arguments();
    // The order matters: the old channel closes before channel_changed empties the display, and
    // the link gets the new configuration before open runs, so the new channel starts with the new
    // values.
    close_channels();
    emit channel_changed();
    parts_.link.set_config(config);
    open();
}

void ConnectionController::take_rejected_line(const QString &line)
{
    parts_.debug(QStringLiteral("Falsche Checksumme im String:") + line + QLatin1Char('\n'));
}

// Every accepted line: to the receive log while it is recorded, then to the
// dispatcher.
void ConnectionController::take_line(const QString &line)
{
    // demo_ tells whether recording is on.
    if (demo_.logging())
        write_receive_log(line);
    parts_.receiver.dispatch_sentence(line);
}

void ConnectionController::write_receive_log(const QString &line)
{
    const QByteArray entry = receive_log_entry(QDateTime::currentDateTime(), line);
    // The log is capped at config.logsize bytes. Success re-arms log_failure, so only the first of
    // a run of failures shows a box.
    if (append_to_receive_log(kReceiveLogName, entry, parts_.config.logsize))
        log_failure.reset();
    else if (log_failure.failed())  // reception goes on while the box is open
        parts_.interaction.notify(QMessageBox::Critical, tr("Fehler"), tr("Log-Datei kann nicht geschrieben werden"),
                                  &parts_.window);
}
