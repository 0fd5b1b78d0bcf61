#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What "Inhalt speichern" writes: a header line, the date line, an empty line
// and the protocol, in Latin-1 ("?" for what Latin-1 cannot hold).
QByteArray debug_file_content(const QDateTime &saved_at, const QString &protocol);
