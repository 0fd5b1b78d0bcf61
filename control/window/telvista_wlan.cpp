/*
 * Connects the window's WLAN panel to a WlanWorkflow. Each slot here hands one event to the
 * workflow: a search or network click, a timer, a dialog answer or a mobile IP report. The Effects
 * it returns go to show_wlan, which sends the commands, runs the timers, redraws the buttons and
 * labels, and opens the key or user name dialog. The workflow and the radio buttons come from
 * create_wlan_buttons, and every other slot dereferences wlan, so that call has to come first.
 */
#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "control/window/wlan_dialogs.h"
#include "control/wlan_workflow.h"
#include "status/device_state.h"
#include "ui_telvista.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

namespace {
// More network buttons than this would only slow the window down.
constexpr int kMaxWlanButtons = 200;
} // namespace

// The network buttons, as many as config.txt says; each shows one network of
// the last search.
void telvista::create_wlan_buttons()
{
    // A negative size from the file gives no buttons, and more than 200 gives 200. The workflow
    // gets the same count, so its button model and wlan_buttons have equal length, which show_wlan
    // relies on when it indexes model[i].
    const int count = std::clamp(config.wlan_size, 0, kMaxWlanButtons);
    wlan = std::make_unique<WlanWorkflow>(state->wlan, count);
    for (int i = 0; i < count; ++i) {
        auto *button = new QRadioButton(ui->scrollAreaWidgetContents);
        // Hidden until a search has filled it in.
        button->hide();
        ui->scrollAreaWidgetContents->layout()->addWidget(button);
        // The button's id in the group is its index, the same index that the workflow's pick
        // takes.
        wlan_button_group->addButton(button, i);
        wlan_buttons.push_back(button);
    }
}

void telvista::request_wlan_devs()
{
    show_wlan(wlan->after_sentence());
}

// Sends what the workflow asks for and shows where it stands.
void telvista::show_wlan(const WlanEffects &effects)
{
    // Stops run before starts, so a timer named in both lists ends up running with the new
    // interval.
    for (WlanWorkflow::Timer timer : effects.stop)
        wlan_timers[int(timer)]->stop();
    for (const auto &[timer, ms] : effects.start)
        wlan_timers[int(timer)]->start(ms);
    for (const QString &command : effects.commands)
        send_to_device(command);
    for (const QString &line : effects.debug)
        debug_append(line);

    if (effects.buttons_changed) {
        const std::vector<WlanWorkflow::NetworkButton> &model = wlan->buttons();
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
    // shown_name turns the device's bytes into UTF-8 text where they form valid UTF-8.
    ui->label_wlan->setText(shown_name(state->wlan.ssid));
    ui->label_wlan->setToolTip(state->wlan.ip);
    ui->label_wlan_status->setText(state->wlan.status);
    if (wlan->searched())
        ui->ButtonWLAN->setText(tr("WLAN-Liste aktualisieren"));
    ui->ButtonWLAN->setEnabled(wlan->search_enabled());
    ui->scrollArea_wlan->setEnabled(wlan->list_enabled());
    if (wlan->busy())
        ui->widget_extended->setCursor(Qt::WaitCursor);
    else
        ui->widget_extended->unsetCursor();

    // Answers raise these: none of them waits for the user.
    for (const WlanWorkflow::Message &message : effects.messages)
        interaction->notify(message.critical ? QMessageBox::Critical : QMessageBox::Information, message.title,
                            message.text, this);

    // The dialogs open without holding up reception; their answers go on.
    // One at a time: a new question replaces an open one.
    if (effects.ask != WlanAsk::Nothing && wlan_dialog) {
        // Disconnecting first keeps anything the replaced dialog still emits away from the
        // workflow. deleteLater lets it finish the event it may be handling.
        disconnect(wlan_dialog, nullptr, this, nullptr);
        wlan_dialog->hide();
        wlan_dialog->deleteLater();
        wlan_dialog = nullptr;
    }
    if (effects.ask == WlanWorkflow::Ask::Key) {
        auto *dialog = new wlanpskdialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        keep_wlan_dialog(dialog);
        connect(dialog, &wlanpskdialog::request_psk, this, &telvista::return_psk);
        // Cancelling passes an empty key, which key_entered takes as giving up the attempt: the
        // button is unchecked and the device is told to remove the entry.
        connect(dialog, &QDialog::rejected, this, [this] {
            QString none;
            return_psk(none);
        });
        dialog->open();
    } else if (effects.ask == WlanWorkflow::Ask::Credentials) {
        auto *dialog = new wlanunpwdialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        keep_wlan_dialog(dialog);
        connect(dialog, &wlanunpwdialog::request_unpw, this, &telvista::return_unpw);
        // Two empty fields are what credentials_entered reads as cancelling.
        connect(dialog, &QDialog::rejected, this, [this] {
            QString none;
            return_unpw(none, none);
        });
        dialog->open();
    }
}

// Only the latest dialog is held, so the next question can close it.
void telvista::keep_wlan_dialog(QDialog *dialog)
{
    wlan_dialog = dialog;
}

void telvista::check_wlan_devs()
{
    show_wlan(wlan->search());
}

// index is the button id, and check is the button's state after the click.
void telvista::connect_wlan(int index, bool check)
{
    show_wlan(wlan->pick(index, check));
}

void telvista::enable_buttons()
{
    show_wlan(wlan->timer_expired(WlanWorkflow::Timer::EnableButtons));
}

void telvista::wlan_check_connection()
{
    show_wlan(wlan->timer_expired(WlanWorkflow::Timer::CheckConnection));
}

void telvista::wlan_connection_timeout()
{
    show_wlan(wlan->timer_expired(WlanWorkflow::Timer::ConnectionTimeout));
}

// An empty key comes from the cancelled dialog.
void telvista::return_psk(QString &key)
{
    show_wlan(wlan->key_entered(key));
}

void telvista::return_unpw(QString &un, QString &pw)
{
    show_wlan(wlan->credentials_entered(un, pw));
}

void telvista::mip_wlan_status(QString &mip_status_ssid)
{
    show_wlan(wlan->take_mobile_ip(mip_status_ssid));
}
