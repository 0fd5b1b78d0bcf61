#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "files/config_file.h"
#include "files/data_paths.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Only a regular file of sane size is read: opening a FIFO would wait for a
// writer, and a huge file would hold up the start.
bool is_plain_config_file(const QFileInfo &info)
{
    return info.isFile() && info.size() <= kMaxConfigFileBytes;
}

} // namespace

// The first config.txt of config_file_places(). The boxes name the places
// looked in or the file read, so that a program started from the desktop
// tells where its set-up belongs. They are shown without waiting: the
// channel opens right after this, and nothing may be lost while nobody is at
// the desk to click OK.
void telvista::open_config_file()
{
    const QStringList places = config_file_places();
    const QString path = find_config_file(places);
    QFile file(path);
    const QFileInfo info(file);
    if (!path.isEmpty() && !is_plain_config_file(info)) {
        report_wrong_config(path);
        return;
    }
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString where = path.isEmpty() ? tr("Gesucht in:\n%1").arg(places.join(QLatin1Char('\n')))
                                             : tr("Datei: %1").arg(path);
        interaction->notify(QMessageBox::Information, tr("Fehler"),
                            tr("Die Konfigurationsdatei konnte nicht geöffnet werden\n"
                               "Es wird die Standartkonfiguration verwendet")
                                + QStringLiteral("\n\n") + where);
        debug_append(tr("Fehler bei der Konfigurationsdatei\nStandartkonfiguration wird verwendet"));
        config_ok = false;
        return;
    }
    config_path = path;
    read_config(file);
}

void telvista::read_config(QFile &file)
{
    // The file may have been swapped for a larger one since it was looked at.
    const QString section = file.size() <= kMaxConfigFileBytes ? find_config_section(file) : QString();
    file.close();
    if (!is_config_section(section)) {
        report_wrong_config(file.fileName());
        return;
    }
    QStringList rejected;
    parse_config(section, config, &rejected);
    for (const QString &line : rejected)
        debug_append(line);
}

void telvista::report_wrong_config(const QString &path)
{
    interaction->notify(QMessageBox::Information, tr("Fehler"),
                        tr("Falsche Konfigurationsdatei\nEs wird die Standartkonfiguration verwendet")
                            + QStringLiteral("\n\n") + tr("Datei: %1").arg(path));
    debug_append(tr("Falsche Konfigurationsdatei\nStandartkonfiguration wird verwendet"));
    config_ok = false;
}
