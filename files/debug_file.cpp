#include "debug_file.h"

QByteArray debug_file_content(const QDateTime &saved_at, const QString &protocol)
{
    const QString text = QStringLiteral("Telvista: Inhalt vom Debug Fenster\n")
                         + saved_at.toString(Qt::TextDate) + QStringLiteral("\n\n") + protocol;
    return text.toLatin1();
}
