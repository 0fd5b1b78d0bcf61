/*
 * Carries the telvista window's link to the device over UDP, TCP or a serial port, chosen by
 * config.data_input. create_link builds every socket, port and timer once and opens the configured
 * channel. Each open_* sets its *_active flag, which close_channels clears. Each read_* passes the
 * received bytes to frame_stream or frame_tcp. A lost TCP link is retried with a growing pause,
 * and while data stays silent update_timer also probes the device with a second socket and reopens
 * the channel when it answers. The change_* methods store new settings, close all channels, clear
 * the display and open the chosen one.
 */
#include "app/telvista.h"

#include "app/interaction.h"
#include "status/wlan_states.h"
#include "ui_telvista.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

namespace {

// A device that is away is asked again after a short pause that grows a
// little with every failed attempt, so a missing device costs no CPU.
constexpr int kTcpRetryFirstMs = 1000;
// The retry pause goes 1000, 1500, 2000 … ms and then stays at 5000 ms.
constexpr int kTcpRetryStepMs = 500;
constexpr int kTcpRetryMaxMs = 5000;
constexpr int kSilenceProbeStep = 20;  // seconds between probes of a silent device
// One tick per second, so update_timer counts seconds of silence.
constexpr int kSilenceTickMs = 1000;

// Accepted rates as text. Any other configured rate leaves the port's speed unchanged.
const char *const kBaudRates[] = {"50",    "75",    "110",   "134",   "150",    "200",    "300",   "600",
                                  "1200",  "1800",  "2400",  "4800",  "9600",   "14400",  "19200", "38400",
                                  "56000", "57600", "76800", "115200", "128000", "256000"};

bool same_host(const QHostAddress &sender, const QString &device_ip)
{
    // ConvertV4MappedToIPv4 lets an IPv4 device that is seen through an IPv4-mapped IPv6 sender
    // address still match.
    return sender.isEqual(QHostAddress(device_ip), QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

void telvista::create_link()
{
    // new_data's int argument becomes the interval. The timer repeats, so it keeps firing
    // update_timer until the next new_data restarts it.
    auto *silence_timer = new QTimer(this);
    connect(this, &telvista::new_data, silence_timer, qOverload<int>(&QTimer::start));
    connect(silence_timer, &QTimer::timeout, this, &telvista::update_timer);

    // Kept in its own method so that change_udp can replace socket A together with its readyRead
    // connection.
    create_udp_socket_a();
    // Socket B is unbound and used only by send_to_device when the input is neither "tcp" nor
    // "udp".
    udp_socket_b = new QUdpSocket(this);

    tcp_socket = new QTcpSocket(this);
    connect(tcp_socket, &QTcpSocket::readyRead, this, &telvista::read_tcp);
    connect(tcp_socket, &QTcpSocket::connected, this, &telvista::tcp_connected);
    connect(tcp_socket, &QTcpSocket::disconnected, this, &telvista::tcp_disconnected);
    connect(tcp_socket, &QTcpSocket::errorOccurred, this, &telvista::tcp_error);
    connect(this, &telvista::tcp_ekfon, this, &telvista::write_tcp_ekfon);
    connect(this, &telvista::tcp_gps_save, this, &telvista::write_tcp_gps_save);
    // A separate socket, so probing leaves tcp_socket's state alone. Only its connected signal is
    // used.
    probe_socket = new QTcpSocket(this);
    connect(probe_socket, &QTcpSocket::connected, this, &telvista::connect_found_host);
    tcp_retry_timer = new QTimer(this);
    // Single-shot: each failure schedules one attempt, and the next retry comes from that
    // attempt's own failure.
    tcp_retry_timer->setSingleShot(true);
    connect(tcp_retry_timer, &QTimer::timeout, this, &telvista::open_tcp_channel);

    serial_port = new QSerialPort(this);
    connect(serial_port, &QSerialPort::readyRead, this, &telvista::read_serial);

    // Any other value of data_input opens no channel.
    if (config.data_input == QLatin1String("udp"))
        open_udp_channel();
    else if (config.data_input == QLatin1String("tcp"))
        open_tcp_channel();
    else if (config.data_input == QLatin1String("serial"))
        open_serial_channel();
}

void telvista::create_udp_socket_a()
{
    udp_socket_a = new QUdpSocket(this);
    connect(udp_socket_a, &QUdpSocket::readyRead, this, &telvista::read_udp);
}

void telvista::open_udp_channel()
{
    udp_active = true;
    debug_append(tr("Daten Eingang über UDP"));
    // A bind failure is only logged. The request below is sent either way.
    if (!udp_socket_a->bind(QHostAddress(config.udp_ip), quint16(config.udp_port))) {
        qDebug("bind failed");
        debug_append(tr("UDP-Empfang an %1:%2 nicht möglich: %3")
                         .arg(config.udp_ip)
                         .arg(config.udp_port)
                         .arg(udp_socket_a->errorString()));
    }
    // The device is addressed on the same port number as the local bind.
    udp_socket_a->writeDatagram(QByteArrayLiteral("MXCTL:gpi"), QHostAddress(config.device_ip),
                                quint16(config.udp_port));
    // The same setup as in tcp_connected: link state set, device list marked pending, EKF settings
    // requested.
    wlan_state = kWlanLinkSetUp;
    devs_pending = true;
    request_ekf_settings();
}

void telvista::open_tcp_channel()
{
    // Clearing a pending retry and any half-open attempt gives one clean connectToHost, whether
    // the call comes from the retry timer, the probe or change_tcp.
    tcp_retry_timer->stop();
    tcp_socket->abort();
    tcp_active = true;
    debug_append(tr("Daten Eingang über TCP\nVerbindungsaufbau..."));
    tcp_socket->connectToHost(config.device_ip, quint16(config.tcp_port), QIODevice::ReadWrite);
}

void telvista::tcp_connected()
{
    // Success resets the back-off, so the next loss starts again at 1000 ms.
    tcp_retry_delay_ms = kTcpRetryFirstMs;
    debug_append(tr("TCP Verbindung aufgebaut"));
    qDebug("Connected!");
    wlan_state = kWlanLinkSetUp;
    devs_pending = true;
    request_ekf_settings();
}

void telvista::tcp_disconnected()
{
    debug_append(tr("TCP-Verbindung beendet"));
    tcp_socket->close();
    // close_channels clears tcp_active before closing, so a deliberate close schedules no retry.
    if (tcp_active)
        schedule_tcp_reconnect();
}

void telvista::tcp_error()
{
    tcp_socket->close();
    debug_append(tr("TCP Verbindung: ") + tcp_socket->errorString());
    if (tcp_active)
        schedule_tcp_reconnect();
}

// An error and a disconnection of the same event lead to one new attempt.
void telvista::schedule_tcp_reconnect()
{
    // An active timer means a retry is already scheduled.
    if (tcp_retry_timer->isActive())
        return;
    // Example: a delay of 4800 ms is used as is and becomes 5300; the next call clamps 5300 to
    // 5000.
    tcp_retry_delay_ms = std::clamp(tcp_retry_delay_ms, kTcpRetryFirstMs, kTcpRetryMaxMs);
    tcp_retry_timer->start(tcp_retry_delay_ms);
    tcp_retry_delay_ms += kTcpRetryStepMs;
}

void telvista::open_serial_channel()
{
    serial_active = true;
    debug_append(tr("Daten Eingang über die serielle Schnittstelle"));
    serial_port->setPortName(config.serial_port);
    // This is an exact text match, so "9600" gives 9600 while " 9600" is not found.
    const auto rate = std::find_if(std::begin(kBaudRates), std::end(kBaudRates),
                                   [this](const char *r) { return config.baud_rate == QLatin1String(r); });
    if (rate != std::end(kBaudRates))
        serial_port->setBaudRate(QString::fromLatin1(*rate).toInt());
    else
        debug_append(tr("Unbekannte Baudrate %1, die Schnittstelle behält ihre Geschwindigkeit")
                         .arg(config.baud_rate));
    // 8 data bits, no parity and one stop bit are fixed, whatever the configuration says.
    serial_port->setDataBits(QSerialPort::Data8);
    serial_port->setParity(QSerialPort::NoParity);
    serial_port->setStopBits(QSerialPort::OneStop);
    if (!serial_port->open(QIODevice::ReadWrite)) {
        interaction->notify(QMessageBox::Critical, tr("Fehler"),
                             tr("Serielle Schnittstelle konnte nicht geöffnet werden\n"
                                " Bitte überprüfen Sie Ihre Einstellungen"),
                             this);
        debug_append(tr("Serielle Schnittstelle konnte nicht geöffnet werden"));
    }
}

// Datagrams are taken only from the device: anybody else on the network
// could otherwise feed the display and the receive log.
void telvista::read_udp()
{
    const QNetworkDatagram datagram = udp_socket_a->receiveDatagram();
    // Empty datagrams are dropped before the sender check.
    if (datagram.data().isEmpty())
        return;
    if (!same_host(datagram.senderAddress(), config.device_ip)) {
        // Logged once per run of foreign datagrams. The next datagram from the device re-arms it.
        if (foreign_sender.failed())
            debug_append(tr("UDP-Daten von %1 verworfen: nicht die Geräteadresse %2")
                             .arg(datagram.senderAddress().toString(), config.device_ip));
        return;
    }
    foreign_sender.reset();
    frame_stream(datagram.data());
}

void telvista::read_serial()
{
    const QByteArray chunk = serial_port->readAll();
    if (!chunk.isEmpty())
        frame_stream(chunk);
}

void telvista::read_tcp()
{
    QByteArray chunk = tcp_socket->readAll();
    if (chunk.isEmpty())
        return;
    // Only the TCP stream has its NUL bytes turned into blanks before framing.
    chunk.replace('\0', ' ');
    frame_tcp(chunk);
}

void telvista::update_timer()
{
    ++seconds_since_signal;
    ui->label_timer->setText(QString::number(seconds_since_signal) + tr(" Sekunden"));
    // tcp_reconnect_at advances by 20 with each probe. Starting at 20, probes come at 20, 40, 60 …
    // seconds of silence.
    if (tcp_active && seconds_since_signal == tcp_reconnect_at) {
        tcp_reconnect_at += kSilenceProbeStep;
        debug_append(tr("TCP Verbindung unterbrochen"));
        // Drops a probe that may still be pending from the previous step.
        probe_socket->abort();
        probe_socket->connectToHost(config.device_ip, quint16(config.tcp_port));
    }
}

void telvista::connect_found_host()
{
    qDebug("host found");
    // The probe only shows that the device answers. Data then flows on the freshly opened
    // tcp_socket.
    probe_socket->disconnectFromHost();
    open_tcp_channel();
}

void telvista::close_channels()
{
    // Each flag is tested, so only channels that were opened are closed.
    if (udp_active) {
        udp_active = false;
        udp_socket_a->close();
    }
    if (tcp_active) {
        tcp_active = false;  // first, so that the disconnection does not reopen it
        tcp_retry_timer->stop();
        tcp_socket->close();
    }
    if (serial_active) {
        serial_active = false;
        serial_port->close();
    }
}

void telvista::change_udp(QString &devip, QString &input, QString &host, int port_u, QStringList &list_ip,
                          QStringList &list_udp, QStringList &list_udp_port)
{
    // Deleting the socket drops its old binding, so open_udp_channel can bind the new address.
    delete udp_socket_a;
    create_udp_socket_a();
    config.data_input = input;
    config.device_ip = devip;
    config.udp_ip = host;
    config.udp_port = port_u;
    ip_list = list_ip;
    udp_ip_list = list_udp;
    udp_port_list = list_udp_port;
    // The new settings are stored before any channel closes, so the open below uses them.
    close_channels();
    reset_display();
    open_udp_channel();
}

void telvista::change_tcp(QString &input, QString &host_tcp, int port_t, QStringList &list_ip,
                          QStringList &list_tcp_port)
{
    config.data_input = input;
    config.device_ip = host_tcp;
    config.tcp_port = port_t;
    ip_list = list_ip;
    tcp_port_list = list_tcp_port;
    close_channels();
    reset_display();
    open_tcp_channel();
}

void telvista::change_serial(QString &devip, QString &input, QString &port_s, QString &baudrate)
{
    config.data_input = input;
    config.device_ip = devip;
    config.serial_port = port_s;
    config.baud_rate = baudrate;
    close_channels();
    reset_display();
    open_serial_channel();
}

void telvista::send_to_device(const QString &command)
{
    // Routing: "tcp" uses the TCP socket, "udp" uses the bound socket A, and anything else goes
    // through socket B to device_ip at udp_port.
    const QByteArray bytes = command.toLatin1();
    if (config.data_input == QLatin1String("tcp"))
        tcp_socket->write(bytes);
    else if (config.data_input == QLatin1String("udp"))
        udp_socket_a->writeDatagram(bytes, QHostAddress(config.device_ip), quint16(config.udp_port));
    else
        udp_socket_b->writeDatagram(bytes, QHostAddress(config.device_ip), quint16(config.udp_port));
}

void telvista::request_ekf_settings()
{
    send_to_device(QStringLiteral("MXCTL:ekfsettings"));
}

void telvista::write_tcp_ekfon()
{
    // Outside a TCP link the command is dropped without notice.
    if (config.data_input == QLatin1String("tcp"))
        tcp_socket->write("MXCTL:ekfon");
}

void telvista::write_tcp_gps_save()
{
    if (config.data_input == QLatin1String("tcp"))
        tcp_socket->write("MXCTL:gps_save");
}
