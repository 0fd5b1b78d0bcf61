#include "wlan_model.h"

#include <algorithm>

namespace sim {

const QString WlanModel::kDevice = QStringLiteral("wlan0");
// From a documentation range: shown as text only, never contacted.
const QString WlanModel::kAddress = QStringLiteral("198.51.100.23");

namespace {

const QString kOk = QStringLiteral("OK");
const QString kFail = QStringLiteral("FAIL");
const QString kNoDevice = QStringLiteral("wpa_ctrl_open: No such device");
const QString kScanHeader = QStringLiteral("bssid / frequency / signal level / flags / ssid");
const QString kListHeader = QStringLiteral("network id / ssid / bssid / flags");

// Scan rows as the device lists them: bssid, frequency, level, flags, SSID.
// The depot's own network shows twice (2.4 and 5 GHz), the old WEP network
// is one the program leaves out.
const QStringList kDepotNetworks = {
    QStringLiteral("02:5a:11:20:00:01 2437 -52 [WPA2-PSK-CCMP][ESS] Depot"),
    QStringLiteral("02:5a:11:20:00:02 5180 -67 [WPA2-PSK-CCMP][ESS] Depot"),
    QStringLiteral("02:5a:11:20:00:10 2412 -71 [ESS] Depot Gast"),
    QStringLiteral("02:5a:11:20:00:20 2462 -78 [WPA2-EAP-CCMP][ESS] Depot Office"),
    QStringLiteral("02:77:31:00:00:05 2412 -85 [WEP][ESS] Lager alt"),
};
const QStringList kRoadsideNetworks = {
    QStringLiteral("02:77:40:00:00:01 2412 -81 [ESS] Rastplatz"),
};

// The SSID of a scan row: everything after the flags.
QString ssid_of_row(const QString &row)
{
    return row.section(QLatin1Char(' '), 4);
}

// Arguments are sent as '"text"'; the device stores the text alone.
QString unquoted(QString value)
{
    value.remove(QLatin1Char('\''));
    value.remove(QLatin1Char('"'));
    return value;
}

} // namespace

QStringList WlanModel::answer(const QStringList &words)
{
    const QString command = words.value(0);
    if (command == QLatin1String("devs"))
        return {kDevice};
    if (words.value(1) != kDevice)
        return {kNoDevice};
    if (command == QLatin1String("update"))
        return {kOk};
    if (command == QLatin1String("scan"))
        return scan_answer();
    if (command == QLatin1String("list"))
        return list_answer();
    if (command == QLatin1String("status"))
        return {status_answer()};
    if (command == QLatin1String("add"))
        return {add_entry()};
    if (command == QLatin1String("set"))
        return {set_field(words)};
    if (command == QLatin1String("select"))
        return {select_entry(words.value(2))};
    if (command == QLatin1String("remove"))
        return {remove_entry(words.value(2))};
    return {kFail};
}

bool WlanModel::connected() const
{
    return !connected_ssid().isEmpty();
}

QString WlanModel::connected_ssid() const
{
    const int index = index_of(QString::number(selected_id_));
    if (index < 0 || !in_range(entries_[index].ssid))
        return QString();
    return entries_[index].ssid;
}

bool WlanModel::in_range(const QString &ssid) const
{
    const QStringList &rows = at_depot_ ? kDepotNetworks : kRoadsideNetworks;
    return !ssid.isEmpty()
           && std::any_of(rows.begin(), rows.end(), [&](const QString &row) { return ssid_of_row(row) == ssid; });
}

QStringList WlanModel::scan_answer() const
{
    return QStringList{kScanHeader} + (at_depot_ ? kDepotNetworks : kRoadsideNetworks);
}

QStringList WlanModel::list_answer() const
{
    QStringList rows{kListHeader};
    for (const Entry &entry : entries_) {
        QString flags = QStringLiteral("[DISABLED]");
        if (entry.id == selected_id_)
            flags = connected() ? QStringLiteral("[CURRENT]") : QString();
        // An entry without SSID reads "3 any [DISABLED]": a free entry.
        QStringList words{QString::number(entry.id), entry.ssid, QStringLiteral("any"), flags};
        words.removeAll(QString());
        rows.append(words.join(QLatin1Char(' ')));
    }
    return rows;
}

QString WlanModel::status_answer() const
{
    if (!connected())
        return QStringLiteral("wpa_state=SCANNING");
    return QStringLiteral("bssid=02:5a:11:20:00:01 ssid=%1 id=%2 mode=station key_mgmt=WPA2-PSK "
                          "wpa_state=COMPLETED ip_address=%3")
        .arg(connected_ssid())
        .arg(selected_id_)
        .arg(kAddress);
}

QString WlanModel::add_entry()
{
    int id = 0;
    for (const Entry &entry : entries_)
        id = std::max(id, entry.id + 1);
    entries_.append({id, QString()});
    return QString::number(id);
}

// "set <device> <id> <field> <value...>": only the SSID matters here; key
// management, keys and EAP credentials are accepted without a check.
QString WlanModel::set_field(const QStringList &words)
{
    const int index = index_of(words.value(2));
    if (index < 0 || words.size() < 5)
        return kFail;
    if (words.at(3) == QLatin1String("ssid"))
        entries_[index].ssid = unquoted(words.mid(4).join(QLatin1Char(' ')));
    return kOk;
}

// The program resets the selection with "select <device> 0" and expects
// "OK" whatever entry 0 is; an unknown id leaves nothing selected.
QString WlanModel::select_entry(const QString &id_text)
{
    selected_id_ = index_of(id_text) < 0 ? -1 : id_text.toInt();
    return kOk;
}

QString WlanModel::remove_entry(const QString &id_text)
{
    const int index = index_of(id_text);
    if (index < 0)
        return kFail;
    if (entries_[index].id == selected_id_)
        selected_id_ = -1;
    entries_.removeAt(index);
    return kOk;
}

int WlanModel::index_of(const QString &id_text) const
{
    bool ok = false;
    const int id = id_text.toInt(&ok);
    for (int i = 0; ok && i < entries_.size(); ++i) {
        if (entries_[i].id == id)
            return i;
    }
    return -1;
}

} // namespace sim
