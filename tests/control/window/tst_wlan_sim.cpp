/*
 * Drives the WLAN search and join steps of the main window against a simulated device process,
 * over both TCP and UDP. Setup starts the simulator, builds an extended window with the GPIO
 * output panel open, and waits until the link has asked for the WLAN status. Its helpers then
 * press buttons and answer dialogs the way a user would. Tests read the results from widgets, from
 * messages recorded by the fake interaction, and from the list of commands the simulator received.
 * Some timers are fired through the probe instead of being waited out, so long pauses take no real
 * time.
 */
#include "app/window/collapsible_box.h"
#include "control/window/wlan_dialogs.h"
#include "support/simulator_process.h"
#include "support/window_fixture.h"
#include "ui_telvista.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPasswordDigestor>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>

// The WLAN workflow against the simulated device over TCP and UDP, driven
// as the technician drives it: the search button, a network button, the
// key and user dialogs.
class TestWlanSim : public QObject
{
    Q_OBJECT

private slots:
    void search_lists_the_networks_data();
    void search_lists_the_networks();
    void join_data();
    void join();
    void names_and_keys_go_as_meant_data();
    void names_and_keys_go_as_meant();
    void wrong_key_is_asked_again();
    void join_that_never_completes_is_given_up();
    void reception_goes_on_while_the_scan_waits();
    void screenshot();
};

namespace {

// These simulator options put the depot networks in range and make a join take 600 ms.
const QStringList kOptions = {"--wlan-depot-in-range", "--wlan-join-ms", "600"};

struct Setup
{
    SimulatorProcess device;
    std::unique_ptr<WindowFixture> w;

    // Returns false when the simulator fails to start or the status request never shows up. On
    // success a test holds a running device and a window fixture inside w.
    bool start(const QString &channel, const QStringList &more = {})
    {
        if (!device.start(channel, kOptions + more))
            return false;
        w = std::make_unique<WindowFixture>(device.program_config(channel), WindowFixture::Extended);
        probe(**w).panel_box(PanelsController::Panel::Gpioout)->setChecked(true);
        // The link is up once the WLAN device and its status have been asked
        // for. The answers carry no reference to their question: a search
        // started before the status answer is in would take it for its own.
        if (!QTest::qWaitFor([&] { return device.commands().contains(QStringLiteral("SHELL: wlan status wlan0")); },
                             3 * kWaitMs))
            return false;
        // Gives the status answer time to come in before any search starts, because a search would
        // otherwise take that answer as its own.
        QTest::qWait(500);
        return true;
    }
    QMainWindow &window() { return **w; }
    const Ui::Form &ui() { return form(window()); }

    // A search, without waiting the device's pause before the scan.
    QStringList search()
    {
        ui().ButtonWLAN->click();
        if (!QTest::qWaitFor([&] { return probe(window()).wlan_timer(WlanTimer::ScanDelay).isActive(); }, kWaitMs))
            return {};
        probe(window()).fire(WlanTimer::ScanDelay);
        (void)QTest::qWaitFor([&] { return ui().ButtonWLAN->isEnabled(); }, kWaitMs);
        return shown();
    }
    // Collects the text of each visible network button, for example "Depot Gast / -64 dBm", in
    // button order.
    QStringList shown()
    {
        QStringList out;
        for (QRadioButton *button : probe(window()).wlan_buttons()) {
            if (!button->isHidden())
                out << button->text();
        }
        return out;
    }
    // Matches on the name part of the button text, through ssid_of_button and shown_name. Returns
    // nullptr when no visible button matches, so a caller that dereferences it straight away fails
    // with a crash instead of a failed check.
    QRadioButton *button(const QString &ssid)
    {
        for (QRadioButton *button : probe(window()).wlan_buttons()) {
            if (!button->isHidden() && ssid_of_button(button->text()) == shown_name(ssid))
                return button;
        }
        return nullptr;
    }
    bool message(const QString &text)
    {
        // Matches only the exact text of a recorded message.
        for (const FakeInteraction::Message &m : w->interaction.messages) {
            if (m.text == text)
                return true;
        }
        return false;
    }
    // Answers the open key or user dialog.
    bool answer_dialog(const QString &input)
    {
        QDialog *dialog = nullptr;
        // A "|" in the input selects the user and password dialog. Anything else, an empty string
        // included, selects the key dialog.
        const bool eap = input.contains(QLatin1Char('|'));
        (void)QTest::qWaitFor([&] {
            // Checks every visible dialog on each poll. If more than one dialog of the wanted type
            // is open, the last one found is used.
            for (QDialog *open : window().findChildren<QDialog *>()) {
                if (open->isVisible() && (eap ? qobject_cast<wlanunpwdialog *>(open) != nullptr
                                              : qobject_cast<wlanpskdialog *>(open) != nullptr))
                    dialog = open;
            }
            return dialog != nullptr;
        }, kWaitMs);
        if (!dialog)
            return false;
        if (eap) {
            dialog->findChild<QLineEdit *>(QStringLiteral("username"))->setText(input.section(QLatin1Char('|'), 0, 0));
            // Section 1 without an end takes everything after the first "|", so a password may
            // itself contain "|".
            dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(input.section(QLatin1Char('|'), 1));
        } else {
            dialog->findChild<QLineEdit *>(QStringLiteral("psk"))->setText(input);
        }
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        return true;
    }
};

} // namespace

void TestWlanSim::search_lists_the_networks_data()
{
    QTest::addColumn<QString>("channel");
    QTest::newRow("tcp") << "tcp";
    QTest::newRow("udp") << "udp";
}

void TestWlanSim::search_lists_the_networks()
{
    QFETCH(QString, channel);
    Setup s;
    QVERIFY(s.start(channel));
    const QStringList shown = s.search();
    // The check message lists every entry joined with ";", which shows what was found if the
    // network is missing.
    QVERIFY2(shown.contains(QStringLiteral("Depot Gast / -64 dBm")), qPrintable(shown.join(QLatin1Char(';'))));
    QVERIFY(shown.contains(QStringLiteral("Bob's Phone / -69 dBm")));
    QVERIFY(shown.contains(QStringLiteral("Kantine offen / -74 dBm")));
    // The WEP network must not be listed at all.
    QVERIFY(!shown.join(QLatin1Char(';')).contains(QLatin1String("Lager alt")));  // WEP
    // The guest network must appear exactly once, even if it is reported more than once.
    QCOMPARE(shown.filter(QStringLiteral("Depot Gast")).size(), 1);
    // Each button's tooltip names the network's key management.
    QCOMPARE(s.button(QStringLiteral("Depot Office"))->toolTip(), QStringLiteral("WPA-EAP"));
    QCOMPARE(s.button(QStringLiteral("Kantine offen"))->toolTip(), QStringLiteral("NONE"));
    QCOMPARE(s.ui().ButtonWLAN->text(), QStringLiteral("WLAN-Liste aktualisieren"));
}

void TestWlanSim::join_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("input");  // key, "user|password", or empty
    QTest::addColumn<QString>("ip");     // empty: any address

    QTest::newRow("psk over tcp") << "tcp" << "Depot Gast" << "gast-passwort" << "198.51.100.78";
    QTest::newRow("eap over udp") << "udp" << "Depot Office" << "techniker|geheim" << "";
    // An open network has an empty input, so no dialog is answered.
    QTest::newRow("open over tcp") << "tcp" << "Kantine offen" << "" << "198.51.100.131";
    QTest::newRow("apostrophe in the name, udp") << "udp" << "Bob's Phone" << "bobs-key-123" << "203.0.113.5";
    QTest::newRow("quotes in the key, tcp") << "tcp" << "Werkstatt" << "werk'statt\"24" << "";
}

void TestWlanSim::join()
{
    QFETCH(QString, channel);
    QFETCH(QString, network);
    QFETCH(QString, input);
    QFETCH(QString, ip);
    Setup s;
    QVERIFY(s.start(channel));
    s.search();
    QRadioButton *button = s.button(network);
    QVERIFY(button);
    button->click();
    // Only a network with a key or a user needs its dialog answered before the connection message
    // can appear.
    if (!input.isEmpty())
        QVERIFY(s.answer_dialog(input));
    QTRY_VERIFY_WITH_TIMEOUT(s.message(QStringLiteral("WLAN-Verbindung ist hergestellt.")), kWaitMs);
    QCOMPARE(s.ui().label_wlan->text(), network);
    QCOMPARE(s.ui().label_wlan_status->text(), QStringLiteral("verbunden"));
    // With no fixed address in the row, the address tooltip only has to be non-empty.
    if (ip.isEmpty())
        QVERIFY(!s.ui().label_wlan->toolTip().isEmpty());
    else
        QCOMPARE(s.ui().label_wlan->toolTip(), ip);
    QVERIFY(s.ui().ButtonWLAN->isEnabled());
    // Keys and passwords go to the device and nowhere else.
    const QString secret = input.section(QLatin1Char('|'), -1);
    if (!secret.isEmpty())
        QVERIFY(!probe(s.window()).debug_text().toPlainText().contains(secret));
}

namespace {

// The key a WPA passphrase gives on a network, from their UTF-8 bytes.
QString derived(const QString &key, const QString &ssid)
{
    // This is the WPA passphrase derivation, PBKDF2 with SHA-1, 4096 rounds and 32 bytes, written
    // as lowercase hex so it can be compared with the psk argument the device receives.
    return QString::fromLatin1(
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, key.toUtf8(), ssid.toUtf8(), 4096, 32).toHex());
}

} // namespace

// A network whose name (or key) holds a command start, or bytes beyond
// ASCII: the device receives exactly the commands meant, none injected, and
// joins.
void TestWlanSim::names_and_keys_go_as_meant_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("ssid");  // as the simulator is told it; on the air as UTF-8
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("ssid_argument");
    QTest::addColumn<QString>("psk_argument");

    // Both the name and the key hold a shell command start, so a name or key sent as plain text
    // would inject commands.
    const QString injecting = QStringLiteral("x SHELL: wlan remove wlan0 0 #");
    QTest::newRow("command starts in name and key, tcp")
        << "tcp" << injecting << "abcdefgh SHELL: reboot" << QString::fromLatin1(injecting.toUtf8().toHex())
        << derived(QStringLiteral("abcdefgh SHELL: reboot"), injecting);
    QTest::newRow("command starts in name and key, udp")
        << "udp" << "x mxctl:ekfreset" << "abcdefgh Mxctl:gpi" << "78206d7863746c3a656b667265736574"
        << derived(QStringLiteral("abcdefgh Mxctl:gpi"), QStringLiteral("x mxctl:ekfreset"));
    QTest::newRow("accent and apostrophe in the name, tcp")
        << "tcp" << "Café's" << "kaffee-123" << "436166c3a92773" << "'\"kaffee-123\"'";
    QTest::newRow("accent in the name, derived key, udp")
        << "udp" << "Café" << "kaf'fee-123" << "436166c3a9" << derived(QStringLiteral("kaf'fee-123"), "Café");
    QTest::newRow("tab and no-break space in the name, tcp")
        << "tcp" << QString::fromLatin1("Tab\tNetz\xa0" "B") << "tabnetz-123" << "546162094e65747ac2a042"
        << "'\"tabnetz-123\"'";
    // The name goes whole, commas and all; the checksum follows the last "*".
    QTest::newRow("commas in the name, udp")
        << "udp" << "eins,zwei,drei" << "komma-123" << "'\"eins,zwei,drei\"'" << "'\"komma-123\"'";
    QTest::newRow("stars in the name, tcp") << "tcp" << "Stern*netz*" << "stern-123" << "'\"Stern*netz*\"'"
                                            << "'\"stern-123\"'";
}

void TestWlanSim::names_and_keys_go_as_meant()
{
    QFETCH(QString, channel);
    QFETCH(QString, ssid);
    QFETCH(QString, key);
    QFETCH(QString, ssid_argument);
    QFETCH(QString, psk_argument);
    Setup s;
    QVERIFY(s.start(channel, {"--wlan-extra-ssid", ssid, "--wlan-extra-key", key}));
    // Received text holds the bytes one to a character.
    const QString received = QString::fromLatin1(ssid.toUtf8());
    const QStringList shown = s.search();
    QRadioButton *button = s.button(received);
    QVERIFY2(button, qPrintable(shown.join(QLatin1Char(';'))));
    // Counting the commands before the click keeps the search commands out of the comparison
    // below.
    const qsizetype before = s.device.commands().size();
    button->click();
    QVERIFY(s.answer_dialog(key));
    QTRY_VERIFY_WITH_TIMEOUT(s.message(QStringLiteral("WLAN-Verbindung ist hergestellt.")), kWaitMs);
    QCOMPARE(s.ui().label_wlan->text(), ssid);
    QCOMPARE(s.ui().label_wlan->toolTip(), QStringLiteral("203.0.113.99"));

    QStringList sent = s.device.commands().mid(before);
    // Status and input polls can land between the join commands at any point, so they are removed
    // before the order is checked.
    sent.removeAll(QStringLiteral("SHELL: wlan status wlan0"));
    sent.removeAll(QStringLiteral("MXCTL:gpi"));
    const QString set = QStringLiteral("SHELL: wlan set wlan0 1 ");
    // A join selects no network, lists, adds entry 1, sets its name, key management and key, and
    // then selects it.
    QCOMPARE(sent, (QStringList{"SHELL: wlan select wlan0 0", "SHELL: wlan list wlan0", "SHELL: wlan add wlan0",
                                set + "ssid " + ssid_argument, set + "key_mgmt WPA-PSK", set + "psk " + psk_argument,
                                "SHELL: wlan select wlan0 1"}));
}

void TestWlanSim::wrong_key_is_asked_again()
{
    Setup s;
    QVERIFY(s.start(QStringLiteral("tcp")));
    s.search();
    s.button(QStringLiteral("Depot Gast"))->click();
    QVERIFY(s.answer_dialog(QStringLiteral("falsch-falsch")));
    // After the rejection the key dialog opens again, and answer_dialog waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(s.message(QStringLiteral("Passwort falsch")), kWaitMs);
    QVERIFY(s.answer_dialog(QStringLiteral("gast-passwort")));
    QTRY_VERIFY_WITH_TIMEOUT(s.message(QStringLiteral("WLAN-Verbindung ist hergestellt.")), kWaitMs);
    QCOMPARE(s.ui().label_wlan->text(), QStringLiteral("Depot Gast"));
}

// The checks and the time-out run here at once instead of after 30, 30 and 60 s.
void TestWlanSim::join_that_never_completes_is_given_up()
{
    Setup s;
    QVERIFY(s.start(QStringLiteral("udp"), {"--wlan-never-join"}));
    s.search();
    s.button(QStringLiteral("Kantine offen"))->click();
    // The network id is read only after the workflow reaches AwaitingConnection, because the
    // removal command below must name that id.
    QTRY_COMPARE_WITH_TIMEOUT(probe(s.window()).wlan_workflow().state(), WlanWorkflow::State::AwaitingConnection,
                              kWaitMs);
    const QString id = probe(s.window()).wlan_workflow().network_id();
    // Two connection checks have to pass before the time-out timer is running.
    probe(s.window()).fire(WlanTimer::CheckConnection);
    probe(s.window()).fire(WlanTimer::CheckConnection);
    QVERIFY(probe(s.window()).wlan_timer(WlanTimer::ConnectionTimeout).isActive());
    probe(s.window()).fire(WlanTimer::ConnectionTimeout);
    QVERIFY(s.message(QStringLiteral("WLAN-Verbindung konnte nicht hergestellt werden.")));
    QCOMPARE(s.ui().label_wlan_status->text(), QStringLiteral("inaktiv"));
    // Giving up removes the added network from the device, sent with the id recorded above.
    QTRY_VERIFY_WITH_TIMEOUT(s.device.commands().contains(QStringLiteral("SHELL: wlan remove wlan0 ") + id), kWaitMs);
    QVERIFY(!s.button(QStringLiteral("Kantine offen"))->isChecked());
}

// The device's pause before the scan is a timer: sentences go on being
// taken while it runs.
void TestWlanSim::reception_goes_on_while_the_scan_waits()
{
    Setup s;
    QVERIFY(s.start(QStringLiteral("tcp")));
    s.ui().ButtonWLAN->click();
    // ScanDelay is not fired here, so the device's real pause runs. That is why the scan command
    // gets twice the usual wait.
    QTRY_VERIFY_WITH_TIMEOUT(probe(s.window()).wlan_timer(WlanTimer::ScanDelay).isActive(), kWaitMs);
    // The spy starts only once the delay is running, so it counts only lines accepted during the
    // pause.
    QSignalSpy taken(&probe(s.window()).link(), &DeviceLink::line_accepted);
    QTRY_VERIFY_WITH_TIMEOUT(s.device.commands().contains(QStringLiteral("SHELL: wlan scan wlan0")), 2 * kWaitMs);
    // More than five accepted lines show that reception went on while the scan waited.
    QVERIFY(taken.count() > 5);
    QTRY_VERIFY_WITH_TIMEOUT(s.shown().size() > 3, kWaitMs);
}

// The WLAN panel with a searched list and a joined network, for a person to
// look at (control_screens.sh under Xvfb gives the folder).
void TestWlanSim::screenshot()
{
    const QString folder = qEnvironmentVariable("TELVISTA_ARTIFACTS");
    // The test is skipped unless TELVISTA_ARTIFACTS names a folder.
    if (folder.isEmpty())
        QSKIP("TELVISTA_ARTIFACTS names no folder");
    Setup s;
    QVERIFY(s.start(QStringLiteral("tcp")));
    s.window().move(20, 20);
    s.window().show();
    s.search();
    s.button(QStringLiteral("Bob's Phone"))->click();
    QVERIFY(s.answer_dialog(QStringLiteral("bobs-key-123")));
    QTRY_VERIFY_WITH_TIMEOUT(s.message(QStringLiteral("WLAN-Verbindung ist hergestellt.")), kWaitMs);
    // A second search after the join fills the list again, so the joined network and the list
    // appear together.
    s.search();
    // The short wait lets the widgets repaint before the window is grabbed.
    QTest::qWait(300);
    QVERIFY(s.window().grab().save(QDir(folder).filePath(QStringLiteral("wlan_panel.png"))));
}

TELVISTA_TEST_MAIN(TestWlanSim)
#include "tst_wlan_sim.moc"
