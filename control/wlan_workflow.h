#pragma once

#include "control/device_commands.h"
#include "status/device_state.h"

#include <QString>
#include <QStringList>

#include <vector>

enum class WlanTimer {
    EnableButtons,      // a search or attempt that hangs gives the buttons back
    ScanDelay,          // the device needs a moment between update and scan
    CheckConnection,    // asks for the status twice, 30 s apart
    ConnectionTimeout,  // gives up an attempt
    StatusPoll,         // the next status question while the device associates
};

enum class WlanAsk { Nothing, Key, Credentials };

struct WlanMessage
{
    bool critical = true;  // false: information
    QString title;
    QString text;
};

// What one input leads to, in order of sending.
struct WlanEffects
{
    QStringList commands;
    std::vector<WlanMessage> messages;
    std::vector<std::pair<WlanTimer, int>> start;  // (re)start, milliseconds
    std::vector<WlanTimer> stop;
    WlanAsk ask = WlanAsk::Nothing;
    bool buttons_changed = false;
    QStringList debug;  // lines for the debug window
};


// The WLAN client of the device, configured through its shell: searching the
// networks it sees, joining one (with a key, or a user name and password),
// and following the connection. The workflow is a conversation: one command
// goes out, its answer decides the next. Answers, list ends, timer expiries
// and dialog results go in; commands, the labels' texts (in WlanState), the
// network buttons and message requests come out.
class WlanWorkflow
{
public:
    // Where a connection attempt stands; the numbers are those of the device
    // protocol's description.
    enum class State {
        Idle = 0,
        ResetSent = 1,           // the selection was reset; the list is asked for next
        ListReply = 2,           // the network list is being read
        NoEntryFound = 3,        // the list ended without an entry for the network
        AwaitingId = 4,          // a new entry was asked for
        SettingSsid = 5,
        SettingKeyMgmt = 6,
        KeySent = 7,
        UserSent = 8,
        PasswordSent = 9,
        EntryReady = 10,
        SelectionSent = 12,
        AwaitingConnection = 13,
        ShowingConnected = 14,   // a scan or DHCP showed the joined network
        LinkSetUp = 15,          // the link just came up: which network is joined?
        AwaitingKey = 16,        // the key dialog is open
        AwaitingCredentials = 17,  // the user name dialog is open
    };

    using Timer = WlanTimer;
    using Ask = WlanAsk;
    using Message = WlanMessage;
    using Effects = WlanEffects;

    // One network button of the list.
    struct NetworkButton
    {
        bool visible = false;
        bool checked = false;
        QString ssid;      // the name as the device sent it, a byte to a character
        QString text;      // "SSID / -67 dBm", the name as shown_name gives it
        QString key_mgmt;  // "WPA-PSK", "WPA-EAP" or "NONE" (its tool tip)
    };

    static constexpr int kEnableAfterSearchMs = 20000;
    static constexpr int kEnableAfterPickMs = 30000;
    static constexpr int kScanDelayMs = 5000;
    static constexpr int kCheckMs = 30000;
    static constexpr int kTimeoutMs = 60000;
    static constexpr int kStatusPollMs = 1000;
    // Bounds on what the device can make the workflow keep.
    static constexpr int kMaxScanRows = 256;
    static constexpr int kMaxRowLength = 1024;
    static constexpr int kMaxStatusText = 4096;
    static constexpr int kMaxFirstListText = 16384;
    // The longest network name there is.
    static constexpr int kMaxSsidBytes = 32;

    // `view` holds the texts of the WLAN labels, which mobile IP writes too.
    WlanWorkflow(WlanState &view, int button_count);

    // --- the link and the dispatcher
    // A channel came up: which network is joined is asked after the next sentence.
    void link_up();
    // After a sentence of the GPS family was routed.
    Effects after_sentence();
    // Before a sentence is routed: a scan reply or a network list ends with
    // the first sentence that is not part of it.
    Effects before_sentence(const QStringList &fields);
    // CONT: the rest of the last scan row.
    void continue_row(const QString &text);
    // SHELL,WLAN: field 3, or fields 3 and 4 joined by ",".
    Effects take_answer(const QString &answer);
    // WLANCON field 3, DHCPCON.
    Effects take_connection(const QString &state);
    Effects take_dhcp();
    // The network mobile IP runs over, or "disconnected".
    Effects take_mobile_ip(const QString &marker);

    // --- the user
    Effects search();
    Effects pick(int index, bool check);
    // The key dialog closed: the key, empty when cancelled.
    Effects key_entered(const QString &key);
    // The user name dialog closed: both empty when cancelled.
    Effects credentials_entered(const QString &user, const QString &password);

    Effects timer_expired(Timer timer);

    // --- the view
    State state() const { return state_; }
    const std::vector<NetworkButton> &buttons() const { return buttons_; }
    bool search_enabled() const { return search_enabled_; }
    bool list_enabled() const { return list_enabled_; }
    bool busy() const { return busy_; }  // the wait cursor on the panel
    bool searched() const { return searched_; }  // the button says "WLAN-Liste aktualisieren"

    // --- what tests and the dispatcher look at
    const QString &device() const { return device_; }
    const QString &network_id() const { return network_id_; }
    const QString &target_ssid() const { return target_ssid_; }
    const QStringList &scan_rows() const { return scan_rows_; }
    bool scan_running() const { return scan_running_; }
    bool scan_header_seen() const { return scan_header_seen_; }
    bool devs_pending() const { return devs_pending_; }
    // A scan reply or a network list is being read: before_sentence has work.
    bool reading_reply() const { return scan_header_seen_ || state_ == State::ListReply; }
    bool record_first_list() const { return record_first_list_; }
    const QString &first_list_text() const { return first_list_text_; }
    const QString &saved_status_text() const { return saved_status_; }

    // For tests: a state reached through answers not yet given.
    void force_state(State state, State return_state) { state_ = state; return_state_ = return_state; }
    // For tests: a scan reply being read, with these rows so far.
    void force_scan(const QStringList &rows)
    {
        scan_running_ = scan_header_seen_ = true;
        scan_rows_ = rows;
    }

private:
    void step(const QString &answer, Effects &out);
    // The status answer, read in the state of the same name.
    void awaiting_connection(Effects &out);
    void showing_connected();
    void link_set_up(const QString &answer, Effects &out);
    void build_list(Effects &out);
    void enable_buttons();
    void show_no_network();
    void abort(const QString &text, Effects &out);
    void ask_again(const QString &text, Effects &out);
    void select(Effects &out);
    void cancel_step(Effects &out);
    void send(Effects &out, const QString &command);
    void ask_status_later(Effects &out);
    void connected(Effects &out);
    void uncheck_all();
    bool selected_hidden() const;
    QString selected_ssid() const;
    void append_status(const QString &answer);

    WlanState &view_;
    std::vector<NetworkButton> buttons_;
    State state_ = State::Idle;
    State return_state_ = State::Idle;
    QString device_;
    QString network_id_;
    QStringList scan_rows_;
    bool check_round_ = false;
    int selected_ = -1;
    QString target_ssid_;
    QString pending_password_;  // the EAP password, until the user name is taken
    QString status_text_;
    QString saved_status_;
    bool record_first_list_ = true;
    QString first_list_text_;
    bool scan_requested_ = false;
    bool scan_running_ = false;
    bool scan_header_seen_ = false;
    bool devs_pending_ = true;
    bool search_enabled_ = true;
    bool list_enabled_ = true;
    bool busy_ = false;
    bool searched_ = false;
};

// "Home Net / -67 dBm" gives "Home Net".
QString ssid_of_button(const QString &text);
// A network name as the device's bytes read as UTF-8, where they are valid
// UTF-8; otherwise as they came, a byte to a character.
QString shown_name(const QString &name);
// The address after "ip_address=" up to the next blank, or "no ip address".
QString ip_of_status(const QString &text);
