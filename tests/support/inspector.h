#pragma once

#include "app/telvista.h"
#include "link/device_link.h"
#include "status/sentence_table.h"

// What tests may look at inside a main window; they change it only through
// its slots and handlers.
class TelvistaInspector
{
public:
    explicit TelvistaInspector(telvista &window) : window_(window) {}

    SentenceTable &sentences() const { return *window_.sentence_table; }
    // The link is an object of its own; tests may drive it through its slots.
    DeviceLink &link() const { return *window_.link; }

    // What the handlers decide by.
    const NetworkState &network() const { return window_.network_state; }
    const WlanState &wlan() const { return window_.wlan_view; }
    const TrafficState &traffic() const { return window_.traffic; }
    const GpsState &gps() const { return window_.gps; }

private:
    telvista &window_;
};
