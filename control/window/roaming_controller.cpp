#include "control/window/roaming_controller.h"

#include "app/window/interaction.h"
#include "display/window/style_sheet.h"
#include "link/device_link.h"
#include "status/device_decoder.h"
#include "status/device_state.h"
#include "status/display_texts.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QPushButton>
#include <QTimer>

namespace {
// After a switch the device still reports the old setting for a while; the
// requested one stays on screen this long.
constexpr int kRoamingSwitchFreezeMs = 10000;
constexpr int kRoamingWarningPauseMs = 3600000;  // one warning per hour at most
const QString kRedText = QStringLiteral("QLabel {color : red; }");
} // namespace

RoamingController::RoamingController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("roaming"));
    roaming_warning_timer = new QTimer(this);
    roaming_warning_timer->setSingleShot(true);
    roaming_switch_timer = new QTimer(this);
    roaming_switch_timer->setSingleShot(true);

    connect(this, &RoamingController::roaming_started, roaming_warning_timer, qOverload<int>(&QTimer::start));
    connect(this, &RoamingController::roam_onoff_started, roaming_switch_timer, qOverload<int>(&QTimer::start));
    connect(roaming_warning_timer, &QTimer::timeout, this,
            [this] { parts_.decoder.state().network.warning_paused = false; });
    connect(roaming_switch_timer, &QTimer::timeout, this,
            [this] { parts_.decoder.state().network.switch_pending = false; });
    connect(parts_.ui.ButtonRoaming, &QPushButton::clicked, this, &RoamingController::activate_roaming);
    parts_.receiver.watch(Change::Roaming, [this](const Decoded &d) { show_roaming(d.roaming); });
    connect(&parts_.receiver, &Receiver::display_reset, this, &RoamingController::clear);
}

// "Roaming ausschalten" / "Roaming einschalten": the button names what a
// click asks for; the panel shows the requested setting at once.
void RoamingController::activate_roaming()
{
    NetworkState &network = parts_.decoder.state().network;
    const RoamingSwitch request = take_roaming_switch(network);
    if (!request.sends)
        return;
    network.switch_pending = true;
    emit roam_onoff_started(kRoamingSwitchFreezeMs);
    parts_.link.send(request.command);
    network.roaming_text = request.setting_text;
    parts_.ui.label_roaming->setText(request.setting_text);
    parts_.ui.ButtonRoaming->setText(request.button_text);
}

// ROAMING: the network label, the roaming setting and the red pair.
void RoamingController::show_roaming(const RoamingUpdate &shown)
{
    Ui::Form &ui = parts_.ui;
    ui.label_net->setText(shown.network);
    if (shown.setting_shown) {
        ui.label_roaming->setText(shown.setting_text);
        if (!shown.button_text.isEmpty())
            ui.ButtonRoaming->setText(shown.button_text);
    }
    ui.ButtonRoaming->setEnabled(shown.button_enabled);
    if (!shown.roaming_shown) {
        ui.label_roaming1->clear();
        ui.label_roaming2->clear();
        return;
    }
    set_style_sheet(ui.label_roaming1, kRedText);
    set_style_sheet(ui.label_roaming2, kRedText);
    ui.label_roaming1->setText(QStringLiteral("ROAMING"));
    ui.label_roaming2->setText(QStringLiteral("AKTIV!"));
    if (shown.warn) {
        emit about_to_warn();
        // Raised from the receive path: shown without waiting, so that
        // reception goes on while the box is open.
        parts_.interaction.notify(QMessageBox::Critical, tr("Roaming"),
                                  tr("Achtung:\nEs können hohe Roamingkosten anfallen"), &parts_.window);
        parts_.decoder.state().network.warning_paused = true;
        emit roaming_started(kRoamingWarningPauseMs);
    }
}

void RoamingController::clear()
{
    parts_.ui.label_net->setText(texts::kNoData);
    parts_.ui.label_roaming->setText(texts::kNoData);
    parts_.ui.label_roaming1->clear();
    parts_.ui.label_roaming2->clear();
}
