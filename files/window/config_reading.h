#pragma once

#include <QString>

#include <functional>

class UserInteraction;
struct ConfigValues;

// Where the configuration in force came from: the config.txt read, where
// "Änderungen speichern" writes, or none when the defaults apply.
struct ConfigSource
{
    QString path;
    bool ok = true;  // false: missing or wrong, the defaults apply
};

// The first config.txt of config_file_places() read into `config`. The boxes
// name the places looked in or the file read, so that a program started
// from the desktop tells where its set-up belongs. They are shown without
// waiting: the channel opens right after this, and nothing may be lost while
// nobody is at the desk to click OK.
ConfigSource read_config_file(ConfigValues &config, UserInteraction &interaction,
                              const std::function<void(const QString &)> &debug);
