/*
 * Tests how a sentence is split into fields, routed to handlers and then acted on by the telvista
 * window. split_sentence cuts the checksum and splits at commas. route_sentence turns the fields
 * into HandlerCall entries, each naming a Handler and its arguments, and dispatch_sentence on the
 * window runs them. The window tests write a loopback config, build a telvista with
 * FakeInteraction, set its public members by hand and read its widgets and state fields
 * afterwards.
 */
#include "app/telvista.h"
#include "status/sentence_routes.h"
#include "support/fake_interaction.h"
#include "support/sentences.h"
#include "support/test_env.h"
#include "ui_telvista.h"

#include <QDial>
#include <QNetworkDatagram>
#include <QRadioButton>
#include <QUdpSocket>

// Registers the list type so that a QTest data column can hold it.
Q_DECLARE_METATYPE(QList<HandlerCall>)

namespace {

QList<HandlerCall> route(const QString &line)
{
    // Splits and routes a line without a window, as the routing table alone sees it.
    return route_sentence(split_sentence(line));
}

} // namespace

class TestDispatch : public QObject
{
    Q_OBJECT

private slots:
    void split_cuts_the_checksum_data();
    void split_cuts_the_checksum();
    void routes_data();
    void routes();
    void analogue_input_and_lamps();
    void wlan_devs_is_asked_after_the_first_gps_sentence();
    void network_list_reply_ends_before_dispatch();
    void scan_rows_are_continued();
};

void TestDispatch::split_cuts_the_checksum_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    // The checksum is only cut, not checked, so the *00 used in later rows routes just like a real
    // checksum.
    QTest::newRow("three-field reply") << "$GPTXT,MXCTL,ok*3C" << QStringList{"$GPTXT", "MXCTL", "ok"};
    QTest::newRow("empty fields kept") << "$GPGGA,,,*66" << QStringList{"$GPGGA", "", "", ""};
    QTest::newRow("no checksum") << "$GPTXT,A,b" << QStringList{"$GPTXT", "A", "b"};
    // Everything from the first '*' on is dropped, including text between two stars.
    QTest::newRow("cut at the first *") << "$GPTXT,A,b*c*12" << QStringList{"$GPTXT", "A", "b"};
}

void TestDispatch::split_cuts_the_checksum()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(split_sentence(line), fields);
}

void TestDispatch::routes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<HandlerCall>>("calls");

    using H = Handler;
    const QStringList gga = {"$GPGGA", "1", "2"};
    // GGA gives two calls with the same fields, the record first and then the position.
    QTest::newRow("GGA: record, then position") << "$GPGGA,1,2*00"
                                                << QList<HandlerCall>{{H::GgaRecord, gga}, {H::GgaPosition, gga}};
    QTest::newRow("VTG") << "$GPVTG,a*00" << QList<HandlerCall>{{H::VtgRecord, {"$GPVTG", "a"}}};
    QTest::newRow("RMC is unknown") << "$GPRMC,a,b,c*00" << QList<HandlerCall>{};
    // The type must start the line, so text before '$' matches nothing.
    QTest::newRow("text before $ matches nothing") << "x$GPGGA,1*00" << QList<HandlerCall>{};
    QTest::newRow("bare GPTXT") << "$GPTXT*00" << QList<HandlerCall>{};
    QTest::newRow("unknown GPTXT type") << "$GPTXT,XYZ,1,2,3*00" << QList<HandlerCall>{};
    QTest::newRow("type is case-sensitive") << "$GPTXT,mgsta,-71*00" << QList<HandlerCall>{};

    // ADCA passes field 2 as the voltage. The analog call, with field 5, comes only when the
    // sentence has six fields.
    QTest::newRow("ADCA with five fields: voltage only")
        << "$GPTXT,ADCA,12345,a,b*00" << QList<HandlerCall>{{H::SupplyVoltage, {"12345"}}};
    QTest::newRow("ADCA with six fields: voltage and dial")
        << "$GPTXT,ADCA,12345,a,b,812*00"
        << QList<HandlerCall>{{H::SupplyVoltage, {"12345"}}, {H::AnalogInput, {"812"}}};
    QTest::newRow("ADCA too short") << "$GPTXT,ADCA*00" << QList<HandlerCall>{};
    // INTT passes fields 3 and 4 and needs at least five fields.
    QTest::newRow("INTT") << "$GPTXT,INTT,x,100,200*00" << QList<HandlerCall>{{H::DataTransfer, {"100", "200"}}};
    QTest::newRow("INTT too short") << "$GPTXT,INTT,x,100*00" << QList<HandlerCall>{};
    // MGSTA passes the level from field 2, and the temperature from field 4 when it is present.
    QTest::newRow("MGSTA level only") << "$GPTXT,MGSTA,-71,0*00" << QList<HandlerCall>{{H::SignalLevel, {"-71"}}};
    QTest::newRow("MGSTA level and temperature")
        << "$GPTXT,MGSTA,-71,0,38*00" << QList<HandlerCall>{{H::SignalLevel, {"-71"}}, {H::Temperature, {"38"}}};
    QTest::newRow("MGSTC") << "$GPTXT,MGSTC,REGISTERED*00" << QList<HandlerCall>{{H::ConnectionState, {"REGISTERED"}}};
    QTest::newRow("MCNTI") << "$GPTXT,MCNTI,x,HSPA+*00" << QList<HandlerCall>{{H::NetworkMode, {"HSPA+"}}};
    QTest::newRow("EKF") << "$GPTXT,EKF,Temperature:31:*00" << QList<HandlerCall>{{H::EkfReport, {"Temperature:31:"}}};
    // IO passes fields 2, 4, 5 and 6 and needs seven fields.
    QTest::newRow("IO skips field 3") << "$GPTXT,IO,1,x,0,1,500*00"
                                      << QList<HandlerCall>{{H::GpioInputs, {"1", "0", "1", "500"}}};
    QTest::newRow("IO too short") << "$GPTXT,IO,1,x,0,1*00" << QList<HandlerCall>{};
    // MIP passes fields 2 and 3. An eighth field adds an Ipsec call with field 7.
    QTest::newRow("MIP without IPsec") << "$GPTXT,MIP,up,wlan0,a,b,c*00"
                                       << QList<HandlerCall>{{H::MobileIp, {"up", "wlan0"}}};
    QTest::newRow("MIP with eight fields: IPsec too")
        << "$GPTXT,MIP,up,wlan0,a,b,c,on*00"
        << QList<HandlerCall>{{H::MobileIp, {"up", "wlan0"}}, {H::Ipsec, {"on"}}};
    QTest::newRow("ROAMING") << "$GPTXT,ROAMING,26201,26202,1*00"
                             << QList<HandlerCall>{{H::Roaming, {"26201", "26202", "1"}}};
    QTest::newRow("GGASTAT") << "$GPTXT,GGASTAT,5230.1,01322.5*00"
                             << QList<HandlerCall>{{H::StaticPosition, {"5230.1", "01322.5"}}};
    // MXCTL depends on its field count: three fields give an answer, five or six give nothing, and
    // seven give lamps from fields 2, 5 and 6.
    QTest::newRow("MXCTL reply without the checksum")
        << "$GPTXT,MXCTL,ekfon*4E" << QList<HandlerCall>{{H::MxctlAnswer, {"ekfon"}}};
    QTest::newRow("MXCTL with five fields does nothing") << "$GPTXT,MXCTL,a,b,c*00" << QList<HandlerCall>{};
    QTest::newRow("MXCTL with six fields does nothing") << "$GPTXT,MXCTL,a,b,c,d*00" << QList<HandlerCall>{};
    QTest::newRow("MXCTL with seven fields: lamps")
        << "$GPTXT,MXCTL,1,b,c,0,1*00" << QList<HandlerCall>{{H::GpioLamps, {"1", "0", "1"}}};
    QTest::newRow("SHELL WLAN one payload field")
        << "$GPTXT,SHELL,WLAN,wlan0*00" << QList<HandlerCall>{{H::WlanAnswer, {"wlan0"}}};
    // WLAN joins fields 3 and 4 with a comma and drops anything after them.
    QTest::newRow("SHELL WLAN two payload fields joined")
        << "$GPTXT,SHELL,WLAN,a,b,c*00" << QList<HandlerCall>{{H::WlanAnswer, {"a,b"}}};
    QTest::newRow("SHELL WLAN without payload") << "$GPTXT,SHELL,WLAN*00" << QList<HandlerCall>{};
    QTest::newRow("SHELL GYRO") << "$GPTXT,SHELL,GYRO,done*00" << QList<HandlerCall>{{H::GyroAnswer, {"done"}}};
    QTest::newRow("SHELL orientation") << "$GPTXT,SHELL,orientation,1,2*00"
                                       << QList<HandlerCall>{{H::Orientation, {"1", "2"}}};
    // orientation needs two values, so one value routes nowhere.
    QTest::newRow("SHELL orientation with four fields is ignored")
        << "$GPTXT,SHELL,orientation,1*00" << QList<HandlerCall>{};
    QTest::newRow("SHELL other") << "$GPTXT,SHELL,OTHER,1,2*00" << QList<HandlerCall>{};
    QTest::newRow("WLANCON") << "$GPTXT,WLANCON,x,net*00" << QList<HandlerCall>{{H::WlanConnection, {"x", "net"}}};
    QTest::newRow("DHCPCON") << "$GPTXT,DHCPCON,ok*00" << QList<HandlerCall>{{H::WlanDhcp, {"ok"}}};
    QTest::newRow("CONT") << "$GPTXT,CONT,rest*00" << QList<HandlerCall>{{H::ScanContinuation, {"rest"}}};
}

void TestDispatch::routes()
{
    QFETCH(QString, line);
    QFETCH(QList<HandlerCall>, calls);
    const QList<HandlerCall> actual = route(line);
    QCOMPARE(actual.size(), calls.size());
    for (qsizetype i = 0; i < calls.size(); ++i) {
        QCOMPARE(int(actual[i].handler), int(calls[i].handler));
        QCOMPARE(actual[i].args, calls[i].args);
    }
}

void TestDispatch::analogue_input_and_lamps()
{
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    FakeInteraction interaction;
    telvista window({}, nullptr, &interaction);
    // Field 5 with 812 sets the dial, and the non-number "viel" sets it to 0.
    window.dispatch_sentence(with_checksum("$GPTXT,ADCA,12000,a,b,812"));
    QCOMPARE(window.ui->gpio_analog->value(), 812);
    window.dispatch_sentence(with_checksum("$GPTXT,ADCA,12000,a,b,viel"));
    QCOMPARE(window.ui->gpio_analog->value(), 0);

    // "1" and "7" check gpio1 and gpio3, while "0" leaves gpio2 unchecked. "x" in field 2 later
    // unchecks gpio1.
    window.dispatch_sentence(with_checksum("$GPTXT,MXCTL,1,b,c,0,7"));
    QVERIFY(window.ui->gpio1->isChecked());
    QVERIFY(!window.ui->gpio2->isChecked());
    QVERIFY(window.ui->gpio3->isChecked());
    window.dispatch_sentence(with_checksum("$GPTXT,MXCTL,x,b,c,0,0"));
    QVERIFY(!window.ui->gpio1->isChecked());
}

// The device listens on 127.0.0.2; the program's commands arrive there.
void TestDispatch::wlan_devs_is_asked_after_the_first_gps_sentence()
{
    QUdpSocket device;
    // Binding to port 0 takes a free port, which the config then names as udp_port so that the
    // window's commands reach this socket.
    QVERIFY(device.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    test_env::write_loopback_config(
        QStringLiteral("data_input = none\nudp_port = %1\n").arg(device.localPort()));
    FakeInteraction interaction;
    telvista window({}, nullptr, &interaction);
    window.config.data_input = QStringLiteral("serial");  // commands as datagrams from socket B
    window.wlan_state = 15;

    // RMC routes nowhere, so devs_pending stays set. The first GGA clears it and sends the
    // request.
    window.dispatch_sentence(with_checksum("$GPRMC,1,2"));
    QVERIFY(window.devs_pending);
    window.dispatch_sentence(with_checksum("$GPGGA,1,2"));
    QVERIFY(!window.devs_pending);
    // A second GGA must not ask again: after the single datagram, 100 ms pass with no more
    // arriving.
    window.dispatch_sentence(with_checksum("$GPGGA,1,2"));

    QTRY_VERIFY(device.hasPendingDatagrams());
    QCOMPARE(device.receiveDatagram().data(), QByteArray("SHELL: wlan devs"));
    QTest::qWait(100);
    QVERIFY(!device.hasPendingDatagrams());
}

void TestDispatch::network_list_reply_ends_before_dispatch()
{
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    FakeInteraction interaction;
    telvista window({}, nullptr, &interaction);
    window.devs_pending = false;
    window.wlan_state = 2;
    window.wlan_return_state = 5;
    // While wlan_state is 2, each WLAN answer's text is appended to first_list_text with a
    // trailing space. A WLAN answer without payload routes nowhere and adds nothing.
    window.dispatch_sentence(with_checksum("$GPTXT,SHELL,WLAN,0 net1"));
    window.dispatch_sentence(with_checksum("$GPTXT,SHELL,WLAN"));
    window.dispatch_sentence(with_checksum("$GPTXT,SHELL,WLAN,1 net2"));
    QCOMPARE(window.wlan_state, 2);
    QCOMPARE(window.first_list_text, QStringLiteral("0 net1 1 net2 "));

    // Any sentence other than a WLAN answer ends the list: wlan_state returns to
    // wlan_return_state, here 5, and recording stops.
    window.dispatch_sentence(with_checksum("$GPTXT,MGSTA,-71,0,38"));
    QCOMPARE(window.wlan_state, 5);
    QVERIFY(!window.record_first_list);
}

void TestDispatch::scan_rows_are_continued()
{
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    FakeInteraction interaction;
    telvista window({}, nullptr, &interaction);
    window.devs_pending = false;
    window.scan_running = true;
    window.scan_header_seen = true;
    // With no row yet, CONT has nothing to continue and is dropped.
    window.dispatch_sentence(with_checksum("$GPTXT,CONT,lost"));  // no row yet: nothing to continue
    window.scan_rows = QStringList{"net1 -70", "net2 -8"};
    // CONT text joins the last row directly: "net2 -8" plus "1" gives "net2 -81".
    window.dispatch_sentence(with_checksum("$GPTXT,CONT,1"));
    QCOMPARE(window.scan_rows, QStringList({"net1 -70", "net2 -81"}));
    QVERIFY(window.scan_header_seen);

    // A sentence other than CONT ends the scan, and both flags clear. A later CONT then leaves the
    // rows unchanged.
    window.dispatch_sentence(with_checksum("$GPTXT,MGSTA,-71"));
    QVERIFY(!window.scan_header_seen);
    QVERIFY(!window.scan_running);
    window.dispatch_sentence(with_checksum("$GPTXT,CONT,2"));
    QCOMPARE(window.scan_rows.last(), QStringLiteral("net2 -81"));
}

TELVISTA_TEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
