#include "links.h"

#include "console.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTcpSocket>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// A TCP client that reads nothing should not make the simulator hoard cycles.
constexpr qint64 kTcpBacklogLimit = 256 * 1024;
// How long finishing waits for the program to take the last bytes.
constexpr int kFinishTimeoutMs = 3000;
constexpr int kDrainPollMs = 10;
// Between two sentences on the serial line: about what one sentence takes
// at 38400 baud. The program takes one line per chunk it reads from a
// serial port, so sentences must not arrive in one lump.
constexpr int kSerialSentenceGapMs = 10;
// A few cycles may wait for the line; more would only delay what the
// program sees.
constexpr qint64 kSerialBacklogLimit = 4 * 1024;

QString endpoint(const QHostAddress &address, quint16 port)
{
    return QStringLiteral("%1:%2").arg(address.toString()).arg(port);
}

} // namespace

void SimLink::finish()
{
    QMetaObject::invokeMethod(this, &SimLink::finished, Qt::QueuedConnection);
}

// --- UDP -------------------------------------------------------------------

UdpLink::UdpLink(const QHostAddress &device, const QHostAddress &program, quint16 port)
    : device_(device), program_(program), port_(port)
{
    connect(&socket_, &QUdpSocket::readyRead, this, &UdpLink::read_datagrams);
}

bool UdpLink::open(QString &error)
{
    if (socket_.bind(device_, port_))
        return true;
    error = QStringLiteral("UDP %1 nicht verfügbar: %2").arg(endpoint(device_, port_), socket_.errorString());
    return false;
}

void UdpLink::send(const QByteArray &sentence)
{
    socket_.writeDatagram(sentence, program_, port_);
}

void UdpLink::read_datagrams()
{
    while (socket_.hasPendingDatagrams())
        emit command_data(socket_.receiveDatagram().data());
}

// --- TCP -------------------------------------------------------------------

TcpLink::TcpLink(const QHostAddress &device, quint16 port, int drop_after_s)
    : device_(device), port_(port), drop_after_s_(drop_after_s)
{
    connect(&server_, &QTcpServer::newConnection, this, &TcpLink::accept_clients);
}

bool TcpLink::open(QString &error)
{
    if (server_.listen(device_, port_))
        return true;
    error = QStringLiteral("TCP %1 nicht verfügbar: %2").arg(endpoint(device_, port_), server_.errorString());
    return false;
}

void TcpLink::accept_clients()
{
    while (QTcpSocket *client = server_.nextPendingConnection()) {
        print_note(QStringLiteral("TCP-Verbindung von %1").arg(endpoint(client->peerAddress(), client->peerPort())));
        clients_.append(client);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { emit command_data(client->readAll()); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] { forget(client); });
        if (drop_after_s_ > 0)
            QTimer::singleShot(drop_after_s_ * 1000, client, [client] { client->disconnectFromHost(); });
    }
}

void TcpLink::forget(QTcpSocket *client)
{
    print_note(QStringLiteral("TCP-Verbindung getrennt"));
    clients_.removeOne(client);
    client->deleteLater();
    if (finishing_ && clients_.isEmpty())
        emit finished();
}

void TcpLink::send(const QByteArray &sentence)
{
    for (QTcpSocket *client : std::as_const(clients_))
        client->write(sentence);
}

bool TcpLink::ready() const
{
    if (clients_.isEmpty())
        return false;
    for (const QTcpSocket *client : clients_) {
        if (client->bytesToWrite() > kTcpBacklogLimit)
            return false;
    }
    return true;
}

// Closing a client lets its written bytes out first; stragglers are cut off
// after a while.
void TcpLink::finish()
{
    finishing_ = true;
    server_.close();
    if (clients_.isEmpty()) {
        SimLink::finish();
        return;
    }
    for (QTcpSocket *client : std::as_const(clients_))
        client->disconnectFromHost();
    QTimer::singleShot(kFinishTimeoutMs, this, &SimLink::finished);
}

// --- Serial ----------------------------------------------------------------

SerialLink::SerialLink(const QHostAddress &device, const QHostAddress &program, quint16 udp_port,
                       int sentence_gap_ms)
    : commands_(device, program, udp_port)
{
    connect(&commands_, &SimLink::command_data, this, &SimLink::command_data);
    pace_timer_.setInterval(sentence_gap_ms);
    connect(&pace_timer_, &QTimer::timeout, this, &SerialLink::write_next);
}

SerialLink::~SerialLink()
{
    if (master_ >= 0)
        ::close(master_);
}

bool SerialLink::open(QString &error)
{
    return open_pty(error) && commands_.open(error);
}

bool SerialLink::open_pty(QString &error)
{
    termios raw{};
    cfmakeraw(&raw);
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master_, &slave, name, &raw, nullptr) != 0) {
        error = QStringLiteral("Pseudo-Terminal nicht verfügbar: %1").arg(qt_error_string(errno));
        return false;
    }
    // Raw on both sides: no CR LF translation, no echo of what we write.
    ::tcsetattr(master_, TCSANOW, &raw);
    // Only the program may hold the slave open: with no reader the master
    // reports a hang-up, and the simulator then sends nothing.
    ::close(slave);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slave_path_ = QString::fromLocal8Bit(name);
    print_line(QStringLiteral("PTY ") + slave_path_);
    return true;
}

bool SerialLink::reader_attached() const
{
    pollfd state{master_, POLLOUT, 0};
    return ::poll(&state, 1, 0) >= 0 && !(state.revents & POLLHUP);
}

void SerialLink::send(const QByteArray &sentence)
{
    queue_.append(sentence);
    if (!pace_timer_.isActive())
        pace_timer_.start();
}

bool SerialLink::ready() const
{
    qint64 queued = partly_written_.size();
    for (const QByteArray &sentence : queue_)
        queued += sentence.size();
    return reader_attached() && queued < kSerialBacklogLimit;
}

// One sentence per tick. A full line buffer leaves the rest for the next
// tick; a line nobody reads loses what is queued, as an unplugged cable would.
void SerialLink::write_next()
{
    if (!reader_attached()) {
        queue_.clear();
        partly_written_.clear();
    } else {
        if (partly_written_.isEmpty() && !queue_.isEmpty())
            partly_written_ = queue_.takeFirst();
        const ssize_t written = ::write(master_, partly_written_.constData(), size_t(partly_written_.size()));
        if (written > 0)
            partly_written_.remove(0, written);
    }
    if (queue_.isEmpty() && partly_written_.isEmpty()) {
        pace_timer_.stop();
        if (finishing_)
            wait_until_read();
    }
}

void SerialLink::finish()
{
    finishing_ = true;
    if (!pace_timer_.isActive())
        wait_until_read();
}

// Closing the master throws away what the program has not read yet, so the
// last cycle would be lost. The master cannot tell how much that is, but any
// descriptor of the slave can; this one only watches and never reads.
void SerialLink::wait_until_read()
{
    const int watch = reader_attached() ? ::open(QFile::encodeName(slave_path_).constData(),
                                                 O_RDONLY | O_NOCTTY | O_NONBLOCK)
                                        : -1;
    if (watch < 0) {
        SimLink::finish();
        return;
    }
    QElapsedTimer waiting;
    waiting.start();
    auto *poll_timer = new QTimer(this);
    connect(poll_timer, &QTimer::timeout, this, [this, watch, waiting, poll_timer] {
        int unread = 0;
        if (::ioctl(watch, FIONREAD, &unread) == 0 && unread > 0 && !waiting.hasExpired(kFinishTimeoutMs))
            return;
        poll_timer->deleteLater();
        ::close(watch);
        emit finished();
    });
    poll_timer->start(kDrainPollMs);
}

std::unique_ptr<SimLink> make_link(const SimOptions &options)
{
    switch (options.channel) {
    case SimOptions::Channel::Tcp:
        return std::make_unique<TcpLink>(options.device_address, options.tcp_port, options.drop_after_s);
    case SimOptions::Channel::Serial:
        return std::make_unique<SerialLink>(options.device_address, options.program_address, options.udp_port,
                                            options.flood ? 0 : kSerialSentenceGapMs);
    case SimOptions::Channel::Udp:
        break;
    }
    return std::make_unique<UdpLink>(options.device_address, options.program_address, options.udp_port);
}

} // namespace sim
