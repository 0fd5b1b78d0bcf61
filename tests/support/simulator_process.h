#pragma once

#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

// The device simulator as a process of its own on loopback (device
// 127.0.0.2, program 127.0.0.1), for tests of the program against it. Build
// targets that use it define VANTABOX_SIM as the simulator's path.
inline constexpr int kWaitMs = 10000;

// The simulator process, with what it printed: READY, a CMD line per
// command it received, and the pty of the serial mode.
class SimulatorProcess
{
public:
    SimulatorProcess()
    {
        QUdpSocket udp;
        udp.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        udp_port_ = udp.localPort();
        QTcpServer tcp;
        tcp.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        tcp_port_ = tcp.serverPort();
    }
    ~SimulatorProcess()
    {
        process_.terminate();
        process_.waitForFinished(kWaitMs);
    }

    bool start(const QString &channel, const QStringList &more = {})
    {
        process_.start(QStringLiteral(VANTABOX_SIM),
                       QStringList{"--channel", channel, "--udp-port", QString::number(udp_port_), "--tcp-port",
                                   QString::number(tcp_port_), "--rate", "200", "--seed", "5"}
                           + more);
        return QTest::qWaitFor([&] { return printed(QStringLiteral("READY")); }, kWaitMs);
    }

    bool printed(const QString &line)
    {
        output_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        return output_.contains(line + QLatin1Char('\n'));
    }
    // The commands it received, in order.
    QStringList commands()
    {
        printed(QString());
        QStringList out;
        static const QRegularExpression cmd(QStringLiteral("^CMD (.*)$"), QRegularExpression::MultilineOption);
        for (auto it = cmd.globalMatch(output_); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }
    QString pty()
    {
        static const QRegularExpression line(QStringLiteral("^PTY (\\S+)$"), QRegularExpression::MultilineOption);
        return line.match(output_).captured(1);
    }

    QString program_config(const QString &channel)
    {
        return QStringLiteral("data_input = %1\nudp_port = %2\ntcp_port = %3\nserial_port = %4\n")
            .arg(channel)
            .arg(udp_port_)
            .arg(tcp_port_)
            .arg(pty());
    }

private:
    QProcess process_;
    QString output_;
    quint16 udp_port_ = 0;
    quint16 tcp_port_ = 0;
};

