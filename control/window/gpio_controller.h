#pragma once

#include "app/window/window_parts.h"

#include <QObject>

class QSettings;
struct Decoded;

// The GPIO panel (the input lamps and the analogue dial), the output switch
// and the command console of the extended functions.
class GpioController : public QObject
{
    Q_OBJECT

public:
    GpioController(const WindowParts &parts, QObject *parent);

    // Captions and which inputs, the dial and the console show: called once
    // config.txt has been read.
    void apply_gpio_config();

    void load_settings(const QSettings &settings);
    void save_settings(QSettings &settings) const;

public slots:
    void send_command();
    void refresh_gpi();
    void set_gpo(bool check);

private:
    void show_inputs(const Decoded &decoded);

    WindowParts parts_;
};
