#pragma once

#include <QByteArray>
#include <QString>

// Puts `content` in place of the file at `path` in one step: it is written
// to a new file beside it, which is then renamed over it. A reader finds the
// complete old file or the complete new one, never an empty or partial one,
// and a write that fails (a full disk, a missing directory) leaves the old
// file as it was and nothing beside it. A new file gets the permissions the
// user's umask gives, a replaced one keeps its own. A link is followed and
// its target replaced.
//
// With ToDisk::later the new file is not forced to the disk before the
// rename. That is for a file rewritten every few seconds, where the next
// write comes long before a lost one matters and a sync each time would cost
// more than all the rest. Returns whether the new content is in place.
enum class ToDisk { now, later };
bool replace_file(const QString &path, const QByteArray &content, ToDisk to_disk);
