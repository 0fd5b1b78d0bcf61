#pragma once

#include <QLatin1String>
#include <QStringView>

#include <array>

// The families of sentences the program knows, by their type field, and
// whether the receive log keeps their lines. The dispatcher's rows each name
// one of them; the TCP framer keeps the lines of these families and no
// others. A new family is one entry here.
struct SentenceFamily
{
    QLatin1String type;
    bool logged;
};

inline constexpr std::array<SentenceFamily, 3> kSentenceFamilies{{
    {QLatin1String("$GPGGA"), true},
    {QLatin1String("$GPVTG"), false},  // course and speed: shown, not kept in the log
    {QLatin1String("$GPTXT"), true},
}};

// Every family's type field begins with "GP", which lets a line be searched
// once, for that, rather than once for every family.
constexpr bool families_begin_with_gp()
{
    for (const SentenceFamily &family : kSentenceFamilies) {
        const QLatin1String &type = family.type;
        if (type.size() < 3 || type.data()[0] != '$' || type.data()[1] != 'G' || type.data()[2] != 'P')
            return false;
    }
    return true;
}
static_assert(families_begin_with_gp(), "names_known_family searches for \"GP\" only");

namespace sentence_families_detail {
inline bool names_family(QStringView line, bool logged_only)
{
    const QLatin1String gp("GP");
    for (qsizetype at = line.indexOf(gp); at >= 0; at = line.indexOf(gp, at + 1)) {
        const QStringView here = line.mid(at);
        for (const SentenceFamily &family : kSentenceFamilies) {
            if ((family.logged || !logged_only) && here.startsWith(family.type.mid(1)))
                return true;
        }
    }
    return false;
}
} // namespace sentence_families_detail

// True when the line names one of the families ("GPTXT" anywhere in it,
// without the "$", as the framers have always matched it).
inline bool names_known_family(QStringView line)
{
    return sentence_families_detail::names_family(line, false);
}

// True when the line names a family whose lines the receive log keeps.
inline bool names_logged_family(QStringView line)
{
    return sentence_families_detail::names_family(line, true);
}
