/*
 * Reads config.txt from the working directory into config: open_config_file opens it as text, and
 * read_config takes out its section and parses it. A file that cannot be opened, or one without a
 * valid section, is reported in a box and a debug line, config_ok is set false and config is left
 * untouched.
 */
#include "app/telvista.h"

#include "app/interaction.h"
#include "files/config_file.h"

#include <QFile>

void telvista::open_config_file()
{
    QFile file(QStringLiteral("config.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        interaction->message(QMessageBox::Information, tr("Fehler"),
                             tr("Die Konfigurationsdatei konnte nicht geöffnet werden\n"
                                "Es wird die Standartkonfiguration verwendet"));
        debug_append(tr("Fehler bei der Konfigurationsdatei\nStandartkonfiguration wird verwendet"));
        config_ok = false;
        return;
    }
    read_config(file);
}

void telvista::read_config(QFile &file)
{
    const QString section = find_config_section(file);
    // Closed before the check, so neither path keeps it open.
    file.close();
    if (!is_config_section(section)) {
        interaction->message(QMessageBox::Information, tr("Fehler"),
                             tr("Falsche Konfigurationsdatei\nEs wird die Standartkonfiguration verwendet"));
        debug_append(tr("Falsche Konfigurationsdatei\nStandartkonfiguration wird verwendet"));
        config_ok = false;
        return;
    }
    parse_config(section, config);
}
