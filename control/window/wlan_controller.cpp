/*
 * Runs the WLAN panel of the window. It builds the network radio buttons and five single-shot
 * timers, then wires the clicks, the timers, the device link and the receiver's decoded sentences
 * to a WlanWorkflow. Each Effects the workflow returns becomes commands on the link, timer starts
 * and stops, label and button updates, messages, and the key or user name dialog. The workflow
 * makes every decision, and show_wlan only applies them. The workflow exists only after
 * create_wlan_buttons, yet the handlers wired here dereference it, so that call has to come before
 * the link or receiver deliver anything.
 */
#include "control/window/wlan_controller.h"

#include "app/window/interaction.h"
#include "control/window/wlan_dialogs.h"
#include "files/config_values.h"
#include "link/device_link.h"
#include "status/device_decoder.h"
#include "status/display_texts.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QButtonGroup>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

namespace {
// More network buttons than this would only slow the window down.
constexpr int kMaxWlanButtons = 200;
} // namespace

WlanController::WlanController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("wlan"));
    // The group only maps clicks to button ids.
    wlan_button_group = new QButtonGroup(this);
    wlan_button_group->setExclusive(false);  // the buttons are exclusive themselves
    // Single-shot: a timer fires once per start. Each repeat, such as the status poll or the
    // second connection check, is a new start in the workflow's effects.
    for (QTimer *&timer : wlan_timers) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
    }

    connect(parts_.ui.ButtonWLAN, &QPushButton::clicked, this, &WlanController::check_wlan_devs);
    // isChecked is read after the click has been handled, so the workflow learns the button's new
    // state.
    connect(wlan_button_group, &QButtonGroup::idClicked, this,
            [this](int id) { connect_wlan(id, wlan_buttons[id]->isChecked()); });
    using Timer = WlanWorkflow::Timer;
    connect(wlan_timers[int(Timer::EnableButtons)], &QTimer::timeout, this, &WlanController::enable_buttons);
    connect(wlan_timers[int(Timer::CheckConnection)], &QTimer::timeout, this, &WlanController::wlan_check_connection);
    connect(wlan_timers[int(Timer::ConnectionTimeout)], &QTimer::timeout, this,
            &WlanController::wlan_connection_timeout);
    // These two timers have no slot of their own, and their expiry goes straight to the workflow.
    for (Timer timer : {Timer::ScanDelay, Timer::StatusPoll})
        connect(wlan_timers[int(timer)], &QTimer::timeout, this,
                [this, timer] { show_wlan(wlan->timer_expired(timer)); });
    connect(&parts_.link, &DeviceLink::channel_up, this, &WlanController::link_up);

    Receiver &r = parts_.receiver;
    // A WLAN scan reply or network list ends with the first sentence that is
    // not part of it.
    r.before_decoding([this](const QStringList &fields) {
        // Sentences go to the workflow before decoding only while it is reading a scan or list
        // reply. This is how it sees where that reply ends.
        if (wlan->reading_reply())
            show_wlan(wlan->before_sentence(fields));
    });
    r.watch(Change::WlanAnswer, [this](const Decoded &d) { show_wlan(wlan->take_answer(d.reply.at(0))); });
    r.watch(Change::WlanConnection, [this](const Decoded &d) { show_wlan(wlan->take_connection(d.reply.at(1))); });
    r.watch(Change::WlanDhcp, [this](const Decoded &) { show_wlan(wlan->take_dhcp()); });
    // A continuation row only extends the last scan row and changes nothing on screen, so no
    // show_wlan follows.
    r.watch(Change::ScanRow, [this](const Decoded &d) { wlan->continue_row(d.reply.at(0)); });
    // Once a channel is up, the first sentence of the GPS family asks for the
    // WLAN device.
    r.after_showing([this] {
        // After link_up the device question is pending, and the first shown sentence sends it
        // once.
        if (wlan->devs_pending())
            request_wlan_devs();
    });
    connect(&r, &Receiver::display_reset, this, &WlanController::clear);
}

WlanController::~WlanController() = default;

// The network buttons, as many as config.txt says; each shows one network of
// the last search.
void WlanController::create_wlan_buttons()
{
    // A negative size gives no buttons, and more than 200 gives 200. The workflow's button model
    // has the same length as wlan_buttons, which show_wlan relies on when it indexes model[i].
    const int count = std::clamp(parts_.config.wlan_size, 0, kMaxWlanButtons);
    wlan = std::make_unique<WlanWorkflow>(parts_.decoder.state().wlan, count);
    QWidget *list = parts_.ui.scrollAreaWidgetContents;
    for (int i = 0; i < count; ++i) {
        auto *button = new QRadioButton(list);
        button->hide();
        list->layout()->addWidget(button);
        wlan_button_group->addButton(button, i);
        wlan_buttons.push_back(button);
    }
}

// UDP opened or TCP connected: the first sentence of the GPS family will ask
// for the WLAN device.
void WlanController::link_up()
{
    // Only marks the device question as pending. The question itself goes out from the
    // after_showing hook.
    wlan->link_up();
}

void WlanController::request_wlan_devs()
{
    show_wlan(wlan->after_sentence());
}

void WlanController::clear()
{
    // On a display reset only the two labels go back to the no-data text. The buttons and the
    // workflow keep their state.
    parts_.ui.label_wlan->setText(texts::kNoData);
    parts_.ui.label_wlan_status->setText(texts::kNoData);
}

// Sends what the workflow asks for and shows where it stands.
void WlanController::show_wlan(const WlanEffects &effects)
{
    // Stops run before starts, so a timer named in both lists ends up running with the new
    // interval.
    for (WlanWorkflow::Timer timer : effects.stop)
        wlan_timers[int(timer)]->stop();
    for (const auto &[timer, ms] : effects.start)
        wlan_timers[int(timer)]->start(ms);
    for (const QString &command : effects.commands)
        parts_.link.send(command);
    for (const QString &line : effects.debug)
        parts_.debug(line);

    Ui::Form &ui = parts_.ui;
    const WlanState &state = parts_.decoder.state().wlan;
    if (effects.buttons_changed) {
        const std::vector<WlanWorkflow::NetworkButton> &model = wlan->buttons();
        // model and wlan_buttons were built from the same clamped count, so they have equal
        // length.
        for (size_t i = 0; i < wlan_buttons.size(); ++i) {
            QRadioButton *button = wlan_buttons[i];
            button->setText(model[i].text);
            button->setToolTip(model[i].key_mgmt);
            // Exclusive buttons cannot be unchecked directly.
            button->setAutoExclusive(false);
            button->setChecked(model[i].checked);
            button->setAutoExclusive(true);
            button->setVisible(model[i].visible);
        }
    }
    // shown_name shows the device's bytes as UTF-8 text where they form valid UTF-8, otherwise as
    // received.
    ui.label_wlan->setText(shown_name(state.ssid));
    ui.label_wlan->setToolTip(state.ip);
    ui.label_wlan_status->setText(state.status);
    if (wlan->searched())
        ui.ButtonWLAN->setText(tr("WLAN-Liste aktualisieren"));
    ui.ButtonWLAN->setEnabled(wlan->search_enabled());
    ui.scrollArea_wlan->setEnabled(wlan->list_enabled());
    if (wlan->busy())
        ui.widget_extended->setCursor(Qt::WaitCursor);
    else
        ui.widget_extended->unsetCursor();

    // Answers raise these: none of them waits for the user.
    for (const WlanWorkflow::Message &message : effects.messages)
        parts_.interaction.notify(message.critical ? QMessageBox::Critical : QMessageBox::Information,
                                  message.title, message.text, &parts_.window);

    // The dialogs open without holding up reception; their answers go on.
    // One at a time: a new question replaces an open one.
    if (effects.ask != WlanAsk::Nothing && wlan_dialog) {
        // Disconnecting first keeps anything the replaced dialog still emits away from the
        // workflow. deleteLater lets it finish the event it may be in.
        disconnect(wlan_dialog, nullptr, this, nullptr);
        wlan_dialog->hide();
        wlan_dialog->deleteLater();
        wlan_dialog = nullptr;
    }
    if (effects.ask == WlanWorkflow::Ask::Key) {
        auto *dialog = new wlanpskdialog(&parts_.window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        wlan_dialog = dialog;
        connect(dialog, &wlanpskdialog::request_psk, this, &WlanController::return_psk);
        // A cancelled key dialog passes an empty key, which key_entered reads as giving up: the
        // button is unchecked and the entry is removed on the device.
        connect(dialog, &QDialog::rejected, this, [this] {
            QString none;
            return_psk(none);
        });
        dialog->open();
    } else if (effects.ask == WlanWorkflow::Ask::Credentials) {
        auto *dialog = new wlanunpwdialog(&parts_.window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        wlan_dialog = dialog;
        connect(dialog, &wlanunpwdialog::request_unpw, this, &WlanController::return_unpw);
        // Two empty strings are what credentials_entered reads as cancelling.
        connect(dialog, &QDialog::rejected, this, [this] {
            QString none;
            return_unpw(none, none);
        });
        dialog->open();
    }
}

void WlanController::check_wlan_devs()
{
    // Starts a search: the workflow asks for the WLAN device, and the device's answer leads on to
    // the scan.
    show_wlan(wlan->search());
}

void WlanController::connect_wlan(int index, bool check)
{
    show_wlan(wlan->pick(index, check));
}

void WlanController::enable_buttons()
{
    show_wlan(wlan->timer_expired(WlanWorkflow::Timer::EnableButtons));
}

void WlanController::wlan_check_connection()
{
    show_wlan(wlan->timer_expired(WlanWorkflow::Timer::CheckConnection));
}

void WlanController::wlan_connection_timeout()
{
    show_wlan(wlan->timer_expired(WlanWorkflow::Timer::ConnectionTimeout));
}

// Reached from the dialog's request_psk with the key, or from its rejected signal with an empty
// key.
void WlanController::return_psk(QString &key)
{
    show_wlan(wlan->key_entered(key));
}

void WlanController::return_unpw(QString &un, QString &pw)
{
    show_wlan(wlan->credentials_entered(un, pw));
}

void WlanController::mip_wlan_status(QString &mip_status_ssid)
{
    show_wlan(wlan->take_mobile_ip(mip_status_ssid));
}
