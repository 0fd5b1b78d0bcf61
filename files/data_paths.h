#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The pictures (Icons/, data/) and the help page are built into the program,
// so it shows them from whatever folder it is started. A file of the same
// name in the working directory comes first: a set-up that replaces a
// picture keeps its own.

// `relative` (e.g. "data/Pfeilup_1.png") in the working directory when it is
// there, else the built-in copy (":/data/Pfeilup_1.png"), which need not
// exist either: reading it then fails as a missing file would.
QString find_data_file(const QString &relative);

// A path of find_data_file as a URL for a text browser: "qrc:" for a built-in
// file, an absolute file URL for one on disk.
QUrl data_file_url(const QString &path);

// Where config.txt is looked for, in this order, as absolute paths:
// - the working directory, where a technician keeps one set-up per folder
//   and where the program has always looked;
// - the user's configuration folder, $XDG_CONFIG_HOME/telvista (normally
//   ~/.config/telvista), for a program started from the desktop's menu;
// - the system's configuration folders, $XDG_CONFIG_DIRS/telvista (normally
//   /etc/xdg/telvista), for a set-up shared by every user of the machine.
// The example that comes with the program (share/doc/telvista/examples) is
// not among them: its addresses are placeholders, not a set-up.
QStringList config_file_places();

// The first of `places` where something of that name exists, or an empty
// string. Something that is no plain file still ends the search: it is
// reported as a wrong file rather than passed over for another set-up.
QString find_config_file(const QStringList &places = config_file_places());
