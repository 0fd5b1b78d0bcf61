#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

// The far end of the link on loopback: the device answers from 127.0.0.2,
// the program listens on 127.0.0.1.
inline const QHostAddress kDeviceAddress(QStringLiteral("127.0.0.2"));
inline const QHostAddress kProgramAddress(QStringLiteral("127.0.0.1"));

// What the device received from the program, in order, once `count`
// datagrams are there (or the wait is over).
inline QList<QByteArray> datagrams(QUdpSocket &device, int count)
{
    QList<QByteArray> received;
    QDeadlineTimer deadline(5000);
    while (received.size() < count && !deadline.hasExpired()) {
        if (device.hasPendingDatagrams())
            received << device.receiveDatagram().data();
        else
            QTest::qWait(10);
    }
    return received;
}

// What the device received over TCP once `expected` bytes are there.
inline QByteArray received(QTcpSocket &link, qsizetype expected)
{
    QByteArray bytes;
    QDeadlineTimer deadline(5000);
    while (bytes.size() < expected && !deadline.hasExpired()) {
        if (!link.waitForReadyRead(50))
            QCoreApplication::processEvents();
        bytes += link.readAll();
    }
    return bytes;
}
