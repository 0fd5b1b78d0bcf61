#pragma once

#include <QString>
#include <QStringView>

#include <charconv>
#include <climits>
#include <cmath>

// A decimal number as QString::toDouble reads it, without building a byte
// copy of the text for the common case: plain digits with an optional sign
// and decimal point ("4807.038211", "-71") are read directly and rounded
// the same way; anything else (blanks, exponents, "nan", ...) goes through
// QString::toDouble. Not a number: 0 and *ok false.
inline double decimal_value(QStringView text, bool *ok = nullptr)
{
    constexpr qsizetype kLongestPlain = 40;
    char digits[kLongestPlain];
    qsizetype size = text.size();
    bool plain = size > 0 && size <= kLongestPlain;
    bool any_digit = false;
    for (qsizetype i = 0; plain && i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= '0' && c <= '9')
            any_digit = true;
        else if (!(c == '.' || (c == '-' && i == 0)))
            plain = false;
        digits[i] = char(c);
    }
    if (plain && any_digit) {
        double value = 0.0;
        const auto [end, error] = std::from_chars(digits, digits + size, value);
        if (error == std::errc() && end == digits + size) {
            if (ok)
                *ok = true;
            return value;
        }
    }
    return text.toString().toDouble(ok);
}

// Qt's decimal conversion also takes "nan", "inf" and numbers of any size.
// A number from the device counts only when it is finite and fits an int, so
// that the handlers can convert it to an int without undefined behaviour;
// anything else is treated as text that is not a number.
inline bool read_device_number(QStringView text, double &value)
{
    bool ok = false;
    const double number = decimal_value(text, &ok);
    if (!ok || !std::isfinite(number) || number < double(INT_MIN) || number > double(INT_MAX))
        return false;
    value = number;
    return true;
}
