/*
 * Tests the free functions that turn the device's reports into state and view decisions, with no
 * window. Each function takes one state struct by reference, updates it and returns an update
 * struct telling the view what to show, enable, warn about or announce. The tests therefore check
 * both the struct afterwards and the returned update. Several tests call a function repeatedly on
 * one state, because results depend on earlier calls: roaming warnings, traffic baselines and the
 * static position all carry over from call to call.
 */
#include "status/device_state.h"

#include <QtTest>

// The decisions on the device's reports, from state to view, without a window.
class TestDeviceState : public QObject
{
    Q_OBJECT

private slots:
    void roaming_data();
    void roaming();
    void roaming_warns_once_per_roaming_phase();
    void roaming_switch_data();
    void roaming_switch();
    void mobile_ip_and_the_wlan_data();
    void mobile_ip_and_the_wlan();
    void traffic_sequence();
    void gga_and_static_position();
};

using Setting = NetworkState::RoamingSetting;

void TestDeviceState::roaming_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QStringList>("report");  // setting, state, operator
    QTest::addColumn<bool>("switch_pending");
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("setting_text");  // empty: not shown
    QTest::addColumn<bool>("button");
    // red_pair is checked against both roaming_shown and warn, so a row expects either both or
    // neither.
    QTest::addColumn<bool>("red_pair");
    QTest::addColumn<int>("setting");

    // In the home network the operator code 22801 is shown as a quoted operator name, while the
    // roaming operator 23415 stays a bare code.
    QTest::newRow("home network, roaming off") << "REGISTERED" << QStringList{"disabled", "home", "22801"} << false
                                               << "\"Swisscom\"" << "aus" << true << false << int(Setting::Off);
    QTest::newRow("roaming") << "REGISTERED" << QStringList{"enabled", "roaming", "23415"} << false << "23415"
                             << "ein" << true << true << int(Setting::On);
    // "Limited Service" as the operator counts as no connection, and shows no roaming although the
    // report says roaming.
    QTest::newRow("limited service is no roaming")
        << "REGISTERED" << QStringList{"enabled", "roaming", "Limited Service"} << false << "keine Verbindung"
        << "ein" << true << false << int(Setting::On);
    // An empty operator gives "keine Daten" for the network.
    QTest::newRow("no operator") << "" << QStringList{"enabled", "home", ""} << false << "keine Daten" << "ein"
                                 << true << false << int(Setting::On);
    // A setting word other than enabled or disabled gives Setting::Unknown, shown as "unbekannt",
    // and disables the roaming button.
    QTest::newRow("unknown setting disables the button")
        << "" << QStringList{"weird", "home", "1"} << false << "1" << "unbekannt" << false << false
        << int(Setting::Unknown);
    // While a switch is pending the reported setting is not taken. roaming_setting stays
    // NotReported and no setting text is shown, but the button stays enabled.
    QTest::newRow("switch pending: setting not shown")
        << "" << QStringList{"weird", "home", "1"} << true << "1" << "" << true << false
        << int(Setting::NotReported);
    // A DEREGISTERED connection hides both the network and the roaming mark, even for a roaming
    // report.
    QTest::newRow("deregistered: no network, no roaming")
        << "DEREGISTERED" << QStringList{"enabled", "roaming", "23415"} << false << "keine Verbindung" << "ein"
        << true << false << int(Setting::On);
}

void TestDeviceState::roaming()
{
    QFETCH(QString, connection);
    QFETCH(QStringList, report);
    QFETCH(bool, switch_pending);
    QFETCH(QString, network);
    QFETCH(QString, setting_text);
    QFETCH(bool, button);
    QFETCH(bool, red_pair);
    QFETCH(int, setting);

    NetworkState state;
    // connection_state must be set before take_roaming, because the network and roaming results
    // depend on it.
    state.connection_state = connection;
    const RoamingUpdate shown = take_roaming(state, report[0], report[1], report[2], switch_pending, false);
    QCOMPARE(shown.network, network);
    QCOMPARE(state.network, network);
    QCOMPARE(shown.setting_shown, !setting_text.isEmpty());
    if (shown.setting_shown)
        QCOMPARE(shown.setting_text, setting_text);
    QCOMPARE(shown.button_enabled, button);
    QCOMPARE(shown.roaming_shown, red_pair);
    // Each row starts from a fresh NetworkState with no earlier warning, so warn equals
    // roaming_shown here.
    QCOMPARE(shown.warn, red_pair);
    QCOMPARE(int(state.roaming_setting), setting);
}

void TestDeviceState::roaming_warns_once_per_roaming_phase()
{
    NetworkState state;
    // roam sends one roaming report from operator 23415 in the given state and keeps only the warn
    // flag. The last argument passes paused through to take_roaming.
    const auto roam = [&state](const char *roaming, bool paused) {
        return take_roaming(state, QStringLiteral("enabled"), QLatin1String(roaming), QStringLiteral("23415"), false,
                            paused)
            .warn;
    };
    // The first roaming report warns. Repeats within the same phase stay silent until a home
    // report ends the phase.
    QVERIFY(roam("roaming", false));
    QVERIFY(!roam("roaming", false));  // still the same phase
    QVERIFY(!roam("home", false));
    QVERIFY(!roam("roaming", true));   // a new phase, but warned within the hour
    QVERIFY(!roam("home", false));
    QVERIFY(roam("roaming", false));
    // Deregistering ends the phase as well.
    state.connection_state = QStringLiteral("DEREGISTERED");
    // While deregistered, roaming is not shown and no warning comes. Once registered again, a
    // roaming report warns again.
    QVERIFY(!roam("roaming", false));
    state.connection_state = QStringLiteral("REGISTERED");
    QVERIFY(roam("roaming", false));
}

void TestDeviceState::roaming_switch_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("command");  // empty: nothing is sent
    QTest::addColumn<QString>("setting_text");
    QTest::addColumn<QString>("button_text");
    QTest::addColumn<int>("after");

    // A known setting flips: On becomes Off and Off becomes On. The matching SHELL command is sent
    // and the button is relabelled with the next possible action.
    QTest::newRow("on: switch off") << int(Setting::On) << "SHELL: roaming disable" << "aus"
                                    << "Roaming einschalten" << int(Setting::Off);
    QTest::newRow("off: switch on") << int(Setting::Off) << "SHELL: roaming enable" << "ein"
                                    << "Roaming ausschalten" << int(Setting::On);
    // Without a known setting nothing is sent, all texts stay empty and the setting is unchanged.
    QTest::newRow("not reported yet") << int(Setting::NotReported) << "" << "" << "" << int(Setting::NotReported);
    QTest::newRow("unknown setting") << int(Setting::Unknown) << "" << "" << "" << int(Setting::Unknown);
}

void TestDeviceState::roaming_switch()
{
    QFETCH(int, before);
    QFETCH(QString, command);
    QFETCH(QString, setting_text);
    QFETCH(QString, button_text);
    QFETCH(int, after);

    NetworkState state;
    state.roaming_setting = Setting(before);
    const RoamingSwitch request = take_roaming_switch(state);
    QCOMPARE(request.sends, !command.isEmpty());
    QCOMPARE(request.command, command);
    QCOMPARE(request.setting_text, setting_text);
    QCOMPARE(request.button_text, button_text);
    QCOMPARE(int(state.roaming_setting), after);
    // Roaming switched off with no network: nothing can flow.
    QCOMPARE(nothing_flows(state), after == int(Setting::Off));
}

void TestDeviceState::mobile_ip_and_the_wlan_data()
{
    QTest::addColumn<QStringList>("wlan_before");  // status, ssid, saved status
    QTest::addColumn<QStringList>("report");       // device, status
    QTest::addColumn<QStringList>("wlan_after");
    QTest::addColumn<QString>("announced");        // "-" none

    // over is the WLAN status while MobileIP runs through the WLAN. saved_status keeps the earlier
    // status, so leaving can restore it.
    const QString over = QStringLiteral("verbunden über MobileIP");
    // A wlan device with a name in brackets sets the status to over, takes the name as the SSID,
    // saves the old status and announces the name.
    QTest::newRow("over a WLAN") << QStringList{"inaktiv", "keine Verbindung", ""}
                                 << QStringList{"wlan0(Depot)", "Connected"}
                                 << QStringList{over, "Depot", "inaktiv"} << "Depot";
    // Without brackets the old SSID stays and nothing is announced.
    QTest::newRow("over a WLAN without a name") << QStringList{"verbunden", "Halle", ""}
                                                << QStringList{"wlan0", "Connected"}
                                                << QStringList{over, "Halle", "verbunden"} << "-";
    QTest::newRow("empty brackets change nothing") << QStringList{"inaktiv", "keine Verbindung", ""}
                                                   << QStringList{"wlan0()", "Connected"}
                                                   << QStringList{"inaktiv", "keine Verbindung", ""} << "-";
    // Leaving to ppp0 restores the saved status. A saved "verbunden" keeps the SSID and announces
    // it again.
    QTest::newRow("leaving restores a WLAN connection") << QStringList{over, "Halle", "verbunden"}
                                                        << QStringList{"ppp0", "Connected"}
                                                        << QStringList{"verbunden", "Halle", "verbunden"} << "Halle";
    // A saved "inaktiv" resets the SSID to "keine Verbindung" and announces "disconnected".
    QTest::newRow("leaving an idle WLAN") << QStringList{over, "Depot", "inaktiv"}
                                          << QStringList{"ppp0", "Connected"}
                                          << QStringList{"inaktiv", "keine Verbindung", "inaktiv"}
                                          << "disconnected";
    // While the status is "verbinden...", a MobileIP report leaves the WLAN as it is.
    QTest::newRow("a connection under way owns the WLAN") << QStringList{"verbinden...", "X", ""}
                                                          << QStringList{"wlan0(Y)", "Connected"}
                                                          << QStringList{"verbinden...", "X", ""} << "-";
    // Only a Connected report changes the WLAN.
    QTest::newRow("not connected") << QStringList{"inaktiv", "keine Verbindung", ""}
                                   << QStringList{"wlan0(Depot)", "Connecting"}
                                   << QStringList{"inaktiv", "keine Verbindung", ""} << "-";
    // An opening bracket without a closing one sets the SSID to "unbekannt" and announces an empty
    // name.
    QTest::newRow("a bracket only") << QStringList{"inaktiv", "keine Verbindung", ""}
                                    << QStringList{"wlan0(", "Connected"}
                                    << QStringList{over, "unbekannt", "inaktiv"} << "";
}

void TestDeviceState::mobile_ip_and_the_wlan()
{
    QFETCH(QStringList, wlan_before);
    QFETCH(QStringList, report);
    QFETCH(QStringList, wlan_after);
    QFETCH(QString, announced);

    WlanState wlan{wlan_before[0], wlan_before[1], wlan_before[2]};
    const MobileIpUpdate shown = take_mobile_ip(wlan, report[0], report[1]);
    QCOMPARE((QStringList{wlan.status, wlan.ssid, wlan.saved_status}), wlan_after);
    // Every row except "-" must announce, and the announced text is compared only when there is
    // one.
    QCOMPARE(shown.announce, announced != QLatin1String("-"));
    if (shown.announce)
        QCOMPARE(shown.announced, announced);
    // No column gives wlan_changed or ssid_changed. When either is set, its text must match what
    // was stored in the WlanState.
    if (shown.wlan_changed)
        QCOMPARE(shown.wlan_status, wlan.status);
    if (shown.ssid_changed)
        QCOMPARE(shown.ssid, wlan.ssid);
}

void TestDeviceState::traffic_sequence()
{
    // One TrafficState carries the baseline through all the steps, so their order matters.
    TrafficState state;
    struct Step
    {
        const char *sent, *received;
        bool nothing_flows;
        const char *text;
        qint64 up, down;
    };
    // After the malformed row the baseline of 1500/2600 still holds: 1600 - 1500 = 100 and 2700 -
    // 2600 = 100. Totals below the baseline, as in 1000/1000, start again from 0. Near the end the
    // baseline is 5000/6000, so the largest qint64 gives 9223372036854775807 - 5000 =
    // 9223372036854770807 sent. The smallest qint64 then gives 0 / 0.
    const Step steps[] = {
        {"1000", "2000", false, "0 / 0 Bytes", 0, 0},       // first report: a baseline
        {"1500", "2600", false, "500 / 600 Bytes", 500, 600},
        {"x", "2700", false, "-/- Bytes", -1, -1},         // malformed: totals kept
        {"1600", "2700", false, "100 / 100 Bytes", 100, 100},
        {"1700", "2900", true, "0 / 0 Bytes", 0, 0},       // roaming off, no network
        {"1000", "1000", false, "0 / 0 Bytes", 0, 0},      // device restarted its counters
        {"", "", false, "-/- Bytes", -1, -1},              // nothing: a new baseline
        {"5000", "6000", false, "0 / 0 Bytes", 0, 0},
        {"9223372036854775807", "6000", false, "9223372036854770807 / 0 Bytes", 9223372036854770807LL, 0},
        {"-9223372036854775808", "6000", false, "0 / 0 Bytes", 0, 0},  // no overflow
    };
    for (const Step &step : steps) {
        const TrafficUpdate shown = take_traffic(state, QLatin1String(step.sent), QLatin1String(step.received),
                                                 step.nothing_flows);
        QCOMPARE(shown.text, QLatin1String(step.text));
        QCOMPARE(shown.sent, step.up);
        QCOMPARE(shown.received, step.down);
    }

    NetworkState network;
    QVERIFY(!nothing_flows(network));
    network.roaming_setting = Setting::Off;
    // nothing_flows needs both roaming Off and no network reported. Naming any network ends it.
    QVERIFY(nothing_flows(network));  // no network reported yet
    network.network = QStringLiteral("23415");
    QVERIFY(!nothing_flows(network));
}

void TestDeviceState::gga_and_static_position()
{
    GpsState gps;
    // The fields are type, time, latitude, hemisphere, longitude, hemisphere, quality and
    // satellites. 00812.5000 means 8° 12.5', that is 8° 12' 30", and W makes the longitude
    // negative.
    GgaUpdate shown = take_gga(gps, {"$GPGGA", "1", "4723.1234", "N", "00812.5000", "W", "1", "08"});
    QCOMPARE(shown.satellites, QStringLiteral("8"));
    QCOMPARE(int(shown.position), int(GgaUpdate::Position::Fix));
    QCOMPARE(shown.longitude_text, QStringLiteral("8° 12' 30\" W"));
    QVERIFY(gps.longitude < 0);

    // The static position is taken in decimal degrees as given, and static_position is set.
    take_static_position(gps, QStringLiteral("47.70106"), QStringLiteral("9.19405"));
    QVERIFY(gps.static_position);
    // With a static position, a GGA of quality 0 keeps that position and leaves the satellite text
    // alone. This holds whether the count is empty, "0" or "00".
    for (const char *satellites : {"", "0", "00"}) {
        shown = take_gga(gps, {"$GPGGA", "1", "", "", "", "", "0", QLatin1String(satellites)});
        QVERIFY(!shown.satellites_changed);
        QCOMPARE(int(shown.position), int(GgaUpdate::Position::Keep));
        QCOMPARE(gps.latitude, 47.70106);
    }
    // Short sentence: missing fields are empty.
    shown = take_gga(gps, {"$GPGGA", "1", "", "", "", "", "1", "3"});
    QCOMPARE(shown.satellites, QStringLiteral("3"));
    QCOMPARE(int(shown.position), int(GgaUpdate::Position::None));
    QVERIFY(!gps.static_position);
    QCOMPARE(gps.latitude, 0.0);
    // With only the type field, the satellite field is empty as well and shows "keine Daten".
    shown = take_gga(gps, {"$GPGGA"});
    QCOMPARE(shown.satellites, QStringLiteral("keine Daten"));
}

QTEST_APPLESS_MAIN(TestDeviceState)
#include "tst_device_state.moc"
