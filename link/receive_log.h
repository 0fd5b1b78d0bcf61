#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

inline const QString kReceiveLogName = QStringLiteral("Telvista_log.txt");

// The log entry for an accepted line: time stamp, line, line end, and after
// the last sentence of a cycle ("MGSMIA") the end-of-cycle marker. Empty for
// lines the log does not keep (only lines of the families marked as logged).
QByteArray receive_log_entry(const QDateTime &received_at, const QString &line);

// Opens the log for appending, halves it when it has grown beyond `limit`
// bytes (keeping its first half, cut at an entry boundary), appends the entry
// and closes it again. False when it cannot be opened, cut, written or closed.
bool append_to_receive_log(const QString &path, const QByteArray &entry, qint64 limit);
