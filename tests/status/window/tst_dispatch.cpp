/*
 * Checks how a received status line is split into fields, which row of the main window's sentence
 * table runs for it, and what those rows change on the form and in the WLAN workflow. The split
 * tests call split_sentence directly. The other tests write a loopback config with no data input,
 * build a main window with a FakeInteraction, and feed lines through dispatch_sentence. They then
 * read results back through probe and form. Routing is observed by putting a trace on the
 * decoder's table, which reports the name of the row that runs and the arguments that row took
 * from the fields.
 */
#include "app/window/main_window.h"
#include "status/sentence_table.h"
#include "status/window/receiver.h"
#include "harness/window_probe.h"
#include "support/fake_interaction.h"
#include "support/window_fixture.h"
#include "support/sentences.h"
#include "support/test_env.h"
#include "ui_telvista.h"

#include <QDial>
#include <QNetworkDatagram>
#include <QRadioButton>
#include <QUdpSocket>


// Each slot ending in _data fills the rows for the slot of the same name without the suffix, which
// reads the columns with QFETCH.
class TestDispatch : public QObject
{
    Q_OBJECT

private slots:
    void split_cuts_the_checksum_data();
    void split_cuts_the_checksum();
    void split_into_a_list_used_again();
    void routes_data();
    void routes();
    void every_change_has_a_view();
    void analogue_input_and_lamps();
    void wlan_devs_is_asked_after_the_first_gps_sentence();
    void network_list_reply_ends_before_dispatch();
    void scan_rows_are_continued();
};

void TestDispatch::split_cuts_the_checksum_data()
{
    // Columns are the raw line and the exact field list expected back: the $ tag stays as field 0
    // and everything from the cutting * on is dropped.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("three-field reply") << "$GPTXT,MXCTL,ok*3C" << QStringList{"$GPTXT", "MXCTL", "ok"};
    // Empty fields between commas survive as empty strings, so three commas give four fields.
    QTest::newRow("empty fields kept") << "$GPGGA,,,*66" << QStringList{"$GPGGA", "", "", ""};
    // Without any * the last field is kept whole.
    QTest::newRow("no checksum") << "$GPTXT,A,b" << QStringList{"$GPTXT", "A", "b"};
    // A network name may hold a "*": the checksum follows the last one.
    QTest::newRow("cut at the last *") << "$GPTXT,A,b*c*12" << QStringList{"$GPTXT", "A", "b*c"};
}

void TestDispatch::split_cuts_the_checksum()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    // The one-argument overload returns a fresh list, compared whole against the row.
    QCOMPARE(split_sentence(line), fields);
}

// The receive path splits every sentence into the same list. What a handler
// kept from one sentence must not change with the next, and nothing of a
// longer sentence may be left in a shorter one.
void TestDispatch::split_into_a_list_used_again()
{
    // fields is the list reused across calls, and spare is handed in beside it. The expected spare
    // sizes follow the field counts: going from 6 fields to 3 leaves 3 in spare, growing to 5 uses
    // 2 of them and leaves 1, and growing to 7 uses the last one and leaves 0.
    QStringList fields;
    QStringList spare;
    split_sentence(QStringLiteral("$GPGGA,1,2,3,4,5*00"), fields, spare);
    // Copies taken before the list is reused; the later checks prove that reuse never writes into
    // strings a caller still holds.
    const QString kept = fields.at(2);
    const QString kept_of_the_rest = fields.at(4);
    const QStringList kept_list = fields;
    split_sentence(QStringLiteral("$GPVTG,,xx*00"), fields, spare);
    QCOMPARE(fields, (QStringList{"$GPVTG", "", "xx"}));
    // An empty field must be an empty QString, not a null one, even in a slot that last held text.
    QVERIFY(!fields.at(1).isNull());
    QCOMPARE(spare.size(), 3);
    QCOMPARE(kept, QStringLiteral("2"));
    QCOMPARE(kept_list, (QStringList{"$GPGGA", "1", "2", "3", "4", "5"}));
    // Five fields, two more than the last split, so two strings come back out of spare.
    split_sentence(QStringLiteral("$GPTXT,A,bcdefghijklmnop,,q*12"), fields, spare);
    QCOMPARE(fields, (QStringList{"$GPTXT", "A", "bcdefghijklmnop", "", "q"}));
    QCOMPARE(spare.size(), 1);
    // Fields drawn back from spare must also come out non-null.
    for (const QString &field : fields)
        QVERIFY(!field.isNull());
    QCOMPARE(kept_list, (QStringList{"$GPGGA", "1", "2", "3", "4", "5"}));
    QCOMPARE(kept_of_the_rest, QStringLiteral("4"));
    // Seven empty fields from six commas; this takes the last string out of spare.
    split_sentence(QStringLiteral("$GPTXT,,,,,,*00"), fields, spare);
    QCOMPARE(fields, (QStringList{"$GPTXT", "", "", "", "", "", ""}));
    for (const QString &field : fields)
        QVERIFY(!field.isNull());
    QVERIFY(spare.isEmpty());
    QCOMPARE(kept_of_the_rest, QStringLiteral("4"));
}

void TestDispatch::routes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("row");   // names of the row that runs; empty: none
    QTest::addColumn<QStringList>("args");

    // Position rows pass the whole field list including the tag, while GPTXT rows pass only the
    // fields they pick out.
    const QStringList gga{"$GPGGA", "1", "2"};
    QTest::newRow("GGA") << "$GPGGA,1,2*00" << "$GPGGA" << gga;
    QTest::newRow("VTG") << "$GPVTG,a*00" << "$GPVTG" << QStringList{"$GPVTG", "a"};
    // A tag with no row, or a line not starting with $, runs nothing and leaves the traced
    // arguments empty.
    QTest::newRow("RMC is unknown") << "$GPRMC,a,b,c*00" << "" << QStringList{};
    QTest::newRow("text before $ matches nothing") << "x$GPGGA,1*00" << "" << QStringList{};
    QTest::newRow("bare GPTXT") << "$GPTXT*00" << "" << QStringList{};
    QTest::newRow("unknown GPTXT type") << "$GPTXT,XYZ,1,2,3*00" << "" << QStringList{};
    QTest::newRow("type is case-sensitive") << "$GPTXT,mgsta,-71*00" << "" << QStringList{};
    // ADCA takes field 2 as voltage and skips fields 3 and 4. When a sixth field exists, field 5
    // is taken as analogue input.
    QTest::newRow("ADCA with five fields: voltage only")
        << "$GPTXT,ADCA,12345,a,b*00" << "$GPTXT,ADCA" << QStringList{"12345"};
    QTest::newRow("ADCA with six fields: voltage and analogue input")
        << "$GPTXT,ADCA,12345,a,b,812*00" << "$GPTXT,ADCA" << QStringList{"12345", "812"};
    // A sentence shorter than a row needs runs no row at all, rather than running it with empty
    // arguments.
    QTest::newRow("ADCA too short") << "$GPTXT,ADCA*00" << "" << QStringList{};
    // INTT skips field 2 and needs both fields 3 and 4.
    QTest::newRow("INTT") << "$GPTXT,INTT,x,100,200*00" << "$GPTXT,INTT" << QStringList{"100", "200"};
    QTest::newRow("INTT too short") << "$GPTXT,INTT,x,100*00" << "" << QStringList{};
    // MGSTA takes the level from field 2, skips field 3 and adds the temperature from field 4 only
    // when present.
    QTest::newRow("MGSTA level only") << "$GPTXT,MGSTA,-71,0*00" << "$GPTXT,MGSTA" << QStringList{"-71"};
    QTest::newRow("MGSTA with temperature")
        << "$GPTXT,MGSTA,-71,0,38*00" << "$GPTXT,MGSTA" << QStringList{"-71", "38"};
    QTest::newRow("MGSTC") << "$GPTXT,MGSTC,REGISTERED*00" << "$GPTXT,MGSTC" << QStringList{"REGISTERED"};
    // MCNTI skips field 2 and passes field 3.
    QTest::newRow("MCNTI") << "$GPTXT,MCNTI,x,HSPA+*00" << "$GPTXT,MCNTI" << QStringList{"HSPA+"};
    QTest::newRow("EKF") << "$GPTXT,EKF,Temperature:31:*00" << "$GPTXT,EKF" << QStringList{"Temperature:31:"};
    // IO passes fields 2, 4, 5 and 6 and needs all seven fields.
    QTest::newRow("IO") << "$GPTXT,IO,1,x,0,1,500*00" << "$GPTXT,IO" << QStringList{"1", "0", "1", "500"};
    QTest::newRow("IO too short") << "$GPTXT,IO,1,x,0,1*00" << "" << QStringList{};
    // MIP passes fields 2 and 3; with eight fields it adds field 7 as IPsec state.
    QTest::newRow("MIP without IPsec") << "$GPTXT,MIP,up,wlan0*00" << "$GPTXT,MIP" << QStringList{"up", "wlan0"};
    QTest::newRow("MIP with eight fields: mobile IP and IPsec")
        << "$GPTXT,MIP,up,wlan0,a,b,c,on*00" << "$GPTXT,MIP" << QStringList{"up", "wlan0", "on"};
    QTest::newRow("ROAMING") << "$GPTXT,ROAMING,26201,26202,1*00" << "$GPTXT,ROAMING"
                             << QStringList{"26201", "26202", "1"};
    QTest::newRow("GGASTAT") << "$GPTXT,GGASTAT,5230.1,01322.5*00" << "$GPTXT,GGASTAT"
                             << QStringList{"5230.1", "01322.5"};
    // Four fields pass field 2 alone; five or six fields run nothing; seven pass fields 2, 5 and 6
    // as the lamps.
    QTest::newRow("MXCTL reply without checksum digits")
        << "$GPTXT,MXCTL,ekfon*4E" << "$GPTXT,MXCTL" << QStringList{"ekfon"};
    QTest::newRow("MXCTL with five fields does nothing") << "$GPTXT,MXCTL,a,b,c*00" << "" << QStringList{};
    QTest::newRow("MXCTL with six fields does nothing") << "$GPTXT,MXCTL,a,b,c,d*00" << "" << QStringList{};
    QTest::newRow("MXCTL with seven fields: lamps")
        << "$GPTXT,MXCTL,1,b,c,0,1*00" << "$GPTXT,MXCTL" << QStringList{"1", "0", "1"};
    // SHELL rows are keyed on three fields; WLAN passes every field from 3 to the end and needs at
    // least one.
    QTest::newRow("SHELL WLAN one part")
        << "$GPTXT,SHELL,WLAN,wlan0*00" << "$GPTXT,SHELL,WLAN" << QStringList{"wlan0"};
    QTest::newRow("SHELL WLAN, every part to the end")
        << "$GPTXT,SHELL,WLAN,a,b,c*00" << "$GPTXT,SHELL,WLAN" << QStringList{"a", "b", "c"};
    QTest::newRow("SHELL WLAN without payload") << "$GPTXT,SHELL,WLAN*00" << "" << QStringList{};
    QTest::newRow("SHELL GYRO") << "$GPTXT,SHELL,GYRO,done*00" << "$GPTXT,SHELL,GYRO" << QStringList{"done"};
    // orientation needs both fields 3 and 4.
    QTest::newRow("SHELL orientation")
        << "$GPTXT,SHELL,orientation,1,2*00" << "$GPTXT,SHELL,orientation" << QStringList{"1", "2"};
    QTest::newRow("SHELL orientation with four fields")
        << "$GPTXT,SHELL,orientation,1*00" << "" << QStringList{};
    QTest::newRow("SHELL other") << "$GPTXT,SHELL,OTHER,1,2*00" << "" << QStringList{};
    QTest::newRow("WLANCON") << "$GPTXT,WLANCON,x,net*00" << "$GPTXT,WLANCON" << QStringList{"x", "net"};
    QTest::newRow("DHCPCON") << "$GPTXT,DHCPCON,ok*00" << "$GPTXT,DHCPCON" << QStringList{"ok"};
    // CONT passes every field from 2 on, so commas in a continued text come back as separate
    // arguments.
    QTest::newRow("CONT") << "$GPTXT,CONT,rest*00" << "$GPTXT,CONT" << QStringList{"rest"};
    QTest::newRow("CONT, every part to the end") << "$GPTXT,CONT,re,st*00" << "$GPTXT,CONT" << QStringList{"re", "st"};
}

// The window's own table, seen through its trace.
void TestDispatch::routes()
{
    QFETCH(QString, line);
    QFETCH(QString, row);
    QFETCH(QStringList, args);
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    FakeInteraction interaction;
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    QStringList ran;
    QStringList ran_args;
    // ran collects every name the trace reports, so a second row running would show, while
    // ran_args keeps the last arguments only.
    probe(window).decoder().table().set_trace([&](const QString &name, const QStringList &a) {
        ran.append(name);
        ran_args = a;
    });
    dispatch_sentence(window, line);
    // At most one row may run for any line.
    QCOMPARE(ran, row.isEmpty() ? QStringList() : QStringList{row});
    QCOMPARE(ran_args, args);
}

// A change the decoder reports that no controller of the window watches
// would be a value nobody sees.
void TestDispatch::every_change_has_a_view()
{
    WindowFixture w;
    // The mask treats Fix as the highest Change flag: shifting it left once and subtracting one
    // sets every bit up to and including it. For example, if Fix were 16, then 32 - 1 = 31 sets
    // bits 0 to 4.
    const Changes every = Changes::fromInt((quint32(Change::Fix) << 1) - 1);
    QCOMPARE(w->findChild<Receiver *>()->watched(), every);
}

void TestDispatch::analogue_input_and_lamps()
{
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    FakeInteraction interaction;
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    dispatch_sentence(window, with_checksum("$GPTXT,ADCA,12000,a,b,812"));
    // Field 5 of ADCA drives the analogue dial.
    QCOMPARE(form(window).gpio_analog->value(), 812);
    // A non-numeric analogue field sets the dial to 0 instead of keeping 812.
    dispatch_sentence(window, with_checksum("$GPTXT,ADCA,12000,a,b,viel"));
    QCOMPARE(form(window).gpio_analog->value(), 0);

    // The three lamp fields 2, 5 and 6 drive gpio1, gpio2 and gpio3; a 7 still checks gpio3 and a
    // 0 leaves gpio2 unchecked.
    dispatch_sentence(window, with_checksum("$GPTXT,MXCTL,1,b,c,0,7"));
    QVERIFY(form(window).gpio1->isChecked());
    QVERIFY(!form(window).gpio2->isChecked());
    QVERIFY(form(window).gpio3->isChecked());
    // A non-numeric first lamp field unchecks gpio1.
    dispatch_sentence(window, with_checksum("$GPTXT,MXCTL,x,b,c,0,0"));
    QVERIFY(!form(window).gpio1->isChecked());
}

// The device listens on 127.0.0.2; the program's commands arrive there.
void TestDispatch::wlan_devs_is_asked_after_the_first_gps_sentence()
{
    QUdpSocket device;
    // Port 0 lets the system pick a free port, which the config then hands to the program.
    QVERIFY(device.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    test_env::write_loopback_config(
        QStringLiteral("data_input = none\nudp_port = %1\n").arg(device.localPort()));
    FakeInteraction interaction;
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    emit probe(window).link().channel_up();  // as when the channel opened; it asks for the dead-reckoning settings at once
    QTRY_VERIFY(device.hasPendingDatagrams());
    // Reading the settings request here leaves the WLAN query as the next datagram to check.
    QCOMPARE(device.receiveDatagram().data(), QByteArray("MXCTL:ekfsettings"));

    // RMC has no row, so it does not count as a GPS sentence and the device query stays pending.
    dispatch_sentence(window, with_checksum("$GPRMC,1,2"));
    QVERIFY(probe(window).wlan_workflow().devs_pending());
    // The first GGA sends the query and clears the pending flag.
    dispatch_sentence(window, with_checksum("$GPGGA,1,2"));
    QVERIFY(!probe(window).wlan_workflow().devs_pending());
    // A second GGA must not ask again.
    dispatch_sentence(window, with_checksum("$GPGGA,1,2"));

    QTRY_VERIFY(device.hasPendingDatagrams());
    QCOMPARE(device.receiveDatagram().data(), QByteArray("SHELL: wlan devs"));
    // The wait gives any repeated query 100 ms to arrive before checking that none did.
    QTest::qWait(100);
    QVERIFY(!device.hasPendingDatagrams());
}

void TestDispatch::network_list_reply_ends_before_dispatch()
{
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    FakeInteraction interaction;
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    // Sending a GGA first sends the device query, so the WLAN replies below are not taken as its
    // answer.
    dispatch_sentence(window, with_checksum("$GPGGA,1,2"));  // the WLAN device was asked for
    QVERIFY(!probe(window).wlan_workflow().devs_pending());
    // A search that finds one network, and the pick of it.
    form(window).ButtonWLAN->click();
    // Device name, scan accepted, the scan delay fired at once instead of waited for, the scan
    // header and one found network.
    dispatch_sentence(window, with_checksum("$GPTXT,SHELL,WLAN,wlan0"));
    dispatch_sentence(window, with_checksum("$GPTXT,SHELL,WLAN,OK"));
    probe(window).fire(WlanTimer::ScanDelay);
    dispatch_sentence(window, with_checksum("$GPTXT,SHELL,WLAN,bssid / frequency / signal level / flags / ssid"));
    dispatch_sentence(window, with_checksum("$GPTXT,SHELL,WLAN,a 1 -50 [ESS] net3"));
    // A sentence of another type ends the scan reply.
    dispatch_sentence(window, with_checksum("$GPTXT,MGSTA,-71,0,38"));
    // Picks the first network the scan found.
    probe(window).wlan().connect_wlan(0, true);
    // After the pick's OK comes the header of the known-network list.
    dispatch_sentence(window, with_checksum("$GPTXT,SHELL,WLAN,OK"));
    dispatch_sentence(window, with_checksum("$GPTXT,SHELL,WLAN,network id / ssid / bssid / flags"));

    dispatch_sentence(window, with_checksum("$GPTXT,SHELL,WLAN,0 net1"));
    // An empty WLAN reply runs no row, so it neither ends the list nor adds an entry.
    dispatch_sentence(window, with_checksum("$GPTXT,SHELL,WLAN"));
    dispatch_sentence(window, with_checksum("$GPTXT,SHELL,WLAN,1 net2"));
    QCOMPARE(probe(window).wlan_workflow().state(), WlanWorkflow::State::ListReply);
    // Entries are joined with a space after each one.
    QCOMPARE(probe(window).wlan_workflow().first_list_text(), QStringLiteral("0 net1 1 net2 "));

    // The list ended without an entry for the network: a new one is asked for.
    dispatch_sentence(window, with_checksum("$GPTXT,MGSTA,-71,0,38"));
    QCOMPARE(probe(window).wlan_workflow().state(), WlanWorkflow::State::AwaitingId);
    // The list ended without the picked network, so it is not recorded as the first list.
    QVERIFY(!probe(window).wlan_workflow().record_first_list());
}

void TestDispatch::scan_rows_are_continued()
{
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    FakeInteraction interaction;
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    dispatch_sentence(window, with_checksum("$GPGGA,1,2"));  // the WLAN device was asked for
    // Starts a scan with no rows yet.
    probe(window).wlan_workflow().force_scan({});
    dispatch_sentence(window, with_checksum("$GPTXT,CONT,lost"));  // no row yet: nothing to continue
    QVERIFY(probe(window).wlan_workflow().scan_rows().isEmpty());
    // The last row is cut short; CONT appends its text straight onto it, so "b 1 -8" plus "1 [ESS]
    // net2" gives "b 1 -81 [ESS] net2".
    probe(window).wlan_workflow().force_scan({"a 1 -70 [ESS] net1", "b 1 -8"});
    dispatch_sentence(window, with_checksum("$GPTXT,CONT,1 [ESS] net2"));
    QCOMPARE(probe(window).wlan_workflow().scan_rows(), QStringList({"a 1 -70 [ESS] net1", "b 1 -81 [ESS] net2"}));
    QVERIFY(probe(window).wlan_workflow().scan_header_seen());

    // Any sentence of another type ends the scan and forgets the header.
    dispatch_sentence(window, with_checksum("$GPTXT,MGSTA,-71"));
    QVERIFY(!probe(window).wlan_workflow().scan_header_seen());
    QVERIFY(!probe(window).wlan_workflow().scan_running());
    // With no scan running, a CONT line continues nothing.
    dispatch_sentence(window, with_checksum("$GPTXT,CONT,2"));
    QCOMPARE(probe(window).wlan_workflow().scan_rows().last(), QStringLiteral("b 1 -81 [ESS] net2"));
    // The second network button shows the ssid and level taken from the completed row, and is
    // visible.
    QCOMPARE(probe(window).wlan_buttons().at(1)->text(), QStringLiteral("net2 / -81 dBm"));
    QVERIFY(probe(window).wlan_buttons().at(1)->isVisibleTo(probe(window).wlan_buttons().at(1)->parentWidget()));
}

TELVISTA_TEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
