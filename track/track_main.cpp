// telvista-track: the drive recording of a receive log, without a window.
//
//   telvista-track LOG [--gpx FILE] [--kml FILE] [--csv FILE] [--gpkg FILE]
//                      [--summary] [--config FILE] [--tz ZONE]
//
// One option per export format (kTrackFormats). "-" as FILE is standard
// output (for one of them only, and not for a GeoPackage). Without any output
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
#include <algorithm>
#include <array>
#include <utility>

namespace {

// Builds the help from kTrackFormats, so each format row adds its own "--suffix DATEI" to the
// synopsis and a line with its description. The option is padded to 20 characters so those
// descriptions line up with the fixed lines below.
QByteArray usage_text()
{
    QByteArray synopsis = "Aufruf: telvista-track LOG";
    for (const TrackFormat &format : kTrackFormats)
        synopsis += QByteArray(" [--") + format.suffix + " DATEI]";
    synopsis += " [--summary]\n                           [--config DATEI] [--tz ZONE]\n";
    QByteArray text = synopsis;
    text += "Liest eine Log-Datei von Telvista und schreibt die Fahrtaufzeichnung daraus.\n";
    for (const TrackFormat &format : kTrackFormats) {
        QByteArray option = QByteArray("  --") + format.suffix + " DATEI";
        text += option.leftJustified(20, ' ') + QByteArray(format.description) + "\n";
    }
    text += "  --summary           die Zusammenfassung (ohne andere Ausgabe: immer)\n"
            "  --config DATEI      die Schwellen der Signalstufen aus dieser config.txt\n"
            "  --tz ZONE           die Zeitzone, in der die Log-Datei geschrieben wurde\n"
            "                      (z. B. Europe/Berlin; ohne: die des Rechners)\n"
            "  --version           zeigt die Version\n"
            "  --help              zeigt diese Hilfe\n"
            "\"-\" als DATEI ist die Standardausgabe (für eine Ausgabe; nicht für GeoPackage).\n";
    return text;
}

// Without a problem the help goes to standard output with exit code 0, as for --help; with one,
// the problem and then the help go to standard error with code 2, apart from failure's 1 for files
// that cannot be read or written.
int usage(const QString &problem = QString())
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "telvista-track: %s\n", qPrintable(problem));
    std::fputs(usage_text().constData(), problem.isEmpty() ? stdout : stderr);
    return problem.isEmpty() ? 0 : 2;
}

int failure(const QString &text)
{
    std::fprintf(stderr, "telvista-track: %s\n", qPrintable(text));
    return 1;
}

// For "-" a short write and a failed flush both count as failure; any other path goes through
// replace_file.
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
    // A default ./config.txt that is missing or holds no section is no error and leaves the
    // defaults; only a file named by --config must open and hold a section, else problem is set
    // and false returned.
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
    QString log_path, config_path, zone_name;
    std::array<QString, kTrackFormats.size()> outputs;  // by the format's row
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
        // An option that takes a value points target at the string it fills; a format option
        // replaces it when its "--suffix" matches. The value must follow and not be empty, and ++i
        // consumes it so it is never taken for the log path.
        QString *target = arg == QLatin1String("--config") ? &config_path
                          : arg == QLatin1String("--tz")   ? &zone_name
                                                           : nullptr;
        for (std::size_t f = 0; f < kTrackFormats.size(); ++f) {
            if (arg == QLatin1String("--") + QLatin1String(kTrackFormats[f].suffix))
                target = &outputs[f];
        }
        if (target) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usage(QStringLiteral("%1 ohne %2").arg(arg, arg == QLatin1String("--tz")
                                                                        ? QStringLiteral("Zeitzone")
                                                                        : QStringLiteral("Datei")));
            *target = args[++i];
            continue;
        }
        // A lone "-" is no option and falls through to become the log path; any other leading dash
        // is an unknown option. A second plain argument is refused rather than replacing the
        // first.
        if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-"))
            return usage(QStringLiteral("unbekannte Option %1").arg(arg));
        if (!log_path.isEmpty())
            return usage(QStringLiteral("nur eine Log-Datei (%1 und %2)").arg(log_path, arg));
        log_path = arg;
    }
    if (log_path.isEmpty())
        return usage(QStringLiteral("keine Log-Datei angegeben"));
    // Asking for no export at all turns the summary on, so a bare run prints it.
    if (std::all_of(outputs.begin(), outputs.end(), [](const QString &path) { return path.isEmpty(); }))
        summary = true;
    // Two outputs on one standard output would be one file of neither format.
    QStringList to_stdout;
    // Only formats marked streams may go to "-". The summary counts as a standard output too, so
    // e.g. "--gpx - --summary" is refused.
    for (std::size_t f = 0; f < kTrackFormats.size(); ++f) {
        if (outputs[f] != QLatin1String("-"))
            continue;
        const QString option = QLatin1String("--") + QLatin1String(kTrackFormats[f].suffix);
        if (!kTrackFormats[f].streams)
            return usage(QStringLiteral("%1: %2 geht nicht auf die Standardausgabe")
                             .arg(option, QLatin1String(kTrackFormats[f].name)));
        to_stdout << option;
    }
    if (summary)
        to_stdout << QStringLiteral("--summary");
    if (to_stdout.size() > 1)
        return usage(QStringLiteral("nur eine Ausgabe auf die Standardausgabe (%1)").arg(to_stdout.join(u", ")));

    // A named zone must be known to Qt, else it is a usage error; the log's local time stamps are
    // read in this zone.
    QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone_name.isEmpty()) {
        zone = QTimeZone(zone_name.toUtf8());
        if (!zone.isValid())
            return usage(QStringLiteral("--tz: unbekannte Zeitzone %1").arg(zone_name));
    }

    ConfigValues config;
    QString problem;
    // Without --config, named is false, so a missing ./config.txt keeps the default thresholds.
    if (!read_thresholds(config_path.isEmpty() ? QStringLiteral("config.txt") : config_path, !config_path.isEmpty(),
                         config, problem))
        return failure(problem);
    const SignalThresholds thresholds = signal_thresholds(config);

    QFile log(log_path);
    if (!log.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("Log-Datei %1 kann nicht gelesen werden").arg(log_path));

    // Every output is written while the log is read, point by point.
    int failures = 0;
    // Failures are counted rather than ending the run, so one target that cannot be written does
    // not cost the others; any of them makes the exit code 1.
    const auto cannot_write = [&failures](const QString &path) {
        std::fprintf(stderr, "telvista-track: %s kann nicht geschrieben werden\n",
                     path == QLatin1String("-") ? "die Standardausgabe" : qPrintable(path));
        ++failures;
    };
    std::vector<std::pair<QString, std::unique_ptr<TrackWriter>>> writers;
    for (std::size_t f = 0; f < kTrackFormats.size(); ++f) {
        if (outputs[f].isEmpty())
            continue;
        // Writers are opened before the log is read, since points reach them one by one through
        // the sink. One that cannot be opened is reported and left out.
        std::unique_ptr<TrackWriter> writer = open_track_writer(kTrackFormats[f], outputs[f], thresholds);
        if (!writer) {
            cannot_write(outputs[f]);
            continue;
        }
        writers.emplace_back(outputs[f], std::move(writer));
    }
    TrackSummarizer summarizer(thresholds);
    LogTrack track;
    // The sink hands each point to the summarizer and every writer as it is made, so no point
    // needs to stay in memory and a long log is never held whole.
    track.recorder.keep_points(false);
    track.recorder.set_sink([&](const TrackPoint &point) {
        summarizer.add(point);
        for (auto &writer : writers)
            writer.second->add(point);
    });
    read_log_track(log, track, {}, zone);
    // No entries means nothing in the file was read as a line of the log, which is a failure. A
    // problem of the track otherwise is only printed, and the outputs are still finished.
    if (track.entries == 0)
        return failure(QStringLiteral("%1 enthält keine Zeile einer Log-Datei von Telvista").arg(log_path));
    if (!track.problem().isEmpty())
        std::fprintf(stderr, "telvista-track: %s\n", qPrintable(track.problem()));

    for (auto &[path, writer] : writers) {
        // A false from finish counts as a failure of that path, the same as one that could not be
        // opened.
        if (!writer->finish())
            cannot_write(path);
    }
    // The summary goes to standard output after every writer has finished.
    if (summary && !write_output(QStringLiteral("-"), summary_text(summarizer.result()).toUtf8()))
        cannot_write(QStringLiteral("-"));
    return failures ? 1 : 0;
}
