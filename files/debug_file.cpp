/*
 * Builds the saved debug window text: a header, the German date line, a blank line and the
 * protocol, as Latin-1.
 */
#include "debug_file.h"

#include "files/german_date.h"

QByteArray debug_file_content(const QDateTime &saved_at, const QString &protocol)
{
    const QString text = QStringLiteral("Telvista: Inhalt vom Debug Fenster\n")
                         + german_date_time(saved_at) + QStringLiteral("\n\n") + protocol;
    return text.toLatin1();
}
