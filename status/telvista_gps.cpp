#include "app/telvista.h"

#include "app/interaction.h"
#include "status/nmea.h"
#include "ui_telvista.h"

#include <QUrl>

namespace {

const QString kNoData = QStringLiteral("keine Daten");
const QString kStaticPosition = QStringLiteral("statische Position");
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

QString coordinate_entry(const QString &value, const QString &hemisphere)
{
    return value.isEmpty() ? QString() : value + QLatin1Char(',') + hemisphere;
}

} // namespace

// $GPGGA: 2 lat ddmm.mmmm, 3 N/S, 4 lon dddmm.mmmm, 5 E/W, 6 quality, 7 satellites
void telvista::update_gga_record(QStringList fields)
{
    set_df_value(DfLine::gps_satellites, QString::number(field(fields, 7).toInt()));
    set_df_value(DfLine::latitude, coordinate_entry(field(fields, 2), field(fields, 3)));
    set_df_value(DfLine::longitude, coordinate_entry(field(fields, 4), field(fields, 5)));
    set_df_value(DfLine::gps_or_dr, fix_source(field(fields, 6)));
}

// A static position stays on screen while the receiver has no fix.
void telvista::update_gga_position(const QStringList &fields)
{
    const bool static_shown = ui->label_sat->text() == kStaticPosition;
    QString satellites = field(fields, 7);
    if (satellites.isEmpty()) {
        if (static_shown)
            return;
        ui->label_sat->setText(kNoData);
    } else {
        // "08" shows as 8 and "00" as 0, but a lone "0" stays.
        if (satellites.size() > 1 && satellites.startsWith(QLatin1Char('0')))
            satellites.remove(0, 1);
        if (satellites == QLatin1String("0") && static_shown)
            return;
        ui->label_sat->setText(satellites);
    }

    const QString lat = field(fields, 2);
    if (lat.isEmpty()) {
        if (ui->label_sat->text() == kStaticPosition)
            return;
        ui->label_gps1->setText(kNoData);
        ui->label_gps2->setText(kNoData);
        latitude = 0.0;
        longitude = 0.0;
        return;
    }
    const QString north_south = field(fields, 3);
    const QString lon = field(fields, 4);
    const QString east_west = field(fields, 5);
    latitude = nmea_to_degrees(lat) * (north_south == QLatin1String("S") ? -1 : 1);
    longitude = nmea_to_degrees(lon) * (east_west == QLatin1String("W") ? -1 : 1);
    ui->label_gps1->setText(format_dms(lat) + north_south);
    ui->label_gps2->setText(format_dms(lon) + (east_west == QLatin1String("E") ? QStringLiteral("O") : east_west));
}

// $GPVTG: 1 track over ground, 7 speed in km/h
void telvista::update_vtg_record(QStringList fields)
{
    set_df_value(DfLine::gps_speed, field(fields, 7));
    set_df_value(DfLine::gps_direction, field(fields, 1));
}

// GGASTAT: 2 latitude, 3 longitude, both in decimal degrees
void telvista::update_static_position(const QString &lat, const QString &lon)
{
    ui->label_sat->setText(kStaticPosition);
    latitude = lat.toDouble();
    longitude = lon.toDouble();
    ui->label_gps1->setText(lat + QStringLiteral(" N"));
    ui->label_gps2->setText(lon + QStringLiteral(" O"));
}

void telvista::show_gps_pos()
{
    if (latitude == 0.0 && longitude == 0.0) {
        interaction->message(QMessageBox::Information, tr("Fehler"), tr("Aktuelle Position ist nicht verfügbar"),
                             this);
        return;
    }
    interaction->open_url(QUrl(kMapAddress + QStringLiteral("?q=") + QString::number(latitude, 'g', 6)
                               + QLatin1Char('+') + QString::number(longitude, 'g', 6)));
}
