#pragma once

#include <QList>
#include <QStringList>

namespace sim {

// The device's WLAN client as its shell commands see it: the networks in
// range (which depend on where the vehicle is), the configured network
// entries and the selected one. The device joins the selected entry whenever
// its network is in range.
class WlanModel
{
public:
    static const QString kDevice;
    static const QString kAddress;

    void set_at_depot(bool at_depot) { at_depot_ = at_depot; }
    bool connected() const;
    QString connected_ssid() const;

    // Answer payloads to "SHELL: wlan <words>"; `words` starts after "wlan".
    QStringList answer(const QStringList &words);

private:
    struct Entry
    {
        int id;
        QString ssid;
    };

    QStringList scan_answer() const;
    QStringList list_answer() const;
    QString status_answer() const;
    QString add_entry();
    QString set_field(const QStringList &words);
    QString select_entry(const QString &id_text);
    QString remove_entry(const QString &id_text);
    int index_of(const QString &id_text) const;
    bool in_range(const QString &ssid) const;

    bool at_depot_ = false;
    QList<Entry> entries_ = {{0, QStringLiteral("Depot")}};
    int selected_id_ = 0;
};

} // namespace sim
