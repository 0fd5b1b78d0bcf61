#pragma once

#include "app/window/main_window.h"
#include "link/snmp_polling.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The fast data query's object: its timer's ticks start the queries.
inline SnmpPolling &polling(QMainWindow &window)
{
    return *window.findChild<SnmpPolling *>();
}

// A query program in place of snmpget: it writes the arguments it was given,
// each followed by "|", into a file and answers with a level.
struct QueryProgram
{
    QTemporaryDir dir;

    QString path() const { return dir.filePath(QStringLiteral("query.sh")); }
    QString seen_path() const { return dir.filePath(QStringLiteral("arguments.txt")); }

    bool write()
    {
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("#!/bin/sh\nprintf '%s|' \"$@\" > '" + seen_path().toLocal8Bit() + "'\necho 'RX level: -66'\n");
        file.close();
        return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // What the last query was started with; empty before the first.
    QByteArray arguments() const
    {
        QFile file(seen_path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // One tick of the polling timer, and the arguments of the query it
    // started once that has ended (empty when it started none).
    QByteArray query(QMainWindow &window, int ms = 5000)
    {
        QFile::remove(seen_path());
        emit polling(window).tick();
        if (!QTest::qWaitFor([&] { return !polling(window).query_running(); }, ms))
            return QByteArray("still running");
        return arguments();
    }
};
