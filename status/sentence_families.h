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

// Every family's type field begins with "GP", which lets a line be searched
// once, for that, rather than once for every family.
constexpr bool families_begin_with_gp()
{
    for (const QLatin1String &family : kSentenceFamilies) {
        if (family.size() < 3 || family.data()[0] != '$' || family.data()[1] != 'G' || family.data()[2] != 'P')
            return false;
    }
    return true;
}
static_assert(families_begin_with_gp(), "names_known_family searches for \"GP\" only");

// True when the line names one of the families ("GPTXT" anywhere in it,
// without the "$", as the framers have always matched it).
inline bool names_known_family(QStringView line)
{
    const QLatin1String gp("GP");
    for (qsizetype at = line.indexOf(gp); at >= 0; at = line.indexOf(gp, at + 1)) {
        const QStringView here = line.mid(at);
        for (const QLatin1String &family : kSentenceFamilies) {
            if (here.startsWith(family.mid(1)))
                return true;
        }
    }
    return false;
}
