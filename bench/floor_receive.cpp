// The floor of the steady-rate comparison: a receiver that does only what
// any receiver of the device's datagrams must do. It waits for datagrams,
// takes all that wait with one recvmmsg, cuts the bytes into lines and checks
// each line's checksum, and nothing else (no event loop, no display).
//
// Usage: floor_receive IP PORT
// Ends on SIGTERM or SIGINT and prints
// "datagrams D wakeups W lines L good G" on standard output.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t stop = 0;

void on_signal(int)
{
    stop = 1;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "$...*HH": the XOR of the bytes between "$" and "*" against HH.
bool checksum_ok(const char *begin, const char *end)
{
    const char *dollar = static_cast<const char *>(std::memchr(begin, '$', size_t(end - begin)));
    if (!dollar)
        return false;
    unsigned sum = 0;
    const char *p = dollar + 1;
    for (; p < end && *p != '*'; ++p)
        sum ^= static_cast<unsigned char>(*p);
    if (end - p < 3)
        return false;
    const int high = hex_digit(p[1]), low = hex_digit(p[2]);
    return high >= 0 && low >= 0 && unsigned(high * 16 + low) == sum;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor_receive IP PORT\n");
        return 2;
    }
    struct sigaction action{};
    action.sa_handler = on_signal;  // no SA_RESTART: the wait ends at the signal
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(std::atoi(argv[2])));
    if (inet_pton(AF_INET, argv[1], &address.sin_addr) != 1)
        return 2;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int queue = 3 * 1024 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::perror("floor_receive: bind");
        return 1;
    }

    constexpr int kSlots = 32;
    constexpr int kSlotSize = 2048;
    static std::array<std::array<char, kSlotSize>, kSlots> buffers;
    std::array<iovec, kSlots> vectors{};
    std::array<mmsghdr, kSlots> headers{};
    std::string pending;  // a line not yet ended, carried over to the next datagram
    long long datagrams = 0, wakeups = 0, lines = 0, good = 0;

    while (!stop) {
        for (int i = 0; i < kSlots; ++i) {
            vectors[i] = {buffers[i].data(), kSlotSize};
            headers[i] = {};
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        const int taken = recvmmsg(fd, headers.data(), kSlots, MSG_WAITFORONE, nullptr);
        if (taken < 0) {
            if (errno == EINTR)
                continue;
            std::perror("floor_receive: recvmmsg");
            return 1;
        }
        ++wakeups;
        datagrams += taken;
        for (int i = 0; i < taken; ++i) {
            const char *p = buffers[i].data();
            const char *const end = p + headers[i].msg_len;
            while (p < end) {
                const char *newline = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
                if (!newline) {
                    pending.append(p, end);
                    break;
                }
                ++lines;
                if (pending.empty()) {
                    good += checksum_ok(p, newline);
                } else {
                    pending.append(p, newline);
                    good += checksum_ok(pending.data(), pending.data() + pending.size());
                    pending.clear();
                }
                p = newline + 1;
            }
        }
    }
    std::printf("datagrams %lld wakeups %lld lines %lld good %lld\n", datagrams, wakeups, lines, good);
    return 0;
}
