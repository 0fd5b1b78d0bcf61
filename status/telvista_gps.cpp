#include "app/telvista.h"

#include "files/data_file.h"

#include "app/interaction.h"
#include "status/device_state.h"
#include "status/nmea.h"
#include "ui_telvista.h"

#include <QUrl>

using namespace texts;

namespace {

// A web map that takes "?q=latitude+longitude".
const QString kMapAddress = QStringLiteral("https://maps.google.com/");

// Short sentences are read as if their missing fields were empty.
QString field(const QStringList &fields, int index)
{
    return fields.value(index);
}

QString fix_source(const QString &quality)
{
    if (quality == QLatin1String("0"))
        return QStringLiteral("invalid");
    if (quality == QLatin1String("1"))
        return QStringLiteral("gps");
    if (quality == QLatin1String("2"))
        return QStringLiteral("differential gps");
    if (quality == QLatin1String("6"))
        return QStringLiteral("dead reckoning");
    return QString();
}

} // namespace

// $GPGGA: 2 lat ddmm.mmmm, 3 N/S, 4 lon dddmm.mmmm, 5 E/W, 6 quality, 7 satellites
void telvista::update_gga_record(const QStringList &fields)
{
    set_df_value(DfLine::gps_satellites, QString::number(field(fields, 7).toInt()));
    // A coordinate with its hemisphere, "4807.038,N"; nothing without one.
    for (const auto &[line, at] : {std::pair{DfLine::latitude, 2}, std::pair{DfLine::longitude, 4}}) {
        const QString value = field(fields, at);
        if (value.isEmpty())
            set_df_value(line, QString());
        else
            set_df_value(line, {value, u",", field(fields, at + 1)});
    }
    set_df_value(DfLine::gps_or_dr, fix_source(field(fields, 6)));
}

// A static position stays on screen while the receiver has no fix.
void telvista::update_gga_position(const QStringList &fields)
{
    const GgaUpdate shown = take_gga(state->gps, fields);
    if (shown.satellites_changed)
        show_value(ui->label_sat, shown.satellites);
    if (shown.position == GgaUpdate::Position::None) {
        show_value(ui->label_gps1, kNoData);
        show_value(ui->label_gps2, kNoData);
    } else if (shown.position == GgaUpdate::Position::Fix) {
        show_value(ui->label_gps1, shown.latitude_text);
        show_value(ui->label_gps2, shown.longitude_text);
    }
}

// $GPVTG: 1 track over ground, 7 speed in km/h
void telvista::update_vtg_record(const QStringList &fields)
{
    set_df_value(DfLine::gps_speed, field(fields, 7));
    set_df_value(DfLine::gps_direction, field(fields, 1));
}

// GGASTAT: 2 latitude, 3 longitude, both in decimal degrees
void telvista::update_static_position(const QString &lat, const QString &lon)
{
    take_static_position(state->gps, lat, lon);
    show_value(ui->label_sat, kStaticPosition);
    show_value(ui->label_gps1, lat + QStringLiteral(" N"));
    show_value(ui->label_gps2, lon + QStringLiteral(" O"));
}

void telvista::show_gps_pos()
{
    if (state->gps.latitude == 0.0 && state->gps.longitude == 0.0) {
        interaction->message(QMessageBox::Information, tr("Fehler"), tr("Aktuelle Position ist nicht verfügbar"),
                             this);
        return;
    }
    interaction->open_url(QUrl(kMapAddress + QStringLiteral("?q=") + QString::number(state->gps.latitude, 'g', 6)
                               + QLatin1Char('+') + QString::number(state->gps.longitude, 'g', 6)));
}
