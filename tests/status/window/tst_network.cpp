/*
 * Checks how MGSTA, MGSTC, MCNTI, ADCA, ROAMING and MIP sentences update the labels, the decoder
 * state, the data file and the link's counters, and how the roaming button, its freeze and the
 * roaming warning behave. Data-driven tests use the window from rows.window(), which init prepares
 * before each function. The other tests build a fresh WindowFixture and pass config text where the
 * test needs the UDP port of a local fake device. Sentences come either as literal lines through
 * with_checksum or through txt. txt takes the type and a list starting at field 2, padded with
 * empty strings up to the field a test varies.
 */
#include "status/window/mobile_ip_controller.h"
#include "harness/window_probe.h"
#include "support/sentences.h"
#include "support/window_fixture.h"
#include "ui_telvista.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <memory>

// Test slots for the network and status sentences; rows holds the window the data-driven slots
// use.
class TestNetwork : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase() { rows.drop(); }
    void roaming_switch_freezes_the_reported_setting();
    void signal_level_data();
    void signal_level();
    void zero_level_changes_only_the_temperature();
    void temperature_data();
    void temperature();
    void connection_state();
    void network_mode_data();
    void network_mode();
    void supply_voltage_data();
    void supply_voltage();
    void operator_names_data();
    void operator_names();
    void roaming_warning_once_an_hour();
    void no_roaming_warning_while_deregistered();
    void switch_timer_freezes_the_setting();
    void mobile_ip_over_wlan_and_back();
    void mobile_ip_device_with_empty_brackets();
    void ipsec_data();
    void ipsec();
    void device_text_is_plain_data();
    void device_text_is_plain();

private:
    RowsWindow rows;
};

void TestNetwork::init()
{
    rows.start_function();
}

void TestNetwork::signal_level_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("df");
    QTest::addColumn<int>("history");  // the level the history takes; 0: none

    QTest::newRow("level") << "-75" << "-75 dBm" << "-75" << -75;
    // Only the first word is read, so "-75 dBm" gives -75.
    QTest::newRow("first word only") << "-75 dBm" << "-75 dBm" << "-75" << -75;
    // Label and data file keep -79.5 as received; the history stores -79, with the fraction
    // dropped toward zero.
    QTest::newRow("fraction shown as received") << "-79.5" << "-79.5 dBm" << "-79.5" << -79;
    // Text that is not a number shows keine Daten, clears the entry and leaves the history and
    // seconds count alone.
    QTest::newRow("not a number") << "abc" << "keine Daten" << "" << 0;
    // An empty level keeps the earlier -60 dBm label.
    QTest::newRow("empty leaves the label") << "" << "-60 dBm" << "" << 0;
    // Qt reads these as numbers; none of them is a level.
    QTest::newRow("nan") << "nan" << "keine Daten" << "" << 0;
    QTest::newRow("inf") << "inf dBm" << "keine Daten" << "" << 0;
    QTest::newRow("-inf") << "-inf" << "keine Daten" << "" << 0;
    // -1e10 parses as a double but lies outside int.
    QTest::newRow("beyond int") << "-1e10" << "keine Daten" << "" << 0;
    // This is one below the smallest int.
    QTest::newRow("just beyond int") << "-2147483649" << "keine Daten" << "" << 0;
}

// After a level of -60 dBm, an empty one that cleared its data-file entry,
// and 17 seconds without a level.
void TestNetwork::signal_level()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(QString, df);
    QFETCH(int, history);

    WindowFixture &w = rows.window();
    DeviceLink &link = probe(*w).link();
    dispatch_sentence(*w, with_checksum("$GPTXT,MGSTA,-60,0"));
    // The empty level clears the signal entry, so a row that expects an empty entry shows that
    // nothing wrote it.
    dispatch_sentence(*w, with_checksum("$GPTXT,MGSTA,,0"));
    // Each update_timer call counts one second without a level.
    for (int second = 0; second < 17; ++second)
        link.update_timer();
    const QList<int> before = probe(*w).decoder().state().signal.history;
    // The empty level added nothing to the history.
    QCOMPARE(before.last(), -60);

    dispatch_sentence(*w, with_checksum("$GPTXT,MGSTA," + field + ",0"));
    QCOMPARE(form(*w).label_rx->text(), label);
    QCOMPARE(w.df(DfLine::signal), df);
    const QList<int> after = probe(*w).decoder().state().signal.history;
    if (history)
        QCOMPARE(after.last(), history);
    else
        QCOMPARE(after, before);
    // Only a level that is taken resets the count to 0; a rejected one leaves it at 17.
    QCOMPARE(link.seconds_since_signal(), history ? 0 : 17);
    QCOMPARE(form(*w).label_timer->text(), history ? QStringLiteral("0 Sekunden") : QStringLiteral("17 Sekunden"));
    if (history)
        QCOMPARE(link.next_probe_at(), DeviceLink::Intervals().probe_after_ticks);
}

void TestNetwork::zero_level_changes_only_the_temperature()
{
    WindowFixture w;
    dispatch_sentence(*w, with_checksum("$GPTXT,MGSTA,-75,x,41"));
    // A level of 0 counts as no reading: the label, history and entry keep -75, while the
    // temperature in field 4 still updates.
    dispatch_sentence(*w, with_checksum("$GPTXT,MGSTA,0,x,40"));
    QCOMPARE(form(*w).label_rx->text(), QStringLiteral("-75 dBm"));
    QCOMPARE(form(*w).label_temp->text(), QStringLiteral("40 °C"));
    QCOMPARE(probe(*w).decoder().state().signal.history, QList<int>{-75});
    QCOMPARE(w.df(DfLine::signal), QStringLiteral("-75"));
}

void TestNetwork::temperature_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("df");

    QTest::newRow("integer") << "41" << "41 °C" << "41";
    QTest::newRow("negative") << "-5" << "-5 °C" << "-5";
    // A fractional temperature is rejected and shows keine Daten.
    QTest::newRow("not an integer") << "41.5" << "keine Daten" << "";
    QTest::newRow("empty leaves the label") << "" << "30 °C" << "";
}

// After 30 °C, with another entry in the data file.
void TestNetwork::temperature()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(QString, df);
    WindowFixture &w = rows.window();
    // Field 4 is set to 30; the two empty fields before it change neither level nor label.
    dispatch_sentence(*w, txt(QStringLiteral("MGSTA"), {QString(), QString(), QStringLiteral("30")}));
    // A stale entry is written directly. A rejected or empty field must clear it, even when the
    // label stays at 30 °C.
    set_df_entry(probe(*w).decoder().state().data_file, DfLine::temperature, QStringLiteral("old"));
    dispatch_sentence(*w, txt(QStringLiteral("MGSTA"), {QString(), QString(), field}));
    QCOMPARE(form(*w).label_temp->text(), label);
    QCOMPARE(w.df(DfLine::temperature), df);
}

void TestNetwork::connection_state()
{
    WindowFixture w;
    dispatch_sentence(*w, with_checksum("$GPTXT,MGSTC,REGISTERED"));
    QCOMPARE(form(*w).label_state->text(), QStringLiteral("REGISTERED"));
    // An empty state shows unbekannt and records it in the data file.
    dispatch_sentence(*w, with_checksum("$GPTXT,MGSTC,"));
    QCOMPARE(form(*w).label_state->text(), QStringLiteral("unbekannt"));
    QCOMPARE(w.df(DfLine::connection), QStringLiteral("unbekannt"));
}

void TestNetwork::network_mode_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");

    // WCDMA is renamed UMTS, and a name containing a known name passes unchanged. Anything else,
    // or an empty field, reads unbekannt.
    QTest::newRow("WCDMA is UMTS") << "WCDMA" << "UMTS";
    QTest::newRow("HSPA+ unchanged") << "HSPA+" << "HSPA+";
    QTest::newRow("LTE unchanged") << "LTE" << "LTE";
    QTest::newRow("containing a known name") << "GSM/GPRS" << "GSM/GPRS";
    QTest::newRow("unknown") << "5G-NR" << "unbekannt";
    QTest::newRow("empty") << "" << "unbekannt";
}

void TestNetwork::network_mode()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    WindowFixture &w = rows.window();
    dispatch_sentence(*w, with_checksum("$GPTXT,MCNTI,x,GSM"));  // none of the rows shows GSM
    QCOMPARE(form(*w).label_mode->text(), QStringLiteral("GSM"));
    dispatch_sentence(*w, with_checksum("$GPTXT,MCNTI,x," + field));
    QCOMPARE(form(*w).label_mode->text(), label);
    // The data file gets the same text as the label.
    QCOMPARE(w.df(DfLine::mode), label);
}

void TestNetwork::supply_voltage_data()
{
    QTest::addColumn<QString>("millivolts");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("df");

    // Millivolts are divided by 1000 and rounded to one decimal: 12345 gives 12.3, 12350 gives
    // 12.4 and 12000 gives 12 with no trailing .0.
    QTest::newRow("12345 mV") << "12345" << "12.3 V" << "12.3";
    QTest::newRow("12000 mV") << "12000" << "12 V" << "12";
    QTest::newRow("rounds up") << "12350" << "12.4 V" << "12.4";
    // Anything that is not a finite number within int shows unbekannt and clears the entry.
    QTest::newRow("not a number") << "hoch" << "unbekannt" << "";
    // An empty field keeps the 11 V label but clears the entry.
    QTest::newRow("empty leaves the label") << "" << "11 V" << "";
    QTest::newRow("nan") << "nan" << "unbekannt" << "";
    QTest::newRow("inf") << "inf" << "unbekannt" << "";
    QTest::newRow("-inf") << "-inf" << "unbekannt" << "";
    // 1e12 lies outside int.
    QTest::newRow("beyond int") << "1e12" << "unbekannt" << "";
}

// After 11 V.
void TestNetwork::supply_voltage()
{
    QFETCH(QString, millivolts);
    QFETCH(QString, label);
    QFETCH(QString, df);
    WindowFixture &w = rows.window();
    // The list starts at field 2, the voltage.
    dispatch_sentence(*w, txt(QStringLiteral("ADCA"), {QStringLiteral("11000")}));
    QCOMPARE(w.df(DfLine::supply_voltage), QStringLiteral("11"));
    dispatch_sentence(*w, txt(QStringLiteral("ADCA"), {millivolts}));
    QCOMPARE(form(*w).label_batt->text(), label);
    QCOMPARE(w.df(DfLine::supply_voltage), df);
}

void TestNetwork::operator_names_data()
{
    QTest::addColumn<QString>("operator_field");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("red");

    // Three network codes are replaced by quoted operator names; any other code is shown as
    // received.
    QTest::newRow("22801") << "22801" << "home" << "\"Swisscom\"" << "";
    QTest::newRow("22802") << "22802" << "home" << "\"Sunrise\"" << "";
    QTest::newRow("22803") << "22803" << "home" << "\"Orange\"" << "";
    QTest::newRow("other code unchanged") << "26201" << "home" << "26201" << "";
    // An empty operator reads keine Daten.
    QTest::newRow("empty") << "" << "home" << "keine Daten" << "";
    // While roaming, a COPS reply or Limited Service counts as no connection and clears the red
    // ROAMING label.
    QTest::newRow("COPS clears the red pair while roaming") << "+COPS: 0" << "roaming" << "keine Verbindung" << "";
    QTest::newRow("Limited Service") << "Limited Service" << "roaming" << "keine Verbindung" << "";
    // Roaming in a named network shows the code and sets the red label.
    QTest::newRow("roaming") << "26201" << "roaming" << "26201" << "ROAMING";
}

// After roaming in another network with roaming switched off, then a
// setting the device could not name (the button locked).
void TestNetwork::operator_names()
{
    QFETCH(QString, operator_field);
    QFETCH(QString, state);
    QFETCH(QString, net);
    QFETCH(QString, red);
    WindowFixture &w = rows.window();
    // Roaming switched off while roaming: the red label is set and the button offers to switch
    // roaming on.
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("disabled"), QStringLiteral("roaming"), QStringLiteral("23415")}));
    // An unknown setting word keeps the button text but disables the button.
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("weird"), QStringLiteral("roaming"), QStringLiteral("23415")}));
    QCOMPARE(form(*w).label_roaming1->text(), QStringLiteral("ROAMING"));
    QCOMPARE(form(*w).ButtonRoaming->text(), QStringLiteral("Roaming einschalten"));
    QVERIFY(!form(*w).ButtonRoaming->isEnabled());
    // The row's report switches roaming on, which enables the button again and names the next
    // action.
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), state, operator_field}));
    QCOMPARE(form(*w).label_net->text(), net);
    QCOMPARE(form(*w).label_roaming1->text(), red);
    QCOMPARE(form(*w).label_roaming->text(), QStringLiteral("ein"));
    QCOMPARE(form(*w).ButtonRoaming->text(), QStringLiteral("Roaming ausschalten"));
    QVERIFY(form(*w).ButtonRoaming->isEnabled());
}

// The button asks the device to switch and shows the request at once; the
// device's reports of the old setting do not overwrite it until the freeze
// has run out.
void TestNetwork::roaming_switch_freezes_the_reported_setting()
{
    QUdpSocket device;
    QVERIFY(device.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    WindowFixture w(QStringLiteral("udp_port = %1\n").arg(device.localPort()));
    QPushButton *button = form(*w).ButtonRoaming;
    QStringList received;  // commands that reached the device since the last check
    // Moves every waiting datagram into received and returns all collected so far; callers clear
    // received after each check so the next check sees only new commands.
    const auto commands = [&device, &received] {
        while (device.hasPendingDatagrams())
            received << QString::fromLatin1(device.receiveDatagram().data());
        return received;
    };

    // Before the first report nothing can be switched.
    QVERIFY(!button->isEnabled());
    // Emitting the signal reaches the slot even though the button is disabled, which a real click
    // would not; nothing must be sent.
    emit button->clicked();  // as if pressed
    QTest::qWait(100);
    QCOMPARE(commands(), QStringList());

    dispatch_sentence(*w, with_checksum("$GPTXT,ROAMING,enabled,home,22801"));  // also asks for wlan devs
    // The WLAN query is waited for and cleared, so the next checks see roaming commands only.
    QTRY_VERIFY(commands().contains(QStringLiteral("SHELL: wlan devs")));
    received.clear();
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Roaming ausschalten"));

    button->click();
    // The command is sent, and label and button follow the request before any report confirms it.
    QTRY_COMPARE(commands(), QStringList{"SHELL: roaming disable"});
    received.clear();
    QCOMPARE(form(*w).label_roaming->text(), QStringLiteral("aus"));
    QCOMPARE(button->text(), QStringLiteral("Roaming einschalten"));

    // The device has not applied it yet: the request stays on screen.
    dispatch_sentence(*w, with_checksum("$GPTXT,ROAMING,enabled,home,22801"));
    QCOMPARE(form(*w).label_roaming->text(), QStringLiteral("aus"));
    QCOMPARE(button->text(), QStringLiteral("Roaming einschalten"));

    // Switching back within the freeze asks for it at once.
    button->click();
    QTRY_COMPARE(commands(), QStringList{"SHELL: roaming enable"});
    received.clear();
    QCOMPARE(form(*w).label_roaming->text(), QStringLiteral("ein"));
    button->click();
    QTRY_COMPARE(commands(), QStringList{"SHELL: roaming disable"});
    received.clear();

    // Once the freeze has run out, the device's report counts again.
    probe(*w).set_roaming_switch_running(false);
    dispatch_sentence(*w, with_checksum("$GPTXT,ROAMING,enabled,home,22801"));
    QCOMPARE(form(*w).label_roaming->text(), QStringLiteral("ein"));
    QCOMPARE(button->text(), QStringLiteral("Roaming ausschalten"));
}

namespace {

// Counts how often a widget is restyled.
struct StyleChanges : QObject
{
    // Installs itself as an event filter on the watched object, which must outlive nothing beyond
    // this filter's scope of use.
    explicit StyleChanges(QObject *watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a style change and 0 otherwise; returning false lets every
        // event go on to the widget.
        count += event->type() == QEvent::StyleChange;
        return false;
    }
    int count = 0;
};

} // namespace

void TestNetwork::roaming_warning_once_an_hour()
{
    WindowFixture w;
    // Hidden first, to check that the warning brings the window back into view.
    w->hide();
    // A home network gives no warning.
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), QStringLiteral("home"), QStringLiteral("26201")}));
    QVERIFY(w.interaction.messages.isEmpty());

    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), QStringLiteral("roaming"), QStringLiteral("23415")}));
    QCOMPARE(w.interaction.messages.size(), 1);
    QCOMPARE(w.interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(w.interaction.messages[0].title, QStringLiteral("Roaming"));
    QCOMPARE(w.interaction.messages[0].text, QStringLiteral("Achtung:\nEs können hohe Roamingkosten anfallen"));
    QVERIFY(!w.interaction.messages[0].blocking);  // reception goes on while the box is open
    QVERIFY(w->isVisible());
    QCOMPARE(form(*w).label_roaming1->text(), QStringLiteral("ROAMING"));
    QCOMPARE(form(*w).label_roaming2->text(), QStringLiteral("AKTIV!"));
    QCOMPARE(form(*w).label_roaming2->styleSheet(), QStringLiteral("QLabel {color : red; }"));
    QVERIFY(probe(*w).roaming_warning_timer().isActive());
    // 3600000 ms is one hour.
    QCOMPARE(probe(*w).roaming_warning_timer().interval(), 3600000);

    // Still roaming, then roaming again within the hour: no second box. A
    // report that changes nothing does not restyle the labels.
    StyleChanges restyled(form(*w).label_roaming1);
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), QStringLiteral("roaming"), QStringLiteral("23415")}));
    QCOMPARE(restyled.count, 0);
    // Returning home clears the red label.
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), QStringLiteral("home"), QStringLiteral("26201")}));
    QCOMPARE(form(*w).label_roaming1->text(), QString());
    // Roaming again within the hour shows no second box.
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), QStringLiteral("roaming"), QStringLiteral("23415")}));
    QCOMPARE(w.interaction.messages.size(), 1);

    // After the hour it warns again when roaming begins anew. The hour is
    // cut short through the signal that starts the pause.
    emit probe(*w).roaming().roaming_started(1);
    // QTRY waits until the cut-short timer is no longer active.
    QTRY_VERIFY(!probe(*w).roaming_warning_timer().isActive());
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), QStringLiteral("home"), QStringLiteral("26201")}));
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), QStringLiteral("roaming"), QStringLiteral("23415")}));
    // After the hour a new start of roaming warns again, and again without blocking.
    QCOMPARE(w.interaction.messages.size(), 2);
    QVERIFY(!w.interaction.messages[1].blocking);
}

void TestNetwork::no_roaming_warning_while_deregistered()
{
    WindowFixture w;
    dispatch_sentence(*w, txt(QStringLiteral("MGSTC"), {QStringLiteral("DEREGISTERED")}));
    // While deregistered, the network shows no connection, the red label stays empty and no
    // warning appears, yet the setting label still updates.
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), QStringLiteral("roaming"), QStringLiteral("23415")}));
    QVERIFY(w.interaction.messages.isEmpty());
    QCOMPARE(form(*w).label_net->text(), QStringLiteral("keine Verbindung"));
    QCOMPARE(form(*w).label_roaming1->text(), QString());
    QCOMPARE(form(*w).label_roaming->text(), QStringLiteral("ein"));
}

void TestNetwork::switch_timer_freezes_the_setting()
{
    WindowFixture w;
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("disabled"), QStringLiteral("home"), QStringLiteral("26201")}));
    QCOMPARE(form(*w).ButtonRoaming->text(), QStringLiteral("Roaming einschalten"));
    // During the freeze the reported setting is ignored, but the network and the red label still
    // follow the report.
    probe(*w).set_roaming_switch_running(true);
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), QStringLiteral("roaming"), QStringLiteral("23415")}));
    QCOMPARE(form(*w).label_roaming->text(), QStringLiteral("aus"));
    QCOMPARE(form(*w).ButtonRoaming->text(), QStringLiteral("Roaming einschalten"));
    QCOMPARE(form(*w).label_net->text(), QStringLiteral("23415"));
    QCOMPARE(form(*w).label_roaming1->text(), QStringLiteral("ROAMING"));

    probe(*w).set_roaming_switch_running(false);
    // After the freeze an unknown setting word shows unbekannt and disables the button.
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("weird"), QStringLiteral("home"), QStringLiteral("23415")}));
    QCOMPARE(form(*w).label_roaming->text(), QStringLiteral("unbekannt"));
    QVERIFY(!form(*w).ButtonRoaming->isEnabled());
}

void TestNetwork::mobile_ip_over_wlan_and_back()
{
    WindowFixture w;
    QStringList ssids;
    // Collects every ssid the controller reports through mip_wlan.
    QObject::connect(&probe(*w).find<MobileIpController>(), &MobileIpController::mip_wlan, [&](QString &ssid) { ssids << ssid; });

    // A device written as name(ssid) means mobile IP runs over WLAN: the bracketed name becomes
    // the WLAN label and is reported once. The eighth field, up, shows IPsec as verbunden.
    dispatch_sentence(*w, with_checksum("$GPTXT,MIP,wlan0(Depot),Connected,a,b,c,up"));
    QCOMPARE(form(*w).label_mip_status->text(), QStringLiteral("Connected"));
    QCOMPARE(form(*w).label_mip_device->text(), QStringLiteral("wlan0(Depot)"));
    QCOMPARE(form(*w).label_wlan_status->text(), QStringLiteral("verbunden über MobileIP"));
    QCOMPARE(form(*w).label_wlan->text(), QStringLiteral("Depot"));
    QCOMPARE(form(*w).label_ipsec_status->text(), QStringLiteral("verbunden"));
    QCOMPARE(ssids, QStringList{"Depot"});
    QCOMPARE(w.df(DfLine::mobile_ip_device), QStringLiteral("wlan0(Depot)"));
    QCOMPARE(w.df(DfLine::mobile_ip_status), QStringLiteral("Connected"));

    // A device without brackets clears the WLAN labels and reports disconnected.
    dispatch_sentence(*w, with_checksum("$GPTXT,MIP,ppp0,Connected"));
    QCOMPARE(form(*w).label_wlan_status->text(), QStringLiteral("inaktiv"));
    QCOMPARE(form(*w).label_wlan->text(), QStringLiteral("keine Verbindung"));
    QCOMPARE(ssids, QStringList({"Depot", "disconnected"}));

    // An empty device and status show nicht aktiv and keine Daten and report no further ssid.
    dispatch_sentence(*w, with_checksum("$GPTXT,MIP,,"));
    QCOMPARE(form(*w).label_mip_status->text(), QStringLiteral("nicht aktiv"));
    QCOMPARE(form(*w).label_mip_device->text(), QStringLiteral("keine Daten"));
    QCOMPARE(ssids.size(), 2);
}

void TestNetwork::mobile_ip_device_with_empty_brackets()
{
    WindowFixture w;
    dispatch_sentence(*w, txt(QStringLiteral("MIP"), {QStringLiteral("wlan0()"), QStringLiteral("Connected")}));
    // With empty brackets the status label reads keine Daten, while the data file keeps both
    // fields as received.
    QCOMPARE(form(*w).label_mip_status->text(), QStringLiteral("keine Daten"));
    QCOMPARE(w.df(DfLine::mobile_ip_device), QStringLiteral("wlan0()"));
    QCOMPARE(w.df(DfLine::mobile_ip_status), QStringLiteral("Connected"));
}

void TestNetwork::ipsec_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    // Only tunnel_up reads verbunden and only not_active reads nicht aktiv; any other text reads
    // keine Verbindung.
    QTest::newRow("up") << "tunnel_up" << "verbunden";
    QTest::newRow("not active") << "not_active" << "nicht aktiv";
    QTest::newRow("anything else") << "down" << "keine Verbindung";
}

void TestNetwork::ipsec()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    WindowFixture &w = rows.window();
    const auto report = [&w](const QString &ipsec) {
        // ppp0 and Connected fill fields 2 and 3, and three empty fields put the IPsec state in
        // field 7.
        dispatch_sentence(*w, txt(QStringLiteral("MIP"), {QStringLiteral("ppp0"), QStringLiteral("Connected"), QString(), QString(), QString(), ipsec}));
    };
    // First a state that is not the row's.
    report(label == QLatin1String("verbunden") ? QStringLiteral("down") : QStringLiteral("tunnel_up"));
    QVERIFY(form(*w).label_ipsec_status->text() != label);
    report(field);
    QCOMPARE(form(*w).label_ipsec_status->text(), label);
}

void TestNetwork::device_text_is_plain_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");

    // Each row carries markup in one field and names the label that shows it.
    QTest::newRow("bold state") << "$GPTXT,MGSTC,<b>x</b>" << "label_state" << "<b>x</b>";
    QTest::newRow("picture as operator") << "$GPTXT,ROAMING,enabled,home,<img src=\"kein_bild.png\">"
                                         << "label_net" << "<img src=\"kein_bild.png\">";
    QTest::newRow("mobile ip device") << "$GPTXT,MIP,<i>ppp0</i>,<u>up</u>" << "label_mip_device" << "<i>ppp0</i>";
    // GGASTAT appends N to the text exactly as given.
    QTest::newRow("static position") << "$GPTXT,GGASTAT,<b>47</b>,9" << "label_gps1" << "<b>47</b> N";
}

// Text from the device is shown as it came, never rendered as markup.
void TestNetwork::device_text_is_plain()
{
    QFETCH(QString, sentence);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    WindowFixture &w = rows.window();
    dispatch_sentence(*w, with_checksum(sentence));
    const QLabel *target = w->findChild<QLabel *>(label);
    QVERIFY(target);
    QCOMPARE(target->text(), shown);
    // Plain text format is what keeps Qt from rendering the markup.
    QCOMPARE(target->textFormat(), Qt::PlainText);
    // Every label of the window, not only the target, must use plain text.
    for (const QLabel *any : w->findChildren<QLabel *>())
        QVERIFY2(any->textFormat() == Qt::PlainText, qPrintable(any->objectName()));
}

TELVISTA_TEST_MAIN(TestNetwork)
#include "tst_network.moc"
