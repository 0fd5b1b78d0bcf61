#include "app/window/telvista.h"

#include "ui_telvista.h"

#include <QCheckBox>
#include <QDial>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

bool hidden_by(const QString &value)
{
    return value == QLatin1String("no");
}

} // namespace

// Captions and which inputs, the dial and the console show, from config.txt.
void telvista::apply_gpio_config()
{
    ui->label_gpio1->setText(config.text_1);
    ui->label_gpio2->setText(config.text_2);
    ui->label_gpio3->setText(config.text_3);
    const std::pair<const QString &, std::pair<QWidget *, QWidget *>> inputs[] = {
        {config.gpio1, {ui->gpio1, ui->label_gpio1}},
        {config.gpio2, {ui->gpio2, ui->label_gpio2}},
        {config.gpio3, {ui->gpio3, ui->label_gpio3}},
        {config.analog, {ui->gpio_analog, ui->label_analog}},
    };
    for (const auto &[value, widgets] : inputs) {
        if (hidden_by(value)) {
            widgets.first->hide();
            widgets.second->hide();
        }
    }
    ui->ButtonRefresh->hide();  // the channel set-up asks for the inputs itself
    if (hidden_by(config.motrixctrl))
        ui->widget_motrixctrl->hide();
}

// The console sends what was typed, as it is, over the channel's command path.
void telvista::send_command()
{
    send_to_device(ui->CommandEdit->text());
    ui->CommandEdit->clear();
}

void telvista::refresh_gpi()
{
    send_to_device(QStringLiteral("MXCTL:gpi"));
}

// The check box shows what was last asked for; the device does not confirm it.
void telvista::set_gpo(bool check)
{
    send_to_device(check ? QStringLiteral("MXCTL:out_on") : QStringLiteral("MXCTL:out_off"));
}

// The input lamps and the analogue dial.
void telvista::show_inputs(const Decoded &decoded)
{
    if (decoded.changes & Change::Analog)
        ui->gpio_analog->setValue(state->inputs.analog);
    if (!(decoded.changes & Change::Inputs))
        return;
    ui->gpio1->setChecked(state->inputs.lit[0]);
    ui->gpio2->setChecked(state->inputs.lit[1]);
    ui->gpio3->setChecked(state->inputs.lit[2]);
}
