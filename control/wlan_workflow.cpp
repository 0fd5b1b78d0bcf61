/*
 * A state machine for the device's WLAN client that never touches a widget. Each event goes into
 * one public method: a device answer, a sentence boundary, a click, a dialog answer or a timer.
 * That method updates the WlanState shared with the display, its own button model and state_. It
 * returns an Effects with commands, timer starts and stops, messages, debug lines and any question
 * for the user, which the caller carries out. A connection attempt walks from ResetSent through
 * the list reading, SettingSsid, SettingKeyMgmt and the key steps to SelectionSent and
 * AwaitingConnection. Answers drive it through take_answer and step, and timers through
 * timer_expired.
 */
#include "control/wlan_workflow.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString kInactive = QStringLiteral("inaktiv");
const QString kConnectedText = QStringLiteral("verbunden");
const QString kFetchingIp = QStringLiteral("hole IP-Adresse");
const QString kScanning = QStringLiteral("scanning WLAN...");
const QString kScanFailed = QStringLiteral("Scan fehlgeschlagen");
const QString kConnecting1 = QStringLiteral("verbinden.");
const QString kConnecting2 = QStringLiteral("verbinden..");
const QString kConnecting3 = QStringLiteral("verbinden...");
const QString kConnectionTitle = QStringLiteral("WLAN-Verbindung");
const QString kAborted = QStringLiteral("Fehler:\nVerbindungsaufbau abgebrochen");
const QString kEstablished = QStringLiteral("WLAN-Verbindung ist hergestellt.");
const QString kNoIp = QStringLiteral("no ip address");
const QString kScanHeader = QStringLiteral("bssid / frequency / signal level / flags / ssid");
const QString kListHeader = QStringLiteral("network id / ssid / bssid / flags");

// The separators of the device's tables: blanks, or tabs.
bool is_separator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringList words_of(const QString &text)
{
    QStringList words;
    qsizetype start = -1;
    // The loop runs one past the end, so a word that reaches the end of the text is still closed.
    // Runs of separators give no empty words: "3  Depot\tGast" gives 3, Depot and Gast.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        const bool end = at == text.size() || is_separator(text.at(at));
        if (end && start >= 0) {
            words.append(text.mid(start, at - start));
            start = -1;
        } else if (!end && start < 0) {
            start = at;
        }
    }
    return words;
}

// A network entry id of the device: digits only, as it goes into commands.
bool is_entry_id(const QString &text)
{
    // One to six digits: "12" passes, while "-1", "1234567" or an empty text do not.
    static const QRegularExpression id(QStringLiteral("^[0-9]{1,6}$"));
    return id.match(text).hasMatch();
}

// Keeps the newest part of a text the device can make long.
void bound(QString &text, int limit)
{
    // With a limit of 10 and a text of 15 characters, the first 5 characters go.
    if (text.size() > limit)
        text.remove(0, text.size() - limit);
}

// A network list row "3 Depot Gast any [DISABLED]" names the network
// "Depot Gast" but not "Depot": after the name comes the BSSID ("any" or an
// address).
bool names_network(const QString &row, const QString &ssid)
{
    // The first word is the entry id, and the name must start right after the one separator that
    // ends it.
    qsizetype blank = 0;
    while (blank < row.size() && !is_separator(row.at(blank)))
        ++blank;
    // A row with no separator, or an empty name, names nothing.
    if (blank == row.size() || ssid.isEmpty())
        return false;
    const QString rest = row.mid(blank + 1);
    // The name must be followed by a separator, so "Depot" does not match a row that goes on with
    // "Depotx".
    if (!rest.startsWith(ssid) || rest.size() == ssid.size() || !is_separator(rest.at(ssid.size())))
        return false;
    static const QRegularExpression bssid(QStringLiteral("^(any|[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5})$"));
    // The word after the name decides: it must be "any" or six colon-separated hex pairs.
    return bssid.match(words_of(rest.mid(ssid.size() + 1)).value(0)).hasMatch();
}

// A scan row "bssid frequency level flags ssid": its first four words, and
// the name as the device sent it (tabs, runs of blanks and all), from the
// separator after the flags to the end. False for a row without a name.
bool split_scan_row(const QString &row, QStringList &words, QString &ssid)
{
    words.clear();
    qsizetype at = 0;
    // Each round skips separators and takes one word. A row that ends before its fourth word gives
    // false.
    while (words.size() < 4) {
        while (at < row.size() && is_separator(row.at(at)))
            ++at;
        const qsizetype start = at;
        while (at < row.size() && !is_separator(row.at(at)))
            ++at;
        if (start == at)
            return false;
        words.append(row.mid(start, at - start));
    }
    // Skips exactly the one separator after the flags, so any further blanks before the name stay
    // in it. At the end of the row this gives an empty name.
    ssid = row.mid(at + 1);
    // A name made of separators only counts as none.
    return !words_of(ssid).isEmpty();
}

} // namespace

QString ssid_of_button(const QString &text)
{
    // "Depot Gast / -40 dBm" splits into five parts. The first two are joined, leaving four, and
    // "Depot Gast" comes back. The last three parts are the slash, the level and dBm, so
    // everything before them is the name.
    QStringList parts = text.split(QLatin1Char(' '));
    while (parts.size() >= 5) {
        parts[0] += QLatin1Char(' ') + parts[1];
        parts.removeAt(1);
    }
    return parts.value(0);
}

QString shown_name(const QString &name)
{
    // Received text holds the device's bytes one to a character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Each character goes back to its byte. A valid UTF-8 pair such as the characters Ã and ¤
    // becomes ä, and anything invalid is shown as received.
    const QString decoded = utf8(name.toLatin1());
    return utf8.hasError() ? name : decoded;
}

QString ip_of_status(const QString &text)
{
    // Without the key the result is kNoIp. Otherwise the value runs from the first '=' after the
    // key up to the next blank or the end.
    const qsizetype at = text.indexOf(QLatin1String("ip_address"));
    if (at < 0)
        return kNoIp;
    QString rest = text.mid(at);
    rest = rest.mid(rest.indexOf(QLatin1Char('=')) + 1);
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    return blank < 0 ? rest : rest.left(blank);
}

// A negative count gives an empty button model.
WlanWorkflow::WlanWorkflow(WlanState &view, int button_count) : view_(view), buttons_(std::max(0, button_count))
{
}

void WlanWorkflow::send(Effects &out, const QString &command)
{
    out.commands.append(command);
}

void WlanWorkflow::append_status(const QString &answer)
{
    // Each answer joins with a leading blank, so a status line "ssid=..." can be found as " ssid".
    // Only the newest kMaxStatusText characters are kept.
    status_text_ += QLatin1Char(' ') + answer;
    bound(status_text_, kMaxStatusText);
}

bool WlanWorkflow::selected_hidden() const
{
    // A pick whose button a new scan has hidden counts as gone, and so does no pick at all.
    return selected_ < 0 || !buttons_[selected_].visible;
}

QString WlanWorkflow::selected_ssid() const
{
    return selected_ < 0 ? QString() : buttons_[selected_].ssid;
}

void WlanWorkflow::uncheck_all()
{
    for (NetworkButton &button : buttons_)
        button.checked = false;
}

void WlanWorkflow::link_up()
{
    // The connection the device may already have is read in LinkSetUp once the device has named
    // its WLAN device.
    state_ = State::LinkSetUp;
    devs_pending_ = true;
}

WlanWorkflow::Effects WlanWorkflow::after_sentence()
{
    Effects out;
    // Only the first call after link_up asks; later sentences find nothing pending.
    if (!devs_pending_)
        return out;
    devs_pending_ = false;
    state_ = State::LinkSetUp;
    send(out, device_command(DeviceCommand::WlanDevices));
    return out;
}

WlanWorkflow::Effects WlanWorkflow::before_sentence(const QStringList &fields)
{
    Effects out;
    // fields[1] and fields[2] are read below, so shorter sentences change nothing.
    if (fields.size() <= 2)
        return out;
    const bool wlan_answer = fields.at(2) == QLatin1String("WLAN");
    // The scan reply ends with the first sentence after its header that is neither a WLAN answer
    // nor a continuation. Only then are the collected rows turned into buttons.
    if (scan_header_seen_ && !wlan_answer && fields.at(1) != QLatin1String("CONT")) {
        scan_header_seen_ = false;
        scan_running_ = false;
        build_list(out);
    }
    // During a list reply each WLAN answer is a row of the list. The first other sentence ends the
    // list, and step then gets "end_list" in the state that return_state_ chose.
    if (state_ == State::ListReply) {
        if (wlan_answer) {
            // The first list is recorded only while record_first_list_ is set, and only up to
            // kMaxFirstListText. The connection timeout uses this text to tell entries the device
            // already had from entries added during this run.
            if (record_first_list_ && fields.size() > 3 && first_list_text_.size() < kMaxFirstListText)
                first_list_text_ += fields.at(3) + QLatin1Char(' ');
        } else {
            state_ = return_state_;
            record_first_list_ = false;
            step(QStringLiteral("end_list"), out);
        }
    }
    return out;
}

void WlanWorkflow::continue_row(const QString &text)
{
    if (!scan_running_ || scan_rows_.isEmpty())
        return;
    QString &row = scan_rows_.last();
    // A row grows to kMaxRowLength at most, so a row already that long takes nothing more.
    row += text.left(std::max<qsizetype>(0, kMaxRowLength - row.size()));
}

WlanWorkflow::Effects WlanWorkflow::search()
{
    Effects out;
    search_enabled_ = false;
    searched_ = true;
    // A new search ends whatever an earlier attempt still had pending.
    out.stop = {Timer::CheckConnection, Timer::ConnectionTimeout, Timer::StatusPoll};
    // The buttons come back after kEnableAfterSearchMs even if the device never answers.
    out.start.emplace_back(Timer::EnableButtons, kEnableAfterSearchMs);
    send(out, device_command(DeviceCommand::WlanDevices));
    // The next answers are read as the reply to this device question.
    scan_requested_ = true;
    return out;
}

void WlanWorkflow::enable_buttons()
{
    search_enabled_ = true;
    // Only the scanning text is replaced, by the status saved before the scan; any other status
    // set meanwhile stays.
    if (view_.status == kScanning)
        view_.status = saved_status_;
    list_enabled_ = true;
    busy_ = false;
}

WlanWorkflow::Effects WlanWorkflow::take_answer(const QString &answer)
{
    Effects out;
    // While a search waits, an ERR or FAIL ends it, and a device name leads to the update. The
    // update's OK then starts the delayed scan.
    if (scan_requested_) {
        if (answer == QLatin1String("ERR")) {
            out.messages.push_back({true, QStringLiteral("Fehler"), QStringLiteral("WLAN-Device ist nicht eingeschaltet.")});
            search_enabled_ = true;
            scan_requested_ = false;
            return out;
        }
        if (answer.contains(QLatin1String("FAIL"))) {
            scan_requested_ = false;
            view_.status = kScanFailed;
            search_enabled_ = true;
            return out;
        }
        // A name containing "wlan" is the WLAN device. The update is sent to it, and the current
        // status is saved for enable_buttons to restore.
        if (answer.contains(QLatin1String("wlan")) && is_interface_name(answer)) {
            device_ = answer;
            send(out, device_command(DeviceCommand::WlanUpdate, {device_}));
            // A failed earlier scan is not saved, so its text never comes back as the status.
            if (view_.status != kScanFailed)
                saved_status_ = view_.status;
            view_.status = kScanning;
            return out;
        }
        // Any other answer ends the request. Only an OK goes on to the delayed scan and, like the
        // other answers, on to step below.
        scan_requested_ = false;
        if (answer != QLatin1String("OK"))
            return out;
        // The device needs a moment before it scans; the window goes on meanwhile.
        out.start.emplace_back(Timer::ScanDelay, kScanDelayMs);
    } else if (scan_running_) {
        if (answer == QLatin1String("ERR")) {
            scan_running_ = false;
            scan_requested_ = false;
            state_ = State::Idle;
            view_.status = saved_status_;
            search_enabled_ = true;
            out.messages.push_back({true, QStringLiteral("Fehler"), QStringLiteral("scan nicht möglich")});
            return out;
        }
        // The header line marks the start of the rows, and before_sentence later ends them.
        if (answer == kScanHeader) {
            scan_header_seen_ = true;
            return out;
        }
        // Rows beyond kMaxScanRows are dropped, and each row is cut to kMaxRowLength.
        if (scan_rows_.size() < kMaxScanRows)
            scan_rows_.append(answer.left(kMaxRowLength));
    }
    // Outside Idle, every answer joins the status text and moves the current state on.
    if (state_ != State::Idle) {
        append_status(answer);
        step(answer, out);
    }
    return out;
}

// The labels say that no network is joined.
void WlanWorkflow::show_no_network()
{
    view_.ssid = texts::kNoConnection;
    view_.status = kInactive;
    saved_status_ = kInactive;
}

void WlanWorkflow::abort(const QString &text, Effects &out)
{
    // Ends the attempt at Idle with the no-network labels and a critical message. Any command or
    // button change is left to the caller.
    state_ = State::Idle;
    show_no_network();
    out.messages.push_back({true, kConnectionTitle, text});
}

// The device refused a key, user name or password: the question is asked again.
void WlanWorkflow::ask_again(const QString &text, Effects &out)
{
    out.messages.push_back({true, kConnectionTitle, text});
    // Replaying the OK for the key management asks the same question for the selected network
    // again. If its button has gone, the attempt aborts instead.
    state_ = State::SettingKeyMgmt;
    step(QStringLiteral("OK"), out);
}

void WlanWorkflow::select(Effects &out)
{
    // The device's answer to this select moves SelectionSent on to the wait for the connection.
    view_.status = kConnecting3;
    state_ = State::SelectionSent;
    send(out, device_command(DeviceCommand::WlanSelect, {device_, network_id_}));
}

void WlanWorkflow::cancel_step(Effects &out)
{
    // Ends a pick at its key or user name question: the button is unchecked, the list is usable
    // again, and the device is told to remove the entry network_id_ names.
    if (selected_ >= 0)
        buttons_[selected_].checked = false;
    out.buttons_changed = true;
    list_enabled_ = true;
    abort(QStringLiteral("Verbindungsaufbau abgebrochen"), out);
    send(out, device_command(DeviceCommand::WlanRemove, {device_, network_id_}));
}

WlanWorkflow::Effects WlanWorkflow::pick(int index, bool check)
{
    Effects out;
    // An index outside the buttons changes nothing.
    if (index < 0 || index >= int(buttons_.size()))
        return out;
    // The buttons are exclusive: the one picked is the one checked.
    uncheck_all();
    buttons_[index].checked = check;
    if (scan_running_ || scan_header_seen_) {
        out.messages.push_back({true, kConnectionTitle, kAborted});
        return out;
    }
    // Unchecking only clears the labels, and no command goes to the device.
    if (!check) {
        show_no_network();
        return out;
    }
    busy_ = true;
    list_enabled_ = false;
    search_enabled_ = false;
    // One attempt at a time: what an earlier one still had pending ends here.
    out.stop = {Timer::CheckConnection, Timer::ConnectionTimeout, Timer::StatusPoll};
    // After build_list, scan_rows_ holds one row per listed network, so this bound is the number
    // of buttons in use. Only the one checked button acts.
    const int shown = std::min<int>(scan_rows_.size(), buttons_.size());
    for (int i = 0; i < shown; ++i) {
        if (!buttons_[i].checked)
            continue;
        // The whole name counts: "Depot" is not on "Depot Gast".
        if (buttons_[i].ssid == view_.ssid) {
            // The device is on this network already: the pick leaves it.
            buttons_[i].checked = false;
            out.buttons_changed = true;
            // Picking the joined network leaves it. Everything is enabled again at once, and no
            // EnableButtons timer is started.
            send(out, device_command(DeviceCommand::WlanSelect, {device_, QStringLiteral("0")}));
            selected_ = -1;
            show_no_network();
            view_.ip.clear();
            busy_ = false;
            list_enabled_ = true;
            search_enabled_ = true;
            state_ = State::Idle;
            return out;
        }
        // Any other checked network starts an attempt. Its first command is a select with 0, and
        // the OK to that select leads to the network list in ResetSent.
        view_.status = kConnecting1;
        selected_ = i;
        target_ssid_ = buttons_[i].ssid;
        state_ = State::ResetSent;
        send(out, device_command(DeviceCommand::WlanSelect, {device_, QStringLiteral("0")}));
    }
    // enable_buttons runs after kEnableAfterPickMs, whatever state the attempt is in by then.
    out.start.emplace_back(Timer::EnableButtons, kEnableAfterPickMs);
    return out;
}

void WlanWorkflow::step(const QString &answer, Effects &out)
{
    const QStringList words = words_of(answer);
    switch (state_) {
    case State::ResetSent:
    case State::ListReply:
        view_.status = kConnecting2;
        // The OK asks for the network list. The list's header switches to ListReply, with
        // NoEntryFound as the state to return to if no row names the network.
        if (answer == QLatin1String("OK")) {
            send(out, device_command(DeviceCommand::WlanList, {device_}));
        } else if (answer == kListHeader) {
            state_ = State::ListReply;
            return_state_ = State::NoEntryFound;
        } else if (selected_hidden()) {
            abort(kAborted, out);
        } else {
            const QString ssid = selected_ssid();
            const QString id = words.value(0);
            // A row naming the network sets the state that the list's end returns to. A CURRENT
            // entry goes straight to the wait, and an entry with a usable id is selected by that
            // id.
            if (names_network(answer, ssid)) {
                if (answer.contains(QLatin1String("CURRENT"))) {
                    return_state_ = State::SelectionSent;
                } else if (answer.contains(QLatin1String("DISABLED"))) {
                    if (is_entry_id(id))
                        network_id_ = id;
                    return_state_ = State::EntryReady;
                } else {
                    // An entry for the network that is neither current nor
                    // disabled: it is the one to select.
                    if (is_entry_id(id)) {
                        network_id_ = id;
                        return_state_ = State::EntryReady;
                    } else {
                        return_state_ = State::SelectionSent;
                    }
                }
            }
            // A row with no name, such as "0 any [DISABLED]", is an empty entry. It is reused by
            // giving it the wanted name at once.
            if ((words.size() == 2 || words.size() == 3) && words.at(1) == QLatin1String("any") && is_entry_id(id)) {
                network_id_ = id;
                return_state_ = State::SettingSsid;
                send(out, wlan_set_ssid(device_, network_id_, target_ssid_));
            }
        }
        break;
    case State::NoEntryFound:
        // No entry names the network, so one is added, and the device answers with its id.
        state_ = State::AwaitingId;
        view_.status = kConnecting3;
        send(out, device_command(DeviceCommand::WlanAdd, {device_}));
        break;
    case State::AwaitingId:
        // Anything but one to six digits ends the attempt.
        if (!is_entry_id(answer)) {
            state_ = State::Idle;
            out.messages.push_back({true, kConnectionTitle, kAborted});
            enable_buttons();
            break;
        }
        network_id_ = answer;
        state_ = State::SettingSsid;
        view_.status = kConnecting1;
        send(out, wlan_set_ssid(device_, network_id_, target_ssid_));
        break;
    case State::SettingSsid:
        // Answers other than OK leave the state as it is, waiting for the next answer.
        if (answer != QLatin1String("OK"))
            break;
        state_ = State::SettingKeyMgmt;
        view_.status = kConnecting2;
        if (selected_hidden()) {
            enable_buttons();
            abort(QStringLiteral("Fehler 6:\nVerbindungsaufbau abgebrochen"), out);
            break;
        }
        // key_mgmt comes from the scan flags and is WPA-PSK, WPA-EAP or NONE.
        send(out, device_command(DeviceCommand::WlanSetKeyMgmt, {device_, network_id_, buttons_[selected_].key_mgmt}));
        break;
    case State::SettingKeyMgmt: {
        if (answer != QLatin1String("OK"))
            break;
        if (selected_hidden()) {
            enable_buttons();
            abort(QStringLiteral("Fehler 7:\nVerbindungsaufbau abgebrochen"), out);
            break;
        }
        const QString &key_mgmt = buttons_[selected_].key_mgmt;
        // A PSK network asks for its key, and an EAP network asks for user name and password. The
        // workflow then waits in AwaitingKey or AwaitingCredentials, where answers do nothing,
        // until the dialog answers. A NONE network is selected at once.
        if (key_mgmt == QLatin1String("WPA-PSK")) {
            state_ = State::AwaitingKey;
            view_.status = kConnecting3;
            busy_ = false;
            out.ask = Ask::Key;
        } else if (key_mgmt == QLatin1String("WPA-EAP")) {
            state_ = State::AwaitingCredentials;
            view_.status = kConnecting3;
            busy_ = false;
            out.ask = Ask::Credentials;
        } else {
            select(out);
        }
        break;
    }
    case State::KeySent:
        view_.status = kConnecting2;
        // An answer saying "timed out" is taken like an OK.
        if (answer == QLatin1String("OK") || answer.contains(QLatin1String("timed out"))) {
            state_ = State::EntryReady;
            select(out);
        } else {
            ask_again(QStringLiteral("Passwort falsch"), out);
        }
        break;
    case State::UserSent:
        view_.status = kConnecting1;
        if (answer == QLatin1String("OK")) {
            state_ = State::PasswordSent;
            // The password waits in pending_password_ only until the device accepts the user name,
            // then it is cleared.
            send(out, wlan_set_password(device_, network_id_, pending_password_));
            pending_password_.clear();
        } else {
            ask_again(QStringLiteral("Username falsch"), out);
        }
        break;
    case State::PasswordSent:
        view_.status = kConnecting2;
        if (answer == QLatin1String("OK")) {
            state_ = State::EntryReady;
            select(out);
        } else {
            ask_again(QStringLiteral("Passwort falsch"), out);
        }
        break;
    case State::EntryReady:
        select(out);
        break;
    // The answer to the select starts the wait. CheckConnection asks for the status twice,
    // kCheckMs apart, and then starts the timeout. StatusPoll asks again after each status answer
    // that is not yet final.
    case State::SelectionSent:
        view_.status = kConnecting3;
        state_ = State::AwaitingConnection;
        // check_round_ starts over, so CheckConnection runs both of its rounds.
        check_round_ = false;
        out.start.emplace_back(Timer::CheckConnection, kCheckMs);
        status_text_.clear();
        // Asked every second from now on, the device says when it has joined.
        out.start.emplace_back(Timer::StatusPoll, kStatusPollMs);
        break;
    case State::AwaitingConnection:
        awaiting_connection(out);
        break;
    case State::ShowingConnected:
        showing_connected();
        break;
    case State::LinkSetUp:
        link_set_up(answer, out);
        break;
    case State::Idle:
    case State::AwaitingKey:
    case State::AwaitingCredentials:
        break;
    }
}

WlanWorkflow::Effects WlanWorkflow::key_entered(const QString &key)
{
    Effects out;
    if (state_ != State::AwaitingKey)
        return out;
    // An empty key comes from the cancelled dialog.
    if (key.isEmpty()) {
        cancel_step(out);
        return out;
    }
    state_ = State::KeySent;
    list_enabled_ = false;
    search_enabled_ = false;
    busy_ = true;
    view_.status = kConnecting1;
    send(out, wlan_set_psk(device_, network_id_, target_ssid_, key));
    return out;
}

WlanWorkflow::Effects WlanWorkflow::credentials_entered(const QString &user, const QString &password)
{
    Effects out;
    if (state_ != State::AwaitingCredentials)
        return out;
    // A cancelled dialog sends two empty strings. A single empty field goes on to the checks.
    if (user.isEmpty() && password.isEmpty()) {
        cancel_step(out);
        return out;
    }
    // The dialog refuses these already; no command may carry them.
    QString problem = credential_problem(user);
    if (problem.isEmpty())
        problem = credential_problem(password);
    if (!problem.isEmpty()) {
        ask_again(problem, out);
        return out;
    }
    // The user name goes first, and the password follows from UserSent once the device accepts the
    // name.
    state_ = State::UserSent;
    list_enabled_ = false;
    search_enabled_ = false;
    busy_ = true;
    pending_password_ = password;
    send(out, wlan_set_identity(device_, network_id_, user));
    return out;
}

// The connection is up: the attempt is over.
void WlanWorkflow::connected(Effects &out)
{
    // Ends any attempt. The three timers of the wait stop, and an information message, not an
    // error, reports the connection.
    view_.status = kConnectedText;
    saved_status_ = kConnectedText;
    busy_ = false;
    list_enabled_ = true;
    search_enabled_ = true;
    status_text_.clear();
    state_ = State::Idle;
    out.stop = {Timer::CheckConnection, Timer::ConnectionTimeout, Timer::StatusPoll};
    out.messages.push_back({false, kConnectionTitle, kEstablished});
}

// The status is asked again after a pause: the device answers at once, and
// asking at once again would keep both sides busy while it associates.
void WlanWorkflow::ask_status_later(Effects &out)
{
    // Cleared so the next status answer is read on its own.
    status_text_.clear();
    out.start.emplace_back(Timer::StatusPoll, kStatusPollMs);
}

void WlanWorkflow::awaiting_connection(Effects &out)
{
    // Mobile IP over WLAN can already be reported on a network whose name lies within the selected
    // one. In that case the attempt ends as connected, the address is cleared and the label keeps
    // that status.
    if (view_.status == texts::kMobileIpOverWlan && selected_ >= 0 && selected_ssid().contains(view_.ssid)) {
        view_.ip.clear();
        connected(out);
        view_.status = texts::kMobileIpOverWlan;
        return;
    }
    // A completed association shows the name and waits for an address. Any other wpa_state, or an
    // ERR, asks again after the pause.
    if (status_text_.contains(QLatin1String("wpa_state=COMPLETED"))) {
        view_.ssid = selected_ssid();
        view_.status = kFetchingIp;
    } else if (status_text_.contains(QLatin1String("wpa_state")) || status_text_.contains(QLatin1String("ERR"))) {
        ask_status_later(out);
        return;
    }
    // Without the address line the status is not complete yet, and the next answer is added to it.
    if (!status_text_.contains(QLatin1String("ip_address")))
        return;
    const QString ip = ip_of_status(status_text_);
    // The network is joined with an address: an address the label shows from
    // an earlier connection counts too.
    if (view_.status == kFetchingIp && ip != kNoIp) {
        view_.ip = ip;
        connected(out);
    } else {
        ask_status_later(out);
    }
}

void WlanWorkflow::showing_connected()
{
    // A disconnect clears the whole list: the labels, the target, every button and the stored
    // rows.
    if (status_text_.contains(QLatin1String("wpa_state=DISCONNECTED"))) {
        show_no_network();
        view_.ip.clear();
        target_ssid_.clear();
        for (NetworkButton &button : buttons_)
            button = NetworkButton{};
        scan_rows_.clear();
        state_ = State::Idle;
        return;
    }
    if (!status_text_.contains(QLatin1String("ip_address")))
        return;
    const QString ip = ip_of_status(status_text_);
    // An unchanged address changes nothing, and kNoIp shows the address as being fetched.
    if (ip == view_.ip)
        return;
    view_.ip = ip;
    if (ip == kNoIp) {
        view_.status = kFetchingIp;
    } else {
        view_.status = kConnectedText;
        saved_status_ = kConnectedText;
    }
}

void WlanWorkflow::link_set_up(const QString &answer, Effects &out)
{
    // The first answer after the link is up that is a device name sets device_, and its status is
    // asked next.
    if (device_.isEmpty()) {
        if (!is_interface_name(answer))
            return;
        device_ = answer;
        send(out, device_command(DeviceCommand::WlanStatus, {device_}));
        return;
    }
    if (status_text_.contains(QLatin1String("ip_address")) && status_text_.contains(QLatin1String("wpa_state=COMPLETED"))) {
        QString name = status_text_;
        // The leading blank from append_status keeps "bssid" from matching. The name runs from its
        // '=' up to " id=".
        const qsizetype ssid_at = name.indexOf(QLatin1String(" ssid"));
        if (ssid_at >= 0) {
            name = name.mid(ssid_at);
            name = name.mid(name.indexOf(QLatin1Char('=')) + 1);
            const qsizetype id_at = name.indexOf(QLatin1String(" id="));
            if (id_at >= 0)
                name.truncate(id_at);
            target_ssid_ = name;
        }
        view_.ssid = name;
        view_.ip = ip_of_status(status_text_);
        view_.status = kConnectedText;
        saved_status_ = kConnectedText;
        status_text_.clear();
    } else if (status_text_.contains(QLatin1String("wpa_state")) && !status_text_.contains(QLatin1String("COMPLETED"))) {
        status_text_.clear();
        state_ = State::Idle;
    } else if (status_text_.contains(QStringLiteral("wlan0") + device_command(DeviceCommand::EkfStatusOn))) {
        // The device read the status question and the next command as one line.
        status_text_.clear();
        devs_pending_ = true;
        send(out, device_command(DeviceCommand::WlanDevices));
    } else if (status_text_.contains(QLatin1String(" No such device"))) {
        view_.ssid = texts::kUnknown;
        view_.status = texts::kUnknown;
        status_text_.clear();
    }
}

void WlanWorkflow::build_list(Effects &out)
{
    // One scan row with its four words and its name, as split_scan_row gives them.
    struct Row
    {
        QString text;
        QStringList words;
        QString ssid;
        bool kept = false;  // others of the same name are judged against it
    };
    std::vector<Row> rows;
    // Rows whose name is too long are counted and reported once, not listed.
    int overlong = 0;
    QStringList words;
    QString ssid;
    for (const QString &text : std::as_const(scan_rows_)) {
        // Rows without a name are dropped.
        if (!split_scan_row(text, words, ssid))
            continue;
        // Not a network name: one has at most 32 bytes, one to a character here.
        if (ssid.size() > kMaxSsidBytes) {
            ++overlong;
            continue;
        }
        // Only kept rows are compared. A later row of the same name replaces one only with a
        // higher level in the third word: -40 replaces -70, since -40 > -70. The replacement goes
        // to the end and is not marked as kept.
        auto same = std::find_if(rows.begin(), rows.end(), [&](const Row &row) { return row.kept && row.ssid == ssid; });
        if (same != rows.end()) {
            if (words.at(2).toInt() <= same->words.at(2).toInt())
                continue;
            rows.erase(same);
            rows.push_back({text, words, ssid, false});
            continue;
        }
        // Networks whose flags name WEP are not listed.
        if (words.at(3).contains(QLatin1String("WEP")))
            continue;
        rows.push_back({text, words, ssid, true});
    }
    // scan_rows_ now holds only the listed rows in button order, which pick relies on.
    scan_rows_.clear();
    for (const Row &row : rows)
        scan_rows_.append(row.text);
    // The skipped rows appear as one debug line with their count.
    if (overlong > 0)
        out.debug.append(QStringLiteral("WLAN-Suche: %1 Zeile(n) mit einem Netznamen über %2 Bytes übergangen")
                             .arg(overlong)
                             .arg(kMaxSsidBytes));

    out.buttons_changed = true;
    // Rows beyond the buttons are not shown, and buttons beyond the rows stay hidden from
    // ScanDelay.
    const int shown = std::min<int>(rows.size(), buttons_.size());
    for (int i = 0; i < shown; ++i) {
        const Row &row = rows[i];
        const QString &flags = row.words.at(3);
        NetworkButton &button = buttons_[i];
        if (flags.contains(QLatin1String("WPA-PSK")) || flags.contains(QLatin1String("WPA2-PSK")))
            button.key_mgmt = QStringLiteral("WPA-PSK");
        else if (flags.contains(QLatin1String("WPA-EAP")) || flags.contains(QLatin1String("WPA2-EAP")))
            button.key_mgmt = QStringLiteral("WPA-EAP");
        else
            button.key_mgmt = QStringLiteral("NONE");
        button.ssid = row.ssid;
        button.text = shown_name(row.ssid) + QStringLiteral(" / ") + row.words.at(2) + QStringLiteral(" dBm");
        // The network last joined or tried stays checked, and its status is read again in
        // ShowingConnected.
        button.checked = row.ssid == target_ssid_;
        // Each listed row sets Idle unless ShowingConnected is already set, and the target's row
        // sets ShowingConnected.
        if (state_ != State::ShowingConnected)
            state_ = State::Idle;
        button.visible = true;
        view_.status = saved_status_;
        if (row.ssid == target_ssid_) {
            state_ = State::ShowingConnected;
            status_text_.clear();
            send(out, device_command(DeviceCommand::WlanStatus, {device_}));
        }
    }
    search_enabled_ = true;
}

WlanWorkflow::Effects WlanWorkflow::timer_expired(Timer timer)
{
    Effects out;
    switch (timer) {
    case Timer::EnableButtons:
        enable_buttons();
        break;
    case Timer::ScanDelay:
        // The scan command goes out only now, kScanDelayMs after the device's OK. The old buttons
        // hide and the rows start empty.
        send(out, device_command(DeviceCommand::WlanScan, {device_}));
        scan_running_ = true;
        for (NetworkButton &button : buttons_)
            button.visible = false;
        out.buttons_changed = true;
        scan_rows_.clear();
        break;
    case Timer::CheckConnection:
        send(out, device_command(DeviceCommand::WlanStatus, {device_}));
        // The first expiry starts CheckConnection again, and the second starts ConnectionTimeout,
        // so the status is asked twice before the timeout can run.
        if (!check_round_) {
            check_round_ = true;
            out.start.emplace_back(Timer::CheckConnection, kCheckMs);
        } else {
            out.start.emplace_back(Timer::ConnectionTimeout, kTimeoutMs);
            check_round_ = false;
        }
        break;
    case Timer::ConnectionTimeout:
        // A connection made meanwhile has left AwaitingConnection, so a late timeout does nothing.
        if (state_ != State::AwaitingConnection)
            break;
        busy_ = false;
        list_enabled_ = true;
        search_enabled_ = true;
        state_ = State::Idle;
        show_no_network();
        view_.ip.clear();
        out.stop = {Timer::StatusPoll};
        out.messages.push_back({true, kConnectionTitle, QStringLiteral("WLAN-Verbindung konnte nicht hergestellt werden.")});
        // An entry made by this program run goes again.
        if (!first_list_text_.contains(target_ssid_))
            send(out, device_command(DeviceCommand::WlanRemove, {device_, network_id_}));
        if (selected_ >= 0)
            buttons_[selected_].checked = false;
        out.buttons_changed = true;
        target_ssid_.clear();
        break;
    case Timer::StatusPoll:
        // The poll asks only while an attempt waits; otherwise the chain of polls ends here.
        if (state_ == State::AwaitingConnection)
            send(out, device_command(DeviceCommand::WlanStatus, {device_}));
        break;
    }
    return out;
}

WlanWorkflow::Effects WlanWorkflow::take_connection(const QString &state)
{
    // The connection report only updates the labels, and no command or timer follows.
    if (state == QLatin1String("CONNECTED")) {
        view_.ssid = target_ssid_;
        view_.status = kFetchingIp;
    } else if (state == QLatin1String("DISCONNECTED")) {
        view_.status = QStringLiteral("Verbindung unterbrochen");
    }
    return {};
}

WlanWorkflow::Effects WlanWorkflow::take_dhcp()
{
    // Before the device has named its WLAN device there is no status to ask
    // for ("wlan status" without a device): its answer asks for it.
    if (device_.isEmpty())
        return {};
    Effects out;
    const QString ip = ip_of_status(status_text_);
    // A new valid address shows as connected. The same address, or none, shows as fetching until
    // the status answer arrives.
    view_.status = ip != view_.ip && ip != kNoIp ? kConnectedText : kFetchingIp;
    view_.ssid = target_ssid_;
    status_text_.clear();
    send(out, device_command(DeviceCommand::WlanStatus, {device_}));
    // An attempt of the user ends with its own status answer, which brings
    // the address and the message that the connection stands.
    if (state_ == State::AwaitingConnection) {
        view_.status = kFetchingIp;
        return out;
    }
    // A connection the device made by itself is then followed in ShowingConnected, and the panel
    // is usable again.
    state_ = State::ShowingConnected;
    busy_ = false;
    list_enabled_ = true;
    search_enabled_ = true;
    return out;
}

WlanWorkflow::Effects WlanWorkflow::take_mobile_ip(const QString &marker)
{
    Effects out;
    out.buttons_changed = true;
    // The tunnel left the WLAN, so no button stays checked.
    if (marker == QLatin1String("disconnected")) {
        uncheck_all();
        return out;
    }
    // Exclusive buttons: the last one named stays checked.
    for (NetworkButton &button : buttons_) {
        // The button's whole text, name and level, must appear in the marker.
        if (button.visible && marker.contains(button.text)) {
            uncheck_all();
            button.checked = true;
        }
    }
    return out;
}
