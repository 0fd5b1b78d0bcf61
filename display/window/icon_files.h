#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

#include <QPixmap>

class QByteArray;
class QString;

// The pictures of an icon file whose entries are uncompressed 32-bit
// bitmaps, as the program's own icon is; each with its alpha channel.
// Empty when the data is anything else: compressed (PNG) entries, other
// depths, or a damaged file.
QList<QImage> ico_bitmaps(const QByteArray &data);

// The icon in the file at `path`. Plain bitmap entries are read here;
// anything else goes through Qt's image plug-ins. Reading them here spares
// the start-up the search for those plug-ins and the loading of one.
QIcon window_icon(const QString &path);

// A picture the program ships as PNG, read as such. Left to guess the
// format, Qt first loads every image plug-in to ask it; a file that is not
// PNG after all still goes that way.
QPixmap png_picture(const QString &path);
