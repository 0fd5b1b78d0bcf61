// Sentences per second of the receive path on a recorded status stream:
// framing and checksum alone, framing plus dispatch into a hidden main
// window (as when the program sits in the tray), and the same into a shown
// window with every panel open, one sentence per datagram (as a technician
// watches a device that sends each report on its own). scripts/bench.sh
// runs it.

#include "recorded_stream.h"

#include "app/window/collapsible_box.h"
#include "app/window/main_window.h"
#include "link/framing.h"
#include "harness/window_probe.h"
#include "harness/sandbox.h"
#include "harness/silent_interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kCycles = 6000;  // about 2.9 MB, 72,000 sentences

const RecordedStream &recording()
{
    static const RecordedStream stream = record_stream(kCycles);
    return stream;
}

QMainWindow *window = nullptr;
QMainWindow *shown_window = nullptr;  // every panel shown and open

enum class Framer { Stream, Tcp };

enum class Chunks { Datagrams, TcpReads, Sentences };

// The whole dead-reckoning report in every cycle.
const RecordedStream &whole_report_recording()
{
    static const RecordedStream stream = record_stream(kCycles / 2, Report::Whole);
    return stream;
}

// ... sent one sentence per datagram.
const QList<QByteArray> &sentence_datagrams()
{
    static const QList<QByteArray> datagrams = [] {
        QList<QByteArray> out;
        for (const QString &line : whole_report_recording().lines)
            out.append(line.toLatin1() + "\r\n");
        return out;
    }();
    return datagrams;
}

// The recording whose sentences and bytes the chunks carry.
const RecordedStream &recording_of(Chunks kind)
{
    return kind == Chunks::Sentences ? whole_report_recording() : recording();
}

const QList<QByteArray> &chunks_of(Chunks kind)
{
    if (kind == Chunks::Sentences)
        return sentence_datagrams();
    return kind == Chunks::Datagrams ? recording().datagrams : recording().tcp_reads;
}

// (1) Framing and checksum test only; the sink counts.
void frame_alone(benchmark::State &state, Framer framer, Chunks kind)
{
    const QList<QByteArray> &chunks = chunks_of(kind);
    qint64 accepted = 0;
    qint64 rejected = 0;
    const LineSink count = [&](const QString &, bool ok) { ++(ok ? accepted : rejected); };
    for (auto _ : state) {
        QString buffer;
        for (const QByteArray &chunk : chunks) {
            if (framer == Framer::Tcp)
                frame_tcp_text(buffer, chunk, count);
            else
                frame_stream_text(buffer, chunk, count);
        }
        benchmark::DoNotOptimize(buffer);
    }
    const qint64 expected = qint64(recording_of(kind).sentences) * state.iterations();
    if (accepted != expected || rejected != 0)
        state.SkipWithError("the framing did not take every sentence of the recording exactly once");
    state.SetItemsProcessed(accepted);
    state.SetBytesProcessed(qint64(recording_of(kind).bytes.size()) * state.iterations());
}

// (2) Framing and dispatch into the hidden main window, through the members
// the read slots call; the event loop gets its turn after every chunk, as it
// does between two reads.
void frame_into(QMainWindow *target, benchmark::State &state, Framer framer, Chunks kind)
{
    const QList<QByteArray> &chunks = chunks_of(kind);
    DeviceLink &link = TelvistaProbe(*target).link();
    link.drop_pending_text();
    for (auto _ : state) {
        for (const QByteArray &chunk : chunks) {
            if (framer == Framer::Tcp)
                link.frame_tcp(chunk);
            else
                link.frame_stream(chunk);
            QCoreApplication::processEvents();
        }
    }
    state.SetItemsProcessed(qint64(recording_of(kind).sentences) * state.iterations());
    state.SetBytesProcessed(qint64(recording_of(kind).bytes.size()) * state.iterations());
}

void frame_into_window(benchmark::State &state, Framer framer, Chunks kind)
{
    frame_into(window, state, framer, kind);
}

void frame_into_shown_window(benchmark::State &state, Framer framer, Chunks kind)
{
    frame_into(shown_window, state, framer, kind);
}

// Dispatch alone, on lines already framed, to tell the two costs apart.
void dispatch_only(benchmark::State &state)
{
    const QStringList &lines = recording().lines;
    Receiver &receiver = TelvistaProbe(*window).find<Receiver>();
    for (auto _ : state) {
        for (const QString &line : lines)
            receiver.dispatch_sentence(line);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(qint64(lines.size()) * state.iterations());
}

void register_all()
{
    const auto add = [](const char *name, auto fn, auto... args) {
        return benchmark::RegisterBenchmark(name, [=](benchmark::State &state) { fn(state, args...); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    };
    add("framing/stream_text/datagrams", frame_alone, Framer::Stream, Chunks::Datagrams);
    add("framing/stream_text/tcp_reads_1460", frame_alone, Framer::Stream, Chunks::TcpReads);
    add("framing/tcp_text/tcp_reads_1460", frame_alone, Framer::Tcp, Chunks::TcpReads);
    add("framing/tcp_text/datagrams", frame_alone, Framer::Tcp, Chunks::Datagrams);
    add("window/frame_stream/datagrams", frame_into_window, Framer::Stream, Chunks::Datagrams);
    add("window/frame_tcp/tcp_reads_1460", frame_into_window, Framer::Tcp, Chunks::TcpReads);
    add("window/dispatch_sentence_only", dispatch_only);
    add("shown/frame_stream/sentence_datagrams", frame_into_shown_window, Framer::Stream, Chunks::Sentences);
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_receive: %s\n", what);
    std::exit(1);
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Paths on the command line are taken from where the benchmark was started,
// although it runs in a working directory of its own.
void absolute_output_path(int argc, char *argv[], std::string &storage)
{
    const std::string flag = "--benchmark_out=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.compare(0, flag.size(), flag) != 0 || arg.size() == flag.size())
            continue;
        storage = flag + QFile::encodeName(QDir::current().absoluteFilePath(QFile::decodeName(arg.c_str() + flag.size()))).toStdString();
        argv[i] = storage.data();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    std::string output_path;
    absolute_output_path(argc, argv, output_path);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Offscreen, with settings, runtime and working directories of its own,
    // the program's pictures and a config.txt that keeps every socket on
    // loopback.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!sandbox::enter() || !sandbox::copy_pictures(QStringLiteral(TELVISTA_RESOURCES))
        || !sandbox::write_loopback_config(QStringLiteral("data_input = none\n")))
        fail("no working directory with the pictures and a loopback config.txt");

    qInstallMessageHandler(quiet);
    int app_argc = 1;
    QApplication app(app_argc, argv);
    SilentInteraction interaction;
    window = make_main_window(QStringList(), &interaction).release();
    const TelvistaProbe seen(*window);
    if (seen.link().config().device_ip != QLatin1String("127.0.0.2")
        || seen.link().config().data_input != QLatin1String("none"))
        fail("config.txt was not taken; refusing to run on the built-in defaults");
    window->hide();  // as in the tray

    shown_window = make_main_window(QStringList(), &interaction).release();
    // Every panel ticked in the display options and expanded, as the user
    // would.
    const TelvistaProbe shown(*shown_window);
    for (int i = 0; i < PanelsController::kShownPanelCount; ++i) {
        shown.display_check(PanelsController::Panel(i))->setChecked(true);
        shown.panel_box(PanelsController::Panel(i))->setChecked(false);
        shown.panel_box(PanelsController::Panel(i))->setChecked(true);
    }
    shown_window->show();
    QCoreApplication::processEvents();

    register_all();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete shown_window;
    delete window;
    return 0;
}
