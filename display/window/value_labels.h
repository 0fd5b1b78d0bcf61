#pragma once

#include "app/window/window_parts.h"
#include "status/device_decoder.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

class ValueLabel;
struct DeviceState;

// One row for each value label of the main window's form: what shows it
// anew, its text from the device state, the widest texts it is expected to
// show and what it shows after a display reset. Labels whose text a
// workflow decides (roaming, dead reckoning, WLAN, mobile IP, the silence
// count) have no text here: their panel's controller shows them, and the
// row still reserves their width and resets them.
struct ValueLabelRow
{
    // Labels whose value changes with nearly every report go through the
    // held values (HeldValues); the others are set at once.
    enum class Shown { Held, AtOnce };

    ValueLabel *Ui::Form::*label;
    Changes changes;                       // none: its controller shows it
    QString (*text)(const DeviceState &);  // null: its controller's
    Shown shown;
    // The label keeps the width of the widest of these whatever it shows, so
    // that the window keeps its width while the values change; a longer text
    // (an operator or WLAN name, a device's failure text) is cut short on
    // screen and shown whole in the tool tip.
    QStringList widest;
    std::optional<QString> reset;  // none: a reset leaves it as it is
};

const std::vector<ValueLabelRow> &value_label_rows();

// Shows the rows' texts from the state as sentences change them, reserves
// every label's width and puts the reset texts up when the display resets.
class ValueLabels : public QObject
{
    Q_OBJECT

public:
    ValueLabels(const WindowParts &parts, QObject *parent);

private:
    void show(const ValueLabelRow &row, const QString &text);

    WindowParts parts_;
};
