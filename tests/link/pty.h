#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// The master side of a pseudo terminal: the program opens the slave as its
// serial port. Closing the master is the adapter being pulled.
struct Pty
{
    int master = -1;
    QString slave;

    Pty()
    {
        int slave_fd = -1;
        char name[256] = {};
        if (openpty(&master, &slave_fd, name, nullptr, nullptr) != 0)
            return;
        termios raw{};
        tcgetattr(master, &raw);
        cfmakeraw(&raw);
        tcsetattr(master, TCSANOW, &raw);
        ::close(slave_fd);
        slave = QString::fromLocal8Bit(name);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    void write(const QByteArray &bytes) const
    {
        QVERIFY(::write(master, bytes.constData(), size_t(bytes.size())) == bytes.size());
    }
    QByteArray read_all() const
    {
        char chunk[512];
        QByteArray all;
        for (ssize_t n; (n = ::read(master, chunk, sizeof chunk)) > 0;)
            all.append(chunk, n);
        return all;
    }
};
