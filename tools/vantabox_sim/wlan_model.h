#pragma once

#include "control/device_commands.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <functional>

namespace sim {

// How the WLAN client behaves besides the networks around it.
struct WlanBehaviour
{
    // From selecting a network entry until the device has joined it (and
    // holds its DHCP lease).
    int join_ms = 3000;
    // The interface is missing: "wlan devs" answers "ERR".
    bool no_device = false;
    // Every scan answers "ERR".
    bool scan_fail = false;
    // Joins never complete: the state goes on between SCANNING and
    // ASSOCIATING.
    bool never_join = false;
    // The depot's networks are in range for the whole trip, not only while
    // the vehicle stands in the depot.
    bool depot_in_range = false;
    // Milliseconds of a monotonic clock; empty: the real one.
    std::function<qint64()> clock;
    // One more network, in range everywhere, when the name is not empty:
    // WPA-PSK with this passphrase, open without one. Name and passphrase go
    // on the air as their UTF-8 bytes.
    QString extra_ssid = {};
    QString extra_key = {};
};

// The device's WLAN client as its shell commands see it: the networks in
// range (which depend on where the vehicle is), the configured network
// entries and the selected one. The device joins the selected entry whenever
// its network is in range and the entry holds the right credentials.
//
// Networks (scan rows in this order; levels in dBm; every SSID shows once
// per access point):
//   Depot         WPA-PSK, key "lager-netz-24", -52 and -67; entry 0 holds it
//   Depot Gast    WPA-PSK, key "gast-passwort", -71, then -64
//   Depot Office  WPA-EAP, user "techniker", password "geheim", -78
//   Kantine offen open, -74
//   Lager alt     WEP, -85 (no key joins it)
//   Werkstatt     WPA-PSK, key werk'statt"24 (quote characters), -80
//   Bob's Phone   WPA-PSK, key "bobs-key-123", -69 (the driver's phone:
//                 in range on the road too)
//   Rastplatz     open, -81, only on the road
// All but Bob's Phone and Rastplatz are in range only at the depot.
//
// Names, keys and credentials are held as their bytes, one to a character
// (Latin-1), as the device's answers carry them.
class WlanModel
{
public:
    static const QString kDevice;
    // Lease of the depot network; from a documentation range: shown as text
    // only, never contacted.
    static const QString kAddress;

    explicit WlanModel(const WlanBehaviour &behaviour = {});

    void set_at_depot(bool at_depot) { at_depot_ = at_depot; }
    bool connected() const;
    QString connected_ssid() const;
    // The DHCP address of the joined network, empty without one.
    QString address() const;

    // The sentences that answer one of the WLAN commands, read with its
    // arguments: "SHELL,WLAN" answers, a long scan row continued in "CONT"
    // sentences.
    QList<QByteArray> answer(DeviceCommand command, const QStringList &arguments);
    // The answer to a WLAN command the client does not know, its words after
    // "wlan": no such device, or "FAIL".
    QList<QByteArray> refuse(const QStringList &words) const;

    // The 256-bit key a WPA passphrase gives on a network, as 64 lower-case
    // hexadecimal digits (PBKDF2-HMAC-SHA1, the SSID as salt, 4096 rounds).
    // Both as bytes, one to a character.
    static QString derived_key(const QString &passphrase, const QString &ssid);

private:
    enum class Security { Open, Wep, Psk, Eap };

    struct Network
    {
        QString bssid;
        int mhz;
        int level;
        QString flags;
        QString ssid;
        Security security;
        QString key;      // passphrase, or EAP identity
        QString password; // EAP password
        QString address;  // DHCP lease
        bool road;        // in range while the vehicle is on the road
        bool depot;       // in range at the depot
        QString psk = {}; // the key the passphrase gives, for PSK networks
    };

    struct Entry
    {
        int id;
        QString ssid;
        QString key_mgmt = QStringLiteral("WPA-PSK WPA-EAP");
        QString psk = {}; // 64 hexadecimal digits
        QString identity = {};
        QString password = {};
    };

    static QList<Network> standard_networks();

    QStringList scan_answer() const;
    QStringList list_answer() const;
    QString status_answer() const;
    QString add_entry();
    QString set_field(DeviceCommand field, const QString &id_text, const QString &raw);
    QString select_entry(const QString &id_text);
    QString remove_entry(const QString &id_text);
    int index_of(const QString &id_text) const;
    bool in_range(const Network &network) const;
    // The strongest access point of an SSID in range, nullptr for none.
    const Network *network_of(const QString &ssid) const;
    // Any access point of an SSID, in range or not; nullptr for none.
    const Network *known_network(const QString &ssid) const;
    bool can_join(const Entry &entry) const;
    void start_join();
    qint64 now_ms() const;

    WlanBehaviour behaviour_;
    QList<Network> networks_;
    QElapsedTimer clock_;
    bool at_depot_ = false;
    QList<Entry> entries_;
    int selected_id_ = 0;
    // When the selected entry was chosen; -1: long ago.
    qint64 selected_at_ms_ = -1;
};

} // namespace sim
