#pragma once

#include <QString>

#include <climits>
#include <cmath>

// Qt's decimal conversion also takes "nan", "inf" and numbers of any size.
// A number from the device counts only when it is finite and fits an int, so
// that the handlers can convert it to an int without undefined behaviour;
// anything else is treated as text that is not a number.
inline bool read_device_number(const QString &text, double &value)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < double(INT_MIN) || number > double(INT_MAX))
        return false;
    value = number;
    return true;
}
