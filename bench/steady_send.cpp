// Sends the lines of a file at a steady rate, one line per datagram (or per
// write to standard output), on an absolute-time schedule: datagram i goes
// out at start + i / rate. A sender that falls behind does not burst to
// catch up; it starts its schedule again from the moment it is back, so no
// receiver ever finds more waiting than the pace brings. The lines are
// taken in turn, again from the first once all are sent.
//
// Usage: steady_send --rate R --count N --file LINES (--to IP:PORT --from IP | --stdout)
// Prints "sent N seconds S late L" on standard error: L is how often the
// schedule had to start again.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

long long now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void sleep_until(long long ns)
{
    const timespec t{time_t(ns / 1000000000LL), long(ns % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

bool parse_address(const std::string &text, sockaddr_in &address)
{
    const auto colon = text.rfind(':');
    const std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(colon == std::string::npos ? 0 : uint16_t(std::atoi(text.c_str() + colon + 1)));
    return inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1;
}

bool write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    double rate = 0;
    long long count = 0;
    std::string file, to, from;
    bool to_stdout = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--rate")
            rate = std::atof(value), ++i;
        else if (arg == "--count")
            count = std::atoll(value), ++i;
        else if (arg == "--file")
            file = value, ++i;
        else if (arg == "--to")
            to = value, ++i;
        else if (arg == "--from")
            from = value, ++i;
        else if (arg == "--stdout")
            to_stdout = true;
    }
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line + "\n");  // the file's lines end in "\r\n"; getline took the "\n"
    if (rate <= 0 || count <= 0 || lines.empty() || (!to_stdout && (to.empty() || from.empty()))) {
        std::fprintf(stderr, "usage: steady_send --rate R --count N --file LINES (--to IP:PORT --from IP | --stdout)\n");
        return 2;
    }

    int fd = 1;
    sockaddr_in target{};
    if (!to_stdout) {
        sockaddr_in source{};
        if (!parse_address(to, target) || !parse_address(from, source)) {
            std::fprintf(stderr, "steady_send: bad address\n");
            return 2;
        }
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0) {
            std::perror("steady_send: bind");
            return 1;
        }
    }
    // Wake-ups as close to the schedule as the system allows.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);

    const long long period = (long long)(1e9 / rate);
    const long long began = now_ns();
    long long start = began;
    long long late = 0;
    long long base = 0;  // index the current schedule counts from
    for (long long i = 0; i < count; ++i) {
        const long long due = start + (i - base) * period;
        const long long now = now_ns();
        if (now < due)
            sleep_until(due);
        else if (now - due > period) {
            // Behind by more than one interval: the missed ones are not sent
            // in a burst; the schedule starts again from now.
            start = now;
            base = i;
            ++late;
        }
        const std::string &line = lines[size_t(i % (long long)lines.size())];
        if (to_stdout) {
            if (!write_all(fd, line.data(), line.size()))
                return 1;
        } else if (sendto(fd, line.data(), line.size(), 0, reinterpret_cast<sockaddr *>(&target), sizeof target) < 0
                   && errno != ECONNREFUSED) {
            std::perror("steady_send: sendto");
            return 1;
        }
    }
    const double seconds = double(now_ns() - began) / 1e9;
    std::fprintf(stderr, "sent %lld seconds %.3f late %lld\n", count, seconds, late);
    return 0;
}
