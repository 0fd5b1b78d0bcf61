#pragma once

#include "sim_options.h"

#include <QList>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

class QTcpSocket;

namespace sim {

// The device's side of one channel to the program: sentences go out, command
// bytes come in.
class SimLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens the channel; false with a message when that fails.
    virtual bool open(QString &error) = 0;
    virtual void send(const QByteArray &sentence) = 0;
    // Whether a new cycle can go out now: somebody receives and the earlier
    // cycles have left. Cycles wait rather than pile up.
    virtual bool ready() const { return true; }
    // Lets out what is still queued, then emits finished().
    virtual void finish();

signals:
    void command_data(const QByteArray &data);
    void finished();
};

// Sentences as datagrams to the program; commands arrive on the device address.
class UdpLink : public SimLink
{
    Q_OBJECT

public:
    UdpLink(const QHostAddress &device, const QHostAddress &program, quint16 port);

    bool open(QString &error) override;
    void send(const QByteArray &sentence) override;

private:
    void read_datagrams();

    QUdpSocket socket_;
    QHostAddress device_;
    QHostAddress program_;
    quint16 port_;
};

// A TCP server on the device address; every connected client gets the
// sentences, and any of them may send commands.
class TcpLink : public SimLink
{
    Q_OBJECT

public:
    TcpLink(const QHostAddress &device, quint16 port, int drop_after_s);

    bool open(QString &error) override;
    void send(const QByteArray &sentence) override;
    bool ready() const override;
    void finish() override;

private:
    void accept_clients();
    void forget(QTcpSocket *client);

    QTcpServer server_;
    QList<QTcpSocket *> clients_;
    QHostAddress device_;
    quint16 port_;
    int drop_after_s_;
    bool finishing_ = false;
};

// A serial line played by a pseudo terminal: sentences go to its master side,
// the program opens the slave. Commands never travel on the line; the program
// sends them as datagrams to the device address, so they arrive through a
// UDP link.
class SerialLink : public SimLink
{
    Q_OBJECT

public:
    SerialLink(const QHostAddress &device, const QHostAddress &program, quint16 udp_port, int sentence_gap_ms);
    ~SerialLink() override;

    bool open(QString &error) override;
    void send(const QByteArray &sentence) override;
    bool ready() const override;
    void finish() override;

private:
    bool open_pty(QString &error);
    bool reader_attached() const;
    void write_next();
    void wait_until_read();

    UdpLink commands_;
    int master_ = -1;
    QString slave_path_;
    QList<QByteArray> queue_;
    QByteArray partly_written_;
    QTimer pace_timer_;
    bool finishing_ = false;
};

std::unique_ptr<SimLink> make_link(const SimOptions &options);

} // namespace sim
