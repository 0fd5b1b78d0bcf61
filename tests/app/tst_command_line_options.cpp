/*
 * Tests the command-line parsing without a window: `apply_command_line` writes recognised options
 * into a `ConfigValues`, and `info_option_text` returns the `--help` or `--version` text, or an
 * empty string when neither is given. Each options row starts from a default-built `ConfigValues`,
 * so a refused or unknown value shows up as the untouched default. `port_numbers` also passes a
 * list for messages and checks that only out-of-range numbers add one. The info rows check which
 * info option wins and that the version text is exact.
 */
#include "app/command_line.h"
#include "files/config_values.h"

#include <QtTest>

// The options of the command line and the info options, without a window.
class TestCommandLineOptions : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void port_numbers_data();
    void port_numbers();
    void no_arguments_change_nothing();
    void info_options_data();
    void info_options();
    void help_names_every_option();
};

void TestCommandLineOptions::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    const QString program = QStringLiteral("/usr/bin/telvista");
    QTest::newRow("-di tcp") << QStringList{program, "-di", "tcp"} << "data_input" << "tcp";
    // The value is matched case-sensitively: "TCP" is not accepted, so data_input keeps its
    // default "udp".
    QTest::newRow("-di other value ignored") << QStringList{program, "-di", "TCP"} << "data_input" << "udp";
    // An option with nothing after it is skipped rather than read past the end of the list.
    QTest::newRow("-di as last element ignored") << QStringList{program, "-di"} << "data_input" << "udp";
    // The "serial" field joins data_input, serial_port and baud_rate with spaces, so this row
    // checks all three values at once.
    QTest::newRow("serial with port and rate")
        << QStringList{program, "-di", "serial", "-sport", "COM3", "-baud", "9600"} << "serial" << "serial COM3 9600";
    QTest::newRow("-sport takes a device path") << QStringList{program, "-sport", "/dev/pts/7"} << "serial_port"
                                                << "/dev/pts/7";
    QTest::newRow("-uport number") << QStringList{program, "-uport", "4000"} << "udp_port" << "4000";
    // Only a whole number is taken: "12ab" leaves udp_port at its default of 13179.
    QTest::newRow("-uport 12ab ignored") << QStringList{program, "-uport", "12ab"} << "udp_port" << "13179";
    QTest::newRow("-tport number") << QStringList{program, "-tport", "4100"} << "tcp_port" << "4100";
    QTest::newRow("-uip loopback") << QStringList{program, "-uip", "127.0.0.1"} << "udp_ip" << "127.0.0.1";
    // An octet above 255 makes the address invalid, so udp_ip keeps its default.
    QTest::newRow("-uip invalid ignored") << QStringList{program, "-uip", "999.1.1.1"} << "udp_ip" << "192.168.1.1";
    QTest::newRow("-devip host name") << QStringList{program, "-devip", "vantabox.local"} << "device_ip"
                                       << "vantabox.local";
    QTest::newRow("-devip scoped IPv6") << QStringList{program, "-devip", "fe80::1%lo"} << "device_ip"
                                        << "fe80::1%lo";
    // A value holding a scope id followed by spaces and more option text is refused as a whole, so
    // device_ip keeps its default of 192.168.1.3.
    QTest::newRow("-devip scope id with options ignored")
        << QStringList{program, "-devip", "::ffff:127.0.0.2%lo -Lf written-by-snmpget.txt"} << "device_ip"
        << "192.168.1.3";
    // A device address that starts with a dash is refused rather than stored.
    QTest::newRow("-devip option ignored") << QStringList{program, "-devip", "-Lf"} << "device_ip" << "192.168.1.3";
    QTest::newRow("-uip scope id with options ignored")
        << QStringList{program, "-uip", "::1%lo -x"} << "udp_ip" << "192.168.1.1";
    QTest::newRow("-devip invalid ignored") << QStringList{program, "-devip", "999.1.1.1"} << "device_ip"
                                            << "192.168.1.3";
    QTest::newRow("-snmp path") << QStringList{program, "-snmp", "/opt/snmpget"} << "snmp_process" << "/opt/snmpget";
    // Each occurrence overwrites the field, so the later "2" is what remains.
    QTest::newRow("repeated option takes the last value")
        << QStringList{program, "-tport", "1", "-tport", "2"} << "tcp_port" << "2";
    // "-uport" is the value of "-di" (ignored there) and an option itself.
    QTest::newRow("value equal to an option name")
        << QStringList{program, "-di", "-uport", "4500"} << "udp_port" << "4500";
    // -sport accepts "-baud" as its device. "-baud" is still read as an option with 115200, so the
    // joined field is "udp -baud 115200".
    QTest::newRow("option name as value of -sport")
        << QStringList{program, "-sport", "-baud", "115200"} << "serial" << "udp -baud 115200";
    // Option names are compared exactly, so "-DI" is unknown and data_input stays "udp".
    QTest::newRow("options are case-sensitive") << QStringList{program, "-DI", "tcp"} << "data_input" << "udp";
}

void TestCommandLineOptions::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    ConfigValues values;
    apply_command_line(args, values);
    // Maps each field name to its text, so one test body serves every row. Ports are turned into
    // decimal text to match the expected column.
    const QHash<QString, QString> read = {
        {"data_input", values.data_input},
        {"serial", values.data_input + " " + values.serial_port + " " + values.baud_rate},
        {"serial_port", values.serial_port},
        {"udp_port", QString::number(values.udp_port)},
        {"tcp_port", QString::number(values.tcp_port)},
        {"udp_ip", values.udp_ip},
        {"device_ip", values.device_ip},
        {"snmp_process", values.snmp_process},
    };
    // `QHash::value` gives an empty string for a field name that is not in the table. Such a row
    // could only pass with an empty expected value.
    QCOMPARE(read.value(field), expected);
}

// Numbers outside 1 to 65535 would wrap when the socket takes them as 16 bits:
// the port stays, and the refused value is named. Text that is no number is
// ignored without a word.
void TestCommandLineOptions::port_numbers_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("named");

    // Every case is added twice, once per port option. The row name is the option as Latin-1 bytes
    // plus the value, which keeps the names unique.
    for (const QString option : {QStringLiteral("-uport"), QStringLiteral("-tport")}) {
        const QByteArray o = option.toLatin1();
        QTest::newRow(o + " 1") << option << "1" << 1 << false;
        QTest::newRow(o + " 65535") << option << "65535" << 65535 << false;
        // 4000 is the value `port_numbers` presets, so a refused number must leave it in place.
        // `named` set to true asks for exactly one message.
        QTest::newRow(o + " 0") << option << "0" << 4000 << true;
        QTest::newRow(o + " 65536") << option << "65536" << 4000 << true;
        QTest::newRow(o + " 88715") << option << "88715" << 4000 << true;
        QTest::newRow(o + " -1") << option << "-1" << 4000 << true;
        // Text that is not a number changes nothing and adds no message, unlike the out-of-range
        // numbers above.
        QTest::newRow(o + " abc") << option << "abc" << 4000 << false;
    }
}

void TestCommandLineOptions::port_numbers()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(int, port);
    QFETCH(bool, named);

    ConfigValues values;
    // Presetting both ports to 4000 separates "kept the old value" from "fell back to the
    // `ConfigValues` default".
    values.udp_port = 4000;  // as config.txt left it
    values.tcp_port = 4000;
    QStringList rejected;
    // The third argument collects one message for each refused port value.
    apply_command_line({QStringLiteral("telvista"), option, value}, values, &rejected);
    QCOMPARE(option == QLatin1String("-uport") ? values.udp_port : values.tcp_port, port);
    // The other port must still be 4000, so an option never writes into the wrong field.
    QCOMPARE(option == QLatin1String("-uport") ? values.tcp_port : values.udp_port, 4000);
    QCOMPARE(rejected.size(), named ? 1 : 0);
    if (named) {
        // The message must contain the option, the value in double quotes, and the port that was
        // kept (4000).
        QVERIFY2(rejected[0].contains(option) && rejected[0].contains(QLatin1Char('"') + value + QLatin1Char('"'))
                     && rejected[0].contains(QStringLiteral("4000")),
                 qPrintable(rejected[0]));
    }
}

void TestCommandLineOptions::no_arguments_change_nothing()
{
    ConfigValues values;
    // Even the program path is missing here. The list is empty, and parsing must leave every value
    // as built.
    apply_command_line({}, values);
    const ConfigValues defaults;
    QCOMPARE(values.data_input, defaults.data_input);
    QCOMPARE(values.snmp_arguments, defaults.snmp_arguments);
}

// "--help" and "--version" are looked for behind the program path, like the
// other options anywhere in the list; the first one wins.
void TestCommandLineOptions::info_options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("starts_with");

    const QString program = QStringLiteral("/usr/bin/telvista");
    QTest::newRow("none") << QStringList{program, "-di", "tcp"} << QString();
    QTest::newRow("empty list") << QStringList{} << QString();
    // The first element is always taken as the program path, so a lone "--help" in that slot is
    // not an info option.
    QTest::newRow("program path alone") << QStringList{"--help"} << QString();
    // Version rows are compared in full at the end of `info_options`, so the text must be exactly
    // this line and its newline.
    QTest::newRow("--version") << QStringList{program, "--version"} << "telvista 2.6.0\n";
    QTest::newRow("--help behind options") << QStringList{program, "-di", "tcp", "--help"} << "Aufruf: telvista";
    // "--version" comes first, so its text is returned and the later "--help" is ignored.
    QTest::newRow("first one wins") << QStringList{program, "--version", "--help"} << "telvista 2.6.0\n";
    // Info options need two dashes: "-help" and "-version" give no text.
    QTest::newRow("single dash is no option") << QStringList{program, "-help", "-version"} << QString();
    QTest::newRow("case-sensitive") << QStringList{program, "--HELP"} << QString();
}

void TestCommandLineOptions::info_options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, starts_with);
    const QString text = info_option_text(args);
    // An empty `starts_with` means the row expects no info option at all, so the returned text
    // must be empty.
    if (starts_with.isEmpty())
        QVERIFY2(text.isEmpty(), qPrintable(text));
    else
        QVERIFY2(text.startsWith(starts_with), qPrintable(text));
    // Version text is checked exactly, while help text is checked only by its opening.
    if (starts_with.startsWith(QLatin1String("telvista ")))
        QCOMPARE(text, starts_with);
}

void TestCommandLineOptions::help_names_every_option()
{
    const QString help = info_option_text({QStringLiteral("telvista"), QStringLiteral("--help")});
    // Each option must appear after two spaces and be followed by a space, as an indented entry of
    // the help list, not just anywhere in the text.
    for (const char *option : {"-di ", "-uip ", "-uport ", "-devip ", "-tport ", "-sport ", "-baud ", "-snmp ", "-demo ",
                               "--help ", "--version "})
        QVERIFY2(help.contains(QLatin1String("  ") + QLatin1String(option)), option);
    QVERIFY(help.contains(QStringLiteral("Eingangskanal")));
}

QTEST_APPLESS_MAIN(TestCommandLineOptions)
#include "tst_command_line_options.moc"
