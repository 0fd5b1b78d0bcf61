// telvista-track: the drive recording of a receive log, without a window.
//
//   telvista-track LOG [--gpx FILE] [--kml FILE] [--csv FILE] [--summary] [--config FILE]
//
// "-" as FILE is standard output. The signal classes follow the thresholds
// of config.txt (--config, else ./config.txt when there is one, else the
// defaults).

#include "display/signal_levels.h"
#include "files/config_file.h"
#include "files/replace_file.h"
#include "track/log_track.h"
#include "track/track_export.h"
#include "track/track_summary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

const char kUsage[] =
    "Aufruf: telvista-track LOG [--gpx DATEI] [--kml DATEI] [--csv DATEI] [--summary] [--config DATEI]\n"
    "Liest eine Log-Datei von Telvista und schreibt die Fahrtaufzeichnung daraus.\n"
    "\"-\" als DATEI ist die Standardausgabe.\n";

int usage(const char *problem)
{
    if (problem)
        std::fprintf(stderr, "telvista-track: %s\n", problem);
    std::fputs(kUsage, problem ? stderr : stdout);
    return problem ? 2 : 0;
}

bool write_output(const QString &path, const QByteArray &content)
{
    if (path == QLatin1String("-")) {
        return std::fwrite(content.constData(), 1, std::size_t(content.size()), stdout) == std::size_t(content.size())
            && std::fflush(stdout) == 0;
    }
    return replace_file(path, content);
}

void read_thresholds(const QString &path, ConfigValues &config)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString section = find_config_section(file);
    if (!section.isEmpty())
        parse_config(section, config);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString log_path, gpx, kml, csv, config_path;
    bool summary = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return usage(nullptr);
        if (arg == QLatin1String("--summary")) {
            summary = true;
            continue;
        }
        QString *const target = arg == QLatin1String("--gpx")      ? &gpx
                                : arg == QLatin1String("--kml")    ? &kml
                                : arg == QLatin1String("--csv")    ? &csv
                                : arg == QLatin1String("--config") ? &config_path
                                                                   : nullptr;
        if (target) {
            if (i + 1 >= args.size())
                return usage("Option ohne Datei");
            *target = args[++i];
            continue;
        }
        if (arg.startsWith(QLatin1String("--")))
            return usage("unbekannte Option");
        if (!log_path.isEmpty())
            return usage("nur eine Log-Datei");
        log_path = arg;
    }
    if (log_path.isEmpty())
        return usage("keine Log-Datei angegeben");

    ConfigValues config;
    read_thresholds(config_path.isEmpty() ? QStringLiteral("config.txt") : config_path, config);
    const SignalThresholds thresholds = signal_thresholds(config);

    QFile log(log_path);
    if (!log.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "telvista-track: Log-Datei %s kann nicht gelesen werden\n", qPrintable(log_path));
        return 1;
    }
    LogTrack track;
    read_log_track(log, track);
    if (!track.problem().isEmpty())
        std::fprintf(stderr, "telvista-track: %s\n", qPrintable(track.problem()));

    const std::vector<TrackPoint> &points = track.recorder.points();
    int failures = 0;
    const std::pair<const QString &, QByteArray (*)(const std::vector<TrackPoint> &, const SignalThresholds &)>
        outputs[] = {{gpx, &track_gpx}, {kml, &track_kml}, {csv, &track_csv}};
    for (const auto &[path, make] : outputs) {
        if (path.isEmpty())
            continue;
        if (!write_output(path, make(points, thresholds))) {
            std::fprintf(stderr, "telvista-track: %s kann nicht geschrieben werden\n", qPrintable(path));
            ++failures;
        }
    }
    if (summary)
        write_output(QStringLiteral("-"), summary_text(summarize(points, config), points).toUtf8());
    return failures ? 1 : 0;
}
