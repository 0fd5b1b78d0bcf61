#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <memory>

// Many waiting datagrams taken with one system call, where the system has
// one for it (Linux); elsewhere read() finds nothing and the caller reads
// datagram by datagram as before. Every datagram has room for the largest
// one UDP can carry; the memory is taken once.
class DatagramBatch
{
public:
    static constexpr int kSlots = 32;
    static constexpr int kSlotSize = 65536;  // the largest datagram fits

    DatagramBatch();
    ~DatagramBatch();
    DatagramBatch(const DatagramBatch &) = delete;
    DatagramBatch &operator=(const DatagramBatch &) = delete;

    // Whether read() takes datagrams here.
    static bool available();

    // Takes up to `wanted` (at most kSlots) waiting datagrams from the
    // socket without waiting; how many it took, 0 when none waits, on an
    // error (left for the socket's own read to report) or where the system
    // cannot read several at once.
    int read(qintptr descriptor, int wanted);

    // Datagram i of the last read, valid until the next read.
    QByteArray data(int i) const;
    // Whether datagram i came from `address` (IPv4 also as an IPv4-mapped
    // IPv6 sender).
    bool sent_by(int i, const QHostAddress &address) const;
    QHostAddress sender(int i) const;

private:
    struct Slots;
    std::unique_ptr<Slots> slots_;
};
