/*
 * Simulates the device's WLAN shell: a fixed set of nearby networks, plus one optional extra
 * network, and the device's table of configured entries that the program edits through add, set,
 * select and remove commands. answer dispatches each command to a helper and wraps every payload
 * line in a GPTXT sentence of type SHELL; scan rows longer than the sentence limit spill into CONT
 * sentences. Connection is derived on each call rather than stored: the selected entry must match
 * a network in range with fitting key management and credentials, and join_ms must have passed
 * since the last start_join. Range depends on at_depot_ and the depot_in_range behaviour; time
 * comes from behaviour_.clock when set, otherwise from an internal timer.
 */
#include "wlan_model.h"

#include "sentences.h"

#include <QPasswordDigestor>
#include <QRegularExpression>

#include <algorithm>

namespace sim {

// The only interface name commands accept; the address is also that of the depot network.
const QString WlanModel::kDevice = QStringLiteral("wlan0");
const QString WlanModel::kAddress = QStringLiteral("198.51.100.23");

namespace {

const QString kOk = QStringLiteral("OK");
const QString kFail = QStringLiteral("FAIL");
const QString kError = QStringLiteral("ERR");
const QString kNoDevice = QStringLiteral("wpa_ctrl_open: No such device");
const QString kScanHeader = QStringLiteral("bssid / frequency / signal level / flags / ssid");
const QString kListHeader = QStringLiteral("network id / ssid / bssid / flags");
// The device's shell sends at most this many characters of a scan row in
// one sentence; the rest follows in "CONT" sentences.
constexpr int kScanLineLimit = 56;
// Passphrases of 8 to 63 characters are turned into a 32-byte key, shown as 64 hex digits, by
// PBKDF2-SHA1 with 4096 rounds and the SSID as salt, as WPA-PSK defines it.
constexpr int kMinPassphrase = 8;
constexpr int kMaxPassphrase = 63;
constexpr int kKeyBytes = 32;
constexpr int kKeyRounds = 4096;
// The key management words set_field accepts; one unknown word fails the whole command.
const QStringList kKeyManagements = {QStringLiteral("NONE"), QStringLiteral("WPA-PSK"), QStringLiteral("WPA-EAP"),
                                     QStringLiteral("IEEE8021X")};

bool is_hex(const QString &text)
{
    // An empty text does not match, since the pattern needs at least one digit.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    return hex.match(text).hasMatch();
}

// A value as the program writes it: '"text"' (the shell passes "text" on),
// or the text's bytes as bare hexadecimal digits when the text itself holds
// quote characters or bytes beyond ASCII. The value holds the bytes, one to
// a character.
bool decode_value(const QString &raw, QString &value)
{
    // Examples: '"abc"' and "abc" in double quotes both give abc, and 616263 gives abc from its
    // hex bytes. Odd-length hex such as "abc" unquoted fails, but "abcd" unquoted decodes as two
    // hex bytes.
    const QString text = raw.trimmed();
    if (text.size() >= 4 && text.startsWith(QLatin1String("'\"")) && text.endsWith(QLatin1String("\"'"))) {
        value = text.mid(2, text.size() - 4);
        return true;
    }
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        value = text.mid(1, text.size() - 2);
        return true;
    }
    if (is_hex(text) && text.size() % 2 == 0) {
        value = QString::fromLatin1(QByteArray::fromHex(text.toLatin1()));
        return true;
    }
    return false;
}

QByteArray wlan_sentence(const QString &payload)
{
    // Every payload line is sent as GPTXT with type SHELL and WLAN as the first value.
    return gptxt(QStringLiteral("SHELL"), {QStringLiteral("WLAN"), payload});
}

} // namespace

QList<WlanModel::Network> WlanModel::standard_networks()
{
    // Each row holds BSSID, MHz, level in dBm, flags, SSID, security, key (passphrase or EAP
    // identity), EAP password, address and two range flags, first for the road and then for the
    // depot. An SSID listed twice is served by its stronger access point in range.
    const QString psk2 = QStringLiteral("[WPA2-PSK-CCMP][ESS]");
    QList<Network> list = {
        // The depot's own network, on 2.4 and 5 GHz.
        {"02:5a:11:20:00:01", 2437, -52, psk2, "Depot", Security::Psk, "lager-netz-24", {}, kAddress, false, true},
        {"02:5a:11:20:00:02", 5180, -67, psk2, "Depot", Security::Psk, "lager-netz-24", {}, kAddress, false, true},
        // The guest network's second access point is the stronger one.
        {"02:5a:11:20:00:10", 2412, -71, psk2, "Depot Gast", Security::Psk, "gast-passwort", {},
         "198.51.100.77", false, true},
        {"02:5a:11:20:00:11", 5200, -64, psk2, "Depot Gast", Security::Psk, "gast-passwort", {},
         "198.51.100.78", false, true},
        {"02:5a:11:20:00:20", 2462, -78, "[WPA2-EAP-CCMP][ESS]", "Depot Office", Security::Eap, "techniker",
         "geheim", "198.51.100.24", false, true},
        {"02:5a:11:20:00:30", 2437, -74, "[ESS]", "Kantine offen", Security::Open, {}, {}, "198.51.100.131", false,
         true},
        {"02:77:31:00:00:05", 2412, -85, "[WEP][ESS]", "Lager alt", Security::Wep, {}, {}, {}, false, true},
        {"02:5a:11:20:00:40", 2422, -80, "[WPA-PSK-TKIP][WPA2-PSK-CCMP][ESS]", "Werkstatt", Security::Psk,
         "werk'statt\"24", {}, "198.51.100.45", false, true},
        {"3a:1f:0c:77:20:4b", 2462, -69, psk2, "Bob's Phone", Security::Psk, "bobs-key-123", {}, "203.0.113.5",
         true, true},
        {"02:77:40:00:00:01", 2412, -81, "[ESS]", "Rastplatz", Security::Open, {}, {}, "203.0.113.140", true,
         false},
    };
    return list;
}

WlanModel::WlanModel(const WlanBehaviour &behaviour) : behaviour_(behaviour), networks_(standard_networks())
{
    // The extra SSID and key are stored as UTF-8 bytes, one to a character, the same form
    // decode_value yields from hex, so a program sending UTF-8 bytes matches them.
    if (!behaviour_.extra_ssid.isEmpty()) {
        const bool psk = !behaviour_.extra_key.isEmpty();
        networks_.append({"02:5a:11:20:00:99", 2472, -60, psk ? "[WPA2-PSK-CCMP][ESS]" : "[ESS]",
                          QString::fromLatin1(behaviour_.extra_ssid.toUtf8()), psk ? Security::Psk : Security::Open,
                          QString::fromLatin1(behaviour_.extra_key.toUtf8()), {}, "203.0.113.99", true, true});
    }
    // Keys are derived once here, so set_field and can_join compare hex keys instead of
    // passphrases.
    for (Network &network : networks_) {
        if (network.security == Security::Psk)
            network.psk = derived_key(network.key, network.ssid);
    }
    clock_.start();
    // The device knows the depot's network from the start.
    Entry depot{0, QStringLiteral("Depot")};
    depot.key_mgmt = QStringLiteral("WPA-PSK");
    depot.psk = known_network(depot.ssid)->psk;
    entries_.append(depot);
}

QString WlanModel::derived_key(const QString &passphrase, const QString &ssid)
{
    return QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, passphrase.toLatin1(),
                                                                  ssid.toLatin1(), kKeyRounds, kKeyBytes)
                                   .toHex());
}

QList<QByteArray> WlanModel::answer(DeviceCommand command, const QStringList &arguments)
{
    // The device list is answered whatever the arguments; every other command needs kDevice as its
    // first argument.
    if (command == DeviceCommand::WlanDevices)
        return {wlan_sentence(behaviour_.no_device ? kError : kDevice)};
    if (behaviour_.no_device || arguments.value(0) != kDevice)
        return {wlan_sentence(kNoDevice)};
    QStringList payloads;
    switch (command) {
    // A 130-character row goes out as characters 0 to 55 in a SHELL sentence, then 56 to 111 and
    // 112 to 129 in two CONT sentences.
    case DeviceCommand::WlanScan: {
        QList<QByteArray> sentences;
        for (const QString &row : scan_answer()) {
            sentences.append(wlan_sentence(row.left(kScanLineLimit)));
            for (qsizetype at = kScanLineLimit; at < row.size(); at += kScanLineLimit)
                sentences.append(gptxt(QStringLiteral("CONT"), {row.mid(at, kScanLineLimit)}));
        }
        return sentences;
    }
    case DeviceCommand::WlanUpdate:
        payloads = {kOk};
        break;
    case DeviceCommand::WlanList:
        payloads = list_answer();
        break;
    case DeviceCommand::WlanStatus:
        payloads = {status_answer()};
        break;
    case DeviceCommand::WlanAdd:
        payloads = {add_entry()};
        break;
    case DeviceCommand::WlanSetSsid:
    case DeviceCommand::WlanSetKeyMgmt:
    case DeviceCommand::WlanSetPsk:
    case DeviceCommand::WlanSetIdentity:
    case DeviceCommand::WlanSetPassword:
        payloads = {set_field(command, arguments.value(1), arguments.value(2))};
        break;
    case DeviceCommand::WlanSelect:
        payloads = {select_entry(arguments.value(1))};
        break;
    case DeviceCommand::WlanRemove:
        payloads = {remove_entry(arguments.value(1))};
        break;
    // Any other command is answered with FAIL.
    default:
        payloads = {kFail};
        break;
    }
    QList<QByteArray> sentences;
    for (const QString &payload : payloads)
        sentences.append(wlan_sentence(payload));
    return sentences;
}

QList<QByteArray> WlanModel::refuse(const QStringList &words) const
{
    // Here the device name is the second word, not the first argument as in answer.
    if (behaviour_.no_device || words.value(1) != kDevice)
        return {wlan_sentence(kNoDevice)};
    return {wlan_sentence(kFail)};
}

bool WlanModel::connected() const
{
    return !connected_ssid().isEmpty();
}

QString WlanModel::connected_ssid() const
{
    // With nothing selected the id is -1, which no entry has.
    const int index = index_of(QString::number(selected_id_));
    if (index < 0 || !can_join(entries_[index]))
        return QString();
    // With join_ms 3000 and a selection at 10000 ms, the entry counts as connected from 13000 ms;
    // leaving range disconnects at once, and coming back in range after that time reconnects
    // without a new wait.
    if (selected_at_ms_ >= 0 && now_ms() - selected_at_ms_ < behaviour_.join_ms)
        return QString();
    return entries_[index].ssid;
}

QString WlanModel::address() const
{
    const Network *network = network_of(connected_ssid());
    return network ? network->address : QString();
}

bool WlanModel::in_range(const Network &network) const
{
    // Depot networks are in range at the depot, or always with depot_in_range; road networks only
    // away from the depot; a network with both flags is in range everywhere.
    if (network.depot && (at_depot_ || behaviour_.depot_in_range))
        return true;
    return network.road && !at_depot_;
}

const WlanModel::Network *WlanModel::network_of(const QString &ssid) const
{
    const Network *strongest = nullptr;
    for (const Network &network : networks_) {
        // For the guest network at the depot the 5200 MHz access point at -64 dBm beats the one at
        // -71 dBm.
        if (network.ssid == ssid && in_range(network) && (!strongest || network.level > strongest->level))
            strongest = &network;
    }
    return strongest;
}

const WlanModel::Network *WlanModel::known_network(const QString &ssid) const
{
    // Range is ignored here and the first listed network with that SSID is returned.
    for (const Network &network : networks_) {
        if (network.ssid == ssid)
            return &network;
    }
    return nullptr;
}

// The entry's network is in range and the entry holds what it asks for.
bool WlanModel::can_join(const Entry &entry) const
{
    const Network *network = network_of(entry.ssid);
    if (behaviour_.no_device || behaviour_.never_join || !network)
        return false;
    // An entry may name several methods; "WPA-PSK NONE" fits both open and PSK networks, while WEP
    // never joins.
    const QStringList key_mgmt = entry.key_mgmt.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    switch (network->security) {
    case Security::Open: return key_mgmt.contains(QLatin1String("NONE"));
    case Security::Wep: return false;
    case Security::Psk: return key_mgmt.contains(QLatin1String("WPA-PSK")) && entry.psk == network->psk;
    case Security::Eap:
        return key_mgmt.contains(QLatin1String("WPA-EAP")) && entry.identity == network->key
               && entry.password == network->password;
    }
    return false;
}

qint64 WlanModel::now_ms() const
{
    return behaviour_.clock ? behaviour_.clock() : clock_.elapsed();
}

void WlanModel::start_join()
{
    selected_at_ms_ = now_ms();
}

QStringList WlanModel::scan_answer() const
{
    if (behaviour_.scan_fail)
        return {kError};
    QStringList rows{kScanHeader};
    for (const Network &network : networks_) {
        if (in_range(network)) {
            // The two-argument arg() substitutes in one pass, so a "%1" inside flags or SSID is
            // not replaced again.
            rows.append(QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(network.bssid)
                            .arg(network.mhz)
                            .arg(network.level)
                            .arg(network.flags, network.ssid));
        }
    }
    return rows;
}

QStringList WlanModel::list_answer() const
{
    QStringList rows{kListHeader};
    for (const Entry &entry : entries_) {
        // Entries other than the selected one show [DISABLED]; the selected one shows [CURRENT]
        // once connected and no flag while joining.
        QString flags = QStringLiteral("[DISABLED]");
        if (entry.id == selected_id_)
            flags = connected() ? QStringLiteral("[CURRENT]") : QString();
        // An entry without SSID reads "3 any [DISABLED]": a free entry.
        QStringList words{QString::number(entry.id), entry.ssid, QStringLiteral("any"), flags};
        // Removes the empty SSID and empty flags, so a selected entry still joining reads "0 Depot
        // any".
        words.removeAll(QString());
        rows.append(words.join(QLatin1Char(' ')));
    }
    return rows;
}

// One line of "key=value" pairs. Until the join completes the state goes
// from SCANNING to ASSOCIATING; a join that cannot succeed (wrong
// credentials, network out of range) keeps going round.
QString WlanModel::status_answer() const
{
    const int index = index_of(QString::number(selected_id_));
    if (index < 0)
        return QStringLiteral("wpa_state=DISCONNECTED");
    const Entry &entry = entries_[index];
    const Network *network = network_of(entry.ssid);
    // Out of range the device keeps scanning, whatever the entry holds.
    if (!network)
        return QStringLiteral("wpa_state=SCANNING");
    if (connected()) {
        QString key_mgmt = QStringLiteral("NONE");
        if (network->security == Security::Psk)
            key_mgmt = QStringLiteral("WPA2-PSK");
        else if (network->security == Security::Eap)
            key_mgmt = QStringLiteral("WPA2/IEEE 802.1X/EAP");
        return QStringLiteral("bssid=%1 freq=%2 ssid=%3 id=%4 mode=station key_mgmt=%5 wpa_state=COMPLETED "
                              "ip_address=%6")
            .arg(network->bssid)
            .arg(network->mhz)
            .arg(entry.ssid)
            .arg(entry.id)
            .arg(key_mgmt, network->address);
    }
    // Period at least 1 avoids a modulo by zero when join_ms is 0. With 3000 ms, 0 to 1499 ms
    // since selection reads SCANNING and 1500 to 2999 ASSOCIATING, repeating while the join cannot
    // complete.
    const qint64 period = std::max(1, behaviour_.join_ms);
    const qint64 since = now_ms() - std::max<qint64>(0, selected_at_ms_);
    return since % period < period / 2 ? QStringLiteral("wpa_state=SCANNING")
                                       : QStringLiteral("wpa_state=ASSOCIATING");
}

QString WlanModel::add_entry()
{
    // The new id is one above the highest: ids 0 and 2 give 3, an empty table gives 0.
    int id = 0;
    for (const Entry &entry : entries_)
        id = std::max(id, entry.id + 1);
    entries_.append({id, QString()});
    return QString::number(id);
}

// "set <device> <id> <field> <value>". A key or EAP credential that does not
// fit a network the device knows is refused at once with "FAIL".
QString WlanModel::set_field(DeviceCommand field, const QString &id_text, const QString &raw)
{
    const int index = index_of(id_text);
    if (index < 0)
        return kFail;
    Entry &entry = entries_[index];
    // Credentials are checked against the known network even when it is out of range; for an SSID
    // no network has, any value is accepted.
    const Network *network = known_network(entry.ssid);
    QString value;
    if (field == DeviceCommand::WlanSetKeyMgmt) {
        const QStringList words = raw.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!std::all_of(words.begin(), words.end(), [](const QString &word) { return kKeyManagements.contains(word); }))
            return kFail;
        entry.key_mgmt = words.join(QLatin1Char(' '));
    } else if (field == DeviceCommand::WlanSetPsk) {
        QString key;
        // Exactly 64 hex digits are a raw key, lower-cased to match the derived ones; anything
        // else must start with a quote and decode to a passphrase of 8 to 63 characters. The key
        // is derived from the entry's current SSID, so the SSID must be set before the PSK.
        if (raw.size() == 2 * kKeyBytes && is_hex(raw))
            key = raw.toLower();
        else if (!raw.startsWith(QLatin1Char('\'')) && !raw.startsWith(QLatin1Char('"')))
            return kFail;
        else if (decode_value(raw, value) && value.size() >= kMinPassphrase && value.size() <= kMaxPassphrase)
            key = derived_key(value, entry.ssid);
        else
            return kFail;
        if (network && network->security == Security::Psk && key != network->psk)
            return kFail;
        entry.psk = key;
    } else if (!decode_value(raw, value)) {
        return kFail;
    } else if (field == DeviceCommand::WlanSetSsid) {
        // An empty SSID is refused, so an entry once named never returns to the free state.
        if (value.isEmpty())
            return kFail;
        entry.ssid = value;
    } else if (field == DeviceCommand::WlanSetIdentity) {
        if (network && network->security == Security::Eap && value != network->key)
            return kFail;
        entry.identity = value;
    } else if (field == DeviceCommand::WlanSetPassword) {
        if (network && network->security == Security::Eap && value != network->password)
            return kFail;
        entry.password = value;
    } else {
        return kFail;
    }
    // The device reconnects when the selected entry changes.
    if (entry.id == selected_id_)
        start_join();
    return kOk;
}

// The program resets the selection with "select <device> 0" and expects
// "OK" whatever entry 0 is; an unknown id leaves nothing selected. Selecting
// the entry the device is on keeps the connection.
QString WlanModel::select_entry(const QString &id_text)
{
    // An unknown id selects nothing (-1) yet still answers OK; choosing the current id while
    // connected changes nothing, otherwise the join starts over.
    const int id = index_of(id_text) < 0 ? -1 : id_text.toInt();
    if (id != selected_id_ || !connected()) {
        selected_id_ = id;
        start_join();
    }
    return kOk;
}

QString WlanModel::remove_entry(const QString &id_text)
{
    const int index = index_of(id_text);
    if (index < 0)
        return kFail;
    // Removing the selected entry clears the selection, which disconnects.
    if (entries_[index].id == selected_id_)
        selected_id_ = -1;
    entries_.removeAt(index);
    return kOk;
}

int WlanModel::index_of(const QString &id_text) const
{
    bool ok = false;
    const int id = id_text.toInt(&ok);
    // A non-numeric id leaves ok false, so the loop does not run and -1 is returned.
    for (int i = 0; ok && i < entries_.size(); ++i) {
        if (entries_[i].id == id)
            return i;
    }
    return -1;
}

} // namespace sim
