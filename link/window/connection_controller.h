#pragma once

#include "app/report_once.h"
#include "app/window/window_parts.h"
#include "files/connection_options.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class DemoController;
class QSettings;

// The channel to the device: opened as configured, switched in
// "Verbindungsoptionen" (which also remembers the addresses and ports
// entered), its lines handed to the dispatcher and, while "Speichern" is
// on, to the receive log.
class ConnectionController : public QObject
{
    Q_OBJECT

public:
    ConnectionController(const WindowParts &parts, const DemoController &demo, QObject *parent);

    // The remembered address and port lists.
    void load_settings(const QSettings &settings);
    void save_settings(QSettings &settings) const;
    // The connection dialog keeps its newest entries at the end of each list.
    void trim_history_lists();
    // The config.txt read at start (empty if none) and whether it was taken:
    // the connection dialog writes its changes there.
    void set_config_file(const QString &path, bool ok);
    // The configured channel, opened at start.
    void create_link();

public slots:
    // "Verbindungsoptionen": the dialog proposes a channel; change_udp,
    // change_tcp and change_serial switch to it and keep the history lists.
    void open_dialog();
    void change_connection(const ConnectionChange &change);
    void change_udp(const ConnectionChange &change);
    void change_tcp(const ConnectionChange &change);
    void change_serial(const ConnectionChange &change);
    void show_link_failure(const QString &text);

signals:
    // Another channel: the display starts empty, a drive of its own.
    void channel_changed();

private:
    void switch_to(const ConnectionChange &change, const std::function<void()> &open);
    void open_udp_channel();
    void open_tcp_channel();
    void open_serial_channel();
    void close_channels();
    void take_line(const QString &line);
    void take_rejected_line(const QString &line);
    void write_receive_log(const QString &line);

    WindowParts parts_;
    const DemoController &demo_;
    bool config_ok = true;
    QString config_path;  // the config.txt read, where "Änderungen speichern" writes
    QStringList ip_list, udp_ip_list, udp_port_list, tcp_port_list;
    ReportOnce log_failure;
};
