/*
 * Tests the Telvista config reader by passing text through an in-memory buffer.
 * find_config_section picks out the section text, is_config_section says whether a valid section
 * was found, and parse_config fills a ConfigValues. Fields keep their defaults for any key that is
 * not read. Table-driven rows check how the section is found, how each kind of value is read,
 * which ports and device addresses are refused and what is logged for them, and how snmp_arguments
 * is built from arguments1, device_ip and arguments2.
 */
#include "files/config_file.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Runs the reader's three steps in order. When no valid section is found, values stays
// default-constructed, which is why the failing rows in section_is_found expect 13179 for
// tcp_port. The rejected list is passed through so tests can collect the lines logged for refused
// values.
ConfigValues parse(const QString &file_text, QStringList *rejected = nullptr)
{
    QByteArray bytes = file_text.toLatin1();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    ConfigValues values;
    const QString section = find_config_section(buffer);
    if (is_config_section(section))
        parse_config(section, values, rejected);
    return values;
}

// Wraps the text in the exact header and closing lines. Each line must end in "\n" itself:
// section("a") gives "...Telvista]\na[End]\n", where the closing line would no longer stand alone.
QString section(const QString &lines)
{
    return QStringLiteral("[Configuration for Telvista]\n") + lines + QStringLiteral("[End]\n");
}

} // namespace

class TestConfigFile : public QObject
{
    Q_OBJECT

private slots:
    void section_is_found_data();
    void section_is_found();
    void values_are_read_data();
    void values_are_read();
    void text_1_only_from_its_own_line();
    void value_naming_a_later_key_sets_it_too();
    void comment_cut_applies_to_equal_lines();
    void port_numbers_data();
    void port_numbers();
    void device_addresses_data();
    void device_addresses();
    void many_comment_lines();
    void last_line_of_a_key_wins();
    void snmp_arguments_after_parse();
    void defaults_without_a_file();
};

// Each row holds the whole file text, whether a section should be found, and the tcp_port read
// back; 13179 is what ConfigValues holds when nothing is parsed.
void TestConfigFile::section_is_found_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("tcp_port");

    QTest::newRow("plain") << section("tcp_port = 4000\n") << true << 4000;
    // Only the section's own tcp_port line counts; lines before it, another bracketed header, and
    // lines after "[End]" are not read.
    QTest::newRow("lines before and after are ignored")
        << QStringLiteral("tcp_port = 1\n[Other]\n") + section("tcp_port = 4000\n") + QStringLiteral("tcp_port = 2\n")
        << true << 4000;
    QTest::newRow("text behind the header") << QStringLiteral("[Configuration for Telvista] v2\ntcp_port = 4000\n[End]\n")
                                            << true << 4000;
    // Without "[End]" the section is invalid, so nothing is parsed even though the header matches.
    QTest::newRow("no closing line") << QStringLiteral("[Configuration for Telvista]\ntcp_port = 4000\n") << false
                                     << 13179;
    QTest::newRow("no header") << QStringLiteral("tcp_port = 4000\n[End]\n") << false << 13179;
    // The header match is case-sensitive.
    QTest::newRow("header in lower case") << QStringLiteral("[configuration for telvista]\ntcp_port = 4000\n[End]\n")
                                          << false << 13179;
    QTest::newRow("empty file") << QString() << false << 13179;
    // A repeated header starts the section anew, so tcp_port = 1 is dropped and 2 is read.
    QTest::newRow("second header closes the first section")
        << QStringLiteral("[Configuration for Telvista]\ntcp_port = 1\n[Configuration for Telvista]\ntcp_port = 2\n[End]\n")
        << true << 2;
}

// The section check runs on its own buffer because parse does not report whether a section was
// valid.
void TestConfigFile::section_is_found()
{
    QFETCH(QString, file);
    QFETCH(bool, valid);
    QFETCH(int, tcp_port);

    QByteArray bytes = file.toLatin1();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QCOMPARE(is_config_section(find_config_section(buffer)), valid);
    QCOMPARE(parse(file).tcp_port, tcp_port);
}

// Each row is one line placed in a section. The key names the ConfigValues field to read back, and
// expected is that field as text, with numbers converted by QString::number.
void TestConfigFile::values_are_read_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << "data_input = tcp" << "data_input" << "tcp";
    QTest::newRow("no blanks around =") << "data_input=serial" << "data_input" << "serial";
    // Text from # onward is cut and the blanks before it are dropped, leaving 127.0.0.5.
    QTest::newRow("comment") << "udp_ip = 127.0.0.5 # Labor" << "udp_ip" << "127.0.0.5";
    // A line holding only "#" must not affect the line after it.
    QTest::newRow("comment after a line holding only #") << "#\nudp_ip = 127.0.0.1   # Labor" << "udp_ip"
                                                         << "127.0.0.1";
    // Runs of blanks inside a text value shrink to one and the ends are trimmed: "   Daten   holen
    // " becomes "Daten holen".
    QTest::newRow("blank runs inside a value") << "polling_text_1 =   Daten   holen   " << "polling_text_1"
                                               << "Daten holen";
    QTest::newRow("int") << "tcp_port = 4000" << "tcp_port" << "4000";
    // A numeric field whose text does not convert becomes 0.
    QTest::newRow("int that is no number") << "polling_rate = abc" << "polling_rate" << "0";
    // A line without "=" serves as both key and value. demo_rate gets the text "demo_rate", which
    // as a number is 0, while the text field bubble gets "bubble" after trimming.
    QTest::newRow("bare key is its own value") << "demo_rate" << "demo_rate" << "0";
    QTest::newRow("bare text key keeps the whole line") << "  bubble  " << "bubble" << "bubble";
    QTest::newRow("negative int") << "bar_1_2 = -95" << "bar_1_2" << "-95";
    QTest::newRow("real") << "ac_voltage = 11.75" << "ac_voltage" << "11.75";
    QTest::newRow("real that is no number") << "ac_voltage = x" << "ac_voltage" << "0";
    // The trailing "\r" does not stay in the value.
    QTest::newRow("CR LF line end") << "serial_port = /dev/ttyUSB0\r" << "serial_port" << "/dev/ttyUSB0";
    // Only the first "=" splits key from value; later ones stay in the value.
    QTest::newRow("value with a second =") << "arguments1 = -v 2c -c a=b" << "arguments1" << "-v 2c -c a=b";
    QTest::newRow("indented key") << "   logsize = 500" << "logsize" << "500";
}

void TestConfigFile::values_are_read()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // The blank lines around the tested line check that empty lines are skipped.
    const ConfigValues values = parse(section(QStringLiteral("\n\n") + line + QStringLiteral("\n\n")));
    // Maps each key to its field as text; a key missing from this map would read back as an empty
    // string through value().
    const QHash<QString, QString> read = {
        {"data_input", values.data_input},
        {"udp_ip", values.udp_ip},
        {"polling_text_1", values.polling_text_1},
        {"tcp_port", QString::number(values.tcp_port)},
        {"polling_rate", QString::number(values.polling_rate)},
        {"demo_rate", QString::number(values.demo_rate)},
        {"bubble", values.bubble},
        {"bar_1_2", QString::number(values.bar_1_2)},
        {"ac_voltage", QString::number(values.ac_voltage)},
        {"serial_port", values.serial_port},
        {"arguments1", values.arguments1},
        {"logsize", QString::number(values.logsize)},
    };
    QCOMPARE(read.value(key), expected);
}

void TestConfigFile::text_1_only_from_its_own_line()
{
    // polling_text_1 ends in "text_1" but must not set text_1, which keeps its default.
    const ConfigValues values = parse(section("polling_text_1 = Schnelle Datenabfrage\n"));
    QCOMPARE(values.polling_text_1, QStringLiteral("Schnelle Datenabfrage"));
    QCOMPARE(values.text_1, QStringLiteral("DIgn"));
}

// Once a key has matched, the later keys look at its value only; a value that
// names a later key sets that one as well.
void TestConfigFile::value_naming_a_later_key_sets_it_too()
{
    const ConfigValues values = parse(section("snmp_process = text_1\n"));
    QCOMPARE(values.snmp_process, QStringLiteral("text_1"));
    QCOMPARE(values.text_1, QStringLiteral("text_1"));
}

void TestConfigFile::comment_cut_applies_to_equal_lines()
{
    // Two equal lines and a third line each have their own comment cut, so the ports read as 4000
    // and 5 rather than 0 from unconvertible text.
    const ConfigValues values = parse(section("udp_port = 4000 # alt\nudp_port = 4000 # alt\ntcp_port = 5 # x\n"));
    QCOMPARE(values.udp_port, 4000);
    QCOMPARE(values.tcp_port, 5);
}

// A port outside 1 to 65535 would wrap when the socket takes it as 16 bits;
// the value before stays, and the rejected text is named for the debug window.
void TestConfigFile::port_numbers_data()
{
    // Rows give the section lines, the udp_port and tcp_port expected afterwards, and the quoted
    // text expected in the single logged line.
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("udp_port");
    QTest::addColumn<int>("tcp_port");
    QTest::addColumn<QString>("rejected");  // the value named, empty: none

    QTest::newRow("lowest") << "udp_port = 1\ntcp_port = 1\n" << 1 << 1 << QString();
    QTest::newRow("highest") << "udp_port = 65535\ntcp_port = 65535\n" << 65535 << 65535 << QString();
    // 0 and 65536 lie just outside the range; both leave the default 13179.
    QTest::newRow("0") << "udp_port = 0\n" << 13179 << 13179 << "\"0\"";
    QTest::newRow("65536") << "tcp_port = 65536\n" << 13179 << 13179 << "\"65536\"";
    // 88715 - 65536 = 23179, the value a 16-bit cast would give; the value is refused instead.
    QTest::newRow("88715 does not wrap to 23179") << "udp_port = 88715\n" << 13179 << 13179 << "\"88715\"";
    QTest::newRow("-1") << "tcp_port = -1\n" << 13179 << 13179 << "\"-1\"";
    // Text that reads as 0 is refused as a port, and the logged line quotes the original text, not
    // 0.
    QTest::newRow("abc is 0, no port") << "udp_port = abc\n" << 13179 << 13179 << "\"abc\"";
    QTest::newRow("bare key is 0, no port") << "tcp_port\n" << 13179 << 13179 << "\"tcp_port\"";
    // The first line sets 4000; the second is refused, so 4000 stays. Only one line is logged, and
    // the cut comment is not inside the quotes.
    QTest::newRow("earlier line of the key stays")
        << "udp_port = 4000\nudp_port = 88715 # Tippfehler\n" << 4000 << 13179 << "\"88715\"";
}

void TestConfigFile::port_numbers()
{
    QFETCH(QString, lines);
    QFETCH(int, udp_port);
    QFETCH(int, tcp_port);
    QFETCH(QString, rejected);

    QStringList debug_lines;
    const ConfigValues values = parse(section(lines), &debug_lines);
    QCOMPARE(values.udp_port, udp_port);
    QCOMPARE(values.tcp_port, tcp_port);
    // An empty rejected column means nothing may be logged; otherwise exactly one line, holding
    // the quoted value and a key ending in "_port".
    if (rejected.isEmpty()) {
        QVERIFY(debug_lines.isEmpty());
    } else {
        QCOMPARE(debug_lines.size(), 1);
        QVERIFY2(debug_lines[0].contains(rejected), qPrintable(debug_lines[0]));
        QVERIFY(debug_lines[0].contains(QStringLiteral("_port")));
    }
}

// The device address goes into the query program's arguments between other
// options: only an address or a host name is taken, so that nothing in it
// can be read as an option or split into further arguments.
void TestConfigFile::device_addresses_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("device_ip");
    QTest::addColumn<QString>("rejected");  // the value named, empty: none

    QTest::newRow("IPv4") << "device_ip = 127.0.0.2\n" << "127.0.0.2" << QString();
    QTest::newRow("host name") << "device_ip = vantabox.local\n" << "vantabox.local" << QString();
    QTest::newRow("IPv6") << "device_ip = ::1\n" << "::1" << QString();
    // A scope id after % may hold letters, digits, dots, underscores and hyphens.
    QTest::newRow("IPv6 with a scope id") << "device_ip = fe80::1%eth0.2_a-b\n" << "fe80::1%eth0.2_a-b" << QString();
    QTest::newRow("scope id with further options")
        << "device_ip = ::ffff:127.0.0.2%lo -Lf written-by-snmpget.txt\n" << "192.168.1.3"
        << "\"::ffff:127.0.0.2%lo -Lf written-by-snmpget.txt\"";
    QTest::newRow("scope id with a slash") << "device_ip = fe80::1%lo/x\n" << "192.168.1.3" << "\"fe80::1%lo/x\"";
    // The tab shows up as a single blank in the quoted text, because blank runs collapse before
    // the check.
    QTest::newRow("scope id with a tab") << "device_ip = fe80::1%lo\t-d\n" << "192.168.1.3" << "\"fe80::1%lo -d\"";
    QTest::newRow("empty scope id") << "device_ip = fe80::1%\n" << "192.168.1.3" << "\"fe80::1%\"";
    QTest::newRow("control character") << "device_ip = ::1\x01\n" << "192.168.1.3" << "\"::1\x01\"";
    QTest::newRow("an option") << "device_ip = -Oq\n" << "192.168.1.3" << "\"-Oq\"";
    QTest::newRow("address with further options")
        << "device_ip = 127.0.0.2 -Ln -d\n" << "192.168.1.3" << "\"127.0.0.2 -Ln -d\"";
    // An empty value is refused as well and logged as "".
    QTest::newRow("empty") << "device_ip =\n" << "192.168.1.3" << "\"\"";
    QTest::newRow("shell text") << "device_ip = $(reboot)\n" << "192.168.1.3" << "\"$(reboot)\"";
    QTest::newRow("earlier line of the key stays")
        << "device_ip = 127.0.0.2\ndevice_ip = --help\n" << "127.0.0.2" << "\"--help\"";
}

void TestConfigFile::device_addresses()
{
    QFETCH(QString, lines);
    QFETCH(QString, device_ip);
    QFETCH(QString, rejected);

    QStringList debug_lines;
    const ConfigValues values = parse(section(lines), &debug_lines);
    // snmp_arguments must be built from the device_ip that was kept, so a refused address never
    // reaches it.
    QCOMPARE(values.device_ip, device_ip);
    QCOMPARE(values.snmp_arguments, values.arguments1 + QLatin1Char(' ') + device_ip + QLatin1Char(' ') +
                                        values.arguments2);
    if (rejected.isEmpty()) {
        QVERIFY(debug_lines.isEmpty());
    } else {
        QCOMPARE(debug_lines.size(), 1);
        QVERIFY2(debug_lines[0].contains(rejected), qPrintable(debug_lines[0]));
        QVERIFY(debug_lines[0].contains(QStringLiteral("device_ip")));
    }
}

// Every comment is cut from its own line; a long file of comments is read
// line by line like a short one.
void TestConfigFile::many_comment_lines()
{
    QString lines;
    // Each comment line holds "tcp_port = 1", and none of them may set the key; the real line at
    // the end also has its comment cut, so 4000 is read.
    for (int i = 0; i < 20000; ++i)
        lines += QStringLiteral("# Kommentar %1 tcp_port = 1\n").arg(i);
    lines += QStringLiteral("tcp_port = 4000 # Kommentar 3 tcp_port = 1\n");
    const ConfigValues values = parse(section(lines));
    QCOMPARE(values.tcp_port, 4000);
    // udp_port is never named outside comments, so it keeps 13179.
    QCOMPARE(values.udp_port, 13179);
}

void TestConfigFile::last_line_of_a_key_wins()
{
    // A later valid line of the same key replaces the earlier one, unlike a refused port, which
    // keeps the earlier value.
    const ConfigValues values = parse(section("udp_port = 4000\nudp_port = 4001\n"));
    QCOMPARE(values.udp_port, 4001);
}

void TestConfigFile::snmp_arguments_after_parse()
{
    // A default ConfigValues supplies the expected arguments1 and arguments2.
    const ConfigValues defaults;
    const ConfigValues values = parse(section("device_ip = 127.1.1.1\n"));
    QCOMPARE(values.snmp_arguments, defaults.arguments1 + " 127.1.1.1 " + defaults.arguments2);

    const ConfigValues changed = parse(section("arguments2 = 1.2.3\ndevice_ip = 127.0.0.2\narguments1 = -v 1\n"));
    QCOMPARE(changed.snmp_arguments, QStringLiteral("-v 1 127.0.0.2 1.2.3"));
}

void TestConfigFile::defaults_without_a_file()
{
    const ConfigValues values;
    // Even without parsing, the constructor builds snmp_arguments from its defaults, with
    // device_ip 192.168.1.3.
    QCOMPARE(values.snmp_arguments, values.arguments1 + " 192.168.1.3 " + values.arguments2);
    QCOMPARE(values.data_input, QStringLiteral("udp"));
    QCOMPARE(values.logsize, 100000000);
    QCOMPARE(values.ac_voltage, 8.5);
}

QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_config_file.moc"
