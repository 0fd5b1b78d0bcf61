#include "control/window/gpio_controller.h"

#include "control/device_commands.h"
#include "files/config_values.h"
#include "link/device_link.h"
#include "status/device_decoder.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QCheckBox>
#include <QDial>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

namespace {

// Full scale of the analogue input dial, in the device's units.
constexpr int kAnalogFullScale = 13186;

bool hidden_by(const QString &value)
{
    return value == QLatin1String("no");
}

} // namespace

GpioController::GpioController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("gpio"));
    Ui::Form &ui = parts_.ui;
    ui.gpio_analog->setRange(0, kAnalogFullScale);
    connect(ui.ButtonCommand, &QPushButton::clicked, this, &GpioController::send_command);
    connect(ui.ButtonRefresh, &QPushButton::clicked, this, &GpioController::refresh_gpi);
    connect(ui.gpo, &QCheckBox::toggled, this, &GpioController::set_gpo);
    parts_.receiver.watch(Change::Inputs | Change::Analog, [this](const Decoded &d) { show_inputs(d); });
}

void GpioController::apply_gpio_config()
{
    Ui::Form &ui = parts_.ui;
    const ConfigValues &config = parts_.config;
    ui.label_gpio1->setText(config.text_1);
    ui.label_gpio2->setText(config.text_2);
    ui.label_gpio3->setText(config.text_3);
    const std::pair<const QString &, std::pair<QWidget *, QWidget *>> inputs[] = {
        {config.gpio1, {ui.gpio1, ui.label_gpio1}},
        {config.gpio2, {ui.gpio2, ui.label_gpio2}},
        {config.gpio3, {ui.gpio3, ui.label_gpio3}},
        {config.analog, {ui.gpio_analog, ui.label_analog}},
    };
    for (const auto &[value, widgets] : inputs) {
        if (hidden_by(value)) {
            widgets.first->hide();
            widgets.second->hide();
        }
    }
    ui.ButtonRefresh->hide();  // the channel set-up asks for the inputs itself
    if (hidden_by(config.motrixctrl))
        ui.widget_motrixctrl->hide();
}

void GpioController::load_settings(const QSettings &settings)
{
    // Showing the stored output state is no request to switch it.
    const QSignalBlocker quiet(parts_.ui.gpo);
    parts_.ui.gpo->setChecked(settings.value(QStringLiteral("gpo_checked"), false).toBool());
}

void GpioController::save_settings(QSettings &settings) const
{
    settings.setValue(QStringLiteral("gpo_checked"), parts_.ui.gpo->isChecked());
}

// The console sends what was typed, as it is, over the channel's command path.
void GpioController::send_command()
{
    parts_.link.send(console_command(parts_.ui.CommandEdit->text()));
    parts_.ui.CommandEdit->clear();
}

void GpioController::refresh_gpi()
{
    parts_.link.send(device_command(DeviceCommand::Inputs));
}

// The check box shows what was last asked for; the device does not confirm it.
void GpioController::set_gpo(bool check)
{
    parts_.link.send(device_command(check ? DeviceCommand::OutputOn : DeviceCommand::OutputOff));
}

// The input lamps and the analogue dial.
void GpioController::show_inputs(const Decoded &decoded)
{
    const InputState &inputs = parts_.decoder.state().inputs;
    if (decoded.changes & Change::Analog)
        parts_.ui.gpio_analog->setValue(inputs.analog);
    if (!(decoded.changes & Change::Inputs))
        return;
    parts_.ui.gpio1->setChecked(inputs.lit[0]);
    parts_.ui.gpio2->setChecked(inputs.lit[1]);
    parts_.ui.gpio3->setChecked(inputs.lit[2]);
}
