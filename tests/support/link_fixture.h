#pragma once

#include "files/config_values.h"
#include "link/device_link.h"
#include "link/device_side.h"
#include "link/pty.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>
#include <vector>

// Everything the link says, as the window would see it.
struct Observed
{
    explicit Observed(DeviceLink &link)
        : accepted(&link, &DeviceLink::line_accepted), rejected(&link, &DeviceLink::line_rejected),
          events(&link, &DeviceLink::channel_event), up(&link, &DeviceLink::channel_up),
          failed(&link, &DeviceLink::open_failed), silence(&link, &DeviceLink::silence)
    {
    }

    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList all;
        for (const QList<QVariant> &arguments : spy)
            all << arguments.at(0).toString();
        return all;
    }
    QStringList accepted_lines() const { return texts(accepted); }
    QStringList rejected_lines() const { return texts(rejected); }
    // How many channel events contain `text`.
    qsizetype events_with(const QString &text) const { return texts(events).filter(text).size(); }

    QSignalSpy accepted;
    QSignalSpy rejected;
    QSignalSpy events;
    QSignalSpy up;
    QSignalSpy failed;
    QSignalSpy silence;
};

// The device on every channel at once, on loopback: a UDP socket, a TCP
// server and the master side of a pty.
struct Device
{
    QUdpSocket udp;
    QTcpServer tcp;
    Pty pty;
    std::vector<std::unique_ptr<QTcpSocket>> connections;

    Device()
    {
        udp.bind(kDeviceAddress, 0);
        tcp.listen(kDeviceAddress, 0);
    }
    bool ready() const { return udp.state() == QAbstractSocket::BoundState && tcp.isListening() && !pty.slave.isEmpty(); }

    // The program's settings for this device, receiving on `input`.
    ConfigValues config(const QString &input) const
    {
        ConfigValues config;
        config.device_ip = kDeviceAddress.toString();
        config.udp_ip = kProgramAddress.toString();
        config.data_input = input;
        config.udp_port = udp.localPort();
        config.tcp_port = tcp.serverPort();
        config.serial_port = pty.slave;
        config.baud_rate = QStringLiteral("38400");
        return config;
    }
    // The same as lines of config.txt.
    QString config_lines(const QString &input) const
    {
        return QStringLiteral("data_input = %1\nudp_port = %2\ntcp_port = %3\nserial_port = %4\n")
            .arg(input)
            .arg(udp.localPort())
            .arg(tcp.serverPort())
            .arg(pty.slave);
    }

    // The next connection of the program, or null when none comes.
    QTcpSocket *accept()
    {
        if (!QTest::qWaitFor([this] { return tcp.hasPendingConnections(); }, 5000))
            return nullptr;
        connections.emplace_back(tcp.nextPendingConnection());
        return connections.back().get();
    }
    int further_connections()
    {
        int count = 0;
        while (tcp.hasPendingConnections()) {
            connections.emplace_back(tcp.nextPendingConnection());
            ++count;
        }
        return count;
    }

    // The link set to the device on `channel` and opened, as the window
    // opens its configured channel; true once the channel is up.
    bool open(DeviceLink &link, const Observed &seen, const QString &channel)
    {
        if (!ready())
            return false;
        link.set_config(config(channel));
        link.open_configured();
        return wait_until_up(channel, seen);
    }

    // The channel as the device uses it, once the program has opened it.
    bool wait_until_up(const QString &channel, const Observed &seen)
    {
        if (channel == QLatin1String("udp"))
            return datagrams(udp, 1) == QList<QByteArray>{"MXCTL:gpi"};
        if (channel == QLatin1String("tcp"))
            return accept() && QTest::qWaitFor([&seen] { return seen.up.size() > 0; }, 5000);
        return true;
    }

    void send(const QString &channel, const QByteArray &bytes)
    {
        if (channel == QLatin1String("udp"))
            udp.writeDatagram(bytes, kProgramAddress, udp.localPort());
        else if (channel == QLatin1String("tcp"))
            connections.back()->write(bytes);
        else
            pty.write(bytes);
    }
};

// A link of its own with the device on every channel and an eye on all the
// link says.
struct LinkFixture
{
    Device device;
    DeviceLink link;
    Observed seen{link};

    // The link set to the device on `channel`, not opened yet; false when
    // the device could not take its place.
    bool configure(const QString &channel)
    {
        if (!device.ready())
            return false;
        link.set_config(device.config(channel));
        return true;
    }
    // Configured and opened as the window opens its channel; true once up.
    bool open(const QString &channel) { return device.open(link, seen, channel); }
};
