// vantabox-sim: plays the Vantabox for Telvista on the local machine.

#include "console.h"
#include "links.h"
#include "sim_options.h"
#include "simulator.h"

#include <QCoreApplication>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitChannel = 1;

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

    const std::unique_ptr<sim::DeviceLink> link = sim::make_link(parsed.options);
    sim::Simulator simulator(parsed.options, *link);
    QString error;
    if (!simulator.start(error)) {
        sim::print_note(error);
        return kExitChannel;
    }
    return QCoreApplication::exec();
}
