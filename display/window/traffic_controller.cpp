#include "display/window/traffic_controller.h"

#include "display/window/pictures.h"
#include "display/window/show_watch.h"
#include "status/device_decoder.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

namespace {

// Index of a data-rate arrow picture: Pfeil*_2 no data, _1 idle, _3 traffic.
int arrow_picture(qint64 value)
{
    if (value == -1)
        return 1;
    return value == 0 ? 0 : 2;
}

void show_picture(QLabel *label, const QPixmap &picture)
{
    if (label->pixmap().cacheKey() != picture.cacheKey())
        label->setPixmap(picture);
}

} // namespace

TrafficController::TrafficController(const WindowParts &parts, QObject *parent)
    : QObject(parent), parts_(parts), pictures_(std::make_unique<DisplayPictures>(parts.debug))
{
    setObjectName(QStringLiteral("traffic"));
    new ShowWatch(parts_.ui.label_arr_up, [this] { draw_arrows(); });
    show_arrows(-1, -1);
    // INTT: what went through since the previous report.
    parts_.receiver.watch(Change::Traffic, [this](const Decoded &) {
        const ModemState &modem = parts_.decoder.state().modem;
        show_arrows(modem.traffic_sent, modem.traffic_received);
    });
    connect(&parts_.receiver, &Receiver::display_reset, this, [this] { show_arrows(-1, -1); });
}

TrafficController::~TrafficController() = default;

void TrafficController::show_arrows(qint64 up, qint64 down)
{
    if (up >= -1)
        arrows_[0] = arrow_picture(up);
    if (down >= -1)
        arrows_[1] = arrow_picture(down);
    if (parts_.ui.label_arr_up->isVisible())
        draw_arrows();
}

// The pictures are read when the panel is first seen: most of the time it
// is not shown, and reading them would be the start's only use of PNG.
void TrafficController::draw_arrows()
{
    show_picture(parts_.ui.label_arr_up, pictures_->up(arrows_[0]));
    show_picture(parts_.ui.label_arr_down, pictures_->down(arrows_[1]));
}
