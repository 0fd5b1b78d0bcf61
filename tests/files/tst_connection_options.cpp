/*
 * Table-driven Qt tests pin down how the connection settings check their input: what counts as an
 * IPv4 address, a host name or a port, which fields each channel looks at, and how a bounded
 * history list takes a new value. Each `*_data` slot builds rows that its partner slot reads back
 * with `QFETCH`, so one slot body runs once per row. The functions under test are called directly,
 * without any window.
 */
#include "files/connection_options.h"

#include <QtTest>

// Lets `ConnectionChannel` serve as a test data column type, which `addColumn` and `QFETCH` both
// require.
Q_DECLARE_METATYPE(ConnectionChannel)

class TestConnectionOptions : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void ports_data();
    void ports();
    void fields_of_the_channel_data();
    void fields_of_the_channel();
    void history_data();
    void history();
};

void TestConnectionOptions::addresses_data()
{
    // Each row says whether the text is a dotted IPv4 address, a host name, or neither; no row
    // expects both.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ipv4");
    QTest::addColumn<bool>("host_name");

    QTest::newRow("loopback device") << "127.0.0.2" << true << false;
    QTest::newRow("any address") << "0.0.0.0" << true << false;
    QTest::newRow("highest") << "255.255.255.255" << true << false;
    QTest::newRow("octet above 255") << "127.0.0.256" << false << false;
    QTest::newRow("three octets") << "127.0.1" << false << false;
    QTest::newRow("five octets") << "127.0.0.1.1" << false << false;
    // A zero-padded octet is refused even though its value, 1, would be in range.
    QTest::newRow("leading zero") << "127.0.0.01" << false << false;
    QTest::newRow("trailing dot") << "127.0.0.1." << false << false;
    QTest::newRow("blank inside") << "127.0. 0.1" << false << false;
    QTest::newRow("blank behind") << "127.0.0.1 " << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("port glued on") << "127.0.0.1:13179" << false << false;
    QTest::newRow("IPv6 loopback") << "::1" << false << false;
    // The same loopback address as one decimal integer is not accepted as IPv4, only the
    // four-octet form.
    QTest::newRow("single number") << "2130706433" << false << false;
    QTest::newRow("host name") << "localhost" << false << true;
    QTest::newRow("dotted host name") << "vantabox.werkstatt.lan" << false << true;
    QTest::newRow("hyphen inside") << "box-7" << false << true;
    QTest::newRow("hyphen at start") << "-box" << false << false;
    QTest::newRow("hyphen at end") << "box-" << false << false;
    QTest::newRow("underscore") << "box_7" << false << false;
    QTest::newRow("empty label") << "box..lan" << false << false;
    // A host name label may have at most 63 characters: this row and the next differ by exactly
    // one character.
    QTest::newRow("label of 64") << QString(64, QLatin1Char('a')) << false << false;
    QTest::newRow("label of 63") << QString(63, QLatin1Char('a')) << false << true;
    // Only ASCII letters, digits and inner hyphens pass as host name characters, so a non-ASCII
    // letter is refused.
    QTest::newRow("umlaut") << "gerät" << false << false;
}

void TestConnectionOptions::addresses()
{
    QFETCH(QString, text);
    QFETCH(bool, ipv4);
    QFETCH(bool, host_name);
    // Both predicates are checked on every row, so each row also proves that the other predicate
    // says no.
    QCOMPARE(is_ipv4_address(text), ipv4);
    QCOMPARE(is_host_name(text), host_name);
}

void TestConnectionOptions::ports_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // Valid ports run from 1 to 65535; the text must be plain decimal digits with no sign and no
    // blanks.
    QTest::newRow("default") << "13179" << true;
    QTest::newRow("lowest") << "1" << true;
    QTest::newRow("highest") << "65535" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("one above") << "65536" << false;
    // 88715 minus 65536 is 23179, a valid port, so a check that truncated to 16 bits would wrongly
    // accept this text.
    QTest::newRow("wraps to 23179 in 16 bits") << "88715" << false;
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("digits and letters") << "4000a" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank behind") << "4000 " << false;
    QTest::newRow("plus sign") << "+4000" << false;
    // The value is the valid 13179, but this spelling of it is refused.
    QTest::newRow("many digits") << "00000000013179" << false;
}

void TestConnectionOptions::ports()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(is_port_text(text), valid);
}

// The message names the first field that cannot be used; fields of the
// other channels do not count.
void TestConnectionOptions::fields_of_the_channel_data()
{
    QTest::addColumn<ConnectionChannel>("channel");
    QTest::addColumn<QString>("device_ip");
    QTest::addColumn<QString>("udp_ip");
    QTest::addColumn<QString>("udp_port");
    QTest::addColumn<QString>("tcp_port");
    // Expected text of the field name inside the error message; the rows name fields by their
    // German labels in quotes.
    QTest::addColumn<QString>("named");  // empty: usable

    const QString good = QStringLiteral("127.0.0.2");
    const QString local = QStringLiteral("127.0.0.1");
    // A bad TCP port does not matter while the UDP channel is chosen.
    QTest::newRow("udp usable, tcp port bad") << ConnectionChannel::Udp << good << local << "4000" << "abc" << "";
    QTest::newRow("udp bad device") << ConnectionChannel::Udp << "localhost" << local << "4000" << "1"
                                    << "\"IP-Adresse\"";
    QTest::newRow("udp bad host") << ConnectionChannel::Udp << good << "127.0.0" << "4000" << "1" << "\"UDP Host\"";
    QTest::newRow("udp bad port") << ConnectionChannel::Udp << good << local << "70000" << "1" << "\"UDP Port\"";
    // For TCP the device address may be a host name, while the UDP row above refuses "localhost";
    // the UDP fields hold junk that TCP ignores.
    QTest::newRow("tcp by host name") << ConnectionChannel::Tcp << "localhost" << "x" << "x" << "4000" << "";
    QTest::newRow("tcp bad device") << ConnectionChannel::Tcp << "127.0.0.300" << local << "1" << "4000"
                                    << "\"IP-Adresse\"";
    QTest::newRow("tcp bad port") << ConnectionChannel::Tcp << good << local << "1" << "0" << "\"TCP Port\"";
    // Serial ignores both port fields and the UDP host, yet still checks the device address, as
    // the next row shows with an empty one.
    QTest::newRow("serial usable") << ConnectionChannel::Serial << good << "x" << "x" << "x" << "";
    QTest::newRow("serial bad device") << ConnectionChannel::Serial << "" << local << "1" << "1" << "\"IP-Adresse\"";
    // With no channel chosen, even all-empty fields give no error.
    QTest::newRow("no channel") << ConnectionChannel::None << "" << "" << "" << "" << "";
}

void TestConnectionOptions::fields_of_the_channel()
{
    QFETCH(ConnectionChannel, channel);
    QFETCH(QString, device_ip);
    QFETCH(QString, udp_ip);
    QFETCH(QString, udp_port);
    QFETCH(QString, tcp_port);
    QFETCH(QString, named);

    // The braces list the fields in column order; the last two are the same in every row, so only
    // the first four vary.
    const QString error =
        connection_fields_error(channel, {device_ip, udp_ip, udp_port, tcp_port, QStringLiteral("ttyS0"), "38400"});
    // An empty expectation demands an empty message; otherwise the message must carry the fixed
    // German prefix and name the expected field.
    if (named.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        QVERIFY2(error.contains(named), qPrintable(error));
        QVERIFY(error.startsWith(QStringLiteral("Ungültige Eingabe im Feld")));
    }
}

void TestConnectionOptions::history_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("expected");

    // Each history row gives a starting list, a new value, a size limit and the list expected
    // afterwards, newest entry last.
    const QStringList four = {"127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14"};
    // The list is already at its size of 4, so the new value is appended and the front entry is
    // dropped.
    QTest::newRow("new value pushes the oldest out")
        << four << "127.0.0.2" << 4 << QStringList{"127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.2"};
    // A value already present is neither moved nor duplicated.
    QTest::newRow("known value keeps its place") << four << "127.0.0.12" << 4 << four;
    // Matching is case-sensitive, so "box" counts as new beside "Box".
    QTest::newRow("case counts") << QStringList{"Box"} << "box" << 4 << QStringList{"Box", "box"};
    QTest::newRow("room left") << QStringList{"1"} << "2" << 4 << QStringList{"1", "2"};
    // A size of zero or below leaves the list empty even after the value is added.
    QTest::newRow("size 0 keeps nothing") << QStringList{} << "1" << 0 << QStringList{};
    QTest::newRow("negative size on an empty list") << QStringList{} << "1" << -1 << QStringList{};
}

void TestConnectionOptions::history()
{
    QFETCH(QStringList, list);
    QFETCH(QString, value);
    QFETCH(int, size);
    QFETCH(QStringList, expected);
    add_to_history(list, value, size);
    QCOMPARE(list, expected);
}

QTEST_GUILESS_MAIN(TestConnectionOptions)
#include "tst_connection_options.moc"
