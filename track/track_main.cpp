// telvista-track: the drive recording of a receive log, without a window.
//
//   telvista-track LOG [--gpx FILE] [--kml FILE] [--csv FILE] [--summary]
//                      [--config FILE] [--tz ZONE]
//
// "-" as FILE is standard output (for one of them only). Without any output
// asked for, the summary is printed. The signal classes follow the
// thresholds of config.txt (--config, else ./config.txt when there is one,
// else the defaults). The log's time stamps are read in ZONE (the zone it
// was written in; the machine's own unless told).

#include "display/signal_levels.h"
#include "files/config_file.h"
#include "files/replace_file.h"
#include "track/log_track.h"
#include "track/track_export.h"
#include "track/track_summary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimeZone>

#include <cstdio>
#include <utility>

namespace {

const char kUsage[] =
    "Aufruf: telvista-track LOG [--gpx DATEI] [--kml DATEI] [--csv DATEI] [--summary]\n"
    "                           [--config DATEI] [--tz ZONE]\n"
    "Liest eine Log-Datei von Telvista und schreibt die Fahrtaufzeichnung daraus.\n"
    "\"-\" als DATEI ist die Standardausgabe (für eine Ausgabe). Ohne Ausgabe wird\n"
    "die Zusammenfassung ausgegeben. --tz nennt die Zeitzone, in der die Log-Datei\n"
    "geschrieben wurde (z. B. Europe/Berlin; ohne: die des Rechners).\n"
    "  --version   zeigt die Version\n"
    "  --help      zeigt diese Hilfe\n";

int usage(const QString &problem = QString())
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "telvista-track: %s\n", qPrintable(problem));
    std::fputs(kUsage, problem.isEmpty() ? stdout : stderr);
    return problem.isEmpty() ? 0 : 2;
}

int failure(const QString &text)
{
    std::fprintf(stderr, "telvista-track: %s\n", qPrintable(text));
    return 1;
}

bool write_output(const QString &path, const QByteArray &content)
{
    if (path == QLatin1String("-")) {
        return std::fwrite(content.constData(), 1, std::size_t(content.size()), stdout) == std::size_t(content.size())
            && std::fflush(stdout) == 0;
    }
    return replace_file(path, content);
}

// The thresholds of the file named by --config, which must be there and
// hold a section; of ./config.txt only when there is one.
bool read_thresholds(const QString &path, bool named, ConfigValues &config, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (named)
            problem = QStringLiteral("--config: %1 kann nicht gelesen werden").arg(path);
        return !named;
    }
    const QString section = find_config_section(file);
    if (section.isEmpty()) {
        if (named)
            problem = QStringLiteral("--config: %1 enthält keinen Abschnitt %2").arg(path, kConfigHeader);
        return !named;
    }
    parse_config(section, config);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString log_path, gpx, kml, csv, config_path, zone_name;
    bool summary = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return usage();
        if (arg == QLatin1String("--version")) {
            std::printf("telvista-track %s\n", TELVISTA_VERSION);
            return 0;
        }
        if (arg == QLatin1String("--summary")) {
            summary = true;
            continue;
        }
        QString *const target = arg == QLatin1String("--gpx")      ? &gpx
                                : arg == QLatin1String("--kml")    ? &kml
                                : arg == QLatin1String("--csv")    ? &csv
                                : arg == QLatin1String("--config") ? &config_path
                                : arg == QLatin1String("--tz")     ? &zone_name
                                                                   : nullptr;
        if (target) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usage(QStringLiteral("%1 ohne %2").arg(arg, arg == QLatin1String("--tz")
                                                                        ? QStringLiteral("Zeitzone")
                                                                        : QStringLiteral("Datei")));
            *target = args[++i];
            continue;
        }
        if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-"))
            return usage(QStringLiteral("unbekannte Option %1").arg(arg));
        if (!log_path.isEmpty())
            return usage(QStringLiteral("nur eine Log-Datei (%1 und %2)").arg(log_path, arg));
        log_path = arg;
    }
    if (log_path.isEmpty())
        return usage(QStringLiteral("keine Log-Datei angegeben"));
    if (gpx.isEmpty() && kml.isEmpty() && csv.isEmpty())
        summary = true;
    // Two outputs on one standard output would be one file of neither format.
    QStringList to_stdout;
    for (const auto &[option, path] : {std::pair{"--gpx", &gpx}, std::pair{"--kml", &kml}, std::pair{"--csv", &csv}}) {
        if (*path == QLatin1String("-"))
            to_stdout << QLatin1String(option);
    }
    if (summary)
        to_stdout << QStringLiteral("--summary");
    if (to_stdout.size() > 1)
        return usage(QStringLiteral("nur eine Ausgabe auf die Standardausgabe (%1)").arg(to_stdout.join(u", ")));

    QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone_name.isEmpty()) {
        zone = QTimeZone(zone_name.toUtf8());
        if (!zone.isValid())
            return usage(QStringLiteral("--tz: unbekannte Zeitzone %1").arg(zone_name));
    }

    ConfigValues config;
    QString problem;
    if (!read_thresholds(config_path.isEmpty() ? QStringLiteral("config.txt") : config_path, !config_path.isEmpty(),
                         config, problem))
        return failure(problem);
    const SignalThresholds thresholds = signal_thresholds(config);

    QFile log(log_path);
    if (!log.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("Log-Datei %1 kann nicht gelesen werden").arg(log_path));
    LogTrack track;
    read_log_track(log, track, {}, zone);
    if (track.entries == 0)
        return failure(QStringLiteral("%1 enthält keine Zeile einer Log-Datei von Telvista").arg(log_path));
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
            std::fprintf(stderr, "telvista-track: %s kann nicht geschrieben werden\n",
                         path == QLatin1String("-") ? "die Standardausgabe" : qPrintable(path));
            ++failures;
        }
    }
    if (summary && !write_output(QStringLiteral("-"), summary_text(summarize(points, config), points).toUtf8())) {
        std::fprintf(stderr, "telvista-track: die Standardausgabe kann nicht geschrieben werden\n");
        ++failures;
    }
    return failures ? 1 : 0;
}
