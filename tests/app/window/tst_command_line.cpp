/*
 * Builds the main window with `make_main_window` after writing a loopback config.txt, then looks
 * inside it through `probe`. The tests show the command line is applied after the file: -devip
 * reaches the config, the query and the title. Refused port values, from the file or the command
 * line, are named in the debug window instead of a message box.
 */
#include "app/window/main_window.h"
#include "support/fake_interaction.h"
#include "support/query_program.h"
#include "harness/window_probe.h"
#include "support/test_env.h"

#include <QTextEdit>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void devip_recomposes_query_and_title();
    void refused_ports_are_named_in_the_debug_window();
};

// The window applies the options after config.txt, so they override the file.
void TestCommandLine::devip_recomposes_query_and_title()
{
    test_env::clear_settings();
    QueryProgram query;
    // Writes a program that records the arguments it is called with. The config names it as
    // snmp_process.
    QVERIFY(query.write());
    // data_input none keeps the window from opening a data channel during the test.
    test_env::write_loopback_config(QStringLiteral("arguments1 = -v 1\narguments2 = 1.3.6\ndata_input = none\n"
                                                   "snmp_process = %1\n").arg(query.path()));
    FakeInteraction interaction;
    const auto window_made = make_main_window({QStringLiteral("telvista"), QStringLiteral("-devip"), QStringLiteral("127.0.0.9")}, &interaction);
    QMainWindow &window = *window_made;
    QCOMPARE(probe(window).link().config().device_ip, QStringLiteral("127.0.0.9"));
    // The arguments come out joined by '|': the words of arguments1, then the device address from
    // -devip, then arguments2.
    QCOMPARE(query.query(window), QByteArray("-v|1|127.0.0.9|1.3.6|"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Telvista 127.0.0.9"));
    QVERIFY(interaction.messages.isEmpty());
}

void TestCommandLine::refused_ports_are_named_in_the_debug_window()
{
    test_env::clear_settings();
    // tcp_port 70000 in the file is out of range, so it is refused just like the value given on
    // the command line.
    test_env::write_loopback_config(QStringLiteral("data_input = none\nudp_port = 4000\ntcp_port = 70000\n"));
    FakeInteraction interaction;
    const auto window_made = make_main_window({QStringLiteral("telvista"), QStringLiteral("-uport"), QStringLiteral("88715")}, &interaction);
    QMainWindow &window = *window_made;
    // The refused -uport value leaves the file's 4000.
    QCOMPARE(probe(window).link().config().udp_port, 4000);
    // The refused file value drops tcp_port to the `ConfigValues` default of 13179.
    QCOMPARE(probe(window).link().config().tcp_port, 13179);
    const QString debug = probe(window).debug_text().toPlainText();
    // The message names the source of each refused value: the option for the command line, the key
    // for the file.
    QVERIFY2(debug.contains(QStringLiteral("\"88715\" bei -uport")), qPrintable(debug));
    QVERIFY2(debug.contains(QStringLiteral("\"70000\" bei tcp_port")), qPrintable(debug));
    QVERIFY(interaction.messages.isEmpty());
}

TELVISTA_TEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
