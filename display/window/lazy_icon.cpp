/*
 * Builds a QIcon whose engine puts off calling the reader until the icon is first painted, asked
 * for a pixmap or asked about sizes. Each of those calls goes through icon(), which runs the
 * reader once, keeps what it returns and forwards to it.
 */
#include "lazy_icon.h"

#include <QIconEngine>
#include <QPainter>

#include <utility>

namespace {

class LazyIconEngine : public QIconEngine
{
public:
    explicit LazyIconEngine(std::function<QIcon()> read) : read_(std::move(read)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // The copy carries read_ as it stands, so a clone made before the first read runs its own copy
    // of the reader.
    QIconEngine *clone() const override { return new LazyIconEngine(*this); }
    QString key() const override { return QStringLiteral("LazyIconEngine"); }

private:
    // The first call runs read_ and then clears it, so the reader runs at most once per engine.
    // Later calls return the stored icon, even a null one.
    const QIcon &icon()
    {
        if (read_) {
            icon_ = read_();
            read_ = nullptr;
        }
        return icon_;
    }

    std::function<QIcon()> read_;
    QIcon icon_;
};

} // namespace

QIcon lazy_icon(std::function<QIcon()> read)
{
    return QIcon(new LazyIconEngine(std::move(read)));
}
