#pragma once

#include "app/window/window_parts.h"
#include "control/wlan_workflow.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QDialog;
class QRadioButton;
class QTimer;

// The WLAN client of the extended functions: the search, the network
// buttons, joining a network with its key or user name, and the
// connection's labels, as the WLAN workflow decides them.
class WlanController : public QObject
{
    Q_OBJECT

public:
    WlanController(const WindowParts &parts, QObject *parent);
    ~WlanController() override;

    // The network buttons, as many as config.txt says: called once it has
    // been read.
    void create_wlan_buttons();

public slots:
    void check_wlan_devs();
    void connect_wlan(int index, bool check);
    void return_psk(QString &key);
    void return_unpw(QString &un, QString &pw);
    // The mobile IP tunnel left a WLAN that is still joined.
    void mip_wlan_status(QString &mip_status_ssid);

private slots:
    void enable_buttons();
    void wlan_check_connection();
    void wlan_connection_timeout();
    void link_up();

private:
    friend class TelvistaProbe;

    void request_wlan_devs();
    void show_wlan(const WlanEffects &effects);
    void clear();

    WindowParts parts_;
    // The WLAN workflow, its network buttons and its timers (by WlanWorkflow::Timer).
    std::unique_ptr<WlanWorkflow> wlan;
    std::vector<QRadioButton *> wlan_buttons;
    QButtonGroup *wlan_button_group = nullptr;
    std::array<QTimer *, 5> wlan_timers{};
    // Empty once the dialog has gone, however it went: with the window too.
    QPointer<QDialog> wlan_dialog;  // the open key or user name dialog, if any
};
