#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// The file split into lines; empty when it cannot be read or does not end
// with a line break.
inline QStringList file_lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString text = QString::fromLocal8Bit(file.readAll());
    if (!text.endsWith(QLatin1Char('\n')))
        return {};
    text.chop(1);
    return text.split(QLatin1Char('\n'));
}
