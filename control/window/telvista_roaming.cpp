#include "app/window/telvista.h"

#include "status/device_state.h"
#include "ui_telvista.h"

#include <QPushButton>

namespace {
// After a switch the device still reports the old setting for a while; the
// requested one stays on screen this long.
constexpr int kRoamingSwitchFreezeMs = 10000;
} // namespace

// "Roaming ausschalten" / "Roaming einschalten": the button names what a
// click asks for; the panel shows the requested setting at once.
void telvista::activate_roaming()
{
    const RoamingSwitch request = take_roaming_switch(state->network);
    if (!request.sends)
        return;
    state->network.switch_pending = true;
    emit roam_onoff_started(kRoamingSwitchFreezeMs);
    send_to_device(request.command);
    state->network.roaming_text = request.setting_text;
    ui->label_roaming->setText(request.setting_text);
    ui->ButtonRoaming->setText(request.button_text);
}
