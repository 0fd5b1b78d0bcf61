#include "app/telvista.h"

#include "display/signal_levels.h"
#include "ui_telvista.h"

#include <QPushButton>
#include <QTimer>

#include <limits>

namespace {

const QString kNoData = QStringLiteral("keine Daten");

// Index of a data-rate arrow picture: Pfeil*_2 no data, _1 idle, _3 traffic.
int arrow_picture(qint64 value)
{
    if (value == -1)
        return 1;
    return value == 0 ? 0 : 2;
}

// now - before; the device's totals are any 64-bit numbers, so the result
// is held at the largest one instead of overflowing.
qint64 difference(qint64 now, qint64 before)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(now, before, &result))
        return before < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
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
    show_arrows(-1, -1);

    roaming_warning_timer = new QTimer(this);
    roaming_warning_timer->setSingleShot(true);
    connect(this, &telvista::roaming_started, roaming_warning_timer, qOverload<int>(&QTimer::start));
    roaming_switch_timer = new QTimer(this);
    roaming_switch_timer->setSingleShot(true);

    auto *position = new QPushButton(tr("Position anzeigen"), ui->widget_gps);
    ui->gridLayout_gps->addWidget(position, ui->gridLayout_gps->rowCount(), 0, 1, -1);
    connect(position, &QPushButton::clicked, this, &telvista::show_gps_pos);
}

void telvista::show_arrows(qint64 up, qint64 down)
{
    if (up >= -1)
        show_picture(ui->label_arr_up, pictures.up[arrow_picture(up)]);
    if (down >= -1)
        show_picture(ui->label_arr_down, pictures.down[arrow_picture(down)]);
}

// INTT: the device's byte totals; the panel shows what went through since
// the previous report.
void telvista::update_data_transfer(const QString &sent, const QString &received)
{
    const auto no_data = [this](const QString &text) {
        ui->label_up_down->setText(text);
        show_arrows(-1, -1);
        set_df_value(DfLine::data_upload, QString());
        set_df_value(DfLine::data_download, QString());
    };
    const QString network = ui->label_net->text();
    if (sent.isEmpty() && received.isEmpty()) {
        bytes_sent_total = 0;
        bytes_received_total = 0;
        no_data(QStringLiteral("-/- Bytes"));
        return;
    }
    // A malformed report keeps the totals, so the next good one is counted
    // from the last good one and not from zero.
    bool sent_ok = false;
    bool received_ok = false;
    const qint64 new_sent = sent.toLongLong(&sent_ok);
    const qint64 new_received = received.toLongLong(&received_ok);
    if (!sent_ok || !received_ok)
        return no_data(QStringLiteral("-/- Bytes"));
    qint64 previous_sent = bytes_sent_total;
    qint64 previous_received = bytes_received_total;
    bytes_sent_total = new_sent;
    bytes_received_total = new_received;

    // Without a network and with roaming off nothing can have gone through.
    if (ui->label_roaming->text() == QLatin1String("aus")
        && (network.contains(QLatin1String("keine Verbindung")) || network.contains(kNoData))) {
        previous_sent = bytes_sent_total;
        previous_received = bytes_received_total;
    }
    qint64 d_sent = 0;
    qint64 d_received = 0;
    if (previous_sent != 0) {
        d_sent = difference(bytes_sent_total, previous_sent);
        d_received = difference(bytes_received_total, previous_received);
    } else if (previous_received != 0) {
        d_sent = bytes_sent_total;
        d_received = difference(bytes_received_total, previous_received);
    }
    d_sent = qMax<qint64>(d_sent, 0);
    d_received = qMax<qint64>(d_received, 0);
    ui->label_up_down->setText(QStringLiteral("%1 / %2 Bytes").arg(d_sent).arg(d_received));
    show_arrows(d_sent, d_received);
    set_df_value(DfLine::data_upload, sent);
    set_df_value(DfLine::data_download, received);
}

// Back to the empty state when the input changes; the data file keeps its
// values. The next traffic report is a new baseline: totals of another
// channel or of a replayed log say nothing about the traffic since.
void telvista::reset_display()
{
    for (QFrame *bar : {ui->bar_1, ui->bar_2, ui->bar_3, ui->bar_4, ui->bar_5, ui->bar_6})
        paint_frame(bar, kClear);
    update_tray_icon(0);
    for (QLabel *label : {ui->label_mode, ui->label_rx, ui->label_state, ui->label_temp, ui->label_batt})
        label->setText(kNoData);
    ui->label_up_down->setText(QStringLiteral("- / - Bytes"));
    show_arrows(-1, -1);
    bytes_sent_total = 0;
    bytes_received_total = 0;
    for (QLabel *label : {ui->label_gps1, ui->label_gps2, ui->label_sat})
        label->setText(kNoData);
    latitude = 0.0;
    longitude = 0.0;
    for (QLabel *label : {ui->label_dr, ui->label_direction, ui->label_cali1, ui->label_cali2, ui->label_cali3,
                          ui->label_sensor})
        label->setText(kNoData);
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
