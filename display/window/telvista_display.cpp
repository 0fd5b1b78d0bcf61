#include "app/window/telvista.h"

#include "link/receive_log.h"
#include "link/window/demo_controller.h"
#include "track/window/track_controller.h"

#include "display/window/paint_pacer.h"
#include "display/window/pictures.h"
#include "display/window/show_watch.h"
#include "link/device_link.h"
#include "status/device_state.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QPushButton>
#include <QTimer>


using namespace texts;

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

void telvista::create_status_display()
{
    // Every label of the form may show text from the device, which is never
    // markup: rich text would let it load files or pictures (<img src=...>).
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    prepare_history_cells();
    new ShowWatch(ui->label_arr_up, [this] { draw_arrows(); });
    show_arrows(-1, -1);
    new PaintPacer(this);

    roaming_warning_timer = new QTimer(this);
    roaming_warning_timer->setSingleShot(true);
    roaming_switch_timer = new QTimer(this);
    roaming_switch_timer->setSingleShot(true);
}

void telvista::show_arrows(qint64 up, qint64 down)
{
    if (up >= -1)
        arrows[0] = arrow_picture(up);
    if (down >= -1)
        arrows[1] = arrow_picture(down);
    if (ui->label_arr_up->isVisible())
        draw_arrows();
}

// The pictures are read when the panel is first seen: most of the time it
// is not shown, and reading them would be the start's only use of PNG.
void telvista::draw_arrows()
{
    show_picture(ui->label_arr_up, pictures->up(arrows[0]));
    show_picture(ui->label_arr_down, pictures->down(arrows[1]));
}

// INTT: what went through since the previous report.
void telvista::show_traffic()
{
    show_value(ui->label_up_down, state->modem.traffic);
    show_arrows(state->modem.traffic_sent, state->modem.traffic_received);
}

// Back to the empty state when the input changes; the data file keeps its
// values. The next traffic report is a new baseline: totals of another
// channel or of a replayed log say nothing about the traffic since.
void telvista::reset_display()
{
    // Another channel, device or a demo pass is a drive of its own.
    const bool demo_mode = demo->demo_mode();
    track->begin_session(demo_mode ? TrackSession::Source::Demo : TrackSession::Source::Live,
                         demo_mode ? tr("Demo, %1").arg(kReceiveLogName) : TrackController::device_text(config));
    signal_bars.clear_all();
    update_tray_icon(0);
    receiver->reset_display();
    for (QLabel *label : {ui->label_mode, ui->label_state})
        label->setText(kNoData);
    for (QLabel *label : {ui->label_rx, ui->label_temp, ui->label_batt})
        show_value(label, kNoData);
    show_value(ui->label_up_down, kTrafficReset);
    show_arrows(-1, -1);
    ui->label_dr->setText(kNoData);
    for (QLabel *label : {ui->label_direction, ui->label_cali1, ui->label_cali2, ui->label_cali3, ui->label_sensor})
        show_value(label, kNoData);
    ui->label_sensor->setStyleSheet(QStringLiteral("QFrame {color: black; }"));
    clear_history();
    ui->label_net->setText(kNoData);
    ui->label_roaming->setText(kNoData);
    ui->label_roaming1->clear();
    ui->label_roaming2->clear();
    for (QLabel *label : {ui->label_mip_status, ui->label_mip_device, ui->label_ipsec_status, ui->label_wlan,
                          ui->label_wlan_status})
        label->setText(kNoData);
}
