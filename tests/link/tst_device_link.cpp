#include "link/device_link.h"
#include "support/held_udp_port.h"
#include "support/link_fixture.h"
#include "support/sentences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QString analog(int value)
{
    return QStringLiteral("$GPTXT,ADCA,12000,a,b,%1").arg(value);
}

// What the window does on a channel change.
void change_channel(DeviceLink &link, const ConfigValues &config)
{
    if (config.data_input == QLatin1String("udp"))
        link.renew_udp_socket();
    link.close_channels();
    link.set_config(config);
    link.open_configured();
}

// Asking again after 120 seconds without a mobile-status report.
void count_to_first_probe(DeviceLink &link)
{
    link.signal_report();
    for (int second = 1; second <= link.intervals().probe_after_ticks; ++second)
        link.update_timer();
}

// Pauses of a few milliseconds instead of seconds, so that a test waits for
// what the link does rather than for its figures. The silence count keeps
// its second: tests count it by hand, and a running count would probe on
// its own meanwhile.
DeviceLink::Intervals short_intervals()
{
    DeviceLink::Intervals intervals;
    intervals.tcp_retry_first_ms = 10;
    intervals.tcp_retry_step_ms = 10;
    intervals.tcp_retry_max_ms = 30;
    intervals.serial_reopen_ms = 20;
    intervals.udp_bind_retry_ms = 20;
    return intervals;
}

// The link with short pauses, the device on every channel and an eye on all
// the link says.
struct ShortLinkFixture : LinkFixture
{
    ShortLinkFixture() { link.set_intervals(short_intervals()); }
};

// Until `ms` has passed `count` times over on this thread's event loop: the
// link's timers that were due within it have fired by then. What must not
// happen has had its chance, counted in the link's own pauses.
bool let_pass(int ms, int count)
{
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    QSignalSpy ticks(&clock, &QTimer::timeout);
    clock.start(ms);
    return QTest::qWaitFor([&ticks, count] { return ticks.size() >= count; }, 10000);
}

// Points a serial port name in the file system at a pty: an adapter that
// is plugged in again under its old name, which a pty itself cannot be.
struct PluggedPort
{
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("ttyVB0"));

    bool plug_in(const Pty &pty) const
    {
        const QString next = dir.filePath(QStringLiteral("next"));
        QFile::remove(next);
        return dir.isValid() && QFile::link(pty.slave, next)
               && ::rename(QFile::encodeName(next), QFile::encodeName(name)) == 0;
    }
    // The adapter is pulled: its name goes with it. A pty closed under the
    // name would leave the name to the next pty that any program opens.
    void pull(std::unique_ptr<Pty> &pty) const
    {
        QFile::remove(name);
        pty.reset();
    }
};

} // namespace

class TestDeviceLink : public QObject
{
    Q_OBJECT

private slots:
    void udp_channel();
    void udp_takes_datagrams_from_the_device_only();
    void udp_takes_every_waiting_datagram_per_notification();
    void udp_keeps_receiving_after_a_refused_command();
    void udp_flood_is_taken_whole();
    void udp_backlog_beyond_one_notification_keeps_receiving();
    void udp_read_before_its_notification_keeps_receiving();
    void udp_datagram_alone_costs_one_read_data();
    void udp_datagram_alone_costs_one_read();
    void udp_datagrams_close_together_are_read_together();
    void udp_flood_is_read_without_waiting();
    void udp_stall_of_a_quarter_second_loses_nothing();
    void stream_flood_is_taken_in_bounded_reads_data();
    void stream_flood_is_taken_in_bounded_reads();
    void udp_port_taken_at_start_is_bound_later();
    void udp_bind_retry_ends_with_the_channel();
    void retry_pause_is_said_in_seconds_data();
    void retry_pause_is_said_in_seconds();
    void udp_reopens_after_commands_while_closed();
    void tcp_channel_reconnects_after_a_drop();
    void unreachable_tcp_device_is_retried_calmly();
    void silent_tcp_device_is_probed();
    void silence_is_counted_after_a_grace();
    void probe_under_way_is_dropped_by_a_channel_change_data();
    void probe_under_way_is_dropped_by_a_channel_change();
    void serial_channel_data();
    void serial_channel();
    void serial_port_that_cannot_open();
    void serial_far_end_that_goes_away();
    void command_that_cannot_go_out_is_said_once();
    void commands_per_channel_data();
    void commands_per_channel();
    void channel_change_data();
    void channel_change();
};

void TestDeviceLink::udp_channel()
{
    LinkFixture f;
    QVERIFY(f.configure(QStringLiteral("udp")));
    f.link.open_configured();
    QCOMPARE(f.link.channel(), DeviceLink::Channel::Udp);
    QCOMPARE(f.seen.events_with(QStringLiteral("Daten Eingang über UDP")), 1);
    QCOMPARE(f.seen.up.size(), 1);
    QCOMPARE(datagrams(f.device.udp, 1), QList<QByteArray>({"MXCTL:gpi"}));

    // Two sentences in one datagram, a second datagram right behind, and
    // one that arrived damaged.
    f.device.send(QStringLiteral("udp"), wire(analog(700)) + wire(QStringLiteral("$GPGGA,1,2")));
    f.device.send(QStringLiteral("udp"), wire(analog(900)));
    f.device.send(QStringLiteral("udp"), QByteArray("$GPTXT,ADCA,12000,a,b,901*00\r\n"));
    QTRY_COMPARE(f.seen.accepted.size(), 3);
    QCOMPARE(f.seen.accepted_lines(),
             QStringList({with_checksum(analog(700)), with_checksum(QStringLiteral("$GPGGA,1,2")), with_checksum(analog(900))}));
    QTRY_COMPARE(f.seen.rejected.size(), 1);
    QVERIFY(f.seen.rejected_lines().at(0).startsWith(QStringLiteral("$GPTXT,ADCA,12000,a,b,901*00")));

    f.link.send(QStringLiteral("MXCTL:gpi"));
    QTRY_VERIFY(f.device.udp.hasPendingDatagrams());
    const QNetworkDatagram command = f.device.udp.receiveDatagram();
    QCOMPARE(command.data(), QByteArray("MXCTL:gpi"));
    QCOMPARE(command.senderPort(), int(f.device.udp.localPort()));  // from the receiving socket
}

void TestDeviceLink::udp_takes_datagrams_from_the_device_only()
{
    LinkFixture f;
    QVERIFY(f.configure(QStringLiteral("udp")));
    f.link.open_udp();
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));

    stranger.writeDatagram(wire(analog(500)), kProgramAddress, f.device.udp.localPort());
    stranger.writeDatagram(wire(analog(600)), kProgramAddress, f.device.udp.localPort());
    QTRY_COMPARE(f.seen.events_with(QStringLiteral("UDP-Daten von 127.0.0.3 verworfen")), 1);
    f.device.send(QStringLiteral("udp"), wire(analog(800)));
    QTRY_COMPARE(f.seen.accepted_lines(), QStringList{with_checksum(analog(800))});
    QCOMPARE(f.seen.events_with(QStringLiteral("verworfen")), 1);  // once, not per datagram
    QVERIFY(f.seen.rejected.isEmpty());

    // After the device was heard again, a stranger is reported anew.
    stranger.writeDatagram(wire(analog(501)), kProgramAddress, f.device.udp.localPort());
    QTRY_COMPARE(f.seen.events_with(QStringLiteral("verworfen")), 2);
    QCOMPARE(f.seen.accepted.size(), 1);
}

// Datagrams that arrived while the program was busy (a message box open,
// say) are all taken at the next notification: the socket does not notify
// again for them.
void TestDeviceLink::udp_takes_every_waiting_datagram_per_notification()
{
    LinkFixture f;
    QVERIFY(f.configure(QStringLiteral("udp")));
    f.link.open_udp();
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));

    f.device.send(QStringLiteral("udp"), wire(analog(100)));
    stranger.writeDatagram(wire(analog(500)), kProgramAddress, f.device.udp.localPort());
    f.device.send(QStringLiteral("udp"), QByteArray());
    f.device.send(QStringLiteral("udp"), wire(analog(300)));
    QThread::msleep(50);  // no event loop: nothing is read before the one notification
    QVERIFY(f.seen.accepted.isEmpty());

    // The lines of the read come as one: the window may hold what they show
    // until it is done.
    QList<bool> reading_at_line;
    QList<int> lines_at_done;
    connect(&f.link, &DeviceLink::line_accepted, this, [&] { reading_at_line << f.link.reading(); });
    connect(&f.link, &DeviceLink::read_done, this, [&] {
        QVERIFY(!f.link.reading());
        lines_at_done << int(f.seen.accepted.size());
    });
    f.link.read_udp();
    QCOMPARE(reading_at_line, (QList<bool>{true, true}));
    QCOMPARE(lines_at_done, QList<int>{2});
    QCOMPARE(f.seen.accepted_lines(), QStringList({with_checksum(analog(100)), with_checksum(analog(300))}));
    QCOMPARE(f.seen.events_with(QStringLiteral("verworfen")), 1);

    // Nothing was left behind for a later notification: the next datagram
    // comes alone.
    f.device.send(QStringLiteral("udp"), wire(analog(400)));
    QTRY_COMPARE(f.seen.accepted.size(), 3);
    QCOMPARE(f.seen.accepted_lines().last(), with_checksum(analog(400)));
    QCOMPARE(f.seen.events_with(QStringLiteral("verworfen")), 1);
}

// A command sent while nothing listens on the device's port comes back as
// "port unreachable": the socket reports it as readable without a datagram.
// Reception must go on once the device sends.
void TestDeviceLink::udp_keeps_receiving_after_a_refused_command()
{
    QUdpSocket probe;
    QVERIFY(probe.bind(kDeviceAddress, 0));
    const quint16 port = probe.localPort();
    probe.close();  // the device is not there yet

    ConfigValues config;
    config.device_ip = kDeviceAddress.toString();
    config.udp_ip = kProgramAddress.toString();
    config.data_input = QStringLiteral("udp");
    config.udp_port = port;
    DeviceLink link;
    Observed seen(link);
    link.set_config(config);
    link.open_udp();  // asks the absent device for its inputs
    link.send(QStringLiteral("MXCTL:gpi"));
    // The refusal comes back at once on loopback; it has had many a
    // notification's wait to be taken.
    QVERIFY(let_pass(link.intervals().udp_gather_ms, 20));
    QVERIFY(seen.accepted.isEmpty());

    // One datagram at a time, each with a notification of its own.
    QUdpSocket device;
    QVERIFY(device.bind(kDeviceAddress, port));
    for (int i = 0; i < 3; ++i) {
        device.writeDatagram(wire(analog(700 + i)), kProgramAddress, port);
        QTRY_COMPARE(seen.accepted.size(), i + 1);
    }
}

// More datagrams than one notification takes: all arrive, none twice.
void TestDeviceLink::udp_flood_is_taken_whole()
{
    LinkFixture f;
    QVERIFY(f.open(QStringLiteral("udp")));
    const int count = DeviceLink::kMaxDatagramsPerRead * 3 + 7;
    for (int i = 0; i < count; ++i) {
        f.device.send(QStringLiteral("udp"), wire(analog(i)));
        if (i % 100 == 99)
            QCoreApplication::processEvents();  // the socket's queue is not unbounded
    }
    QTRY_COMPARE(f.seen.accepted.size(), count);
    QCOMPARE(f.seen.accepted_lines().last(), with_checksum(analog(count - 1)));
}

// More datagrams wait at once than one notification takes: the rest come
// with the next notifications, and the link goes on receiving afterwards.
void TestDeviceLink::udp_backlog_beyond_one_notification_keeps_receiving()
{
    LinkFixture f;
    QVERIFY(f.open(QStringLiteral("udp")));

    // Short datagrams, so that more than one notification's worth fits the
    // socket's queue.
    const QByteArray tiny = wire(QStringLiteral("$GPGGA,1"));
    for (int i = 0; i < DeviceLink::kMaxDatagramsPerRead + 40; ++i)
        f.device.send(QStringLiteral("udp"), tiny);
    QThread::msleep(50);
    QTRY_VERIFY2(f.seen.accepted.size() > DeviceLink::kMaxDatagramsPerRead, qPrintable(QString::number(f.seen.accepted.size())));
    // The device's next datagram comes after all the backlog, none of it twice.
    f.device.send(QStringLiteral("udp"), wire(analog(42)));
    QTRY_COMPARE(f.seen.accepted_lines().last(), with_checksum(analog(42)));
    QVERIFY(f.seen.accepted.size() <= DeviceLink::kMaxDatagramsPerRead + 41);
}

// A read that runs before the socket's own notification is delivered finds
// the datagrams gone when the notification comes; later ones must still be
// taken.
void TestDeviceLink::udp_read_before_its_notification_keeps_receiving()
{
    LinkFixture f;
    QVERIFY(f.open(QStringLiteral("udp")));

    for (int round = 0; round < 5; ++round) {
        f.device.send(QStringLiteral("udp"), wire(analog(round)));
        QThread::msleep(5);
        QMetaObject::invokeMethod(&f.link, &DeviceLink::read_udp, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    f.device.send(QStringLiteral("udp"), wire(analog(99)));
    QTRY_COMPARE(f.seen.accepted.size(), 6);
}

// At the device's own pace every datagram comes alone and wakes the program
// alone: one read of the socket takes it and finds the queue empty, without
// a further read only to make the socket notify again. The same after the
// socket was made anew by a channel change.
void TestDeviceLink::udp_datagram_alone_costs_one_read_data()
{
    QTest::addColumn<bool>("channel_changed");
    QTest::newRow("opened") << false;
    QTest::newRow("after a channel change") << true;
}

void TestDeviceLink::udp_datagram_alone_costs_one_read()
{
    QFETCH(bool, channel_changed);
    Device device;
    DeviceLink link;
    Observed seen(link);
    QVERIFY(device.open(link, seen, QStringLiteral("udp")));
    if (channel_changed) {
        change_channel(link, device.config(QStringLiteral("udp")));
        QCOMPARE(datagrams(device.udp, 1), QList<QByteArray>{"MXCTL:gpi"});
    }

    const qint64 before = link.udp_reads();
    const int count = 5;
    for (int i = 0; i < count; ++i) {
        device.send(QStringLiteral("udp"), wire(analog(i)));
        QTRY_COMPARE(seen.accepted.size(), i + 1);
    }
    QCOMPARE(link.udp_reads() - before, count);
    QCOMPARE(seen.accepted_lines().last(), with_checksum(analog(count - 1)));
}

// A device that sends its report one sentence per datagram wakes the
// program once for those that come close together: a notification is read
// after a short wait, with what came meanwhile, in one read.
void TestDeviceLink::udp_datagrams_close_together_are_read_together()
{
    LinkFixture f;
    DeviceLink::Intervals intervals;
    intervals.udp_gather_ms = 50;  // the datagrams surely come within it, even on a busy machine
    f.link.set_intervals(intervals);
    QVERIFY(f.open(QStringLiteral("udp")));
    const qint64 before = f.link.udp_reads();
    f.device.send(QStringLiteral("udp"), wire(analog(1)));
    QThread::msleep(2);
    QCoreApplication::processEvents();  // the first one's notification
    QCOMPARE(f.seen.accepted.size(), 0);
    for (int i = 2; i <= 4; ++i)
        f.device.send(QStringLiteral("udp"), wire(analog(i)));
    QTRY_COMPARE(f.seen.accepted.size(), 4);
    QCOMPARE(f.link.udp_reads() - before, 1);
    QCOMPARE(f.seen.accepted_lines().last(), with_checksum(analog(4)));

    // Afterwards the notifier watches again.
    f.device.send(QStringLiteral("udp"), wire(analog(5)));
    QTRY_COMPARE(f.seen.accepted.size(), 5);
}

// Once a read filled a whole batch, datagrams come faster than waiting
// would gather them: the next notification is read at once.
void TestDeviceLink::udp_flood_is_read_without_waiting()
{
    LinkFixture f;
    DeviceLink::Intervals intervals;
    intervals.udp_gather_ms = 50;  // far longer than the one turn of the event loop below
    f.link.set_intervals(intervals);
    QVERIFY(f.open(QStringLiteral("udp")));
    const int burst = DatagramBatch::kSlots + 8;
    for (int i = 0; i < burst; ++i)
        f.device.send(QStringLiteral("udp"), wire(analog(i)));
    QTRY_COMPARE(f.seen.accepted.size(), burst);
    f.device.send(QStringLiteral("udp"), wire(analog(burst)));
    QThread::msleep(2);
    QCoreApplication::processEvents();
    QCOMPARE(f.seen.accepted.size(), burst + 1);
}

// The window may be busy for a moment (a dialog opening, a large repaint):
// what a fast device sends meanwhile waits in the socket's queue, a quarter
// second of it at 16,000 datagrams a second, status sentences of the usual
// length.
void TestDeviceLink::udp_stall_of_a_quarter_second_loses_nothing()
{
    QFile limit(QStringLiteral("/proc/sys/net/core/rmem_max"));
    if (!limit.open(QIODevice::ReadOnly))
        QSKIP("no Linux socket queue limit to read");
    if (limit.readAll().trimmed().toLongLong() < DeviceLink::kUdpReceiveBuffer)
        QSKIP("net.core.rmem_max grants less than the link asks for (the link says so in the debug window)");

    Device device;
    DeviceLink link;
    Observed seen(link);
    QVERIFY(device.open(link, seen, QStringLiteral("udp")));
    const QString sentence =
        QStringLiteral("$GPTXT,ROAMING,1,2,Telefonica Germany GmbH,26203,LTE,-87,-11,14,1200,8800,a%1");
    for (int i = 0; i < DeviceLink::kUdpStallDatagrams; ++i)
        device.send(QStringLiteral("udp"), wire(sentence.arg(i)));  // no event loop meanwhile
    QTRY_COMPARE_WITH_TIMEOUT(seen.accepted.size(), DeviceLink::kUdpStallDatagrams, 20000);
    QCOMPARE(seen.accepted_lines().last(), with_checksum(sentence.arg(DeviceLink::kUdpStallDatagrams - 1)));
}

// Several reads' worth of sentences at once, over TCP and the serial line:
// they are taken in bounded reads, all of them, in order.
void TestDeviceLink::stream_flood_is_taken_in_bounded_reads_data()
{
    QTest::addColumn<QString>("channel");
    QTest::newRow("tcp") << QStringLiteral("tcp");
    QTest::newRow("serial") << QStringLiteral("serial");
}

void TestDeviceLink::stream_flood_is_taken_in_bounded_reads()
{
    QFETCH(QString, channel);
    LinkFixture f;
    QVERIFY(f.open(channel));

    int lines_outside_a_read = 0;
    int reads = 0;
    connect(&f.link, &DeviceLink::line_accepted, this, [&] { lines_outside_a_read += f.link.reading() ? 0 : 1; });
    connect(&f.link, &DeviceLink::read_done, this, [&] { ++reads; });
    QByteArray flood;
    int count = 0;
    while (flood.size() < 3 * DeviceLink::kMaxReadChunk + 100)
        flood += wire(QStringLiteral("$GPGGA,%1,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").arg(count++));
    if (channel == QLatin1String("tcp")) {
        f.device.send(channel, flood);
    } else {
        // The terminal takes a few kilobytes at a time.
        for (qsizetype sent = 0; sent < flood.size();) {
            const ssize_t n = ::write(f.device.pty.master, flood.constData() + sent, size_t(flood.size() - sent));
            if (n > 0)
                sent += n;
            else
                QTest::qWait(1);
        }
    }
    QTRY_COMPARE(f.seen.accepted.size(), count);
    QCOMPARE(f.seen.accepted_lines().last(),
             with_checksum(QStringLiteral("$GPGGA,%1,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").arg(count - 1)));
    QVERIFY(f.seen.rejected.isEmpty());
    QCOMPARE(lines_outside_a_read, 0);
    QVERIFY(reads >= 4);  // bounded reads, each one done on its own
}

// Another program holds the UDP port at start: the link says so once and
// takes the port as soon as it is free.
void TestDeviceLink::udp_port_taken_at_start_is_bound_later()
{
    ShortLinkFixture f;
    QVERIFY(f.device.ready());
    const quint16 port = f.device.udp.localPort();
    HeldUdpPort holder(port);
    QVERIFY(holder.held());

    f.link.set_config(f.device.config(QStringLiteral("udp")));
    f.link.open_udp();
    QCOMPARE(f.seen.events_with(QStringLiteral("UDP-Empfang an 127.0.0.1:%1 nicht möglich").arg(port)), 1);
    QCOMPARE(f.seen.events_with(QStringLiteral("neuer Versuch alle")), 1);
    QVERIFY(let_pass(f.link.intervals().udp_bind_retry_ms, 5));  // retries in vain say nothing
    QCOMPARE(f.seen.events_with(QStringLiteral("UDP-Empfang an")), 1);
    QVERIFY(!f.link.command_path_open());

    holder.release();
    QTRY_COMPARE(f.seen.events_with(QStringLiteral("UDP-Empfang an 127.0.0.1:%1 jetzt möglich").arg(port)), 1);
    f.device.send(QStringLiteral("udp"), wire(analog(400)));
    QTRY_COMPARE(f.seen.accepted_lines(), QStringList{with_checksum(analog(400))});
}

void TestDeviceLink::udp_bind_retry_ends_with_the_channel()
{
    ShortLinkFixture f;
    QVERIFY(f.device.ready());
    const quint16 port = f.device.udp.localPort();
    HeldUdpPort holder(port);
    QVERIFY(holder.held());
    f.link.set_config(f.device.config(QStringLiteral("udp")));
    f.link.open_udp();
    QCOMPARE(f.seen.events_with(QStringLiteral("nicht möglich")), 1);

    change_channel(f.link, f.device.config(QStringLiteral("tcp")));
    holder.release();
    QVERIFY(let_pass(f.link.intervals().udp_bind_retry_ms, 5));
    QCOMPARE(f.seen.events_with(QStringLiteral("jetzt möglich")), 0);
    // The port stayed free for anybody else.
    QVERIFY(HeldUdpPort(port).held());
}

void TestDeviceLink::retry_pause_is_said_in_seconds_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("event");
    QTest::newRow("udp port held") << "udp" << "UDP-Empfang an 127.0.0.1:%1 nicht möglich: ";
    QTest::newRow("serial far end gone") << "serial" << "Serielle Schnittstelle %1 getrennt";
}

// With the program's own pauses, the debug window says how often the link
// tries again.
void TestDeviceLink::retry_pause_is_said_in_seconds()
{
    QFETCH(QString, channel);
    QFETCH(QString, event);
    LinkFixture f;
    QVERIFY(f.device.ready());
    PluggedPort port;
    auto adapter = std::make_unique<Pty>();
    QVERIFY(port.plug_in(*adapter));
    ConfigValues config = f.device.config(channel);
    config.serial_port = port.name;
    f.link.set_config(config);
    if (channel == QLatin1String("udp")) {
        const HeldUdpPort holder(config.udp_port);
        QVERIFY(holder.held());
        f.link.open_udp();
        event = event.arg(config.udp_port);
    } else {
        f.link.open_serial();
        port.pull(adapter);
        event = event.arg(port.name);
    }
    QTRY_COMPARE(f.seen.events_with(event), 1);
    const QString said = Observed::texts(f.seen.events).filter(event).constFirst();
    QVERIFY2(said.endsWith(QLatin1String(", neuer Versuch alle 3 Sekunden")), qPrintable(said));
    f.link.close_channels();
}

// While the channel is closed (the demo plays), a command still goes out and
// binds the UDP socket to a port of its own; closing the channels closes it
// again, so that the configured port is bound at once when it reopens.
void TestDeviceLink::udp_reopens_after_commands_while_closed()
{
    LinkFixture f;
    QVERIFY(f.open(QStringLiteral("udp")));
    f.link.close_channels();
    f.link.send(QStringLiteral("MXCTL:gpio"));
    QCOMPARE(datagrams(f.device.udp, 1), QList<QByteArray>({"MXCTL:gpio"}));

    f.link.close_channels();
    f.link.open_configured();
    QCOMPARE(f.seen.events_with(QStringLiteral("nicht möglich")), 0);
    QVERIFY(f.link.command_path_open());
    f.device.send(QStringLiteral("udp"), wire(analog(400)));
    QTRY_COMPARE(f.seen.accepted_lines(), QStringList{with_checksum(analog(400))});
}

void TestDeviceLink::tcp_channel_reconnects_after_a_drop()
{
    ShortLinkFixture f;
    QVERIFY(f.configure(QStringLiteral("tcp")));
    f.link.open_configured();
    QCOMPARE(f.link.channel(), DeviceLink::Channel::Tcp);
    QCOMPARE(f.seen.events_with(QStringLiteral("Daten Eingang über TCP\nVerbindungsaufbau...")), 1);
    QTcpSocket *connection = f.device.accept();
    QVERIFY(connection);
    QTRY_COMPARE(f.seen.up.size(), 1);
    QCOMPARE(f.seen.events_with(QStringLiteral("TCP Verbindung aufgebaut")), 1);

    // A 0x00 byte inside a TCP chunk becomes a blank; the rest is still read.
    connection->write("xy" + wire(analog(321)).replace(",a,", QByteArray(",\0,", 3)) + wire(QStringLiteral("$GPGGA,1")));
    QTRY_COMPARE(f.seen.accepted_lines(), QStringList{with_checksum(QStringLiteral("$GPGGA,1"))});
    QCOMPARE(f.seen.rejected.size(), 1);  // the blank changed the checksum
    QVERIFY2(f.seen.rejected_lines().at(0).contains(QStringLiteral("12000, ,b,321")), qPrintable(f.seen.rejected_lines().at(0)));

    // The device's own texts go to the debug window as they come.
    connection->write(wire(analog(321)));
    QTRY_COMPARE(f.seen.accepted.size(), 2);
    QCOMPARE(f.seen.events_with(with_checksum(analog(321))), 1);

    // The connection drops in the middle of a sentence; the new connection
    // starts afresh.
    connection->write("$GPTXT,ADCA,12000,a,b,4");
    QTRY_VERIFY(!f.link.pending_text().isEmpty());
    connection->close();
    QTRY_COMPARE(f.seen.events_with(QStringLiteral("TCP-Verbindung beendet")), 1);
    connection = f.device.accept();
    QVERIFY(connection);
    QTRY_COMPARE(f.seen.up.size(), 2);
    QVERIFY(f.link.pending_text().isEmpty());
    connection->write(wire(analog(654)));
    QTRY_COMPARE(f.seen.accepted.size(), 3);
    QCOMPARE(f.seen.accepted_lines().last(), with_checksum(analog(654)));
    QCOMPARE(f.seen.rejected.size(), 1);

    f.link.send(QStringLiteral("MXCTL:gpi"));
    f.link.send_over_tcp("MXCTL:ekfon");
    QCOMPARE(received(*connection, 20), QByteArray("MXCTL:gpiMXCTL:ekfon"));
}

// A device that is away is asked again and again, with a pause between
// attempts that grows with each failure, instead of a loop that keeps the
// processor busy.
void TestDeviceLink::unreachable_tcp_device_is_retried_calmly()
{
    quint16 port = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(kDeviceAddress, 0));
        port = closed.serverPort();
    }
    LinkFixture f;
    DeviceLink::Intervals intervals;
    intervals.tcp_retry_first_ms = 20;
    intervals.tcp_retry_step_ms = 20;
    intervals.tcp_retry_max_ms = 60;
    f.link.set_intervals(intervals);
    ConfigValues config = f.device.config(QStringLiteral("tcp"));
    config.tcp_port = port;
    f.link.set_config(config);

    QElapsedTimer clock;
    QList<qint64> attempt_at;
    connect(&f.link, &DeviceLink::channel_event, this, [&](const QString &text) {
        if (text.contains(QLatin1String("Verbindungsaufbau...")))
            attempt_at << clock.elapsed();
    });
    clock.start();
    f.link.open_tcp();
    QTRY_VERIFY(attempt_at.size() >= 6);
    // A coarse timer may end a twentieth early, and the clock counts whole
    // milliseconds.
    const QList<int> pauses{20, 40, 60, 60, 60};
    for (int i = 0; i < pauses.size(); ++i)
        QVERIFY2(attempt_at.at(i + 1) - attempt_at.at(i) >= pauses.at(i) * 9 / 10,
                 qPrintable(QStringLiteral("attempt %1 after %2 ms").arg(i + 2).arg(attempt_at.at(i + 1) - attempt_at.at(i))));
    QVERIFY(f.seen.events_with(QStringLiteral("TCP Verbindung: ")) >= attempt_at.size() - 1);
    QCOMPARE(f.seen.up.size(), 0);

    // The device comes back: the next attempt gets through.
    QTcpServer back;
    QVERIFY(back.listen(kDeviceAddress, port));
    QTRY_VERIFY(back.hasPendingConnections());
    QTRY_COMPARE(f.seen.up.size(), 1);
}

// Without a report for two minutes the device is asked whether it is still
// there; when it answers, the link connects anew, once: dropping the old
// connection does not start a chain of reconnections.
void TestDeviceLink::silent_tcp_device_is_probed()
{
    ShortLinkFixture f;
    QVERIFY(f.open(QStringLiteral("tcp")));

    f.link.signal_report();
    QCOMPARE(f.link.seconds_since_signal(), 0);
    QCOMPARE(f.link.next_probe_at(), f.link.intervals().probe_after_ticks);
    for (int second = 1; second < f.link.intervals().probe_after_ticks; ++second)
        f.link.update_timer();
    QCOMPARE(f.seen.events_with(QStringLiteral("TCP Verbindung unterbrochen")), 0);
    f.link.update_timer();
    QCOMPARE(f.seen.silence.size(), f.link.intervals().probe_after_ticks);
    QCOMPARE(f.seen.silence.last().at(0).toInt(), 120);
    QCOMPARE(f.link.next_probe_at(), 140);
    QCOMPARE(f.seen.events_with(QStringLiteral("TCP Verbindung unterbrochen")), 1);

    QTRY_COMPARE(f.seen.events_with(QStringLiteral("TCP Verbindung aufgebaut")), 2);
    // A chain would connect anew after every first pause.
    QVERIFY(let_pass(f.link.intervals().tcp_retry_first_ms, 20));
    QCOMPARE(f.seen.events_with(QStringLiteral("Verbindungsaufbau...")), 2);
    QCOMPARE(f.seen.events_with(QStringLiteral("TCP Verbindung aufgebaut")), 2);
    QCOMPARE(f.device.further_connections(), 2);  // the probe and the new connection
    QCOMPARE(f.link.channel(), DeviceLink::Channel::Tcp);

    // The count goes on past the probe; the next probe stays where it was
    // until a report starts the count again.
    const int before = f.link.seconds_since_signal();
    f.link.update_timer();
    QCOMPARE(f.link.seconds_since_signal(), before + 1);
    QCOMPARE(f.link.next_probe_at(), 140);
    f.link.signal_report();
    QCOMPARE(f.link.seconds_since_signal(), 0);
    QCOMPARE(f.link.next_probe_at(), f.link.intervals().probe_after_ticks);
}

// A device that reports once a tick, now and then a little late, is not
// shown as silent; once it stays away the count starts after the tick and
// its grace, and goes on every tick.
void TestDeviceLink::silence_is_counted_after_a_grace()
{
    DeviceLink::Intervals intervals;
    intervals.silence_tick_ms = 60;
    intervals.silence_grace_ms = 60;
    DeviceLink link(intervals);
    Observed seen(link);
    QElapsedTimer clock;
    QList<qint64> silence_at;
    connect(&link, &DeviceLink::silence, this, [&] { silence_at << clock.elapsed(); });

    // The device reports a quarter of the grace late, three times over.
    QTimer device;
    device.setTimerType(Qt::PreciseTimer);
    int reports = 0;
    qsizetype silent_meanwhile = -1;
    connect(&device, &QTimer::timeout, this, [&] {
        link.signal_report();
        if (++reports < 3)
            return;
        device.stop();
        silent_meanwhile = seen.silence.size();
        clock.start();
    });
    link.signal_report();
    device.start(intervals.silence_tick_ms + intervals.silence_grace_ms / 4);
    QTRY_COMPARE(reports, 3);
    QCOMPARE(silent_meanwhile, 0);

    QTRY_VERIFY(seen.silence.size() >= 2);
    QCOMPARE(seen.silence.at(0).at(0).toInt(), 1);
    QCOMPARE(seen.silence.at(1).at(0).toInt(), 2);
    QCOMPARE(link.seconds_since_signal(), seen.silence.size());
    // A coarse timer may end a twentieth early, and the clock counts whole
    // milliseconds.
    QVERIFY2(silence_at.at(0) >= (intervals.silence_tick_ms + intervals.silence_grace_ms) * 9 / 10,
             qPrintable(QString::number(silence_at.at(0))));
    QVERIFY2(silence_at.at(1) - silence_at.at(0) >= intervals.silence_tick_ms * 9 / 10,
             qPrintable(QString::number(silence_at.at(1) - silence_at.at(0))));
}

void TestDeviceLink::probe_under_way_is_dropped_by_a_channel_change_data()
{
    QTest::addColumn<QString>("to");
    QTest::newRow("udp") << "udp";
    QTest::newRow("tcp again") << "tcp";
}

// A probe sent just before the change must not connect the new channel
// once more when its answer comes.
void TestDeviceLink::probe_under_way_is_dropped_by_a_channel_change()
{
    QFETCH(QString, to);
    ShortLinkFixture f;
    QVERIFY(f.open(QStringLiteral("tcp")));

    count_to_first_probe(f.link);  // the probe is sent; its answer has not been seen yet
    QCOMPARE(f.seen.events_with(QStringLiteral("TCP Verbindung unterbrochen")), 1);
    change_channel(f.link, f.device.config(to));

    const bool tcp = to == QLatin1String("tcp");
    QTRY_COMPARE(f.seen.up.size(), 2);  // the first connection and the new channel
    // Time for the probe's answer on loopback, and for a few attempts it might start.
    QVERIFY(let_pass(f.link.intervals().tcp_retry_first_ms, 20));
    QCOMPARE(f.link.tcp_active(), tcp);
    QCOMPARE(f.seen.events_with(QStringLiteral("Verbindungsaufbau...")), tcp ? 2 : 1);
    QCOMPARE(f.seen.events_with(QStringLiteral("TCP Verbindung aufgebaut")), tcp ? 2 : 1);
}

void TestDeviceLink::serial_channel_data()
{
    QTest::addColumn<QString>("baud_rate");
    QTest::addColumn<bool>("known");

    QTest::newRow("115200") << "115200" << true;
    QTest::newRow("50") << "50" << true;
    QTest::newRow("unknown rate keeps the port's") << "12345" << false;
}

void TestDeviceLink::serial_channel()
{
    QFETCH(QString, baud_rate);
    QFETCH(bool, known);
    LinkFixture f;
    QVERIFY(f.device.ready());
    ConfigValues config = f.device.config(QStringLiteral("serial"));
    config.baud_rate = baud_rate;
    f.link.set_config(config);
    f.link.open_configured();
    QCOMPARE(f.link.channel(), DeviceLink::Channel::Serial);
    QCOMPARE(f.seen.failed.size(), 0);
    QCOMPARE(f.seen.events_with(QStringLiteral("Daten Eingang über die serielle Schnittstelle")), 1);
    QCOMPARE(f.seen.events_with(QStringLiteral("Unbekannte Baudrate %1").arg(baud_rate)), known ? 0 : 1);

    // Several sentences per read, one of them split across two writes.
    const QByteArray stream = wire(analog(111)) + wire(analog(222));
    f.device.pty.write(stream.left(40));
    QTRY_COMPARE(f.seen.accepted.size(), 1);
    QTRY_VERIFY(!f.link.pending_text().isEmpty());
    f.device.pty.write(stream.mid(40) + wire(QStringLiteral("$GPGGA,1")));
    QTRY_COMPARE(f.seen.accepted.size(), 3);
    QCOMPARE(f.seen.accepted_lines(),
             QStringList({with_checksum(analog(111)), with_checksum(analog(222)), with_checksum(QStringLiteral("$GPGGA,1"))}));
    QVERIFY(f.seen.rejected.isEmpty());
}

void TestDeviceLink::serial_port_that_cannot_open()
{
    LinkFixture f;
    ConfigValues config = f.device.config(QStringLiteral("serial"));
    config.serial_port = QStringLiteral("/dev/kein-port");
    f.link.set_config(config);
    f.link.open_serial();
    QVERIFY(f.link.serial_active());
    QCOMPARE(f.seen.failed.size(), 1);
    QCOMPARE(f.seen.failed.at(0).at(0).toString(),
             QStringLiteral("Serielle Schnittstelle konnte nicht geöffnet werden\n Bitte überprüfen Sie Ihre Einstellungen"));
    QCOMPARE(f.seen.events_with(QStringLiteral("Serielle Schnittstelle konnte nicht geöffnet werden")), 1);
}

// The adapter is pulled: the port is closed instead of being read in vain
// for ever, the link says so once, and opens the port again every few
// seconds until it is back. A pty cannot come back under its old name, so
// the port is a link in the file system that is pointed at a fresh pty.
void TestDeviceLink::serial_far_end_that_goes_away()
{
    PluggedPort port;
    ShortLinkFixture f;
    QVERIFY(f.device.ready());
    const int reopen_ms = f.link.intervals().serial_reopen_ms;
    ConfigValues config = f.device.config(QStringLiteral("serial"));
    config.serial_port = port.name;
    auto pty = std::make_unique<Pty>();
    QVERIFY(port.plug_in(*pty));

    f.link.set_config(config);
    f.link.open_serial();
    QCOMPARE(f.seen.failed.size(), 0);
    const auto hang_ups = [&f] { return f.seen.events_with(QStringLiteral("getrennt")); };
    const auto reopened = [&f] { return f.seen.events_with(QStringLiteral("wieder geöffnet")); };

    port.pull(pty);
    QTRY_COMPARE(hang_ups(), 1);
    QCOMPARE(f.seen.events_with(QStringLiteral("Serielle Schnittstelle %1 getrennt, neuer Versuch alle").arg(port.name)), 1);
    QVERIFY(let_pass(reopen_ms, 5));
    QCOMPARE(hang_ups(), 1);  // not one per failing read, nor per attempt in vain
    QCOMPARE(reopened(), 0);

    pty = std::make_unique<Pty>();
    QVERIFY(port.plug_in(*pty));
    QTRY_COMPARE(reopened(), 1);
    QCOMPARE(f.seen.events_with(QStringLiteral("Serielle Schnittstelle %1 wieder geöffnet").arg(port.name)), 1);
    pty->write(wire(analog(77)));
    QTRY_COMPARE(f.seen.accepted_lines(), QStringList{with_checksum(analog(77))});
    QCOMPARE(hang_ups(), 1);
    QCOMPARE(f.seen.failed.size(), 0);  // no box for a port that comes back

    // Gone again, and the channel changes meanwhile: the port stays closed.
    port.pull(pty);
    QTRY_COMPARE(hang_ups(), 2);
    change_channel(f.link, f.device.config(QStringLiteral("udp")));
    pty = std::make_unique<Pty>();
    QVERIFY(port.plug_in(*pty));
    pty->write(wire(analog(78)));
    QVERIFY(let_pass(reopen_ms, 5));
    QCOMPARE(reopened(), 1);
    QCOMPARE(f.seen.accepted.size(), 1);
    QCOMPARE(hang_ups(), 2);
}

void TestDeviceLink::commands_per_channel_data()
{
    QTest::addColumn<QString>("channel");
    QTest::newRow("udp") << "udp";
    QTest::newRow("tcp") << "tcp";
    QTest::newRow("serial") << "serial";
}

// Commands go over TCP in TCP mode and as UDP datagrams to the device
// otherwise, also in serial mode: never down the serial line.
void TestDeviceLink::commands_per_channel()
{
    QFETCH(QString, channel);
    LinkFixture f;
    QVERIFY(f.open(channel));

    f.link.send(QStringLiteral("MXCTL:gpi"));
    f.link.send_over_tcp("MXCTL:ekfon");
    f.link.send(QStringLiteral("MXCTL:gpio"));
    if (channel == QLatin1String("tcp")) {
        QCOMPARE(received(*f.device.connections.back(), 30), QByteArray("MXCTL:gpiMXCTL:ekfonMXCTL:gpio"));
    } else {
        // The TCP-only command is not sent: the next one comes right after the first.
        QCOMPARE(datagrams(f.device.udp, 2), (QList<QByteArray>{"MXCTL:gpi", "MXCTL:gpio"}));
    }
    QCOMPARE(f.device.pty.read_all(), QByteArray());
}

void TestDeviceLink::channel_change_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    const QStringList channels{QStringLiteral("udp"), QStringLiteral("tcp"), QStringLiteral("serial")};
    for (const QString &from : channels)
        for (const QString &to : channels)
            if (from != to)
                QTest::addRow("%s to %s", qPrintable(from), qPrintable(to)) << from << to;
}

// After a change only the new channel receives; the old one is closed for
// good, and a closed TCP connection is not reconnected.
void TestDeviceLink::channel_change()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    ShortLinkFixture f;
    QVERIFY(f.open(from));
    f.device.send(from, wire(analog(1)));
    QTRY_COMPARE(f.seen.accepted.size(), 1);

    change_channel(f.link, f.device.config(to));
    const QHash<QString, DeviceLink::Channel> channels{{QStringLiteral("udp"), DeviceLink::Channel::Udp},
                                                       {QStringLiteral("tcp"), DeviceLink::Channel::Tcp},
                                                       {QStringLiteral("serial"), DeviceLink::Channel::Serial}};
    QCOMPARE(f.link.channel(), channels.value(to));
    QCOMPARE(f.link.udp_active(), to == QLatin1String("udp"));
    QCOMPARE(f.link.tcp_active(), to == QLatin1String("tcp"));
    QCOMPARE(f.link.serial_active(), to == QLatin1String("serial"));
    QVERIFY(f.device.wait_until_up(to, f.seen));
    f.device.send(to, wire(analog(2)));
    QTRY_COMPARE(f.seen.accepted.size(), 2);
    QCOMPARE(f.seen.accepted_lines().last(), with_checksum(analog(2)));

    if (from == QLatin1String("tcp"))
        QTRY_VERIFY(f.device.connections.front()->state() == QAbstractSocket::UnconnectedState);
    else
        f.device.send(from, wire(analog(3)));
    QVERIFY(let_pass(f.link.intervals().tcp_retry_max_ms, 5));  // several pauses before a new TCP attempt
    QCOMPARE(f.seen.accepted.size(), 2);
    QCOMPARE(f.seen.events_with(QStringLiteral("Verbindungsaufbau...")), (from == QLatin1String("tcp")) + (to == QLatin1String("tcp")));
    QCOMPARE(f.device.further_connections(), 0);
    QVERIFY(f.seen.rejected.isEmpty());
}

// Commands sent while the TCP connection is down leave one debug line per
// run of failures, without the command itself (it may carry a WLAN key).
void TestDeviceLink::command_that_cannot_go_out_is_said_once()
{
    LinkFixture f;
    QVERIFY(f.configure(QStringLiteral("tcp")));
    const QString failure = QStringLiteral("konnte nicht gesendet werden");

    f.link.send(QStringLiteral("SHELL: wlan set wlan0 0 psk '\"geheim\"'"));
    f.link.send(QStringLiteral("MXCTL:gpi"));
    f.link.send_over_tcp("MXCTL:ekfon");
    QCOMPARE(f.seen.events_with(failure), 1);
    QCOMPARE(f.seen.events_with(QStringLiteral("geheim")), 0);

    f.link.open_tcp();
    QVERIFY(f.device.wait_until_up(QStringLiteral("tcp"), f.seen));
    f.link.send(QStringLiteral("MXCTL:gpi"));  // goes out: the next failure counts again
    QTcpSocket *at_device = f.device.connections.back().get();
    QTRY_COMPARE(at_device->bytesAvailable(), qint64(9));
    QCOMPARE(at_device->readAll(), QByteArray("MXCTL:gpi"));

    f.link.close_channels();
    f.link.send(QStringLiteral("MXCTL:gpi"));
    f.link.send(QStringLiteral("MXCTL:gpi"));
    QCOMPARE(f.seen.events_with(failure), 2);
}

QTEST_GUILESS_MAIN(TestDeviceLink)
#include "tst_device_link.moc"
