#pragma once

#include <QHostAddress>
#include <QUdpSocket>

#include <memory>

// A UDP port on the program's address (127.0.0.1) that another program
// holds: nobody else can bind it until release(). Port 0 takes a free one.
class HeldUdpPort
{
public:
    explicit HeldUdpPort(quint16 port = 0) : socket_(std::make_unique<QUdpSocket>())
    {
        held_ = socket_->bind(QHostAddress(QHostAddress::LocalHost), port, QAbstractSocket::DontShareAddress);
        port_ = held_ ? socket_->localPort() : port;
    }

    bool held() const { return held_; }
    quint16 port() const { return port_; }

    // The other program ends: the port is free.
    void release()
    {
        socket_.reset();
        held_ = false;
    }

private:
    std::unique_ptr<QUdpSocket> socket_;
    quint16 port_ = 0;
    bool held_ = false;
};
