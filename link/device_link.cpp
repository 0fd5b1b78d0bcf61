#include "device_link.h"

#include "control/device_commands.h"
#include "link/framing.h"

#include <QEvent>
#include <QHostAddress>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

namespace {

const char *const kBaudRates[] = {"50",    "75",    "110",   "134",   "150",    "200",    "300",   "600",
                                  "1200",  "1800",  "2400",  "4800",  "9600",   "14400",  "19200", "38400",
                                  "56000", "57600", "76800", "115200", "128000", "256000"};

} // namespace

DeviceLink::DeviceLink(QObject *parent) : DeviceLink(Intervals(), parent) {}

DeviceLink::DeviceLink(const Intervals &intervals, QObject *parent)
    : QObject(parent), intervals_(intervals), datagram_buffer_(kMaxDatagramSize, Qt::Uninitialized)
{
    silence_timer_ = new QTimer(this);
    connect(silence_timer_, &QTimer::timeout, this, &DeviceLink::update_timer);

    create_udp_socket();
    udp_socket_b_ = new QUdpSocket(this);

    tcp_socket_ = new QTcpSocket(this);
    tcp_socket_->setReadBufferSize(kMaxReadChunk);
    connect(tcp_socket_, &QTcpSocket::readyRead, this, &DeviceLink::read_tcp);
    connect(tcp_socket_, &QTcpSocket::connected, this, &DeviceLink::tcp_connected);
    connect(tcp_socket_, &QTcpSocket::disconnected, this, &DeviceLink::tcp_disconnected);
    connect(tcp_socket_, &QTcpSocket::errorOccurred, this, &DeviceLink::tcp_error);
    probe_socket_ = new QTcpSocket(this);
    connect(probe_socket_, &QTcpSocket::connected, this, &DeviceLink::connect_found_host);
    tcp_retry_timer_ = new QTimer(this);
    tcp_retry_timer_->setSingleShot(true);
    connect(tcp_retry_timer_, &QTimer::timeout, this, &DeviceLink::open_tcp);

    serial_port_ = new QSerialPort(this);
    serial_port_->setReadBufferSize(kMaxReadChunk);
    connect(serial_port_, &QSerialPort::readyRead, this, &DeviceLink::read_serial);
    // A far end that went away (adapter pulled) shows as failing reads.
    connect(serial_port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
            serial_hung_up();
    });
    serial_reopen_timer_ = new QTimer(this);
    serial_reopen_timer_->setInterval(intervals_.serial_reopen_ms);
    connect(serial_reopen_timer_, &QTimer::timeout, this, &DeviceLink::reopen_serial);
    udp_bind_timer_ = new QTimer(this);
    udp_bind_timer_->setInterval(intervals_.udp_bind_retry_ms);
    connect(udp_bind_timer_, &QTimer::timeout, this, &DeviceLink::retry_udp_bind);
    udp_gather_timer_ = new QTimer(this);
    udp_gather_timer_->setSingleShot(true);
    connect(udp_gather_timer_, &QTimer::timeout, this, &DeviceLink::read_watched_udp);
}

void DeviceLink::set_intervals(const Intervals &intervals)
{
    Q_ASSERT(intervals.tcp_retry_first_ms <= intervals.tcp_retry_max_ms);
    intervals_ = intervals;
    serial_reopen_timer_->setInterval(intervals_.serial_reopen_ms);
    udp_bind_timer_->setInterval(intervals_.udp_bind_retry_ms);
}

void DeviceLink::set_config(const ConfigValues &config)
{
    config_ = config;
    device_address_ = QHostAddress(config_.device_ip);
}

DeviceLink::~DeviceLink()
{
    // Sockets closing while the link goes must not call back into it.
    const QObject *const links[] = {udp_socket_a_, tcp_socket_, probe_socket_, serial_port_};
    for (const QObject *link : links)
        disconnect(link, nullptr, this, nullptr);
}

void DeviceLink::create_udp_socket()
{
    udp_socket_a_ = new QUdpSocket(this);
    connect(udp_socket_a_, &QUdpSocket::readyRead, this, &DeviceLink::read_udp);
}

void DeviceLink::renew_udp_socket()
{
    delete udp_socket_a_;
    create_udp_socket();
}

DeviceLink::Channel DeviceLink::channel() const
{
    if (udp_active_)
        return Channel::Udp;
    if (tcp_active_)
        return Channel::Tcp;
    if (serial_active_)
        return Channel::Serial;
    return Channel::None;
}

void DeviceLink::open_configured()
{
    switch (config_.channel()) {
    case ConnectionChannel::Udp: open_udp(); break;
    case ConnectionChannel::Tcp: open_tcp(); break;
    case ConnectionChannel::Serial: open_serial(); break;
    case ConnectionChannel::None: break;
    }
}

void DeviceLink::open_udp()
{
    udp_active_ = true;
    emit channel_event(tr("Daten Eingang über UDP"));
    udp_bind_timer_->stop();
    if (!bind_udp()) {
        qDebug("bind failed");
        emit channel_event(tr("UDP-Empfang an %1:%2 nicht möglich: %3, neuer Versuch alle %4 Sekunden")
                               .arg(config_.udp_ip)
                               .arg(config_.udp_port)
                               .arg(udp_socket_a_->errorString())
                               .arg(intervals_.udp_bind_retry_ms / 1000));
        udp_bind_timer_->start();
    }
    udp_socket_a_->writeDatagram(device_command(DeviceCommand::Inputs).toLatin1(), device_address_,
                                 quint16(config_.udp_port));
    emit channel_up();
}

// A socket queue larger than the system's default holds what a device sends
// while the window is busy for a moment (a dialog opening, a repaint).
bool DeviceLink::bind_udp()
{
    if (!udp_socket_a_->bind(QHostAddress(config_.udp_ip), quint16(config_.udp_port)))
        return false;
    udp_socket_a_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kUdpReceiveBuffer);
    // Linux reports twice what it grants, for its own bookkeeping.
    const qint64 granted = udp_socket_a_->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toLongLong();
    if (granted > 0 && granted < 2 * qint64(kUdpReceiveBuffer))
        emit channel_event(tr("UDP-Empfang: das System gewährt nur %1 KB Warteschlange statt %2 KB "
                              "(net.core.rmem_max); hält das Fenster kurz an, können Meldungen verloren gehen")
                               .arg(granted / 1024)
                               .arg(2 * kUdpReceiveBuffer / 1024));
    watch_udp_notifier();
    return true;
}

// The socket's own read notifier comes straight to the link. Left to the
// socket, every notification would first ask the system whether a datagram
// waits, and the socket would notify again only after a read through its own
// interface, which at the device's pace (one datagram per notification)
// finds nothing: two system calls per datagram beyond the one read that
// takes it. The link reads the descriptor until it is empty instead.
// A notification is read udp_gather_ms after it came, unless the read before
// filled a batch; the notifier rests meanwhile. One read takes all that
// came, and the notifier is armed again: it fires at once if something came
// after that read.
// Where the system cannot take datagrams in batches, or the notifier is not
// found, the socket notifies as usual (read_udp through readyRead).
void DeviceLink::watch_udp_notifier()
{
    udp_gather_timer_->stop();
    if (udp_notifier_) {
        udp_notifier_->removeEventFilter(this);
        udp_notifier_->setEnabled(true);
    }
    udp_notifier_ = nullptr;
    if (!DatagramBatch::available())
        return;
    const qintptr descriptor = udp_socket_a_->socketDescriptor();
    const auto notifiers = udp_socket_a_->findChildren<QSocketNotifier *>();
    for (QSocketNotifier *notifier : notifiers) {
        if (notifier->type() == QSocketNotifier::Read && notifier->socket() == descriptor) {
            udp_notifier_ = notifier;
            notifier->installEventFilter(this);
            return;
        }
    }
}

bool DeviceLink::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::SockAct && watched == udp_notifier_) {
        udp_notifier_->setEnabled(false);
        if (udp_gather_timer_->isActive())
            return true;
        if (udp_last_taken_ >= DatagramBatch::kSlots)
            read_watched_udp();
        else
            udp_gather_timer_->start(intervals_.udp_gather_ms);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Quietly, until the port is free: the failure was reported once.
void DeviceLink::retry_udp_bind()
{
    if (!udp_active_) {
        udp_bind_timer_->stop();
        return;
    }
    udp_socket_a_->close();  // sending commands has bound it to some other port meanwhile
    if (!bind_udp())
        return;
    udp_bind_timer_->stop();
    emit channel_event(tr("UDP-Empfang an %1:%2 jetzt möglich").arg(config_.udp_ip).arg(config_.udp_port));
}

void DeviceLink::open_tcp()
{
    // Dropping a live connection reports its disconnection, which would
    // schedule yet another attempt that drops the new one: stop that
    // attempt after the abort, so that one call makes one connection.
    tcp_socket_->abort();
    tcp_retry_timer_->stop();
    tcp_active_ = true;
    emit channel_event(tr("Daten Eingang über TCP\nVerbindungsaufbau..."));
    tcp_socket_->connectToHost(config_.device_ip, quint16(config_.tcp_port), QIODevice::ReadWrite);
}

void DeviceLink::tcp_connected()
{
    tcp_retry_delay_ms_ = intervals_.tcp_retry_first_ms;
    receive_buffer_.clear();  // a sentence cut off by the old connection never ends
    emit channel_event(tr("TCP Verbindung aufgebaut"));
    qDebug("Connected!");
    emit channel_up();
}

void DeviceLink::tcp_disconnected()
{
    emit channel_event(tr("TCP-Verbindung beendet"));
    tcp_socket_->close();
    if (tcp_active_)
        schedule_tcp_reconnect();
}

void DeviceLink::tcp_error()
{
    tcp_socket_->close();
    emit channel_event(tr("TCP Verbindung: ") + tcp_socket_->errorString());
    if (tcp_active_)
        schedule_tcp_reconnect();
}

// An error and a disconnection of the same event lead to one new attempt.
void DeviceLink::schedule_tcp_reconnect()
{
    if (tcp_retry_timer_->isActive())
        return;
    tcp_retry_delay_ms_ = std::clamp(tcp_retry_delay_ms_, intervals_.tcp_retry_first_ms, intervals_.tcp_retry_max_ms);
    tcp_retry_timer_->start(tcp_retry_delay_ms_);
    tcp_retry_delay_ms_ += intervals_.tcp_retry_step_ms;
}

void DeviceLink::open_serial()
{
    serial_active_ = true;
    emit channel_event(tr("Daten Eingang über die serielle Schnittstelle"));
    serial_port_->setPortName(config_.serial_port);
    const auto rate = std::find_if(std::begin(kBaudRates), std::end(kBaudRates),
                                   [this](const char *r) { return config_.baud_rate == QLatin1String(r); });
    if (rate != std::end(kBaudRates))
        serial_port_->setBaudRate(QString::fromLatin1(*rate).toInt());
    else
        emit channel_event(tr("Unbekannte Baudrate %1, die Schnittstelle behält ihre Geschwindigkeit")
                               .arg(config_.baud_rate));
    serial_port_->setDataBits(QSerialPort::Data8);
    serial_port_->setParity(QSerialPort::NoParity);
    serial_port_->setStopBits(QSerialPort::OneStop);
    if (!serial_port_->open(QIODevice::ReadWrite)) {
        emit open_failed(tr("Serielle Schnittstelle konnte nicht geöffnet werden\n"
                            " Bitte überprüfen Sie Ihre Einstellungen"));
        emit channel_event(tr("Serielle Schnittstelle konnte nicht geöffnet werden"));
    }
}

// Closing the port ends the reads that fail at once, again and again, once
// the far end is gone; it is tried again every few seconds.
void DeviceLink::serial_hung_up()
{
    if (!serial_port_->isOpen())
        return;
    serial_port_->close();
    emit channel_event(tr("Serielle Schnittstelle %1 getrennt, neuer Versuch alle %2 Sekunden")
                           .arg(serial_port_->portName())
                           .arg(intervals_.serial_reopen_ms / 1000));
    if (serial_active_)
        serial_reopen_timer_->start();
}

void DeviceLink::reopen_serial()
{
    if (!serial_active_) {
        serial_reopen_timer_->stop();
        return;
    }
    if (!serial_port_->open(QIODevice::ReadWrite))
        return;  // still away
    serial_reopen_timer_->stop();
    emit channel_event(tr("Serielle Schnittstelle %1 wieder geöffnet").arg(serial_port_->portName()));
}

// Datagrams are taken only from the device: anybody else on the network
// could otherwise feed the display and the receive log. What was waiting is
// taken, up to a bound per notification; the notifier fires again for what
// is left. Many are taken per system call where the system can, until a
// read finds fewer than it has room for: the queue was empty then, and the
// notifier fires again for what came since.
void DeviceLink::read_udp()
{
    as_one_read([this] { take_udp(); });
}

// The lines that `take` hands over come as one read: `reading()` holds while
// they do, and `read_done` follows.
void DeviceLink::as_one_read(const std::function<void()> &take)
{
    {
        const QScopedValueRollback<bool> inside(reading_, true);
        take();
    }
    emit read_done();
}

// Everything that waits is read. A read that stopped at its bound leaves
// more waiting, which the next turn of the event loop takes without waiting
// again; otherwise the notifier watches anew.
void DeviceLink::read_watched_udp()
{
    as_one_read([this] { udp_last_taken_ = take_udp(); });
    if (!udp_notifier_)
        return;
    if (udp_last_taken_ >= kMaxDatagramsPerRead)
        udp_gather_timer_->start(0);
    else
        udp_notifier_->setEnabled(true);
}

// The datagrams taken (kMaxDatagramsPerRead: the bound stopped the read, and
// more may wait).
int DeviceLink::take_udp()
{
    const QPointer<QUdpSocket> socket = udp_socket_a_;
    if (!socket)
        return 0;
    // The link watches the notifier of this very socket (see watch_udp_notifier).
    const bool watched = udp_notifier_ && udp_notifier_->socket() == socket->socketDescriptor();
    int taken = 0;
    while (socket) {
        // As many as wait, many at a time ...
        while (socket && taken < kMaxDatagramsPerRead) {
            const int wanted = std::min(DatagramBatch::kSlots, kMaxDatagramsPerRead - taken);
            ++udp_reads_;
            const int read = batch_.read(socket->socketDescriptor(), wanted);
            for (int i = 0; i < read && socket; ++i) {
                if (batch_.sent_by(i, device_address_))
                    take_datagram(batch_.data(i));
                else if (!batch_.data(i).isEmpty())
                    refuse_sender(batch_.sender(i));
            }
            taken += read;
            if (read < wanted)
                break;
        }
        if (!socket || watched)
            return taken;
        // ... then, where the socket notifies through readyRead, one read
        // through the socket itself, even past the bound: only that lets it
        // notify again. It usually finds nothing; what came meanwhile goes
        // back to the batch. Reading until a read finds nothing (rather than
        // asking first whether something waits) also leaves the socket ready
        // to notify again when a notification finds its datagrams already
        // taken.
        QHostAddress sender;
        ++udp_reads_;
        const qint64 size = socket->readDatagram(datagram_buffer_.data(), kMaxDatagramSize, &sender);
        if (size < 0)
            return taken;
        if (sender.isEqual(device_address_, QHostAddress::ConvertV4MappedToIPv4))
            take_datagram(QByteArray::fromRawData(datagram_buffer_.constData(), size));
        else if (size > 0)
            refuse_sender(sender);
        if (++taken >= kMaxDatagramsPerRead)
            return taken;
    }
    return taken;
}

void DeviceLink::take_datagram(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    foreign_sender_.reset();
    frame_stream(data);
}

// Once until the device is heard again.
void DeviceLink::refuse_sender(const QHostAddress &sender)
{
    if (foreign_sender_.failed())
        emit channel_event(tr("UDP-Daten von %1 verworfen: nicht die Geräteadresse %2")
                               .arg(sender.toString(), config_.device_ip));
}

void DeviceLink::read_serial()
{
    const QByteArray chunk = serial_port_->read(kMaxReadChunk);
    if (!chunk.isEmpty())
        as_one_read([&] { frame_stream(chunk); });
}

void DeviceLink::read_tcp()
{
    QByteArray chunk = tcp_socket_->read(kMaxReadChunk);
    if (chunk.isEmpty())
        return;
    chunk.replace('\0', ' ');
    as_one_read([&] { frame_tcp(chunk); });
}

void DeviceLink::frame_stream(const QByteArray &chunk)
{
    frame_stream_text(receive_buffer_, chunk, [this](const QString &line, bool accepted) {
        take_line(line, accepted);
    });
}

void DeviceLink::frame_tcp(const QByteArray &chunk)
{
    frame_tcp_text(receive_buffer_, chunk, [this](const QString &line, bool accepted) {
        // Over TCP the device's own texts go to the debug window as they come.
        if (accepted && line.contains(QLatin1String("GPTXT")))
            emit channel_event(line);
        take_line(line, accepted);
    });
}

void DeviceLink::take_line(const QString &line, bool accepted)
{
    if (accepted)
        emit line_accepted(line);
    else
        emit line_rejected(line);
}

void DeviceLink::signal_report()
{
    seconds_since_signal_ = 0;
    tcp_reconnect_at_ = intervals_.probe_after_ticks;
    silence_timer_->start(intervals_.silence_tick_ms + intervals_.silence_grace_ms);
}

void DeviceLink::update_timer()
{
    if (silence_timer_->interval() != intervals_.silence_tick_ms)
        silence_timer_->setInterval(intervals_.silence_tick_ms);
    ++seconds_since_signal_;
    emit silence(seconds_since_signal_);
    if (tcp_active_ && seconds_since_signal_ == tcp_reconnect_at_) {
        tcp_reconnect_at_ += intervals_.probe_step_ticks;
        emit channel_event(tr("TCP Verbindung unterbrochen"));
        probe_socket_->abort();
        probe_socket_->connectToHost(config_.device_ip, quint16(config_.tcp_port));
    }
}

void DeviceLink::connect_found_host()
{
    qDebug("host found");
    probe_socket_->disconnectFromHost();
    if (tcp_active_)
        open_tcp();
}

// Every socket that is open is closed, not only the active channel's: a
// command sent while no channel was active (during the demo) has bound the
// UDP socket to a port of its own, and a bound socket cannot be bound again.
void DeviceLink::close_channels()
{
    udp_active_ = false;
    udp_bind_timer_->stop();
    udp_socket_a_->close();
    udp_socket_b_->close();
    tcp_active_ = false;  // first, so that the disconnection does not reopen it
    tcp_retry_timer_->stop();
    if (tcp_socket_->state() != QAbstractSocket::UnconnectedState)
        tcp_socket_->close();
    probe_socket_->abort();  // a probe still under way must not reconnect later
    serial_active_ = false;
    serial_reopen_timer_->stop();
    if (serial_port_->isOpen())
        serial_port_->close();
}

void DeviceLink::send(const QString &command)
{
    const QByteArray bytes = command.toLatin1();
    if (config_.channel() == ConnectionChannel::Tcp) {
        write_tcp(bytes);
        return;
    }
    QUdpSocket *socket = config_.channel() == ConnectionChannel::Udp ? udp_socket_a_ : udp_socket_b_;
    const qint64 written = socket->writeDatagram(bytes, device_address_, quint16(config_.udp_port));
    command_sent(written == bytes.size(), socket->errorString());
}

bool DeviceLink::command_path_open() const
{
    if (config_.channel() == ConnectionChannel::Tcp)
        return tcp_socket_->state() == QAbstractSocket::ConnectedState;
    if (config_.channel() == ConnectionChannel::Udp)
        // Sending binds the socket to some port of its own even when the
        // configured one is held elsewhere; only the configured one hears answers.
        return udp_socket_a_ && udp_socket_a_->state() == QAbstractSocket::BoundState
               && udp_socket_a_->localPort() == quint16(config_.udp_port);
    return true;
}

void DeviceLink::send_over_tcp(const QByteArray &command)
{
    if (config_.channel() == ConnectionChannel::Tcp)
        write_tcp(command);
}

void DeviceLink::write_tcp(const QByteArray &bytes)
{
    if (tcp_socket_->state() != QAbstractSocket::ConnectedState) {
        command_sent(false, tr("keine TCP-Verbindung"));
        return;
    }
    command_sent(tcp_socket_->write(bytes) == bytes.size(), tcp_socket_->errorString());
}

// A command that cannot go out is said once per run of failures. The command
// itself is not named: it may carry a WLAN key or password.
void DeviceLink::command_sent(bool sent, const QString &reason)
{
    if (sent)
        command_failure_.reset();
    else if (command_failure_.failed())
        emit channel_event(tr("Befehl an das Gerät konnte nicht gesendet werden: %1").arg(reason));
}
