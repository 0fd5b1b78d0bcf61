#pragma once

#include <QLatin1String>
#include <QStringView>

#include <array>

// The families of sentences the program knows, by their type field. The
// dispatcher's rows each name one of them; the TCP framer and the receive
// log keep the lines of these families and no others. A new family is one
// entry here.
inline constexpr std::array<QLatin1String, 3> kSentenceFamilies{
    QLatin1String("$GPGGA"),
    QLatin1String("$GPVTG"),
    QLatin1String("$GPTXT"),
};

// True when the line names one of the families ("GPTXT" anywhere in it,
// without the "$", as the framers have always matched it).
inline bool names_known_family(QStringView line)
{
    for (const QLatin1String &family : kSentenceFamilies) {
        if (line.contains(family.mid(1)))
            return true;
    }
    return false;
}
