/*
 * Takes up to kSlots waiting UDP datagrams with one non-blocking recvmmsg call on Linux, into one
 * buffer allocated once at construction and split into fixed slots. data(), sender() and sent_by()
 * then look at slot i of the most recent read(). On other systems every method returns nothing, so
 * callers fall back to reading one datagram at a time.
 */
#include "datagram_batch.h"

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <algorithm>
#include <cerrno>

struct DatagramBatch::Slots
{
    // Not cleared: a page is touched only once a datagram fills it.
    std::unique_ptr<char[]> buffer{new char[std::size_t(kSlots) * kSlotSize]};
    std::array<mmsghdr, kSlots> headers{};
    std::array<iovec, kSlots> vectors{};
    std::array<sockaddr_storage, kSlots> senders{};
};

DatagramBatch::DatagramBatch() : slots_(std::make_unique<Slots>()) {}

bool DatagramBatch::available()
{
    return true;
}

DatagramBatch::~DatagramBatch() = default;

int DatagramBatch::read(qintptr descriptor, int wanted)
{
    if (descriptor < 0 || wanted <= 0)
        return 0;
    // The arrays hold kSlots entries, so a larger request is capped to stay within them.
    wanted = std::min(wanted, kSlots);
    Slots &s = *slots_;
    for (int i = 0; i < wanted; ++i) {
        // Slot i starts i * kSlotSize bytes in; slot 2, for example, starts at byte 131072.
        s.vectors[i] = {s.buffer.get() + std::size_t(i) * kSlotSize, kSlotSize};
        // Reset on each read, because recvmmsg writes msg_len and msg_namelen back into the
        // header.
        s.headers[i] = {};
        s.headers[i].msg_hdr.msg_iov = &s.vectors[i];
        s.headers[i].msg_hdr.msg_iovlen = 1;
        s.headers[i].msg_hdr.msg_name = &s.senders[i];
        s.headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_storage);
    }
    int taken;
    do {
        taken = recvmmsg(int(descriptor), s.headers.data(), unsigned(wanted), MSG_DONTWAIT, nullptr);
    } while (taken < 0 && errno == EINTR);
    // Any error other than EINTR, including nothing waiting, counts as zero datagrams taken.
    return taken < 0 ? 0 : taken;
}

QByteArray DatagramBatch::data(int i) const
{
    const Slots &s = *slots_;
    // Wraps the slot without copying it, so the next read() overwrites what this returns.
    return QByteArray::fromRawData(s.buffer.get() + std::size_t(i) * kSlotSize, qsizetype(s.headers[i].msg_len));
}

bool DatagramBatch::sent_by(int i, const QHostAddress &address) const
{
    const sockaddr_storage &from = slots_->senders[i];
    bool is_v4 = false;
    const quint32 v4 = address.toIPv4Address(&is_v4);
    if (is_v4 && from.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in &>(from).sin_addr.s_addr == htonl(v4);
    return sender(i).isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
}

QHostAddress DatagramBatch::sender(int i) const
{
    return QHostAddress(reinterpret_cast<const sockaddr *>(&slots_->senders[i]));
}

#else

struct DatagramBatch::Slots
{
};

DatagramBatch::DatagramBatch() = default;
DatagramBatch::~DatagramBatch() = default;
bool DatagramBatch::available() { return false; }
int DatagramBatch::read(qintptr, int) { return 0; }
QByteArray DatagramBatch::data(int) const { return {}; }
bool DatagramBatch::sent_by(int, const QHostAddress &) const { return false; }
QHostAddress DatagramBatch::sender(int) const { return {}; }

#endif
