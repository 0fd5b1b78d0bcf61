#include "app/window/main_window.h"
#include "link/demo_playback.h"
#include "link/device_link.h"
#include "link/device_side.h"
#include "link/receive_log.h"
#include "status/display_texts.h"
#include "support/demo_log.h"
#include "support/fake_interaction.h"
#include "support/query_program.h"
#include "support/window_fixture.h"
#include "harness/window_probe.h"
#include "support/sentences.h"
#include "support/test_env.h"
#include "ui_telvista.h"

#include <QDial>
#include <QTcpServer>
#include <QTextEdit>

// Demo playback in the window: the cycles played into the window at the demo
// rate and at the polling rate, the live channel closed and opened again, and
// the log's refusals. How the log is cut into cycles is tested on its own in
// tst_demo_playback.

using namespace demo_log;

namespace {

const QString kDemoLine = QStringLiteral("Demo Modus: Daten kommen aus der Log Datei");

void write_log(const QByteArray &bytes)
{
    QFile file(kReceiveLogName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

qsizetype debug_count(QMainWindow &window, const QString &text)
{
    return probe(window).debug_text().toPlainText().count(text);
}

// What the window shows after a cycle: the analogue value and how often
// the log has been read.
QString shown(QMainWindow &window)
{
    return QStringLiteral("%1/%2").arg(form(window).gpio_analog->value()).arg(debug_count(window, kDemoLine));
}

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void capped_log_is_said_data();
    void capped_log_is_said();
    void log_without_markers_is_read_once_per_pass();
    void plays_cycles_in_order_and_starts_over_data();
    void plays_cycles_in_order_and_starts_over();
    void polling_ticks_play_in_addition();
    void log_that_cannot_be_played_data();
    void log_that_cannot_be_played();
    void log_gone_while_looping_is_reported_once();
    void switching_off_reopens_the_configured_channel();
    void demo_and_logging_exclude_each_other_data();
    void demo_and_logging_exclude_each_other();
    void recorded_sample_plays();
    void demo_option_plays_at_start();
    void screenshot();
};

void TestDemo::init()
{
    QFile::remove(kReceiveLogName);
    test_env::clear_settings();
}

void TestDemo::capped_log_is_said_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("truncated");

    const qint64 cycle_bytes = cycle(100).size();
    QTest::newRow("within the limit") << 3 * cycle_bytes << false;
    QTest::newRow("cut inside the third cycle") << 2 * cycle_bytes + 10 << true;
}

// The window says so when it plays only the beginning of the log.
void TestDemo::capped_log_is_said()
{
    QFETCH(qint64, limit);
    QFETCH(bool, truncated);
    write_log(cycle(100) + cycle(200) + cycle(300));
    WindowFixture window(QStringLiteral("logsize = %1\n").arg(limit));
    form(*window).actionDemo->trigger();
    QCOMPARE(debug_count(*window, QStringLiteral("nur ihr Anfang wird abgespielt")), truncated ? 1 : 0);
}

// A recording without markers is read once for each pass through it, and a
// tick plays one bounded piece of it.
void TestDemo::log_without_markers_is_read_once_per_pass()
{
    const int lines = DemoPlayback::kMaxCycleLines;
    write_log(analog_entries(1, lines * 3));
    WindowFixture window(QStringLiteral("demo_rate = 600000\n"));
    form(*window).actionDemo->trigger();
    QStringList seen{shown(*window)};
    for (int tick = 0; tick < 4; ++tick) {
        run_out(probe(*window).demo_timer());
        seen << shown(*window);
    }
    const auto at = [](int value, int reads) { return QStringLiteral("%1/%2").arg(value).arg(reads); };
    QCOMPARE(seen, (QStringList{at(lines, 1), at(2 * lines, 1), at(3 * lines, 1), at(lines, 2), at(2 * lines, 2)}));
    QVERIFY(window.interaction.messages.isEmpty());
}

void TestDemo::plays_cycles_in_order_and_starts_over_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("expected");  // analogue value / times the log was read; at start, then per tick

    QTest::newRow("three cycles, the trailing part, then from the start")
        << cycle(100) + cycle(200) + cycle(300)
        << QStringList{"100/1", "200/1", "300/1", "300/1", "100/2", "200/2", "300/2"};
    QTest::newRow("no end-of-cycle marker: the whole log at every tick")
        << entry(analog(100)) + entry(analog(200)) << QStringList{"200/1", "200/2", "200/3", "200/4"};
}

void TestDemo::plays_cycles_in_order_and_starts_over()
{
    QFETCH(QByteArray, log);
    QFETCH(QStringList, expected);
    write_log(log);
    WindowFixture window(QStringLiteral("demo_rate = 20\n"));
    QStringList seen;
    // Connected after the window's own slot: sees each tick's cycle played.
    QObject::connect(&probe(*window).demo_timer(), &QTimer::timeout, window.window.get(),
                     [&] { seen << shown(*window); });
    form(*window).actionDemo->trigger();
    QVERIFY(form(*window).actionDemo->isChecked());
    QCOMPARE(form(*window).label_demo->text(), QStringLiteral("* Demo Modus *"));
    QVERIFY(form(*window).label_demo->styleSheet().contains(QStringLiteral("red")));
    QCOMPARE(probe(*window).demo_timer().interval(), 20);
    seen << shown(*window);
    QTRY_VERIFY(seen.size() >= expected.size());
    QCOMPARE(seen.mid(0, expected.size()), expected);
    QVERIFY(window.interaction.messages.isEmpty());

    form(*window).actionDemo->trigger();
    QVERIFY(!form(*window).actionDemo->isChecked());
    QVERIFY(!probe(*window).demo_timer().isActive());
    QCOMPARE(form(*window).label_demo->text(), QString());
}

// With polling on, every polling tick plays a cycle as well; without the
// demo it plays nothing.
void TestDemo::polling_ticks_play_in_addition()
{
    write_log(cycle(100) + cycle(200) + cycle(300));
    WindowFixture window(QStringLiteral("demo_rate = 600000\nsnmp_process = /bin/true\n"));
    emit polling(*window).tick();  // no demo yet: the tick only asks the device
    QCOMPARE(shown(*window), QStringLiteral("0/0"));
    QTRY_VERIFY(!polling(*window).query_running());

    form(*window).actionDemo->trigger();
    QStringList seen{shown(*window)};
    // A tick of the polling timer plays a cycle (and starts no query).
    emit polling(*window).tick();
    seen << shown(*window);
    QVERIFY(!polling(*window).query_running());
    QMetaObject::invokeMethod(&probe(*window).demo_timer(), "timeout");
    seen << shown(*window);
    emit polling(*window).tick();  // the line ends behind the last cycle
    emit polling(*window).tick();
    seen << shown(*window);
    QMetaObject::invokeMethod(&probe(*window).demo_timer(), "timeout");
    seen << shown(*window);
    QCOMPARE(seen, (QStringList{"100/1", "200/1", "300/1", "100/2", "200/2"}));
}

void TestDemo::log_that_cannot_be_played_data()
{
    QTest::addColumn<QByteArray>("log");  // "missing": there is none
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("debug_line");

    QTest::newRow("missing") << QByteArray("missing")
                             << "Log-Datei konnte nicht geöffnet werden \n Demo wird nicht ausgeführt"
                             << "Fehler: Demo Modus kann nicht ausgeführt werden";
    QTest::newRow("empty") << QByteArray() << "Leere Log-Datei" << "Fehler: Leere Log-Datei";
    QTest::newRow("only markers") << QByteArray("***end of data******end of data***") << "Leere Log-Datei"
                                  << "Fehler: Leere Log-Datei";
}

// The demo stays marked but does not play, and the live channel stays open
// until the action is switched off again.
void TestDemo::log_that_cannot_be_played()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, text);
    QFETCH(QString, debug_line);
    if (log != "missing")
        write_log(log);
    QUdpSocket device;
    QVERIFY(device.bind(kDeviceAddress, 0));
    WindowFixture window;
    ConnectionChange change;
    change.channel = ConnectionChannel::Udp;
    change.device_ip = QStringLiteral("127.0.0.2");
    change.udp_host = QStringLiteral("127.0.0.1");
    change.udp_port = device.localPort();
    change_channel(*window, window.interaction, [&](Dialog &dialog) { emit dialog.request_change(change); });
    QVERIFY(probe(*window).link().udp_active());

    form(*window).actionDemo->trigger();
    QCOMPARE(window.interaction.messages.size(), 1);
    QCOMPARE(window.interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(window.interaction.messages[0].title, QStringLiteral("Fehler"));
    QCOMPARE(window.interaction.messages[0].text, text);
    QCOMPARE(debug_count(*window, debug_line), 1);
    QVERIFY(form(*window).actionDemo->isChecked());
    QCOMPARE(form(*window).label_demo->text(), QStringLiteral("* Demo Modus *"));
    QVERIFY(probe(*window).link().udp_active());
    QVERIFY(!probe(*window).demo_timer().isActive());

    form(*window).actionDemo->trigger();
    QVERIFY(!form(*window).actionDemo->isChecked());
    QCOMPARE(form(*window).label_demo->text(), QString());
    QVERIFY(probe(*window).link().udp_active());
    QCOMPARE(debug_count(*window, QStringLiteral("nicht möglich")), 0);  // the port is not bound twice
}

// A log that disappears while the demo loops is reported once, without
// holding up the timer, and the demo goes on once it is back.
void TestDemo::log_gone_while_looping_is_reported_once()
{
    write_log(entry(analog(100)));
    WindowFixture window(QStringLiteral("demo_rate = 10\n"));
    form(*window).actionDemo->trigger();
    QFile::remove(kReceiveLogName);
    QTRY_COMPARE(window.interaction.messages.size(), 1);
    const qsizetype reads = debug_count(*window, kDemoLine);
    QTRY_VERIFY(debug_count(*window, kDemoLine) > reads + 3);
    QCOMPARE(window.interaction.messages.size(), 1);
    QVERIFY(!window.interaction.messages[0].blocking);
    QCOMPARE(debug_count(*window, QStringLiteral("Fehler: Demo Modus kann nicht ausgeführt werden")), 1);

    write_log(entry(analog(300)));
    QTRY_COMPARE(form(*window).gpio_analog->value(), 300);
}

// In TCP mode the connection is closed for the demo and set up again after it.
void TestDemo::switching_off_reopens_the_configured_channel()
{
    write_log(cycle(100));
    QTcpServer device;
    QVERIFY(device.listen(kDeviceAddress, 0));
    WindowFixture window(QStringLiteral("tcp_port = %1\n").arg(device.serverPort()));
    ConnectionChange change;
    change.channel = ConnectionChannel::Tcp;
    change.device_ip = QStringLiteral("127.0.0.2");
    change.tcp_port = device.serverPort();
    change_channel(*window, window.interaction, [&](Dialog &dialog) { emit dialog.request_change(change); });
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingConnections(), 5000);
    const std::unique_ptr<QTcpSocket> first(device.nextPendingConnection());
    const QString setup = QStringLiteral("Daten Eingang über TCP\nVerbindungsaufbau...");
    QCOMPARE(debug_count(*window, setup), 1);

    form(*window).actionDemo->trigger();
    QVERIFY(!probe(*window).link().tcp_active());
    QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(form(*window).gpio_analog->value(), 100);

    form(*window).actionDemo->trigger();
    QVERIFY(probe(*window).link().tcp_active());
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingConnections(), 5000);
    QCOMPARE(debug_count(*window, setup), 2);
    QCOMPARE(form(*window).label_demo->text(), QString());
    QVERIFY(form(*window).label_demo->styleSheet().contains(QStringLiteral("red")));
}

void TestDemo::demo_and_logging_exclude_each_other_data()
{
    QTest::addColumn<bool>("demo_first");
    QTest::newRow("logging refused during the demo") << true;
    QTest::newRow("demo refused while logging") << false;
}

void TestDemo::demo_and_logging_exclude_each_other()
{
    QFETCH(bool, demo_first);
    write_log(cycle(100));
    WindowFixture window;
    QAction *first = demo_first ? form(*window).actionDemo : form(*window).actionSpeichern;
    QAction *second = demo_first ? form(*window).actionSpeichern : form(*window).actionDemo;
    first->trigger();
    QVERIFY(window.interaction.messages.isEmpty());
    second->trigger();
    QVERIFY(!second->isChecked());
    QVERIFY(first->isChecked());
    QCOMPARE(form(*window).label_demo->text().isEmpty(), !demo_first);
    // Logging shows a red dot.
    QCOMPARE(window->grab().toImage().pixelColor(QPoint(13, 31)) == QColor(Qt::red), !demo_first);
    QCOMPARE(window.interaction.messages.size(), 1);
    QCOMPARE(window.interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(window.interaction.messages[0].text,
             demo_first ? QStringLiteral("Demo Modus \nDaten können nicht gespeichert werden")
                        : QStringLiteral("Demo Modus kann nicht ausgeführt werden\nwährend Daten aufgezeichnet werden"));
}

namespace {

void copy_sample()
{
    QFile sample(QStringLiteral(RESOURCES_DIR "/Telvista_demo_log.txt"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    write_log(sample.readAll());
}

} // namespace

// The sample recorded from the simulator for showing the program: whole
// cycles that fill the display.
void TestDemo::recorded_sample_plays()
{
    copy_sample();
    QVERIFY(all_cycles(kReceiveLogName).size() > 20);
    WindowFixture window(QStringLiteral("demo_rate = 600000\n"));
    form(*window).actionDemo->trigger();
    for (int tick = 0; tick < 3; ++tick)
        run_out(probe(*window).demo_timer());
    QVERIFY(window.interaction.messages.isEmpty());
    QVERIFY(form(*window).label_state->text() != texts::kNoData);
    QVERIFY(form(*window).label_temp->text() != texts::kNoData);
    QVERIFY(form(*window).label_gps1->text() != texts::kNoData);
    QVERIFY(form(*window).label_up_down->text() != texts::kTrafficReset);
}

// A picture of the main window in demo mode, with its red label.
// "-demo" on the command line starts the demo as the menu would.
void TestDemo::demo_option_plays_at_start()
{
    write_log(cycle(100) + cycle(200));
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    FakeInteraction interaction;
    const auto window_made = make_main_window({QStringLiteral("-demo")}, &interaction);
    QMainWindow &window = *window_made;
    QTRY_VERIFY(form(window).actionDemo->isChecked());
    QCOMPARE(form(window).label_demo->text(), QStringLiteral("* Demo Modus *"));
    QCOMPARE(shown(window), QStringLiteral("100/1"));
    QVERIFY(interaction.messages.isEmpty());
}

void TestDemo::screenshot()
{
    const QString artifacts = qEnvironmentVariable("TELVISTA_ARTIFACTS");
    if (artifacts.isEmpty())
        QSKIP("TELVISTA_ARTIFACTS is not set");
    copy_sample();
    WindowFixture window(QStringLiteral("demo_rate = 600000\n"));
    window->show();
    form(*window).actionDemo->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(window.window.get()));
    QTest::qWait(200);
    const QImage picture = window->grab().toImage();
    const QLabel *label = form(*window).label_demo;
    const QRect area(label->mapTo(window.window.get(), QPoint(0, 0)), label->size());
    bool red = false;
    for (int y = area.top(); y <= area.bottom() && !red; ++y)
        for (int x = area.left(); x <= area.right() && !red; ++x) {
            const QColor colour = picture.pixelColor(x, y);
            red = colour.red() > 150 && colour.green() < 100 && colour.blue() < 100;
        }
    QVERIFY(red);
    QVERIFY(QDir().mkpath(artifacts));
    QVERIFY(picture.save(artifacts + QStringLiteral("/demo_mode.png")));
}

TELVISTA_TEST_MAIN(TestDemo)
#include "tst_demo.moc"
