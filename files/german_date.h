#pragma once

#include <QDateTime>
#include <QLocale>

// A date and time as people here read them, in saved texts and reports:
// "Sonntag, 13. Dezember 2026, 21:47:26 Uhr" (Latin-1 throughout).
inline QString german_date_time(const QDateTime &at)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(at, QStringLiteral("dddd, d. MMMM yyyy, HH:mm:ss 'Uhr'"));
}
