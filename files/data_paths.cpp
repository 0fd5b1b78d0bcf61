#include "files/data_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// The built-in files lie in a static library, whose registration code the
// linker would leave out unless something calls it; this does, once.
static void register_built_in_files()
{
    Q_INIT_RESOURCE(telvista);
}

QString find_data_file(const QString &relative)
{
    static const bool registered = (register_built_in_files(), true);
    (void)registered;
    if (QFileInfo::exists(relative))
        return relative;
    return QStringLiteral(":/") + relative;
}

QUrl data_file_url(const QString &path)
{
    if (path.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
}

QStringList config_file_places()
{
    const QString name = QStringLiteral("config.txt");
    QStringList places{QDir::current().absoluteFilePath(name)};
    // The user's folder first, then the system's.
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        places.append(QDir(folder).absoluteFilePath(QStringLiteral("telvista/") + name));
    places.removeDuplicates();
    return places;
}

QString find_config_file(const QStringList &places)
{
    for (const QString &place : places) {
        if (QFileInfo::exists(place))
            return place;
    }
    return QString();
}
