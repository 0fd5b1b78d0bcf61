/*
 * Runs a whole main window against real loopback sockets and a pty to check both directions of its
 * device link. Each test starts from cleared settings and an empty FakeInteraction, writes a
 * config naming the channel, builds the window through make_window and then plays the device: a
 * bound QUdpSocket, a listening QTcpServer, or the Device fixture holding all three ends. Lines
 * from the device are checked on the window's widgets and debug pane through form() and probe().
 * Requests from the window are read off the device's sockets, and boxes are read from the
 * FakeInteraction instead of being shown.
 */
#include "app/window/main_window.h"
#include "link/device_link.h"
#include "support/fake_interaction.h"
#include "support/link_fixture.h"
#include "support/window_fixture.h"
#include "harness/window_probe.h"
#include "support/sentences.h"
#include "support/test_env.h"
#include "ui_telvista.h"

#include <QDial>
#include <QTcpServer>
#include <QTextEdit>

#include <memory>

// The window's side of the device link: what the link reports reaches the
// window, and the window's channel changes reach the link. The link itself
// is tested on its own in tst_device_link.

namespace {

// Gives the ADCA text sentence without checksum or line end, its last field carrying the value the
// window puts on gpio_analog; callers frame it with wire() or with_checksum(). For 700 it yields
// $GPTXT,ADCA,12000,a,b,700.
QString analog(int value)
{
    return QStringLiteral("$GPTXT,ADCA,12000,a,b,%1").arg(value);
}

// Counts occurrences in the debug pane's whole plain text, so a message logged twice gives 2;
// comparing with 1 therefore also catches repeats.
qsizetype debug_count(QMainWindow &window, const QString &text)
{
    return probe(window).debug_text().toPlainText().count(text);
}

} // namespace

// Qt Test runs init before every slot and treats change_requests_data as the row table of
// change_requests, running that slot once per row.
class TestLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void udp_channel_feeds_the_window();
    void tcp_channel_feeds_the_window();
    void serial_port_that_cannot_open();
    void change_requests_data();
    void change_requests();

private:
    std::unique_ptr<QMainWindow> make_window(const QString &config);
    // The window made by make_window is handed this member's address, so it is reset in place by
    // init rather than replaced, and each test's window is dropped at the end of that test.
    FakeInteraction interaction;
};

void TestLink::init()
{
    test_env::clear_settings();
    // Message counts start from zero only because of this reset; serial_port_that_cannot_open
    // expects exactly one.
    interaction = FakeInteraction();
}

std::unique_ptr<QMainWindow> TestLink::make_window(const QString &config)
{
    // The config must be in place before the window is made: the channel is already chosen when
    // make_main_window returns, as the tests check link.channel() right away.
    test_env::write_loopback_config(config);
    return make_main_window(QStringList(), &interaction);
}

// Lines reach the dispatcher or, damaged, the debug window; the channel's
// events go to the debug window, its silence to the timer label, and the
// first sentence of the GPS family after the channel came up asks for the
// WLAN device, once.
void TestLink::udp_channel_feeds_the_window()
{
    // Port 0 lets the system pick a free port; its number goes into udp_port, and the window uses
    // it at both ends, sending to the device here and listening on kProgramAddress, where the test
    // writes.
    QUdpSocket device;
    QVERIFY(device.bind(kDeviceAddress, 0));
    const quint16 port = device.localPort();
    auto window = make_window(QStringLiteral("data_input = udp\nudp_port = %1\n").arg(port));
    DeviceLink &link = probe(*window).link();
    QCOMPARE(link.channel(), DeviceLink::Channel::Udp);
    QCOMPARE(debug_count(*window, QStringLiteral("Daten Eingang über UDP")), 1);
    // Over UDP the link sends two set-up requests as soon as it is up, in this order.
    QCOMPARE(datagrams(device, 2), QList<QByteArray>({"MXCTL:gpi", "MXCTL:ekfsettings"}));
    // The WLAN request is still held back, waiting for the first GPS sentence.
    QCOMPARE(probe(*window).wlan_workflow().state(), WlanWorkflow::State::LinkSetUp);
    QVERIFY(probe(*window).wlan_workflow().devs_pending());

    // One datagram carries two lines and a second one a third; the dial ends at 900 only if the
    // datagram was split into lines and all were dispatched in order, and the GPGGA line sets off
    // the single WLAN request.
    device.writeDatagram(wire(analog(700)) + wire(QStringLiteral("$GPGGA,1,2")), kProgramAddress, port);
    device.writeDatagram(wire(analog(900)), kProgramAddress, port);
    QTRY_COMPARE(form(*window).gpio_analog->value(), 900);
    QCOMPARE(datagrams(device, 1), QList<QByteArray>({"SHELL: wlan devs"}));
    device.writeDatagram(wire(QStringLiteral("$GPGGA,1,3")), kProgramAddress, port);
    // The pause gives the window time to answer the second GPGGA; nothing may arrive, since the
    // request goes out once per channel.
    QTest::qWait(200);
    QVERIFY(!device.hasPendingDatagrams());

    // The window rejects this checksum field of 00: the line reaches the debug pane without its
    // line end and never the dispatcher, so the dial keeps 900.
    const QByteArray damaged("$GPTXT,ADCA,12000,a,b,901*00\r\n");
    device.writeDatagram(damaged, kProgramAddress, port);
    QTRY_COMPARE(debug_count(*window, QStringLiteral("Falsche Checksumme im String:$GPTXT,ADCA,12000,a,b,901*00")), 1);
    QCOMPARE(form(*window).gpio_analog->value(), 900);

    // frame_stream takes bytes as if they came from the channel and dispatches them before
    // returning, so no QTRY is needed.
    link.frame_stream(wire(analog(123)));
    QCOMPARE(form(*window).gpio_analog->value(), 123);

    // For example 3 seconds since the last signal shows as "3 Sekunden".
    link.update_timer();
    QCOMPARE(form(*window).label_timer->text(), QStringLiteral("%1 Sekunden").arg(link.seconds_since_signal()));

    link.send(QStringLiteral("MXCTL:gpi"));
    QCOMPARE(datagrams(device, 1), QList<QByteArray>({"MXCTL:gpi"}));
}

void TestLink::tcp_channel_feeds_the_window()
{
    QTcpServer device;
    QVERIFY(device.listen(kDeviceAddress, 0));
    auto window = make_window(QStringLiteral("data_input = tcp\ntcp_port = %1\n").arg(device.serverPort()));
    // The window connects as a client, asynchronously, so the test waits up to 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingConnections(), 5000);
    const std::unique_ptr<QTcpSocket> connection(device.nextPendingConnection());
    // 17 is the length of MXCTL:ekfsettings; over TCP only this set-up request comes, not the gpi
    // one of the UDP start.
    QCOMPARE(received(*connection, 17), QByteArray("MXCTL:ekfsettings"));
    QTRY_COMPARE(debug_count(*window, QStringLiteral("TCP Verbindung aufgebaut")), 1);

    // Both sentences in one write, so the window must split the stream on line ends.
    connection->write(wire(analog(321)) + wire(QStringLiteral("$GPGGA,1")));
    QTRY_COMPARE(form(*window).gpio_analog->value(), 321);
    QCOMPARE(debug_count(*window, with_checksum(analog(321))), 1);  // the device's text, shown as it came
    // 16 bytes, the length of SHELL: wlan devs, sent because of the GPGGA line.
    QCOMPARE(received(*connection, 16), QByteArray("SHELL: wlan devs"));

    emit probe(*window).dr().tcp_ekfon();
    emit probe(*window).dr().tcp_gps_save();
    // The two commands arrive with nothing between them and are read as one string of 11 + 14 = 25
    // bytes.
    QCOMPARE(received(*connection, 25), QByteArray("MXCTL:ekfonMXCTL:gps_save"));
}

// A port that cannot be opened at start-up is shown in a box that does not
// hold up the start, and in the debug window.
void TestLink::serial_port_that_cannot_open()
{
    // No such device exists, so opening the serial port fails while the window is built.
    auto window = make_window(QStringLiteral("data_input = serial\nserial_port = /dev/kein-port\n"));
    QCOMPARE(probe(*window).link().channel(), DeviceLink::Channel::Serial);
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(interaction.messages[0].text,
             QStringLiteral("Serielle Schnittstelle konnte nicht geöffnet werden\n Bitte überprüfen Sie Ihre Einstellungen"));
    QVERIFY(!interaction.messages[0].blocking);
    QCOMPARE(debug_count(*window, QStringLiteral("Serielle Schnittstelle konnte nicht geöffnet werden")), 1);
}

void TestLink::change_requests_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    // Each channel appears as a target, and the last row changes to the channel already in use.
    QTest::newRow("udp to tcp") << "udp" << "tcp";
    QTest::newRow("tcp to serial") << "tcp" << "serial";
    QTest::newRow("serial to udp") << "serial" << "udp";
    QTest::newRow("tcp to udp") << "tcp" << "udp";
    QTest::newRow("udp to udp") << "udp" << "udp";
}

// A change from the settings dialogs keeps the new values, closes the old
// channel, clears the display and opens the new channel with them.
void TestLink::change_requests()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    Device device;
    QVERIFY(device.ready());
    // Taken before the change so the new UDP channel can point back at this same socket.
    const quint16 udp_port = device.udp.localPort();
    auto window = make_window(device.config_lines(from));
    DeviceLink &link = probe(*window).link();
    // Set only when the test starts on TCP, so the end can check that the change closed it.
    std::unique_ptr<QTcpSocket> old_connection;
    if (from == QLatin1String("tcp")) {
        QTRY_VERIFY_WITH_TIMEOUT(device.tcp.hasPendingConnections(), 5000);
        old_connection.reset(device.tcp.nextPendingConnection());
        QTRY_COMPARE(debug_count(*window, QStringLiteral("TCP Verbindung aufgebaut")), 1);
    }
    // A temperature is put on the display first, so that "keine Daten" after the change proves the
    // display was cleared.
    dispatch_sentence(*window, txt(QStringLiteral("MGSTA"), {QString(), QString(), QStringLiteral("40")}));
    QCOMPARE(form(*window).label_temp->text(), QStringLiteral("40 °C"));
    // The first channel has asked for the WLAN device; the new one must ask anew.
    dispatch_sentence(*window, with_checksum("$GPGGA,1,2"));
    QVERIFY(!probe(*window).wlan_workflow().devs_pending());
    if (from == QLatin1String("udp"))  // what the first channel asked for
        QCOMPARE(datagrams(device.udp, 3).size(), 3);
    else if (from == QLatin1String("serial"))  // commands go out as datagrams
        QCOMPARE(datagrams(device.udp, 1), QList<QByteArray>({"SHELL: wlan devs"}));

    ConnectionChange change;
    change.device_ip = QStringLiteral("127.0.0.2");
    change.ips = QStringList{change.device_ip};
    // Captures change by reference, so the fields set in the branches below are what the dialog
    // emits when change_channel runs it.
    const auto request = [&](Dialog &dialog) { emit dialog.request_change(change); };
    if (to == QLatin1String("udp")) {
        change.channel = ConnectionChannel::Udp;
        change.udp_host = QStringLiteral("127.0.0.1");
        // The port is the device socket's own, the one the device later writes to on
        // kProgramAddress.
        change.udp_port = udp_port;
        change.udp_ips = QStringList{change.udp_host};
        change.udp_ports = QStringList{QString::number(udp_port)};
        change_channel(*window, interaction, request);
        // shown_connection reads back what the settings dialog now offers, which must hold the
        // lists sent with the change.
        const ShownConnection shown = shown_connection(*window, interaction);
        QCOMPARE(shown.udp_ips, change.udp_ips);
        QCOMPARE(shown.udp_ports, change.udp_ports);
    } else if (to == QLatin1String("tcp")) {
        change.channel = ConnectionChannel::Tcp;
        change.tcp_port = device.tcp.serverPort();
        change.tcp_ports = QStringList{QString::number(change.tcp_port)};
        change_channel(*window, interaction, request);
        QCOMPARE(shown_connection(*window, interaction).tcp_ports, change.tcp_ports);
    } else {
        change.channel = ConnectionChannel::Serial;
        change.serial_port = device.pty.slave;
        change.baud_rate = QStringLiteral("115200");
        change_channel(*window, interaction, request);
        QCOMPARE(shown_connection(*window, interaction).serial_port, device.pty.slave);
        QCOMPARE(link.config().baud_rate, change.baud_rate);
    }
    const ShownConnection shown = shown_connection(*window, interaction);
    if (to != QLatin1String("serial"))
        QCOMPARE(shown.ips, change.ips);
    QCOMPARE(shown.channel, to);
    QCOMPARE(link.config().data_input, to);
    QCOMPARE(link.config().device_ip, change.device_ip);
    // Exactly one channel is open afterwards, also for udp to udp, which sends the set-up requests
    // anew below.
    QCOMPARE(link.udp_active(), to == QLatin1String("udp"));
    QCOMPARE(link.tcp_active(), to == QLatin1String("tcp"));
    QCOMPARE(link.serial_active(), to == QLatin1String("serial"));
    QCOMPARE(form(*window).label_temp->text(), QStringLiteral("keine Daten"));
    QVERIFY(interaction.messages.isEmpty());

    // The new channel carries the device's sentences to the window; over UDP
    // and TCP it came up with the set-up requests.
    const QByteArray sentences = wire(analog(555)) + wire(QStringLiteral("$GPGGA,1"));
    if (to == QLatin1String("udp")) {
        QCOMPARE(datagrams(device.udp, 2), QList<QByteArray>({"MXCTL:gpi", "MXCTL:ekfsettings"}));
        device.udp.writeDatagram(sentences, kProgramAddress, udp_port);
    } else if (to == QLatin1String("tcp")) {
        QTRY_VERIFY_WITH_TIMEOUT(device.tcp.hasPendingConnections(), 5000);
        std::unique_ptr<QTcpSocket> connection(device.tcp.nextPendingConnection());
        QCOMPARE(received(*connection, 17), QByteArray("MXCTL:ekfsettings"));
        connection->write(sentences);
        // Over TCP the dial is awaited first, since the WLAN request only follows the dispatched
        // GPGGA line.
        QTRY_COMPARE(form(*window).gpio_analog->value(), 555);
        QCOMPARE(received(*connection, 16), QByteArray("SHELL: wlan devs"));
    } else {
        // The lines go in at the pty's other end.
        device.pty.write(sentences);
    }
    QTRY_COMPARE(form(*window).gpio_analog->value(), 555);
    if (to == QLatin1String("udp"))
        QCOMPARE(datagrams(device.udp, 1), QList<QByteArray>({"SHELL: wlan devs"}));
    // The window closed the old TCP connection, so the server side sees it go unconnected.
    if (old_connection)
        QTRY_COMPARE(old_connection->state(), QAbstractSocket::UnconnectedState);
}

TELVISTA_TEST_MAIN(TestLink)
#include "tst_link.moc"
