#include "files/window/config_reading.h"

#include "app/window/interaction.h"
#include "files/config_file.h"
#include "files/data_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

namespace {

// Only a regular file of sane size is read: opening a FIFO would wait for a
// writer, and a huge file would hold up the start.
bool is_plain_config_file(const QFileInfo &info)
{
    return info.isFile() && info.size() <= kMaxConfigFileBytes;
}

QString tr(const char *text) { return QObject::tr(text); }

void report_wrong_config(const QString &path, UserInteraction &interaction,
                         const std::function<void(const QString &)> &debug)
{
    interaction.notify(QMessageBox::Information, tr("Fehler"),
                       tr("Falsche Konfigurationsdatei\nEs wird die Standartkonfiguration verwendet")
                           + QStringLiteral("\n\n") + tr("Datei: %1").arg(path));
    debug(tr("Falsche Konfigurationsdatei\nStandartkonfiguration wird verwendet"));
}

} // namespace

ConfigSource read_config_file(ConfigValues &config, UserInteraction &interaction,
                              const std::function<void(const QString &)> &debug)
{
    const QStringList places = config_file_places();
    const QString path = find_config_file(places);
    QFile file(path);
    const QFileInfo info(file);
    if (!path.isEmpty() && !is_plain_config_file(info)) {
        report_wrong_config(path, interaction, debug);
        return {QString(), false};
    }
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString where = path.isEmpty() ? tr("Gesucht in:\n%1").arg(places.join(QLatin1Char('\n')))
                                             : tr("Datei: %1").arg(path);
        interaction.notify(QMessageBox::Information, tr("Fehler"),
                           tr("Die Konfigurationsdatei konnte nicht geöffnet werden\n"
                              "Es wird die Standartkonfiguration verwendet")
                               + QStringLiteral("\n\n") + where);
        debug(tr("Fehler bei der Konfigurationsdatei\nStandartkonfiguration wird verwendet"));
        return {QString(), false};
    }
    // The file may have been swapped for a larger one since it was looked at.
    const QString section = file.size() <= kMaxConfigFileBytes ? find_config_section(file) : QString();
    file.close();
    // A file without its section is still the one "Änderungen speichern"
    // writes to.
    if (!is_config_section(section)) {
        report_wrong_config(path, interaction, debug);
        return {path, false};
    }
    QStringList rejected;
    parse_config(section, config, &rejected);
    for (const QString &line : rejected)
        debug(line);
    return {path, true};
}
