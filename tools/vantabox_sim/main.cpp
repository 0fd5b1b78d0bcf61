// vantabox-sim: plays the Vantabox for Telvista on the local machine.

#include "console.h"
#include "device_model.h"
#include "links.h"
#include "sim_options.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitChannel = 1;

// The status cycles as the device would send them, without any connection:
// the same sentences a stream comparison feeds to another decoder.
int dump_cycles(const SimOptions &options)
{
    sim::DeviceModel model(options.seed, QDateTime::currentDateTimeUtc().time());
    for (qint64 cycle = 0; cycle < options.dump_cycles; ++cycle) {
        for (const QByteArray &sentence : model.next_cycle())
            std::fwrite(sentence.constData(), 1, size_t(sentence.size()), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : kExitChannel;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantabox-sim"));

    const ParsedOptions parsed = parse_options(QCoreApplication::arguments());
    if (parsed.outcome == ParsedOptions::Outcome::Help) {
        sim::print_line(parsed.text);
        return 0;
    }
    if (parsed.outcome == ParsedOptions::Outcome::Error) {
        sim::print_note(parsed.text);
        return kExitUsage;
    }

    if (parsed.options.dump_cycles > 0)
        return dump_cycles(parsed.options);

    const std::unique_ptr<sim::SimLink> link = sim::make_link(parsed.options);
    sim::Simulator simulator(parsed.options, *link);
    QString error;
    if (!simulator.start(error)) {
        sim::print_note(error);
        return kExitChannel;
    }
    return QCoreApplication::exec();
}
