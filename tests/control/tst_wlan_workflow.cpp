/*
 * Drives the WLAN workflow without a window by feeding it device answers, DHCP reports and timer
 * expiries, then checks the Effects it returns: shell commands, timers to start and stop, messages
 * and dialog requests, plus the WlanState view it writes. Session wraps a workflow bound to its
 * own view and logs every Effects it is handed, so a test can compare the whole command sequence.
 * Session::scan runs the search in the order the workflow needs: search, device name and update
 * answer, scan-delay expiry, header, rows, then a foreign sentence that ends the list. The tests
 * cover list building, the connect path state by state, status polling and time-outs, and how
 * names, keys and credentials become arguments the device reads as a single command.
 */
#include "control/wlan_workflow.h"

#include <QPasswordDigestor>
#include <QtTest>

// The WLAN workflow without a window: list building, the connect workflow
// state by state, the status rules, and what goes into the device's shell.
class TestWlanWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void helpers_data();
    void helpers();
    void list_building_data();
    void list_building();
    void list_shows_at_most_the_buttons();
    void overlong_names_are_no_networks();
    void search_data();
    void search();
    void connect_paths_data();
    void connect_paths();
    void status_while_connecting_data();
    void status_while_connecting();
    void connection_gives_up_after_the_checks();
    void link_set_up_status_data();
    void link_set_up_status();
    void new_attempt_cancels_the_old_timers();
    void dhcp_before_the_device_is_known();
    void arguments_data();
    void arguments();
    void credential_arguments_data();
    void credential_arguments();
    void no_command_breaks_the_quoting_data();
    void no_command_breaks_the_quoting();
    void dialog_checks_data();
    void dialog_checks();
    void device_text_is_bounded();
};

using State = WlanWorkflow::State;
using Effects = WlanWorkflow::Effects;

namespace {

// Answering with kHeader starts the scan list. Rows after it count as networks until a sentence
// arrives that is no WLAN answer.
const QString kHeader = QStringLiteral("bssid / frequency / signal level / flags / ssid");
// kListHeader opens the reply to "wlan list", which holds the entries already stored on the
// device.
const QString kListHeader = QStringLiteral("network id / ssid / bssid / flags");
// Passed to before_sentence, kOther closes whatever list is being read, just as "<end>" does
// inside answers().
const QStringList kOther = {"$GPTXT", "MGSTA", "-71"};  // any sentence that is no WLAN answer

// A workflow that has searched and shows `rows`.
struct Session
{
    // view is declared before wlan, so it exists when wlan is built with a reference to it. The 20
    // is the button count, which list_shows_at_most_the_buttons checks.
    WlanState view;
    WlanWorkflow wlan{view, 20};
    QStringList sent;
    std::vector<WlanMessage> messages;
    // asked keeps the last real request, so a later Effects without one does not erase a dialog
    // request the test still has to check.
    WlanAsk asked = WlanAsk::Nothing;
    QStringList debug;

    // take adds one Effects to the logs. Started and stopped timers are not kept, so tests that
    // check timers read them from the returned Effects before calling take.
    void take(const Effects &effects)
    {
        sent += effects.commands;
        debug += effects.debug;
        messages.insert(messages.end(), effects.messages.begin(), effects.messages.end());
        if (effects.ask != WlanAsk::Nothing)
            asked = effects.ask;
    }
    void answer(const QString &text) { take(wlan.take_answer(text)); }
    void answers(const QStringList &texts)
    {
        for (const QString &text : texts) {
            // "<end>" in an answer list stands for a foreign sentence, so a test can end a list at
            // an exact point among other answers.
            if (text == QLatin1String("<end>"))
                take(wlan.before_sentence(kOther));
            else
                answer(text);
        }
    }
    void scan(const QStringList &rows)
    {
        take(wlan.search());
        answers({"wlan0", "OK"});
        // The scan command goes out only when ScanDelay expires, so the rows are fed after this
        // call, not after the update's "OK".
        take(wlan.timer_expired(WlanTimer::ScanDelay));
        answer(kHeader);
        answers(rows);
        take(wlan.before_sentence(kOther));
    }
    QStringList shown() const
    {
        QStringList out;
        // shown joins each visible button's text and key management with '|', which gives the
        // compact form the tables compare against.
        for (const WlanWorkflow::NetworkButton &button : wlan.buttons()) {
            if (button.visible)
                out << button.text + QLatin1Char('|') + button.key_mgmt;
        }
        return out;
    }
    // With no message the result is an empty string, so rows expect "" when nothing was said.
    QString last_message() const { return messages.empty() ? QString() : messages.back().text; }
};

// In order these are a PSK, an EAP and an open network, so pick(0), pick(1) and pick(2) choose
// them in that order.
const QStringList kNetworks = {
    "00:11:22:33:44:55 2412 -70 [WPA2-PSK-CCMP] Home Net",
    "00:11:22:33:44:01 2437 -55 [WPA2-EAP-CCMP] Firma",
    "00:11:22:33:44:02 2462 -80 [ESS] Cafe",
};

} // namespace

void TestWlanWorkflow::helpers_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");

    // ssid_of_button drops the " / signal" tail but keeps blanks inside the name. ip_of_status
    // finds "ip_address=" anywhere in the text and stops at the next blank. Without it, it yields
    // "no ip address".
    QTest::newRow("ssid: one word") << "ssid" << "Cafe / -80 dBm" << "Cafe";
    QTest::newRow("ssid: blanks") << "ssid" << "Home Net Gast / -60 dBm" << "Home Net Gast";
    QTest::newRow("ip") << "ip" << "x ip_address=10.0.0.5" << "10.0.0.5";
    QTest::newRow("ip: more after it") << "ip" << "ip_address=10.0.0.5 address=aa" << "10.0.0.5";
    QTest::newRow("ip: none") << "ip" << "wpa_state=COMPLETED" << "no ip address";
}

void TestWlanWorkflow::helpers()
{
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QCOMPARE(function == QLatin1String("ssid") ? ssid_of_button(input) : ip_of_status(input), output);
}

void TestWlanWorkflow::list_building_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("buttons");  // text|key management

    // Rows with the same name collapse to the stronger signal, whichever comes first: -60 beats
    // -70 in both rows.
    QTest::newRow("the stronger of two") << QStringList{"00:11:22:33:44:55 2412 -70 [WPA2-PSK-CCMP] Home Net",
                                                        "00:11:22:33:44:66 2437 -60 [WPA2-PSK-CCMP] Home Net"}
                                         << QStringList{"Home Net / -60 dBm|WPA-PSK"};
    QTest::newRow("the weaker one goes") << QStringList{"00:11:22:33:44:66 2437 -60 [WPA2-PSK-CCMP] Home Net",
                                                        "00:11:22:33:44:55 2412 -70 [WPA2-PSK-CCMP] Home Net"}
                                         << QStringList{"Home Net / -60 dBm|WPA-PSK"};
    // A WEP network and a row that ends at its flags both give no button.
    QTest::newRow("WEP and short rows give none")
        << QStringList{"00:11:22:33:44:77 2412 -50 [WEP] Alt", "00:11:22:33:44:88 2412 -50 [ESS]"}
        << QStringList();
    // Flags map to key management: WPA2-PSK or WPA-PSK become WPA-PSK, EAP becomes WPA-EAP, and
    // ESS alone becomes NONE.
    QTest::newRow("key management from the flags")
        << kNetworks << QStringList{"Home Net / -70 dBm|WPA-PSK", "Firma / -55 dBm|WPA-EAP", "Cafe / -80 dBm|NONE"};
    // Buttons keep the order the device sent. They are not sorted by signal, so -90 stays ahead of
    // -30.
    QTest::newRow("the device's order") << QStringList{"a 1 -90 [ESS] Zeta", "b 1 -30 [ESS] Alpha"}
                                        << QStringList{"Zeta / -90 dBm|NONE", "Alpha / -30 dBm|NONE"};
    // The "OK" answer to the update, read after the header, is skipped rather than taken as a
    // network row.
    QTest::newRow("the update answer is no row") << QStringList{"OK", "a 1 -90 [WPA-PSK-TKIP] Bob's Phone"}
                                                 << QStringList{"Bob's Phone / -90 dBm|WPA-PSK"};
    // A name keeps its bytes: received text holds them one to a character.
    QTest::newRow("tab, blank run and no-break space stay in the name")
        << QStringList{QString::fromLatin1("a 1 -50 [ESS] Tab\tNetz  zwei\xc2\xa0" "drei ")}
        << QStringList{QString::fromUtf8("Tab\tNetz  zwei\xc2\xa0" "drei  / -50 dBm|NONE")};
    QTest::newRow("columns parted by tabs") << QStringList{"a\t1\t-50\t[WPA2-PSK-CCMP]\tHome Net"}
                                           << QStringList{"Home Net / -50 dBm|WPA-PSK"};
    QTest::newRow("commas and stars are part of the name")
        << QStringList{"a 1 -50 [ESS] eins,zwei,drei", "b 1 -60 [ESS] my*net*"}
        << QStringList{"eins,zwei,drei / -50 dBm|NONE", "my*net* / -60 dBm|NONE"};
    // Shown as the UTF-8 text the bytes are, where they are UTF-8.
    QTest::newRow("UTF-8 name") << QStringList{QString::fromLatin1("a 1 -50 [ESS] Caf\xc3\xa9")}
                                << QStringList{QString::fromUtf8("Caf\xc3\xa9 / -50 dBm|NONE")};
    // Bytes that do not form valid UTF-8 stay as the received one-byte characters instead of being
    // replaced.
    QTest::newRow("name that is no UTF-8") << QStringList{QString::fromLatin1("a 1 -50 [ESS] Caf\xe9 \xc3(")}
                                           << QStringList{QString::fromLatin1("Caf\xe9 \xc3( / -50 dBm|NONE")};
    // A name made only of blanks gives no button. The earlier row with a trailing blank keeps it,
    // because there the name has other characters.
    QTest::newRow("a name of blanks is none") << QStringList{"a 1 -50 [ESS]   "} << QStringList();
}

void TestWlanWorkflow::list_building()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, buttons);
    Session s;
    s.scan(rows);
    QCOMPARE(s.shown(), buttons);
    QVERIFY(s.wlan.search_enabled());
    QCOMPARE(s.sent, (QStringList{"SHELL: wlan devs", "SHELL: wlan update wlan0", "SHELL: wlan scan wlan0"}));
}

void TestWlanWorkflow::list_shows_at_most_the_buttons()
{
    QStringList rows;
    // Twenty-five rows with distinct names "Netz 00" to "Netz 24" and signals from -40 down to
    // -64.
    for (int i = 0; i < 25; ++i)
        rows << QStringLiteral("00:00:00:00:00:%1 2412 -%2 [ESS] Netz %1").arg(i, 2, 10, QLatin1Char('0')).arg(40 + i);
    Session s;
    s.scan(rows);
    // Only the first 20 rows in device order get buttons, so the last one shown is Netz 19 at
    // -(40+19) = -59 dBm. scan_rows still holds all 25.
    QCOMPARE(s.shown().size(), 20);
    QCOMPARE(s.shown().last(), QStringLiteral("Netz 19 / -59 dBm|NONE"));
    QCOMPARE(s.wlan.scan_rows().size(), 25);
}

// A network name has at most 32 bytes: a longer one is no network, and the
// debug window says once per search how many rows went.
void TestWlanWorkflow::overlong_names_are_no_networks()
{
    const QString longest(32, QLatin1Char('n'));
    // 17 characters, 34 bytes in UTF-8.
    const QString umlauts = QString::fromLatin1(QString(17, QChar(0xfc)).toUtf8());
    Session s;
    // The byte count decides: longest, at 32 bytes, stays. Both the 33-byte row and the umlaut row
    // go, although the umlaut name has only 17 characters. A single debug line reports the two.
    s.scan({"a 1 -50 [ESS] " + longest, "b 1 -50 [ESS] " + longest + "x", "c 1 -50 [ESS] " + umlauts});
    QCOMPARE(s.shown(), QStringList{longest + " / -50 dBm|NONE"});
    QCOMPARE(s.debug, QStringList{"WLAN-Suche: 2 Zeile(n) mit einem Netznamen über 32 Bytes übergangen"});
    // A later search without overlong names adds no debug line, so the count does not carry over
    // from one search to the next.
    s.debug.clear();
    s.scan({"a 1 -50 [ESS] Netz"});
    QVERIFY(s.debug.isEmpty());
}

void TestWlanWorkflow::search_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("scan_pending");  // the scan command waits for its timer

    // The "wlan devs" answer decides the search. ERR means no device, shown as "inaktiv" with a
    // message. FAIL ends the scan. A device name alone waits for the update. "OK" after the name
    // starts the 5000 ms ScanDelay.
    QTest::newRow("no WLAN device") << QStringList{"ERR"} << "inaktiv" << "WLAN-Device ist nicht eingeschaltet."
                                    << false;
    QTest::newRow("device failed") << QStringList{"FAIL"} << "Scan fehlgeschlagen" << "" << false;
    QTest::newRow("device found") << QStringList{"wlan0"} << "scanning WLAN..." << "" << false;
    QTest::newRow("updated: the scan waits") << QStringList{"wlan0", "OK"} << "scanning WLAN..." << "" << true;
    // A device name containing ';' is refused: the status falls back to "inaktiv" and no command
    // carries the name.
    QTest::newRow("a name no command may carry") << QStringList{"wlan0;reboot", "OK"} << "inaktiv" << "" << false;
}

void TestWlanWorkflow::search()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, status);
    QFETCH(QString, message);
    QFETCH(bool, scan_pending);
    Session s;
    const Effects started = s.wlan.search();
    s.take(started);
    // A search starts the 20000 ms EnableButtons timer and turns searching off until then.
    // searched() is already true before any answer arrives.
    QCOMPARE(started.start.size(), size_t(1));
    QCOMPARE(started.start[0].first, WlanTimer::EnableButtons);
    QCOMPARE(started.start[0].second, 20000);
    QVERIFY(!s.wlan.search_enabled());
    QVERIFY(s.wlan.searched());
    bool pending = false;
    for (const QString &answer : answers) {
        const Effects out = s.wlan.take_answer(answer);
        s.take(out);
        // Only a ScanDelay start of exactly 5000 ms counts as a pending scan.
        for (const auto &[timer, ms] : out.start)
            pending = pending || (timer == WlanTimer::ScanDelay && ms == 5000);
    }
    QCOMPARE(s.view.status, status);
    QCOMPARE(s.last_message(), message);
    QCOMPARE(pending, scan_pending);
    QVERIFY(!s.sent.join(QLatin1Char('\n')).contains(QLatin1String("reboot")));
    // The scan command goes only when the pause is over.
    QVERIFY(!s.sent.contains(QStringLiteral("SHELL: wlan scan wlan0")));
}

void TestWlanWorkflow::connect_paths_data()
{
    QTest::addColumn<int>("network");          // button picked
    QTest::addColumn<QStringList>("answers");  // "<end>": the list ends
    QTest::addColumn<QString>("input");        // dialog input: key, "user|password", "<cancel>"
    QTest::addColumn<QStringList>("after");    // answers after the dialog
    QTest::addColumn<QStringList>("sent");     // commands after "select wlan0 0"
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");

    // The stored entry "Depot" does not match, so an entry is added. Its id answer "4" becomes the
    // entry number in every later command. The two OKs answer the ssid and key_mgmt sets, after
    // which the key is asked for. The two answers after the dialog acknowledge psk and select, and
    // the attempt then waits for the connection.
    QTest::newRow("psk: new entry")
        << 0 << QStringList{"OK", kListHeader, "0 Depot any [DISABLED]", "<end>", "4", "OK", "OK"} << "geheimnis1"
        << QStringList{"OK", "OK"}
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0", "SHELL: wlan set wlan0 4 ssid '\"Home Net\"'",
                       "SHELL: wlan set wlan0 4 key_mgmt WPA-PSK", "SHELL: wlan set wlan0 4 psk '\"geheimnis1\"'",
                       "SHELL: wlan select wlan0 4"}
        << int(State::AwaitingConnection) << "";
    // A list row without a name is taken as a free entry. It is reused at once, before the list
    // ends, so no "add" goes out and the workflow waits in ListReply for the set's answer.
    QTest::newRow("free entry re-used at once")
        << 0 << QStringList{"OK", kListHeader, "3 any [DISABLED]"} << "" << QStringList()
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan set wlan0 3 ssid '\"Home Net\"'"}
        << int(State::ListReply) << "";
    // A stored entry with the picked name that is not CURRENT is selected directly. This holds
    // whether it is DISABLED, unflagged or carries an address in the bssid column.
    QTest::newRow("disabled entry selected")
        << 2 << QStringList{"OK", kListHeader, "5 Cafe any [DISABLED]", "<end>"} << "" << QStringList()
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan select wlan0 5"} << int(State::SelectionSent) << "";
    QTest::newRow("entry neither current nor disabled selected")
        << 2 << QStringList{"OK", kListHeader, "6 Cafe any", "<end>"} << "" << QStringList()
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan select wlan0 6"} << int(State::SelectionSent) << "";
    // Names must match whole. Neither "Home Net Gast" nor "Home Network" is "Home Net", so an
    // entry is added and the workflow waits in AwaitingId for its number.
    QTest::newRow("a longer name is another network")
        << 0 << QStringList{"OK", kListHeader, "2 Home Net Gast any [DISABLED]", "3 Home Network any [CURRENT]", "<end>"}
        << "" << QStringList() << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0"}
        << int(State::AwaitingId) << "";
    QTest::newRow("entry with its address") << 2 << QStringList{"OK", kListHeader, "5 Cafe 00:11:22:33:44:02 [DISABLED]", "<end>"}
                                            << "" << QStringList()
                                            << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan select wlan0 5"}
                                            << int(State::SelectionSent) << "";
    // An entry that is already CURRENT needs no command. The attempt goes straight to waiting for
    // the connection.
    QTest::newRow("current entry: waits for the connection")
        << 2 << QStringList{"OK", kListHeader, "5 Cafe any [CURRENT]", "<end>"} << "" << QStringList()
        << QStringList{"SHELL: wlan list wlan0"} << int(State::AwaitingConnection) << "";
    // An open network gets key_mgmt NONE and no dialog. The select follows the second OK directly.
    QTest::newRow("open network") << 2 << QStringList{"OK", kListHeader, "<end>", "7", "OK", "OK"} << ""
                                  << QStringList()
                                  << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0",
                                                 "SHELL: wlan set wlan0 7 ssid '\"Cafe\"'",
                                                 "SHELL: wlan set wlan0 7 key_mgmt NONE", "SHELL: wlan select wlan0 7"}
                                  << int(State::SelectionSent) << "";
    // A WPA-EAP network asks for user and password. Each is quoted and sent before the select.
    QTest::newRow("eap") << 1 << QStringList{"OK", kListHeader, "<end>", "2", "OK", "OK"} << "techniker|geheim"
                         << QStringList{"OK", "OK"}
                         << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0",
                                        "SHELL: wlan set wlan0 2 ssid '\"Firma\"'",
                                        "SHELL: wlan set wlan0 2 key_mgmt WPA-EAP",
                                        "SHELL: wlan set wlan0 2 identity '\"techniker\"'",
                                        "SHELL: wlan set wlan0 2 password '\"geheim\"'", "SHELL: wlan select wlan0 2"}
                         << int(State::SelectionSent) << "";
    // A user name or password beyond ASCII goes as the hex digits of its UTF-8 bytes instead of
    // quoted.
    QTest::newRow("eap: user and password beyond ASCII as their UTF-8 bytes")
        << 1 << QStringList{"OK", kListHeader, "<end>", "2", "OK", "OK"} << "jürgen|pa€€word" << QStringList{"OK", "OK"}
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0", "SHELL: wlan set wlan0 2 ssid '\"Firma\"'",
                       "SHELL: wlan set wlan0 2 key_mgmt WPA-EAP", "SHELL: wlan set wlan0 2 identity 6ac3bc7267656e",
                       "SHELL: wlan set wlan0 2 password 7061e282ace282ac776f7264", "SHELL: wlan select wlan0 2"}
        << int(State::SelectionSent) << "";
    // command_start is the text credential_problem gives for a command start. Refused credentials
    // send nothing and keep the workflow in AwaitingCredentials for another try.
    const QString command_start = credential_problem(QStringLiteral("SHELL: "));
    QTest::newRow("eap: a command start in the user name is refused")
        << 1 << QStringList{"OK", kListHeader, "<end>", "2", "OK", "OK"} << "x SHELL: reboot|geheim" << QStringList()
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0", "SHELL: wlan set wlan0 2 ssid '\"Firma\"'",
                       "SHELL: wlan set wlan0 2 key_mgmt WPA-EAP"}
        << int(State::AwaitingCredentials) << command_start;
    QTest::newRow("eap: a command start in the password is refused")
        << 1 << QStringList{"OK", kListHeader, "<end>", "2", "OK", "OK"} << "techniker|abc mxctl:ekfreset"
        << QStringList()
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0", "SHELL: wlan set wlan0 2 ssid '\"Firma\"'",
                       "SHELL: wlan set wlan0 2 key_mgmt WPA-EAP"}
        << int(State::AwaitingCredentials) << command_start;
    QTest::newRow("list parted by tabs") << 2 << QStringList{"OK", kListHeader, "5\tCafe\tany\t[DISABLED]", "<end>"}
                                         << "" << QStringList()
                                         << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan select wlan0 5"}
                                         << int(State::SelectionSent) << "";
    // FAIL in place of an entry id ends the attempt: the state is Idle and an error message is
    // shown.
    QTest::newRow("FAIL for the new entry")
        << 0 << QStringList{"OK", kListHeader, "<end>", "FAIL"} << "" << QStringList()
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0"} << int(State::Idle)
        << "Fehler:\nVerbindungsaufbau abgebrochen";
    // Cancelling the key dialog, fed as an empty key, removes entry 4 that this attempt added.
    QTest::newRow("key dialog cancelled: the entry goes")
        << 0 << QStringList{"OK", kListHeader, "<end>", "4", "OK", "OK"} << "<cancel>" << QStringList()
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0", "SHELL: wlan set wlan0 4 ssid '\"Home Net\"'",
                       "SHELL: wlan set wlan0 4 key_mgmt WPA-PSK", "SHELL: wlan remove wlan0 4"}
        << int(State::Idle) << "Verbindungsaufbau abgebrochen";
    // A "timed out" answer to the psk set is treated as success. The select goes out and the
    // workflow waits for its answer in SelectionSent.
    QTest::newRow("timed out counts as taken")
        << 0 << QStringList{"OK", kListHeader, "<end>", "4", "OK", "OK"} << "geheimnis1"
        << QStringList{"CTRL-EVENT timed out"}
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0", "SHELL: wlan set wlan0 4 ssid '\"Home Net\"'",
                       "SHELL: wlan set wlan0 4 key_mgmt WPA-PSK", "SHELL: wlan set wlan0 4 psk '\"geheimnis1\"'",
                       "SHELL: wlan select wlan0 4"}
        << int(State::SelectionSent) << "";
    // FAIL to the psk set means a wrong key. No select goes out, and the key dialog is asked again
    // with "Passwort falsch".
    QTest::newRow("wrong key: asked again")
        << 0 << QStringList{"OK", kListHeader, "<end>", "4", "OK", "OK"} << "geheimnis1" << QStringList{"FAIL"}
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0", "SHELL: wlan set wlan0 4 ssid '\"Home Net\"'",
                       "SHELL: wlan set wlan0 4 key_mgmt WPA-PSK", "SHELL: wlan set wlan0 4 psk '\"geheimnis1\"'"}
        << int(State::AwaitingKey) << "Passwort falsch";
    // FAIL and OK arriving while the key dialog is open are held. Nothing more is sent, no message
    // appears, and the state stays AwaitingKey.
    QTest::newRow("answers while the dialog is open wait")
        << 0 << QStringList{"OK", kListHeader, "<end>", "4", "OK", "OK", "FAIL", "OK"} << "" << QStringList()
        << QStringList{"SHELL: wlan list wlan0", "SHELL: wlan add wlan0", "SHELL: wlan set wlan0 4 ssid '\"Home Net\"'",
                       "SHELL: wlan set wlan0 4 key_mgmt WPA-PSK"}
        << int(State::AwaitingKey) << "";
}

void TestWlanWorkflow::connect_paths()
{
    QFETCH(int, network);
    QFETCH(QStringList, answers);
    QFETCH(QString, input);
    QFETCH(QStringList, after);
    QFETCH(QStringList, sent);
    QFETCH(int, state);
    QFETCH(QString, message);

    Session s;
    s.scan(kNetworks);
    s.sent.clear();
    // Every row starts the same way. pick sends the select for entry 0, shows "verbinden." and
    // marks the workflow busy, and that command is then cleared from the log.
    s.take(s.wlan.pick(network, true));
    QCOMPARE(s.sent, QStringList{"SHELL: wlan select wlan0 0"});
    QCOMPARE(s.view.status, QStringLiteral("verbinden."));
    QVERIFY(s.wlan.busy());
    s.sent.clear();
    s.answers(answers);
    // input chooses the dialog reply. "<cancel>" sends an empty key, a '|' splits user from
    // password, any other non-empty text is a key, and empty input means no dialog was expected.
    if (input == QLatin1String("<cancel>")) {
        QCOMPARE(s.asked, WlanAsk::Key);
        s.take(s.wlan.key_entered(QString()));
    } else if (input.contains(QLatin1Char('|'))) {
        QCOMPARE(s.asked, WlanAsk::Credentials);
        s.take(s.wlan.credentials_entered(input.section(QLatin1Char('|'), 0, 0), input.section(QLatin1Char('|'), 1)));
    } else if (!input.isEmpty()) {
        QCOMPARE(s.asked, WlanAsk::Key);
        s.take(s.wlan.key_entered(input));
    }
    s.answers(after);
    QCOMPARE(s.sent, sent);
    QCOMPARE(int(s.wlan.state()), state);
    QCOMPARE(s.last_message(), message);
    if (!message.isEmpty())
        QCOMPARE(s.messages.back().title, QStringLiteral("WLAN-Verbindung"));
}

void TestWlanWorkflow::status_while_connecting_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("poll");  // the status is asked again after a pause
    QTest::addColumn<QString>("message");

    // ASSOCIATING and ERR both start the 1000 ms StatusPoll. COMPLETED without an address shows
    // "hole IP-Adresse" and does not poll. An address ends the attempt, whether it comes in the
    // same answer or a later one.
    QTest::newRow("associating: asked again later") << QStringList{"wpa_state=ASSOCIATING"} << "verbinden..." << ""
                                                    << true << "";
    QTest::newRow("joined, no address yet") << QStringList{"bssid=x ssid=Cafe id=7 wpa_state=COMPLETED"}
                                            << "hole IP-Adresse" << "" << false << "";
    QTest::newRow("joined with an address")
        << QStringList{"bssid=x ssid=Cafe id=7 wpa_state=COMPLETED ip_address=10.0.0.5"} << "verbunden" << "10.0.0.5"
        << false << "WLAN-Verbindung ist hergestellt.";
    QTest::newRow("in two answers") << QStringList{"bssid=x ssid=Cafe id=7 wpa_state=COMPLETED", "ip_address=10.0.0.7"}
                                    << "verbunden" << "10.0.0.7" << false << "WLAN-Verbindung ist hergestellt.";
    QTest::newRow("device error") << QStringList{"ERR"} << "verbinden..." << "" << true << "";
    // A DHCP report while waiting asks for the status once and keeps waiting, so the status answer
    // that follows still ends the attempt with its message.
    QTest::newRow("DHCP first: the attempt still ends with its message")
        << QStringList{"<dhcp>", "bssid=x ssid=Cafe id=7 wpa_state=COMPLETED ip_address=10.0.0.5"} << "verbunden"
        << "10.0.0.5" << false << "WLAN-Verbindung ist hergestellt.";
}

void TestWlanWorkflow::status_while_connecting()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, status);
    QFETCH(QString, ip);
    QFETCH(bool, poll);
    QFETCH(QString, message);
    Session s;
    s.scan(kNetworks);
    s.take(s.wlan.pick(2, true));
    // The setup reaches AwaitingConnection by selecting the DISABLED entry 5 and answering its
    // select with OK.
    s.answers({"OK", kListHeader, "5 Cafe any [DISABLED]", "<end>", "OK"});
    QCOMPARE(s.wlan.state(), State::AwaitingConnection);
    s.sent.clear();
    bool polled = false;
    for (const QString &answer : answers) {
        if (answer == QLatin1String("<dhcp>")) {
            s.take(s.wlan.take_dhcp());
            QCOMPARE(s.wlan.state(), State::AwaitingConnection);
            QCOMPARE(s.sent, QStringList{"SHELL: wlan status wlan0"});
            s.sent.clear();
            continue;
        }
        const Effects out = s.wlan.take_answer(answer);
        s.take(out);
        for (const auto &[timer, ms] : out.start)
            polled = polled || (timer == WlanTimer::StatusPoll && ms == 1000);
    }
    QCOMPARE(s.view.status, status);
    QCOMPARE(s.view.ip, ip);
    QCOMPARE(polled, poll);
    QCOMPARE(s.last_message(), message);
    // Nothing is asked at once: the device would answer at once again.
    QCOMPARE(s.sent, QStringList());
    // A finished attempt takes its ssid from the status answer, returns to Idle, is no longer
    // busy, and its message is not critical.
    if (!message.isEmpty()) {
        QCOMPARE(s.view.ssid, QStringLiteral("Cafe"));
        QCOMPARE(s.wlan.state(), State::Idle);
        QVERIFY(!s.wlan.busy());
        QVERIFY(!s.messages.back().critical);
    }
    // A poll asks only when StatusPoll expires, which is the delayed question the row expected.
    if (poll) {
        s.take(s.wlan.timer_expired(WlanTimer::StatusPoll));
        QCOMPARE(s.sent, QStringList{"SHELL: wlan status wlan0"});
    }
}

// Two status checks 30 s apart, then 60 s: the attempt is given up and the
// entry this run made goes again.
void TestWlanWorkflow::connection_gives_up_after_the_checks()
{
    Session s;
    s.scan(kNetworks);
    s.take(s.wlan.pick(2, true));
    // An open network is added as entry 7, and its set and select answers bring the attempt to
    // AwaitingConnection.
    s.answers({"OK", kListHeader, "<end>", "7", "OK", "OK", "OK"});
    QCOMPARE(s.wlan.state(), State::AwaitingConnection);
    s.sent.clear();
    Effects first = s.wlan.timer_expired(WlanTimer::CheckConnection);
    s.take(first);
    // The first CheckConnection asks for the status and starts itself again for 30000 ms. The
    // second asks again, then hands over to ConnectionTimeout for 60000 ms.
    QCOMPARE(first.start.at(0), std::make_pair(WlanTimer::CheckConnection, 30000));
    Effects second = s.wlan.timer_expired(WlanTimer::CheckConnection);
    s.take(second);
    QCOMPARE(second.start.at(0), std::make_pair(WlanTimer::ConnectionTimeout, 60000));
    s.take(s.wlan.timer_expired(WlanTimer::ConnectionTimeout));
    // The time-out removes entry 7, the one this attempt made, and resets the view, the state,
    // button 2 and the target name.
    QCOMPARE(s.sent, (QStringList{"SHELL: wlan status wlan0", "SHELL: wlan status wlan0", "SHELL: wlan remove wlan0 7"}));
    QCOMPARE(s.last_message(), QStringLiteral("WLAN-Verbindung konnte nicht hergestellt werden."));
    QCOMPARE(s.view.status, QStringLiteral("inaktiv"));
    QCOMPARE(s.wlan.state(), State::Idle);
    QVERIFY(!s.wlan.buttons()[2].checked);
    QCOMPARE(s.wlan.target_ssid(), QString());
}

void TestWlanWorkflow::link_set_up_status_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("state");

    // After the link comes up, the device name leads to a status request. COMPLETED gives
    // LinkSetUp with name and address. SCANNING gives Idle with "keine Verbindung". An error line
    // shows "unbekannt" everywhere and stays in LinkSetUp.
    QTest::newRow("joined") << QStringList{"wlan0", "bssid=00:11:22:33:44:55 ssid=Home Net id=0 wpa_state=COMPLETED "
                                                    "ip_address=10.0.0.5"}
                            << "Home Net" << "verbunden" << "10.0.0.5" << int(State::LinkSetUp);
    QTest::newRow("not joined") << QStringList{"wlan0", "wpa_state=SCANNING"} << "keine Verbindung" << "inaktiv" << ""
                                << int(State::Idle);
    QTest::newRow("no such device") << QStringList{"wlan0", "ioctl: No such device"} << "unbekannt" << "unbekannt"
                                    << "" << int(State::LinkSetUp);
}

void TestWlanWorkflow::link_set_up_status()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, ssid);
    QFETCH(QString, status);
    QFETCH(QString, ip);
    QFETCH(int, state);
    Session s;
    s.wlan.link_up();
    // "wlan devs" goes out on the first after_sentence following link_up, and devs_pending is
    // already cleared by then.
    s.take(s.wlan.after_sentence());
    QCOMPARE(s.sent, QStringList{"SHELL: wlan devs"});
    QVERIFY(!s.wlan.devs_pending());
    s.answers(answers);
    QCOMPARE(s.sent.value(1), QStringLiteral("SHELL: wlan status wlan0"));
    QCOMPARE(s.view.ssid, ssid);
    QCOMPARE(s.view.status, status);
    QCOMPARE(s.view.ip, ip);
    QCOMPARE(int(s.wlan.state()), state);
}

// A DHCP report that comes between "wlan devs" and its answer asks for
// nothing and leaves the link's set-up waiting for the device's name.
void TestWlanWorkflow::dhcp_before_the_device_is_known()
{
    Session s;
    s.wlan.link_up();
    s.take(s.wlan.after_sentence());
    s.take(s.wlan.take_dhcp());
    QCOMPARE(s.sent, QStringList{"SHELL: wlan devs"});
    QCOMPARE(int(s.wlan.state()), int(WlanWorkflow::State::LinkSetUp));
    s.answers({QStringLiteral("wlan0")});
    // The status request is sent only once the device's name is known.
    QCOMPARE(s.sent.value(1), QStringLiteral("SHELL: wlan status wlan0"));
}

// An earlier attempt's time-out cannot end a later attempt.
void TestWlanWorkflow::new_attempt_cancels_the_old_timers()
{
    Session s;
    s.scan(kNetworks);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Each pick stops all three connection timers, which keeps a previous attempt's timer from
        // firing into this one. The last timer it starts is EnableButtons at 30000 ms.
        const Effects out = s.wlan.pick(2, true);
        for (WlanTimer timer : {WlanTimer::CheckConnection, WlanTimer::ConnectionTimeout, WlanTimer::StatusPoll})
            QVERIFY(std::find(out.stop.begin(), out.stop.end(), timer) != out.stop.end());
        QCOMPARE(out.start.back(), std::make_pair(WlanTimer::EnableButtons, 30000));
        s.take(out);
    }
    // A new search also stops the connection time-out.
    const Effects search = s.wlan.search();
    QVERIFY(std::find(search.stop.begin(), search.stop.end(), WlanTimer::ConnectionTimeout) != search.stop.end());
}

void TestWlanWorkflow::arguments_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("ssid_argument");
    QTest::addColumn<QString>("psk_argument");

    // ssid_argument quotes a plain name as '"name"'. A name holding an apostrophe, a quote, a
    // command start in any case, a tab or any byte beyond ASCII goes as the hex digits of its
    // bytes instead.
    QTest::newRow("plain") << "Home Net" << "geheimnis1" << "'\"Home Net\"'" << "'\"geheimnis1\"'";
    QTest::newRow("apostrophe in the name") << "Bob's Phone" << "bobs-key-123" << "426f6227732050686f6e65"
                                            << "'\"bobs-key-123\"'";
    QTest::newRow("quote in the name") << "a\"b" << "12345678" << "612262" << "'\"12345678\"'";
    // The standard test vector of the WPA key derivation.
    QTest::newRow("apostrophe in the key: derived") << "IEEE" << "pass'word"
                                                    << "'\"IEEE\"'"
                                                    << QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(
                                                           QCryptographicHash::Sha1, "pass'word", "IEEE", 4096, 32)
                                                                               .toHex());
    QTest::newRow("known derivation") << "IEEE" << "pass\"word" << "'\"IEEE\"'"
                                      << QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(
                                             QCryptographicHash::Sha1, "pass\"word", "IEEE", 4096, 32)
                                                                 .toHex());
    // A key of 64 hex digits is taken as a raw key and sent in lower case: 64 'A' become 64 'a'.
    QTest::newRow("raw key") << "Home" << QString(64, QLatin1Char('A')) << "'\"Home\"'" << QString(64, QLatin1Char('a'));
    // The device starts a command at every "SHELL: " and "MXCTL:", in quotes too.
    QTest::newRow("command start in the name") << "x SHELL: wlan remove wlan0 0 #" << "geheimnis1"
                                               << QString::fromLatin1(QByteArray("x SHELL: wlan remove wlan0 0 #").toHex())
                                               << "'\"geheimnis1\"'";
    QTest::newRow("command start in lower case") << "x shell: reboot" << "geheimnis1"
                                                 << QString::fromLatin1(QByteArray("x shell: reboot").toHex())
                                                 << "'\"geheimnis1\"'";
    QTest::newRow("control command in the name") << "MxCtL:ekfreset" << "geheimnis1" << "4d7843744c3a656b667265736574"
                                                 << "'\"geheimnis1\"'";
    QTest::newRow("command start in the key: derived")
        << "Home" << "abcdefgh SHELL: reboot" << "'\"Home\"'"
        << QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, "abcdefgh SHELL: reboot",
                                                                  "Home", 4096, 32)
                                   .toHex());
    QTest::newRow("control command in the key: derived")
        << "Home" << "abcdefgh mxctl:gpi" << "'\"Home\"'"
        << QString::fromLatin1(
               QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, "abcdefgh mxctl:gpi", "Home", 4096, 32)
                   .toHex());
    // Names as received: the device's bytes, one to a character.
    QTest::newRow("UTF-8 name with apostrophe: its bytes")
        << QString::fromLatin1("Caf\xc3\xa9's") << "geheimnis1" << "436166c3a92773" << "'\"geheimnis1\"'";
    // The salt is the name's bytes as received, one byte per character, not a new UTF-8 encoding
    // of them.
    QTest::newRow("UTF-8 name: its bytes, and the salt of the key")
        << QString::fromLatin1("Caf\xc3\xa9") << "pass'word" << "436166c3a9"
        << QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, "pass'word",
                                                                  "Caf\xc3\xa9", 4096, 32)
                                   .toHex());
    QTest::newRow("tab and no-break space in the name")
        << QString::fromLatin1("a\tb\xc2\xa0" "c") << "geheimnis1" << "610962c2a063" << "'\"geheimnis1\"'";
}

void TestWlanWorkflow::arguments()
{
    QFETCH(QString, ssid);
    QFETCH(QString, key);
    QFETCH(QString, ssid_argument);
    QFETCH(QString, psk_argument);
    // The :: prefix picks the free functions rather than the local QFETCH variables of the same
    // name.
    QCOMPARE(::ssid_argument(ssid), ssid_argument);
    QCOMPARE(::psk_argument(ssid, key), psk_argument);
    // The derivation itself, against the published vector.
    QCOMPARE(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, "password", "IEEE", 4096, 32).toHex(),
             QByteArray("f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e"));
}

void TestWlanWorkflow::credential_arguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("argument");  // empty: refused
    // credential_argument quotes plain ASCII and sends anything beyond ASCII, the no-break space
    // included, as the hex digits of its UTF-8 bytes. credential_problem refuses quotes and
    // command starts in any case.
    QTest::newRow("plain") << "techniker" << "'\"techniker\"'";
    QTest::newRow("beyond ASCII: UTF-8 bytes") << "pa€€word" << "7061e282ace282ac776f7264";
    QTest::newRow("no-break space") << QString::fromLatin1("a\xa0" "b") << "61c2a062";
    QTest::newRow("command start") << "abcdefgh SHELL: reboot" << "";
    QTest::newRow("control command, any case") << "x Mxctl:gpi" << "";
    QTest::newRow("quote") << "a\"b" << "";
}

void TestWlanWorkflow::credential_arguments()
{
    QFETCH(QString, text);
    QFETCH(QString, argument);
    // An empty argument column marks text that credential_problem must refuse.
    QCOMPARE(credential_problem(text).isEmpty(), !argument.isEmpty());
    if (!argument.isEmpty())
        QCOMPARE(credential_argument(text), argument);
}

void TestWlanWorkflow::no_command_breaks_the_quoting_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("key");
    // The rows mix apostrophes, quotes, backslashes, shell text, newlines, command starts in both
    // cases, bytes beyond ASCII, commas and stars.
    QTest::newRow("apostrophe") << "Bob's Phone" << "it's-a-key";
    QTest::newRow("quotes and backslash") << "\"x\\y'" << "a\"b'c\\d1234";
    QTest::newRow("shell text") << "x'; reboot; echo '" << "'; rm -rf / #";
    QTest::newRow("newline") << "Zeile\nzwei" << "schluessel\n1";
    QTest::newRow("command starts") << "x SHELL: wlan remove wlan0 0 #" << "abcdefgh SHELL: reboot";
    QTest::newRow("command starts in lower case") << "x mxctl:ekfreset" << "abcdefgh shell: reboot";
    QTest::newRow("beyond ASCII") << QString::fromLatin1("Caf\xc3\xa9") << "pässwort-1";
    QTest::newRow("commas and a star") << "eins,zwei,drei*" << "komma,stern*1";
}

// Whatever the names and keys, every quote a command opens, it closes.
void TestWlanWorkflow::no_command_breaks_the_quoting()
{
    QFETCH(QString, ssid);
    QFETCH(QString, key);
    Session s;
    // Each row runs the whole PSK path up to the key, so sent holds the add, ssid, key_mgmt and
    // psk commands.
    s.scan({QStringLiteral("00:11:22:33:44:55 2412 -70 [WPA2-PSK-CCMP] ") + ssid});
    QCOMPARE(s.shown().size(), 1);
    s.take(s.wlan.pick(0, true));
    s.answers({"OK", kListHeader, "<end>", "4", "OK", "OK"});
    s.take(s.wlan.key_entered(key));
    for (const QString &command : std::as_const(s.sent)) {
        // One command each: the device would start another at either prefix.
        QCOMPARE(command.count(QLatin1String("SHELL: "), Qt::CaseInsensitive), 1);
        QVERIFY2(command.startsWith(QLatin1String("SHELL: wlan ")), qPrintable(command));
        QVERIFY2(!command.contains(QLatin1String("MXCTL:"), Qt::CaseInsensitive), qPrintable(command));
        // Commands are ASCII.
        QVERIFY2(std::all_of(command.begin(), command.end(), [](QChar c) { return c.unicode() < 0x7f; }),
                 qPrintable(command));
        // An even count of both quote kinds means every quote opened is also closed.
        QCOMPARE(command.count(QLatin1Char('\'')) % 2, 0);
        QCOMPARE(command.count(QLatin1Char('"')) % 2, 0);
        QVERIFY2(!command.contains(QLatin1Char('\n')) && !command.contains(QLatin1Char('\\')), qPrintable(command));
        if (command.contains(QLatin1String(" ssid ")) || command.contains(QLatin1String(" psk "))) {
            // Quoted values hold nothing that ends the quoting early.
            const QString value = command.section(QLatin1Char(' '), 6);
            if (value.startsWith(QLatin1Char('\'')))
                QCOMPARE(value.count(QLatin1Char('\'')), 2);
        }
    }
    // The last command is the psk set, so the key from the dialog was accepted and sent.
    QVERIFY(s.sent.last().startsWith(QLatin1String("SHELL: wlan set wlan0 4 psk ")));
}

void TestWlanWorkflow::dialog_checks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passphrase_ok");
    QTest::addColumn<bool>("credential_ok");
    // passphrase_problem accepts 8 or more ASCII characters or exactly 64 hex digits.
    // credential_problem accepts short text and text beyond ASCII but refuses apostrophes and
    // control characters. A control character fails both checks.
    QTest::newRow("ordinary") << "geheimnis1" << true << true;
    QTest::newRow("too short") << "kurz" << false << true;
    QTest::newRow("64 characters, not hex") << QString(64, QLatin1Char('x')) << false << true;
    QTest::newRow("64 hex digits") << QString(64, QLatin1Char('b')) << true << true;
    QTest::newRow("not ASCII") << "schlüssel123" << false << true;
    QTest::newRow("apostrophe") << "it's-a-key" << true << false;
    QTest::newRow("control character") << "tab\there!" << false << false;
    // The key goes derived; a user name or password cannot.
    QTest::newRow("command start") << "abcdefgh SHELL: reboot" << true << false;
}

void TestWlanWorkflow::dialog_checks()
{
    QFETCH(QString, text);
    QFETCH(bool, passphrase_ok);
    QFETCH(bool, credential_ok);
    QCOMPARE(passphrase_problem(text).isEmpty(), passphrase_ok);
    QCOMPARE(credential_problem(text).isEmpty(), credential_ok);
}

// A device that talks without end cannot make the workflow hold more and more.
void TestWlanWorkflow::device_text_is_bounded()
{
    Session s;
    s.take(s.wlan.search());
    s.answers({"wlan0", "OK"});
    s.take(s.wlan.timer_expired(WlanTimer::ScanDelay));
    s.answer(kHeader);
    // 1000 rows overflow kMaxScanRows. 1000 continuations of 100 characters then grow the last row
    // until it reaches kMaxRowLength.
    for (int i = 0; i < 1000; ++i)
        s.answer(QStringLiteral("a 1 -50 [ESS] net%1").arg(i));
    for (int i = 0; i < 1000; ++i)
        s.wlan.continue_row(QString(100, QLatin1Char('x')));
    QCOMPARE(s.wlan.scan_rows().size(), WlanWorkflow::kMaxScanRows);
    QCOMPARE(s.wlan.scan_rows().last().size(), WlanWorkflow::kMaxRowLength);

    // force_state puts the workflow into reading a list reply, so every foreign sentence adds to
    // the first list text.
    s.wlan.force_state(State::ListReply, State::NoEntryFound);
    for (int i = 0; i < 10000; ++i)
        s.take(s.wlan.before_sentence({"$GPTXT", "SHELL", "WLAN", QString(100, QLatin1Char('y'))}));
    // The bound leaves room for one 100-character field plus one character past kMaxFirstListText,
    // and no more however many sentences arrive.
    QVERIFY(s.wlan.first_list_text().size() <= WlanWorkflow::kMaxFirstListText + 101);
}

QTEST_APPLESS_MAIN(TestWlanWorkflow)
#include "tst_wlan_workflow.moc"
