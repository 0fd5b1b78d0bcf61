#include "app/telvista.h"

#include "files/data_file.h"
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

// The "IO" form reports an active input as 0.
QString io_entry(const QString &value)
{
    return value.toInt() == 0 ? QStringLiteral("ON") : QStringLiteral("OFF");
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

// Text that is no number counts as 0.
void telvista::update_analog_input(const QString &value)
{
    ui->gpio_analog->setValue(value.toInt());
}

// The long reply to "MXCTL:gpi": a lamp is lit for every input that is not 0.
void telvista::update_gpio_lamps(const QString &in1, const QString &in2, const QString &in3)
{
    ui->gpio1->setChecked(in1.toInt() != 0);
    ui->gpio2->setChecked(in2.toInt() != 0);
    ui->gpio3->setChecked(in3.toInt() != 0);
}

// IO: 2 ignition, 4 and 5 digital inputs, 6 a fourth input shown only in the
// data file; an input is active at 0 (text that is no number counts as 0).
void telvista::update_gpio_inputs(const QString &in1, const QString &in2, const QString &in3, const QString &in4)
{
    ui->gpio1->setChecked(in1.toInt() == 0);
    ui->gpio2->setChecked(in2.toInt() == 0);
    ui->gpio3->setChecked(in3.toInt() == 0);
    set_df_value(DfLine::input_ignition, io_entry(in1));
    set_df_value(DfLine::input_1, io_entry(in2));
    set_df_value(DfLine::input_2, io_entry(in3));
    set_df_value(DfLine::input_3, io_entry(in4));
}
