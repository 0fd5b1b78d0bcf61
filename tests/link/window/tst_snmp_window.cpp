/*
 * Tests the window's SNMP polling: the button and action that switch it, a level read from a real
 * snmpd through snmpget, how device_ip from config.txt and from the connection dialog enters the
 * query's arguments, and that ticks start no query during demo playback. Most tests build a
 * WindowFixture from config lines and point snmp_process at a small script, written here or by
 * QueryProgram, whose query() gives the arguments the script got, each followed by '|'. Results
 * are read on label_rx, on the data file through w.df and in the debug pane.
 */
#include "link/receive_log.h"
#include "support/demo_log.h"
#include "support/query_program.h"
#include "support/window_fixture.h"
#include "harness/window_probe.h"
#include "ui_telvista.h"

#include <QProcess>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace {

// Counts occurrences in the whole debug text, not lines.
int debug_lines_with(QMainWindow &window, const QString &text)
{
    return probe(window).debug_text().toPlainText().count(text);
}

// A free UDP port on the device's loopback address.
quint16 free_port()
{
    // The socket closes on return, leaving the port free for snmpd; 0 means binding failed.
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        return 0;
    return socket.localPort();
}

// Returns false only when the file cannot be opened; executable gives the owner read, write and
// execute so the file can be started as a program.
bool write_file(const QString &path, const QByteArray &text, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    file.close();
    if (executable)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

} // namespace

class TestSnmpWindow : public QObject
{
    Q_OBJECT

private slots:
    void button_and_action_switch_polling();
    void level_from_the_agent_reaches_display_and_data_file();
    void device_address_change_recomposes_the_arguments();
    void device_address_with_options_is_not_passed_on_data();
    void device_address_with_options_is_not_passed_on();
    void demo_playback_takes_the_ticks();
};

// Both switches follow each other, with the captions of config.txt.
void TestSnmpWindow::button_and_action_switch_polling()
{
    // The first caption shows while polling is off, the second while it is on.
    WindowFixture w(QStringLiteral("polling_text_1 = Abfrage an\npolling_text_2 = Abfrage aus\n"));
    const Ui::Form &ui = form(*w);
    QCOMPARE(ui.ButtonPolling->text(), QStringLiteral("Abfrage an"));
    QVERIFY(!polling(*w).is_on());

    // A click on the button also checks the action, and each switch logs once.
    ui.ButtonPolling->click();
    QVERIFY(ui.actionPolling->isChecked());
    QCOMPARE(ui.ButtonPolling->text(), QStringLiteral("Abfrage aus"));
    QVERIFY(polling(*w).is_on());
    QCOMPARE(debug_lines_with(*w, QStringLiteral("start polling")), 1);

    ui.actionPolling->trigger();
    QVERIFY(!ui.actionPolling->isChecked());
    QCOMPARE(ui.ButtonPolling->text(), QStringLiteral("Abfrage an"));
    QVERIFY(!polling(*w).is_on());
    QCOMPARE(debug_lines_with(*w, QStringLiteral("stop polling")), 1);

    // The action turns polling on and the button turns it off again, so the two keep in step
    // whichever is used.
    ui.actionPolling->trigger();
    QCOMPARE(ui.ButtonPolling->text(), QStringLiteral("Abfrage aus"));
    ui.ButtonPolling->click();
    QVERIFY(!ui.actionPolling->isChecked());
    QVERIFY(!polling(*w).is_on());
}

// A real agent on 127.0.0.2 serves the status object; snmpget finds it
// there through a snmp.conf with the agent's port.
void TestSnmpWindow::level_from_the_agent_reaches_display_and_data_file()
{
    QTemporaryDir dir;
    const quint16 port = free_port();
    QVERIFY(port);
    // Answers snmpd's pass protocol: called with -g and an OID, it prints the OID, the type and
    // the value.
    QVERIFY(write_file(dir.filePath("status.sh"),
                       "#!/bin/sh\n"
                       "if [ \"$1\" = \"-g\" ]; then echo \"$2\"; echo string; echo 'RX level: -71 dBm, Status ok'; fi\n",
                       true));
    QVERIFY(write_file(dir.filePath("snmpd.conf"),
                       QStringLiteral("agentAddress udp:127.0.0.2:%1\n"
                                      "rocommunity QUERYX 127.0.0.0/8\n"
                                      "pass .1.3.6.1.4.1.39514.3.1.2 %2\n")
                           .arg(port)
                           .arg(dir.filePath("status.sh"))
                           .toLocal8Bit()));
    QVERIFY(write_file(dir.filePath("snmp.conf"), QStringLiteral("defaultPort %1\n").arg(port).toLatin1()));
    // snmpget finds the snmp.conf above through SNMPCONFPATH, and SNMP_PERSISTENT_DIR keeps the
    // tools' stored state inside the temporary folder.
    qputenv("SNMPCONFPATH", QFile::encodeName(dir.path()));
    qputenv("SNMP_PERSISTENT_DIR", QFile::encodeName(dir.filePath("persist")));

    QProcess agent;
    agent.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps snmpd in the foreground so QProcess can stop it, -Lo logs to standard output, and
    // -C with -c uses only the file written above.
    agent.start(QStringLiteral("/usr/sbin/snmpd"),
                {"-f", "-Lo", "-C", "-r", "-c", dir.filePath("snmpd.conf")});
    QVERIFY2(agent.waitForStarted(), qPrintable(agent.errorString()));

    // -t 1 -r 0 give snmpget a one-second timeout with no retry, so failed queries end quickly
    // once the agent is gone.
    WindowFixture w(QStringLiteral("polling_rate = 200\narguments1 = -v 2c -c QUERYX -t 1 -r 0\n"));
    form(*w).ButtonPolling->click();
    QTRY_COMPARE_WITH_TIMEOUT(form(*w).label_rx->text(), QStringLiteral("-71 dBm"), 10000);
    // The label keeps number and unit, the data file's signal line only the number.
    QCOMPARE(w.df(DfLine::signal), QStringLiteral("-71"));
    QCOMPARE(debug_lines_with(*w, QStringLiteral("Datenabfrage")), 0);

    // The agent goes: one line in the debug window, polling goes on.
    agent.terminate();
    QVERIFY(agent.waitForFinished());
    QTRY_COMPARE_WITH_TIMEOUT(debug_lines_with(*w, QStringLiteral("Datenabfrage")), 1, 10000);
    // On failure the whole debug text is printed.
    QVERIFY2(debug_lines_with(*w, QStringLiteral("snmpget endete mit Status")) == 1,
             qPrintable(probe(*w).debug_text().toPlainText()));
    QTest::qWait(2500);  // more failed queries
    QCOMPARE(debug_lines_with(*w, QStringLiteral("Datenabfrage")), 1);
    QVERIFY(polling(*w).is_on());
    form(*w).ButtonPolling->click();
    // Waits for the running snmpget to end before the variables are removed and the folder
    // deleted.
    QTRY_VERIFY_WITH_TIMEOUT(!polling(*w).query_running(), 5000);
    qunsetenv("SNMPCONFPATH");
    qunsetenv("SNMP_PERSISTENT_DIR");
}

void TestSnmpWindow::device_address_change_recomposes_the_arguments()
{
    QueryProgram query;
    QVERIFY(query.write());
    WindowFixture w(QStringLiteral("arguments1 = -v 2c -c QUERYX\narguments2 = 1.3.6.1\nsnmp_process = %1\n")
                        .arg(query.path()));
    QCOMPARE(query.query(*w), QByteArray("-v|2c|-c|QUERYX|127.0.0.2|1.3.6.1|"));
    ConnectionChange change;
    // By reference, so each reassignment of change below is what the dialog emits.
    const auto request = [&](Dialog &dialog) { emit dialog.request_change(change); };
    change.channel = ConnectionChannel::Udp;
    change.device_ip = QStringLiteral("127.0.0.3");
    change.udp_host = QStringLiteral("127.0.0.1");
    change_channel(*w, w.interaction, request);
    QCOMPARE(query.query(*w), QByteArray("-v|2c|-c|QUERYX|127.0.0.3|1.3.6.1|"));
    // A fresh change with only device_ip set still replaces the address rather than adding one.
    change = ConnectionChange();
    change.device_ip = QStringLiteral("127.0.0.4");
    change_channel(*w, w.interaction, request);
    QCOMPARE(query.query(*w), QByteArray("-v|2c|-c|QUERYX|127.0.0.4|1.3.6.1|"));
    change.device_ip = QStringLiteral("127.0.0.2");
    change_channel(*w, w.interaction, request);
    QCOMPARE(query.query(*w), QByteArray("-v|2c|-c|QUERYX|127.0.0.2|1.3.6.1|"));
}

// An address in config.txt that carries options of its own is not taken: the
// query goes to the address before it, and the debug window names the value.
void TestSnmpWindow::device_address_with_options_is_not_passed_on_data()
{
    QTest::addColumn<QString>("device_ip");
    // Each value is an address followed by options; -Lf would make snmpget write a file.
    QTest::newRow("IPv4 and options") << QStringLiteral("127.0.0.2 -Ln -d");
    QTest::newRow("scope id and options") << QStringLiteral("::ffff:127.0.0.2%lo -Lf written-by-snmpget.txt");
}

void TestSnmpWindow::device_address_with_options_is_not_passed_on()
{
    QFETCH(QString, device_ip);
    QueryProgram query;
    QVERIFY(query.write());
    WindowFixture w(QStringLiteral("device_ip = ") + device_ip + QStringLiteral("\nsnmp_process = ") + query.path() +
                    QStringLiteral("\narguments1 = -v 2c\narguments2 = 1.3.6.1\n"));
    QCOMPARE(debug_lines_with(*w, QLatin1Char('"') + device_ip + QStringLiteral("\" bei device_ip")), 1);
    QCOMPARE(query.query(*w), QByteArray("-v|2c|127.0.0.2|1.3.6.1|"));
    // The query still runs and its answer reaches the display.
    QTRY_COMPARE(form(*w).label_rx->text(), QStringLiteral("-66 dBm"));
}

// While a recorded log plays, a tick starts no query; afterwards it does.
void TestSnmpWindow::demo_playback_takes_the_ticks()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("query.sh"));
    // A query program that always answers -66 dBm, unlike the demo's level.
    QVERIFY(write_file(program, "#!/bin/sh\necho 'RX level: -66 dBm'\n", true));
    QFile log(kReceiveLogName);
    QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    log.write(demo_log::cycle(100));
    log.close();
    WindowFixture w(QStringLiteral("demo_rate = 600000\nsnmp_process = ") + program + QLatin1Char('\n'));
    form(*w).actionDemo->trigger();
    // Starting the demo plays the log's first values at once.
    QCOMPARE(form(*w).gpio_analog->value(), 100);
    emit polling(*w).tick();
    QVERIFY(!polling(*w).query_running());
    // Long enough for a started query to have answered.
    QTest::qWait(200);
    QCOMPARE(w.df(DfLine::signal), QStringLiteral("-71"));  // the demo's level, not the query's
    form(*w).actionDemo->trigger();
    // Stopping the demo clears its label, and the next tick queries again.
    QVERIFY(form(*w).label_demo->text().isEmpty());
    emit polling(*w).tick();
    QTRY_COMPARE(form(*w).label_rx->text(), QStringLiteral("-66 dBm"));
}

TELVISTA_TEST_MAIN(TestSnmpWindow)
#include "tst_snmp_window.moc"
