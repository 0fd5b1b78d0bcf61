/*
 * Decodes icon files made only of uncompressed 32-bit bitmaps into ARGB32 images and reads shipped
 * pictures as PNG. ico_bitmaps bounds-checks each directory entry against the data and hands it to
 * bitmap_entry; one entry it cannot decode empties the whole list, and window_icon then leaves the
 * file to QIcon. All fields are little-endian.
 */
#include "icon_files.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QString>


namespace {

constexpr int kDirectoryHeader = 6;
constexpr int kDirectoryEntry = 16;
constexpr int kBitmapHeader = 40;
constexpr int kMaxSide = 256;

quint16 u16(const uchar *p) { return quint16(p[0] | p[1] << 8); }
// Least significant byte first: 28 00 00 00 reads as 40.
quint32 u32(const uchar *p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
qint32 s32(const uchar *p) { return qint32(u32(p)); }

// One entry: a bitmap header, the pixels bottom row first (blue, green,
// red, alpha), then a 1-bit transparency mask, each mask row padded to
// 4 bytes. The mask counts only where the alpha channel is empty throughout.
QImage bitmap_entry(const uchar *entry, qsizetype size)
{
    if (size < kBitmapHeader || u32(entry) != kBitmapHeader)
        return {};
    const qint32 width = s32(entry + 4);
    // A stored height of 64 is a 32-row picture; an odd one fails the doubling check below.
    const qint32 height = s32(entry + 8) / 2;  // the height counts the mask too
    // Planes must be 1, bits per pixel 32 and compression none.
    if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide || s32(entry + 8) != 2 * height
        || u16(entry + 12) != 1 || u16(entry + 14) != 32 || u32(entry + 16) != 0)
        return {};
    const qsizetype pixel_bytes = qsizetype(width) * height * 4;
    // Mask rows round up to whole 4-byte words: width 48 needs 6 bytes, padded to 8.
    const qsizetype mask_row = ((width + 31) / 32) * 4;
    // A 32 by 32 entry needs 40 + 4096 + 128 = 4264 bytes.
    if (size < kBitmapHeader + pixel_bytes + mask_row * height)
        return {};
    const uchar *pixels = entry + kBitmapHeader;
    const uchar *mask = pixels + pixel_bytes;

    QImage image(width, height, QImage::Format_ARGB32);
    bool any_alpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom first, so output row y reads stored row height-1-y; each pixel is
        // blue, green, red, alpha.
        const uchar *row = pixels + qsizetype(height - 1 - y) * width * 4;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar *p = row + x * 4;
            out[x] = qRgba(p[2], p[1], p[0], p[3]);
            any_alpha = any_alpha || p[3] != 0;
        }
    }
    if (!any_alpha) {
        for (int y = 0; y < height; ++y) {
            const uchar *bits = mask + qsizetype(height - 1 - y) * mask_row;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // Bits go most significant first: x = 10 is bit 0x20 of byte 1; a clear bit makes
                // the pixel opaque.
                const bool transparent = bits[x / 8] & (0x80 >> (x % 8));
                out[x] = transparent ? qRgba(0, 0, 0, 0) : (out[x] | 0xff000000u);
            }
        }
    }
    return image;
}

} // namespace

QList<QImage> ico_bitmaps(const QByteArray &data)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype size = data.size();
    if (size < kDirectoryHeader || u16(bytes) != 0 || u16(bytes + 2) != 1)
        return {};
    const int count = u16(bytes + 4);
    if (count == 0 || size < kDirectoryHeader + qsizetype(count) * kDirectoryEntry)
        return {};
    QList<QImage> images;
    for (int i = 0; i < count; ++i) {
        const uchar *entry = bytes + kDirectoryHeader + i * kDirectoryEntry;
        const quint32 length = u32(entry + 8);
        const quint32 offset = u32(entry + 12);
        // Offset is checked first so that size - offset cannot wrap.
        if (offset > quint64(size) || length > quint64(size) - offset)
            return {};
        const QImage image = bitmap_entry(bytes + offset, length);
        if (image.isNull())
            return {};
        images.append(image);
    }
    return images;
}

QIcon window_icon(const QString &path)
{
    QFile file(path);
    const QList<QImage> images = file.open(QIODevice::ReadOnly) ? ico_bitmaps(file.readAll()) : QList<QImage>{};
    if (images.isEmpty())
        return QIcon(path);
    QIcon icon;
    for (const QImage &image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QPixmap png_picture(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    // A file that is not PNG goes to QPixmap, which detects the format itself.
    return image.isNull() ? QPixmap(path) : QPixmap::fromImage(image);
}
