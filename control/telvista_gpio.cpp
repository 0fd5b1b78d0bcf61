#include "app/telvista.h"

#include "ui_telvista.h"

#include <QDial>
#include <QRadioButton>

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

void telvista::update_gpio_inputs(const QString &, const QString &, const QString &, const QString &) {}
