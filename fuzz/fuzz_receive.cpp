// libFuzzer target for the receive path: arbitrary bytes, cut into chunks,
// go through both framing functions on their own and through a real main
// window (offscreen, loopback configuration) down to the dispatcher.
//
// Input layout: byte 0 chooses the path and options, bytes 1 to 3 steer the
// chunk lengths and the user's actions between chunks, the rest is the
// received data.
//   bit 0     window path: 0 = frame_stream (UDP/serial), 1 = frame_tcp
//   bit 1     alternate the window path per chunk (a channel change)
//   bit 2     repair the checksums of the data first, so that the fuzzer
//             reaches the dispatcher without guessing XOR sums
//   bit 3     receive log on for this input
//   bits 4-5  chunk length unit: 1, 4, 16 or 64 bytes
//   bits 6-7  0x00 bytes: 1 = blanked (as read_tcp does), 2 = blanked in
//             every other chunk, 0 or 3 = kept (UDP/serial: the chunk ends there)

#include "app/window/main_window.h"
#include "link/framing.h"
#include "link/window/demo_controller.h"
#include "status/device_number.h"
#include "harness/window_probe.h"
#include "harness/sandbox.h"
#include "harness/silent_interaction.h"

#include <QApplication>
#include <QByteArray>

#include <sanitizer/allocator_interface.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_receive: %s\n", what);
    std::abort();
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

QMainWindow *window = nullptr;

// The harness works in a directory of its own, so paths given on the command
// line (corpus folders, -artifact_prefix, -dict, ...) are made absolute first;
// crash files land in the directory the fuzzer was started from.
void absolute_paths(int *argc, char ***argv)
{
    static std::vector<std::string> storage;
    static std::vector<char *> pointers;
    const QDir here = QDir::current();
    const auto absolute = [&](const std::string &path) {
        return QFile::encodeName(here.absoluteFilePath(QFile::decodeName(path.c_str()))).toStdString();
    };
    bool prefix_given = false;
    storage.emplace_back((*argv)[0]);
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (arg.empty() || arg[0] != '-') {
            arg = absolute(arg);
        } else {
            for (const char *flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                     "-merge_control_file=", "-features_dir=", "-data_flow_trace=",
                                     "-seed_inputs=@"}) {
                const std::string name = flag;
                if (arg.compare(0, name.size(), name) != 0 || arg.size() == name.size())
                    continue;
                std::string value = absolute(arg.substr(name.size()));
                if (name == "-artifact_prefix=" && arg.back() == '/')
                    value += '/';
                arg = name + value;
                prefix_given |= name == "-artifact_prefix=";
            }
        }
        storage.push_back(arg);
    }
    if (!prefix_given)
        storage.push_back("-artifact_prefix=" + absolute(".") + "/");
    for (std::string &arg : storage)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = int(storage.size());
    *argv = pointers.data();
}

// Working directory, settings and runtime directories of their own, and a
// config.txt that keeps every socket on loopback.
void set_up_window()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!sandbox::enter() || !sandbox::write_loopback_config(QStringLiteral("data_input = none\nlogsize = 65536\n")))
        fail("no working directory with a loopback config.txt");

    qInstallMessageHandler(quiet);
    // Application and window live until the process ends; tearing Qt down
    // from the exit handlers would only crash behind the fuzzer's back.
    static int app_argc = 1;
    static char app_name[] = "fuzz_receive";
    static char *app_argv[] = {app_name, nullptr};
    new QApplication(app_argc, app_argv);
    static SilentInteraction interaction;
    window = make_main_window(QStringList(), &interaction).release();
    const TelvistaProbe seen(*window);
    if (seen.link().config().device_ip != QLatin1String("127.0.0.2")
        || seen.link().config().data_input != QLatin1String("none") || seen.link().config().logsize != 65536)
        fail("config.txt was not taken; refusing to run on the built-in defaults");
}

// Writes the XOR of each line's bytes between its first "$" and its last
// "*" (later "$" skipped) into the two characters behind that "*", where
// there are two and they are still on the line.
void repair_checksums(std::vector<char> &data)
{
    static const char kHex[] = "0123456789ABCDEF";
    size_t start = 0;
    while (start < data.size()) {
        size_t end = start;
        while (end < data.size() && data[end] != '\n')
            ++end;
        size_t dollar = start;
        while (dollar < end && data[dollar] != '$')
            ++dollar;
        size_t star = end;
        for (size_t i = end; i > dollar; --i) {
            if (data[i - 1] == '*') {
                star = i - 1;
                break;
            }
        }
        if (dollar < end && star < end && star > dollar && star + 2 < end) {
            unsigned sum = 0;
            for (size_t i = dollar + 1; i < star; ++i) {
                if (data[i] != '$')
                    sum ^= static_cast<unsigned char>(data[i]);
            }
            data[star + 1] = kHex[(sum >> 4) & 0xf];
            data[star + 2] = kHex[sum & 0xf];
        }
        start = end + 1;
    }
}

// Checks on the pure framers that hold whatever the input.
struct Check
{
    bool tcp;

    void operator()(const QString &line, bool accepted) const
    {
        // (An accepted line may fail the test once simplified, so only the
        // rejected ones can be tested again.)
        if (!accepted && checksum_ok(line))
            fail("a line that passes the checksum was rejected");
        // The WLAN client's shell output keeps its inner blanks (network
        // names count to the byte) and loses only those in front.
        const bool shell_text = line.contains(QLatin1String("GPTXT,SHELL,WLAN,"))
                                || line.contains(QLatin1String("GPTXT,CONT,"));
        if (accepted && !shell_text && line != line.simplified())
            fail("an accepted line is not simplified");
        if (accepted && shell_text && !line.isEmpty() && line.front().isSpace())
            fail("accepted shell text starts with a blank");
        if (!line.contains(QLatin1String("GP")))
            fail("a taken line has no \"GP\"");
        if (tcp && !line.contains(QLatin1String("GPTXT")) && !line.contains(QLatin1String("GPGGA"))
            && !line.contains(QLatin1String("GPVTG")))
            fail("frame_tcp_text took a sentence type it must skip");
    }
};

using Taken = std::vector<std::pair<QString, bool>>;

Taken frame_alone(bool tcp, const std::vector<QByteArray> &chunks)
{
    Taken taken;
    const LineSink take = [tcp, &taken](const QString &line, bool accepted) {
        Check{tcp}(line, accepted);
        taken.emplace_back(line, accepted);
    };
    QString buffer;
    for (const QByteArray &chunk : chunks) {
        if (tcp)
            frame_tcp_text(buffer, chunk, take);
        else
            frame_stream_text(buffer, chunk, take);
        if (buffer.size() > kMaxPendingText)
            fail("the receive buffer outgrew kMaxPendingText");
    }
    // A last "$" line lets text wait no longer for a sentence start.
    if (!tcp)
        frame_stream_text(buffer, QByteArrayLiteral("$\r\n"), take);
    return taken;
}

// UDP/serial framing takes every complete line once and in order, however
// the data is cut: as long as no 0x00 byte ends a chunk early and the text
// stays below the garbage limit, the cut must not change what is taken.
void frame_stream_alone(const std::vector<QByteArray> &chunks)
{
    const Taken taken = frame_alone(false, chunks);
    QByteArray whole;
    for (const QByteArray &chunk : chunks)
        whole += chunk;
    if (chunks.size() < 2 || whole.size() > kMaxGarbageText || whole.contains('\0'))
        return;
    if (taken != frame_alone(false, {whole}))
        fail("frame_stream_text took other lines when the data came in other chunks");
}

// The device's numbers are read by a quicker way than QString::toDouble,
// which must come to the same double for every field of a sentence.
void decimal_reads_as_qt_does(const std::vector<char> &data)
{
    const QString text = QString::fromLatin1(data.data(), qsizetype(data.size()));
    for (const QStringView field : QStringView(text).split(u',')) {
        if (field.size() > 48)
            continue;
        bool qt_ok = false;
        const double qt = field.toString().toDouble(&qt_ok);
        bool ok = !qt_ok;
        const double quick = decimal_value(field, &ok);
        if (ok != qt_ok || (!std::isnan(qt) && quick != qt) || (std::isnan(qt) && !std::isnan(quick)))
            fail("decimal_value read a field otherwise than QString::toDouble");
    }
}

// Now and then the technician acts between two chunks: the WLAN search, the
// end of the device's pause, a network pick, a key or user name given, the
// connection checks, the dead-reckoning switch.
void act(unsigned code)
{
    const TelvistaProbe seen(*window);
    switch (code % 24) {
    case 0: seen.wlan().check_wlan_devs(); break;
    case 1: seen.fire(WlanTimer::ScanDelay); break;
    case 2: seen.wlan().connect_wlan(int(code / 24 % 4), true); break;
    case 3: {
        QString key = QStringLiteral("geheimnis1");
        seen.wlan().return_psk(key);
        break;
    }
    case 4: {
        QString user = QStringLiteral("techniker");
        QString password = QStringLiteral("geheim");
        seen.wlan().return_unpw(user, password);
        break;
    }
    case 5: seen.fire(WlanTimer::CheckConnection); break;
    case 6: seen.fire(WlanTimer::ConnectionTimeout); break;
    case 7: seen.fire(WlanTimer::StatusPoll); break;
    case 8: seen.fire(WlanTimer::EnableButtons); break;
    case 9: seen.dr().set_dr_onoff(code & 32); break;
    case 10: seen.gyro().get_orientation(); break;
    default: break;  // most of the time, nothing
    }
}

} // namespace

// Font configuration keeps a few small blocks of its one-time set-up without
// a pointer to them; they are not the program's.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    absolute_paths(argc, argv);
    set_up_window();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 4)
        return 0;
    const unsigned flags = bytes[0];
    const unsigned unit = 1u << (2 * ((flags >> 4) & 3));
    const uint8_t lengths[3] = {bytes[1], bytes[2], bytes[3]};
    std::vector<char> data(bytes + 4, bytes + size);
    if (flags & 4)
        repair_checksums(data);

    std::vector<QByteArray> chunks;
    for (size_t at = 0, i = 0; at < data.size(); ++i) {
        const size_t wanted = (size_t(lengths[i % 3]) + 1) * unit;
        const size_t n = std::min(wanted, data.size() - at);
        QByteArray chunk(data.data() + at, qsizetype(n));
        const unsigned zeros = flags >> 6;
        if (zeros == 1 || (zeros == 2 && i % 2))
            chunk.replace('\0', ' ');
        chunks.push_back(chunk);
        at += n;
    }

    frame_stream_alone(chunks);
    frame_alone(true, chunks);
    decimal_reads_as_qt_does(data);

    // The window keeps its state from input to input, as in a long session;
    // only the unfinished text of the last input is dropped.
    DeviceLink &link = TelvistaProbe(*window).link();
    link.drop_pending_text();
    DemoController &demo = *window->findChild<DemoController *>();
    demo.log_file(flags & 8);
    bool tcp = flags & 1;
    unsigned turn = 0;
    for (const QByteArray &chunk : chunks) {
        act(lengths[turn % 3] + 7 * turn);
        ++turn;
        if (tcp)
            link.frame_tcp(chunk);
        else
            link.frame_stream(chunk);
        if (link.pending_text().size() > kMaxPendingText)
            fail("the window's receive buffer outgrew kMaxPendingText");
        if (flags & 2)
            tcp = !tcp;
    }
    demo.log_file(false);
    QCoreApplication::processEvents();
    // Objects let go with deleteLater() go now; without a running event loop
    // nothing else would delete them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The memory the process really holds, without what the address
    // checker keeps back for itself: it must level off, not keep growing.
    static size_t runs = 0;
    static size_t next_report = 1024;
    if (++runs == next_report) {
        next_report *= 2;
        std::fprintf(stderr, "#%zu\tlive heap: %zu KB\n", runs, __sanitizer_get_current_allocated_bytes() / 1024);
    }
    return 0;
}
