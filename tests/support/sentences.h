#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Completes a sentence body such as "$GPTXT,MGSTA,-71" with "*" and its
// checksum (upper-case hex, as the device writes it).
inline QString with_checksum(const QString &body)
{
    const QByteArray bytes = body.toLatin1();
    unsigned sum = 0;
    for (qsizetype i = bytes.indexOf('$') + 1; i < bytes.size(); ++i)
        if (bytes.at(i) != '$')
            sum ^= static_cast<unsigned char>(bytes.at(i));
    return body + QStringLiteral("*%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper();
}

// The sentence as the device puts it on the wire.
inline QByteArray wire(const QString &body)
{
    return with_checksum(body).toLatin1() + "\r\n";
}

// A "$GPTXT" sentence of this kind with these fields after it, checked:
// txt("ROAMING", {"enabled", "home", "26201"}).
inline QString txt(const QString &kind, const QStringList &fields)
{
    return with_checksum(QStringList({QStringLiteral("$GPTXT"), kind}).join(QLatin1Char(',')) + QLatin1Char(',')
                         + fields.join(QLatin1Char(',')));
}
