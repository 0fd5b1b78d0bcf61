#include "receive_log.h"

#include <QFile>

QByteArray receive_log_entry(const QDateTime &received_at, const QString &line)
{
    QString entry = received_at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss ")) + line + QLatin1Char('\n');
    if (!entry.contains(QLatin1String("GPTXT")) && !entry.contains(QLatin1String("GPGGA")))
        return {};
    if (entry.contains(QLatin1String("MGSMIA")))
        entry += QStringLiteral("\n\r***end of data***\n\r");
    QByteArray bytes = entry.toLatin1();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

bool append_to_receive_log(const QString &path, const QByteArray &entry, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // The oldest half stays: the log shows how a session began.
    if (file.size() > limit && !file.resize(limit / 2))
        return false;
    file.seek(file.size());
    return entry.isEmpty() || file.write(entry) == entry.size();
}
