/*
 * Drives a full telvista window against a fake device on 127.0.0.2. The device is a UDP socket, a
 * TCP server or the master side of a pseudo terminal, depending on the channel written into the
 * config before the window is built. Each test sends data as the device would and watches what the
 * window exposes: ui->gpio_analog's value, lines in debug_text, the link flags and sockets, and
 * the message boxes FakeInteraction records. Program and test share one thread, so the window only
 * reads, sends and retries while the test sits in an event-processing wait such as QTest::qWait or
 * a QTRY_ macro. Timing cases count attempts within fixed waits to check that retries neither stop
 * nor repeat.
 */
#include "app/telvista.h"
#include "support/fake_interaction.h"
#include "support/sentences.h"
#include "support/test_env.h"
#include "ui_telvista.h"

#include <QDeadlineTimer>
#include <QDial>
#include <QNetworkDatagram>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QThread>
#include <QUdpSocket>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QHostAddress kDevice(QStringLiteral("127.0.0.2"));

// What the device received from the program, in order, once `count`
// datagrams are there (or the wait is over).
QList<QByteArray> datagrams(QUdpSocket &device, int count)
{
    QList<QByteArray> received;
    QDeadlineTimer deadline(5000);
    // qWait runs the event loop between polls, so the window can send while the test waits. After
    // 5 s the list may be shorter than count, and the caller's QCOMPARE then shows what did
    // arrive.
    while (received.size() < count && !deadline.hasExpired()) {
        if (device.hasPendingDatagrams())
            received << device.receiveDatagram().data();
        else
            QTest::qWait(10);
    }
    return received;
}

// What the device received over TCP once `expected` bytes are there.
QByteArray received(QTcpSocket &link, qsizetype expected)
{
    QByteArray bytes;
    QDeadlineTimer deadline(5000);
    while (bytes.size() < expected && !deadline.hasExpired()) {
        // waitForReadyRead waits on this socket only; when it times out, processEvents lets the
        // window, in this same thread, write its data. This stops after 5 s, possibly short.
        if (!link.waitForReadyRead(50))
            QCoreApplication::processEvents();
        bytes += link.readAll();
    }
    return bytes;
}

bool debug_contains(const telvista &window, const QString &text)
{
    return window.debug_text->toPlainText().contains(text);
}

// The master side of a pseudo terminal: the program opens the slave as its
// serial port.
struct Pty
{
    int master = -1;
    QString slave;

    Pty()
    {
        int slave_fd = -1;
        char name[256] = {};
        // openpty fills name with the slave's path. On failure, master stays -1 and slave stays
        // empty, which each test checks before use.
        if (openpty(&master, &slave_fd, name, nullptr, nullptr) != 0)
            return;
        termios raw{};
        tcgetattr(master, &raw);
        // Raw mode keeps the terminal layer from echoing or translating bytes such as CR and LF.
        cfmakeraw(&raw);
        tcsetattr(master, TCSANOW, &raw);
        ::close(slave_fd);
        slave = QString::fromLocal8Bit(name);
        // Non-blocking, so read_all returns as soon as nothing is waiting instead of hanging.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    // Closing the master is how the tests pull the adapter: the program's end of the pty loses its
    // far end.
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    // All bytes must go out in one call; otherwise the running test is marked failed.
    void write(const QByteArray &bytes) const { QVERIFY(::write(master, bytes.constData(), bytes.size()) == bytes.size()); }
    QByteArray read_all() const
    {
        char chunk[512];
        QByteArray all;
        // Reads until read returns 0 or fails, which on the non-blocking master includes having
        // nothing waiting.
        for (ssize_t n; (n = ::read(master, chunk, sizeof chunk)) > 0;)
            all.append(chunk, n);
        return all;
    }
};

} // namespace

class TestLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void udp_channel();
    void udp_takes_datagrams_from_the_device_only();
    void udp_takes_every_waiting_datagram_per_notification();
    void tcp_channel_reconnects_after_a_drop();
    void unreachable_tcp_device_is_retried_calmly();
    void silent_tcp_device_is_probed();
    void probe_under_way_is_dropped_by_a_channel_change();
    void serial_channel_sends_commands_as_datagrams();
    void serial_port_that_cannot_open();
    void serial_far_end_that_goes_away();
    void udp_port_taken_at_start_is_bound_later();
    void udp_bind_retry_ends_with_the_channel();
    void change_from_udp_to_tcp();

private:
    std::unique_ptr<telvista> make_window(const QString &config);
    FakeInteraction interaction;
};

void TestLink::init()
{
    // Runs before every test, because several tests count messages and settings and recorded boxes
    // must not carry over.
    test_env::clear_settings();
    interaction = FakeInteraction();
}

std::unique_ptr<telvista> TestLink::make_window(const QString &config)
{
    // The config is written first because the window picks its channel while it is built.
    // interaction is a member, so it outlives each window that points to it.
    test_env::write_loopback_config(config);
    return std::make_unique<telvista>(QStringList(), nullptr, &interaction);
}

void TestLink::udp_channel()
{
    QUdpSocket device;
    QVERIFY(device.bind(kDevice, 0));
    const quint16 port = device.localPort();
    auto window = make_window(QStringLiteral("data_input = udp\nudp_port = %1\n").arg(port));
    QVERIFY(window->udp_active);
    QVERIFY(debug_contains(*window, "Daten Eingang über UDP"));

    // At start the window sends these two requests, in this order.
    QCOMPARE(datagrams(device, 2), QList<QByteArray>({"MXCTL:gpi", "MXCTL:ekfsettings"}));

    // Two sentences in one datagram, and a second datagram right behind.
    const QHostAddress program(QStringLiteral("127.0.0.1"));
    // The 900 of the second datagram must win over the 700 of the first, so both datagrams and
    // both sentences are read in order.
    device.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,700") + wire("$GPGGA,1,2"), program, port);
    device.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,900"), program, port);
    QTRY_COMPARE(window->ui->gpio_analog->value(), 900);
    // Once data has come in, the window sends one request of its own.
    QCOMPARE(datagrams(device, 1), QList<QByteArray>({"SHELL: wlan devs"}));

    window->send_to_device(QStringLiteral("MXCTL:gpi"));
    QCOMPARE(datagrams(device, 1), QList<QByteArray>({"MXCTL:gpi"}));
}

void TestLink::udp_takes_datagrams_from_the_device_only()
{
    QUdpSocket device;
    QVERIFY(device.bind(kDevice, 0));
    const quint16 port = device.localPort();
    auto window = make_window(QStringLiteral("data_input = udp\nudp_port = %1\n").arg(port));
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    const QHostAddress program(QStringLiteral("127.0.0.1"));

    stranger.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,500"), program, port);
    stranger.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,600"), program, port);
    QTRY_VERIFY(debug_contains(*window, "UDP-Daten von 127.0.0.3 verworfen"));
    device.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,800"), program, port);
    QTRY_COMPARE(window->ui->gpio_analog->value(), 800);
    // Both datagrams from the stranger were dropped, but the log reports it only once.
    QCOMPARE(window->debug_text->toPlainText().count("verworfen"), 1);
}

// Datagrams that arrived while the program was busy (a message box open,
// say) are all taken at the next notification: the socket does not notify
// again for them.
void TestLink::udp_takes_every_waiting_datagram_per_notification()
{
    QUdpSocket device;
    QVERIFY(device.bind(kDevice, 0));
    const quint16 port = device.localPort();
    auto window = make_window(QStringLiteral("data_input = udp\nudp_port = %1\n").arg(port));
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    const QHostAddress program(QStringLiteral("127.0.0.1"));

    device.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,100"), program, port);
    stranger.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,500"), program, port);
    // An empty datagram in the middle must not end the reading loop early.
    device.writeDatagram(QByteArray(), program, port);
    device.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,300"), program, port);
    QThread::msleep(50);  // no event loop: nothing is read before the one notification
    QVERIFY(window->udp_socket_a->hasPendingDatagrams());

    // One direct call must drain all four datagrams: the device's 100 and 300, the stranger's
    // dropped with one report, and the empty one. Showing 300 proves the last was read.
    window->read_udp();
    QCOMPARE(window->ui->gpio_analog->value(), 300);
    QVERIFY(!window->udp_socket_a->hasPendingDatagrams());
    QCOMPARE(window->debug_text->toPlainText().count("verworfen"), 1);
}

void TestLink::tcp_channel_reconnects_after_a_drop()
{
    QTcpServer device;
    QVERIFY(device.listen(kDevice, 0));
    // The program connects out to the device's server, and the test talks through the accepted
    // socket.
    auto window = make_window(QStringLiteral("data_input = tcp\ntcp_port = %1\n").arg(device.serverPort()));
    QVERIFY(window->tcp_active);

    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingConnections(), 5000);
    std::unique_ptr<QTcpSocket> link(device.nextPendingConnection());
    QTRY_VERIFY(debug_contains(*window, "TCP Verbindung aufgebaut"));
    // Over TCP, only the settings request comes first: 17 bytes.
    QCOMPARE(received(*link, 17), QByteArray("MXCTL:ekfsettings"));

    // A 0x00 byte inside a TCP chunk becomes a blank; the rest is still read.
    link->write("xy" + wire("$GPTXT,ADCA,12000,a,b,321").replace(",a,", QByteArray(",\0,", 3)) + wire("$GPGGA,1"));
    QTRY_COMPARE(window->ui->gpio_analog->value(), 0);  // the 0x00 changed the checksum
    link->write(wire("$GPTXT,ADCA,12000,a,b,321") + wire("$GPGGA,1"));
    QTRY_COMPARE(window->ui->gpio_analog->value(), 321);
    // The debug text shows the whole sentence with its checksum.
    QVERIFY(debug_contains(*window, with_checksum("$GPTXT,ADCA,12000,a,b,321")));
    // After data has arrived, the 16-byte wlan request follows, as over UDP.
    QCOMPARE(received(*link, 16), QByteArray("SHELL: wlan devs"));

    // The connection drops in the middle of a sentence; the new connection
    // starts afresh.
    const int bad_before = window->debug_text->toPlainText().count("Falsche Checksumme");
    link->write("$GPTXT,ADCA,12000,a,b,4");
    // Waits until the fragment is pending in receive_buffer, so the drop really comes
    // mid-sentence.
    QTRY_VERIFY(!window->receive_buffer.isEmpty());
    link->close();
    QTRY_VERIFY(debug_contains(*window, "TCP-Verbindung beendet"));
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingConnections(), 5000);
    // The program reconnects by itself, and the new socket replaces the old one.
    link.reset(device.nextPendingConnection());
    QCOMPARE(received(*link, 17), QByteArray("MXCTL:ekfsettings"));
    link->write(wire("$GPTXT,ADCA,12000,a,b,654"));
    QTRY_COMPARE(window->ui->gpio_analog->value(), 654);
    // Had receive_buffer kept the fragment across the drop, it would run into the new sentence and
    // add a checksum error.
    QCOMPARE(window->debug_text->toPlainText().count("Falsche Checksumme"), bad_before);
}

void TestLink::unreachable_tcp_device_is_retried_calmly()
{
    quint16 port = 0;
    {
        // A server that listens and is then destroyed gives a port on kDevice with no listener, so
        // connections are refused.
        QTcpServer closed;
        QVERIFY(closed.listen(kDevice, 0));
        port = closed.serverPort();
    }
    auto window = make_window(QStringLiteral("data_input = tcp\ntcp_port = %1\n").arg(port));
    QTest::qWait(3500);
    const int attempts = window->debug_text->toPlainText().count("Verbindungsaufbau...");
    const int errors = window->debug_text->toPlainText().count("TCP Verbindung: ");
    // In 3.5 s there must be at least two attempts and at most five, so retries go on at a calm
    // pace instead of stopping or spinning.
    QVERIFY2(attempts >= 2 && attempts <= 5, qPrintable(QString::number(attempts)));
    // Each failed attempt logs an error, but the latest may still be under way, hence attempts -
    // 1.
    QVERIFY(errors >= attempts - 1);

    // The device comes back: the next attempt gets through.
    QTcpServer device;
    // The same port, now listening: a retry must reach it within 8 s.
    QVERIFY(device.listen(kDevice, port));
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingConnections(), 8000);
}

void TestLink::silent_tcp_device_is_probed()
{
    QTcpServer device;
    QVERIFY(device.listen(kDevice, 0));
    auto window = make_window(QStringLiteral("data_input = tcp\ntcp_port = %1\n").arg(device.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingConnections(), 5000);
    const std::unique_ptr<QTcpSocket> first(device.nextPendingConnection());

    // One tick from 119 reaches 120, the time set for a reconnect. The tick shows 120 s, moves the
    // next reconnect 20 s on to 140 and logs the break.
    window->seconds_since_signal = 119;
    window->tcp_reconnect_at = 120;
    window->update_timer();
    QCOMPARE(window->ui->label_timer->text(), QStringLiteral("120 Sekunden"));
    QCOMPARE(window->tcp_reconnect_at, 140);
    QVERIFY(debug_contains(*window, "TCP Verbindung unterbrochen"));
    // The probe reaches the device, and the program connects anew, once:
    // dropping the old connection does not start a chain of reconnections.
    QTRY_COMPARE_WITH_TIMEOUT(window->debug_text->toPlainText().count("TCP Verbindung aufgebaut"), 2, 5000);
    // 3.5 s more must bring no third attempt and no third connection.
    QTest::qWait(3500);
    QCOMPARE(window->debug_text->toPlainText().count("Verbindungsaufbau..."), 2);
    QCOMPARE(window->debug_text->toPlainText().count("TCP Verbindung aufgebaut"), 2);
    std::vector<std::unique_ptr<QTcpSocket>> later;  // the probe and the new connection
    while (device.hasPendingConnections())
        later.emplace_back(device.nextPendingConnection());
    // Besides the first connection, the server has exactly two waiting: the probe and the new
    // link.
    QCOMPARE(later.size(), size_t(2));

    // The next tick counts on to 121 and leaves the reconnect time at 140.
    window->update_timer();
    QCOMPARE(window->ui->label_timer->text(), QStringLiteral("121 Sekunden"));
    QCOMPARE(window->tcp_reconnect_at, 140);
}

void TestLink::probe_under_way_is_dropped_by_a_channel_change()
{
    QTcpServer device;
    QVERIFY(device.listen(kDevice, 0));
    auto window = make_window(QStringLiteral("data_input = tcp\ntcp_port = %1\n").arg(device.serverPort()));
    QTRY_VERIFY(debug_contains(*window, "TCP Verbindung aufgebaut"));

    window->seconds_since_signal = 119;
    window->tcp_reconnect_at = 120;
    window->update_timer();  // the probe is sent; its answer has not been seen yet
    QString devip = QStringLiteral("127.0.0.2"), udp = QStringLiteral("udp"), uip = QStringLiteral("127.0.0.1");
    QStringList ips{devip}, uips{uip}, uports{"0"};
    // Switches to UDP while the probe is still out.
    window->change_udp(devip, udp, uip, 0, ips, uips, uports);

    QTest::qWait(1500);
    QVERIFY(!window->tcp_active);
    // After 1.5 s the TCP link is off, and the probe's outcome started no new attempt.
    QCOMPARE(window->debug_text->toPlainText().count("Verbindungsaufbau..."), 1);
}

void TestLink::serial_channel_sends_commands_as_datagrams()
{
    Pty pty;
    QVERIFY(!pty.slave.isEmpty());
    QUdpSocket device;
    QVERIFY(device.bind(kDevice, 0));
    // The UDP port is still given, because on the serial channel commands reach the device as
    // datagrams.
    auto window = make_window(QStringLiteral("data_input = serial\nserial_port = %1\nbaud_rate = 115200\nudp_port = %2\n")
                                  .arg(pty.slave)
                                  .arg(device.localPort()));
    QVERIFY(window->serial_active);
    QVERIFY(interaction.messages.isEmpty());
    QVERIFY(debug_contains(*window, "Daten Eingang über die serielle Schnittstelle"));

    // Several sentences per read, one of them split across two writes.
    const QByteArray stream = wire("$GPTXT,ADCA,12000,a,b,111") + wire("$GPTXT,ADCA,12000,a,b,222");
    pty.write(stream.left(40));
    // The pause lets the program read the first 40 bytes apart from the rest, so the split
    // sentence must be joined across reads.
    QTest::qWait(50);
    pty.write(stream.mid(40) + wire("$GPGGA,1"));
    // 222 comes from the second sentence, so both were read in order.
    QTRY_COMPARE(window->ui->gpio_analog->value(), 222);
    QVERIFY(!debug_contains(*window, "Falsche Checksumme"));

    window->send_to_device(QStringLiteral("MXCTL:gpi"));
    // No start-up requests reach the device on this channel: the first datagrams are the wlan
    // request and the command just sent.
    QCOMPARE(datagrams(device, 2), QList<QByteArray>({"SHELL: wlan devs", "MXCTL:gpi"}));
    // Nothing was written to the serial port.
    QCOMPARE(pty.read_all(), QByteArray());
}

void TestLink::serial_port_that_cannot_open()
{
    auto window = make_window(QStringLiteral("data_input = serial\nserial_port = /dev/kein-port\n"));
    // The channel stays serial even though the port failed to open.
    QVERIFY(window->serial_active);
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(interaction.messages[0].text,
             QStringLiteral("Serielle Schnittstelle konnte nicht geöffnet werden\n Bitte überprüfen Sie Ihre Einstellungen"));
    QVERIFY(!interaction.messages[0].blocking);  // start-up does not wait for the user
    QVERIFY(debug_contains(*window, "Serielle Schnittstelle konnte nicht geöffnet werden"));
}

// The adapter is pulled: the port is closed instead of being read in vain
// for ever, the debug window says so once, and the port is opened again
// when it is back. A pty cannot come back under its old name, so the
// returning adapter is a fresh pty under the port's name.
void TestLink::serial_far_end_that_goes_away()
{
    auto pty = std::make_unique<Pty>();
    QVERIFY(!pty->slave.isEmpty());
    auto window = make_window(QStringLiteral("data_input = serial\nserial_port = %1\nbaud_rate = 38400\n").arg(pty->slave));
    QVERIFY(window->serial_port->isOpen());
    // Counts the hang-up reports in the debug text.
    const auto hang_ups = [&window] { return window->debug_text->toPlainText().count("getrennt"); };

    // Destroying the pty closes its master, so the far end is gone.
    pty.reset();
    QTRY_VERIFY(!window->serial_port->isOpen());
    // 300 ms more, and there is still one report: the closed port is not reported again.
    QTest::qWait(300);
    QCOMPARE(hang_ups(), 1);
    QVERIFY(debug_contains(*window, "neuer Versuch alle 3 Sekunden"));

    pty = std::make_unique<Pty>();
    // A fresh pty gets a new name, so the port is pointed at it. The periodic retry must open it
    // within 8 s.
    window->serial_port->setPortName(pty->slave);
    QTRY_VERIFY_WITH_TIMEOUT(window->serial_port->isOpen(), 8000);
    QVERIFY(debug_contains(*window, "wieder geöffnet"));
    pty->write(wire("$GPTXT,ADCA,12000,a,b,77"));
    QTRY_COMPARE(window->ui->gpio_analog->value(), 77);
    // Reopening adds no hang-up report.
    QCOMPARE(hang_ups(), 1);

    // Gone again, and the channel changes meanwhile: the port stays closed.
    pty.reset();
    QTRY_VERIFY(!window->serial_port->isOpen());
    QString devip = QStringLiteral("127.0.0.2"), udp = QStringLiteral("udp"), uip = QStringLiteral("127.0.0.1");
    QStringList ips{devip}, uips{uip}, uports{"0"};
    window->change_udp(devip, udp, uip, 0, ips, uips, uports);
    pty = std::make_unique<Pty>();
    window->serial_port->setPortName(pty->slave);
    // 4 s covers more than one 3-second retry. After the change to UDP none of them opens the
    // port, while the second loss was still reported.
    QTest::qWait(4000);
    QVERIFY(!window->serial_port->isOpen());
    QCOMPARE(hang_ups(), 2);
}

// Another program holds the UDP port at start: the program says so once and
// takes the port as soon as it is free.
void TestLink::udp_port_taken_at_start_is_bound_later()
{
    QUdpSocket device;
    QVERIFY(device.bind(kDevice, 0));
    const quint16 port = device.localPort();
    const QHostAddress program(QStringLiteral("127.0.0.1"));
    auto holder = std::make_unique<QUdpSocket>();
    QVERIFY(holder->bind(program, port, QUdpSocket::DontShareAddress));

    auto window = make_window(QStringLiteral("data_input = udp\nudp_port = %1\n").arg(port));
    QVERIFY(debug_contains(*window, QStringLiteral("UDP-Empfang an 127.0.0.1:%1 nicht möglich").arg(port)));
    QTest::qWait(3500);  // a retry in vain writes nothing
    QCOMPARE(window->debug_text->toPlainText().count("UDP-Empfang an"), 1);

    // Freeing the port lets the next retry bind, and success must be logged within 8 s.
    holder.reset();
    QTRY_VERIFY_WITH_TIMEOUT(debug_contains(*window, "jetzt möglich"), 8000);
    device.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,400"), program, port);
    QTRY_COMPARE(window->ui->gpio_analog->value(), 400);
}

void TestLink::udp_bind_retry_ends_with_the_channel()
{
    QUdpSocket device;
    QVERIFY(device.bind(kDevice, 0));
    const quint16 port = device.localPort();
    auto holder = std::make_unique<QUdpSocket>();
    QVERIFY(holder->bind(QHostAddress(QStringLiteral("127.0.0.1")), port, QUdpSocket::DontShareAddress));
    auto window = make_window(QStringLiteral("data_input = udp\nudp_port = %1\n").arg(port));
    QVERIFY(debug_contains(*window, "nicht möglich"));

    QTcpServer tcp_device;
    QVERIFY(tcp_device.listen(kDevice, 0));
    QString input = QStringLiteral("tcp"), host = QStringLiteral("127.0.0.2");
    QStringList ips{host}, ports{QString::number(tcp_device.serverPort())};
    // The channel moves to TCP while the UDP bind is still being retried.
    window->change_tcp(input, host, tcp_device.serverPort(), ips, ports);
    holder.reset();
    // The port is freed only after the change. 4 s later the old socket is still unbound and no
    // success was logged.
    QTest::qWait(4000);
    QCOMPARE(window->udp_socket_a->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!debug_contains(*window, "jetzt möglich"));
}

void TestLink::change_from_udp_to_tcp()
{
    QUdpSocket udp_device;
    QVERIFY(udp_device.bind(kDevice, 0));
    const quint16 udp_port = udp_device.localPort();
    auto window = make_window(QStringLiteral("data_input = udp\nudp_port = %1\n").arg(udp_port));
    // Only the count is checked here; udp_channel checks the contents.
    QCOMPARE(datagrams(udp_device, 2).size(), 2);

    QTcpServer tcp_device;
    QVERIFY(tcp_device.listen(kDevice, 0));
    QString input = QStringLiteral("tcp"), host = QStringLiteral("127.0.0.2");
    QStringList ips{"127.0.0.2"}, ports{QString::number(tcp_device.serverPort())};
    window->change_tcp(input, host, tcp_device.serverPort(), ips, ports);
    // Switching to TCP updates the flags, the stored data_input and the port list at once, before
    // any connection exists.
    QVERIFY(!window->udp_active);
    QVERIFY(window->tcp_active);
    QCOMPARE(window->config.data_input, QStringLiteral("tcp"));
    QCOMPARE(window->tcp_port_list, ports);
    QTRY_VERIFY_WITH_TIMEOUT(tcp_device.hasPendingConnections(), 5000);

    // The UDP socket is closed: datagrams of the device no longer count.
    udp_device.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,55"), QHostAddress(QStringLiteral("127.0.0.1")), udp_port);
    QTest::qWait(100);
    // The UDP datagram had no effect on the shown value.
    QCOMPARE(window->ui->gpio_analog->value(), 0);

    // And back to UDP: a new socket is bound and asks for the inputs.
    QString devip = QStringLiteral("127.0.0.2"), udp = QStringLiteral("udp"), uip = QStringLiteral("127.0.0.1");
    QStringList uips{"127.0.0.1"}, uports{QString::number(udp_port)};
    window->change_udp(devip, udp, uip, udp_port, ips, uips, uports);
    QVERIFY(!window->tcp_active);
    QVERIFY(window->udp_active);
    // The new UDP socket repeats both start-up requests.
    QCOMPARE(datagrams(udp_device, 2), QList<QByteArray>({"MXCTL:gpi", "MXCTL:ekfsettings"}));
    QTest::qWait(1500);
    // After 1.5 s there is still only one attempt: the TCP channel was closed without
    // reconnecting.
    QCOMPARE(window->debug_text->toPlainText().count("Verbindungsaufbau..."), 1);
}

TELVISTA_TEST_MAIN(TestLink)
#include "tst_link.moc"
