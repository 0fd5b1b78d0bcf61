#include "demo_playback.h"

#include <QFile>

DemoPlayback::Load DemoPlayback::load(const QString &path, qint64 limit)
{
    blocks_.clear();
    truncated_ = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Load::Missing;
    QByteArray bytes = file.read(qMax<qint64>(limit, 0));
    truncated_ = !file.atEnd();
    file.close();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QString text = QString::fromLatin1(bytes);
    if (truncated_) {
        // A cycle cut in half is not played; without any marker the part read is all there is.
        const qsizetype last = text.lastIndexOf(kDemoEndOfCycle);
        if (last >= 0)
            text.truncate(last + kDemoEndOfCycle.size());
    }
    blocks_ = cycles(text);
    return blocks_.isEmpty() ? Load::Empty : Load::Ok;
}

QString DemoPlayback::take_next()
{
    return blocks_.isEmpty() ? QString() : blocks_.takeFirst();
}

QStringList DemoPlayback::cycles(const QString &text)
{
    return text.split(kDemoEndOfCycle, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

QStringList DemoPlayback::sentences(const QString &block)
{
    QStringList parts = block.split(QLatin1Char('*'));
    for (QString &part : parts) {
        const qsizetype dollar = part.indexOf(QLatin1Char('$'));
        if (dollar > 0)
            part.remove(0, dollar);
    }
    return parts;
}
