/*
 * Adds a "show position" button under the GPS panel's existing rows. On a click it reads the
 * decoder's current GPS state and opens the URL that map_url builds from the latitude and
 * longitude through the window's interaction, or shows an information box when the position is
 * exactly 0.0, 0.0.
 */
#include "status/window/gps_controller.h"

#include "app/window/interaction.h"
#include "status/device_decoder.h"
#include "status/map_url.h"
#include "ui_telvista.h"

#include <QPushButton>
#include <QUrl>

GpsController::GpsController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("gps"));
    Ui::Form &ui = parts_.ui;
    auto *position = new QPushButton(tr("Position anzeigen"), ui.widget_gps);
    position->setObjectName(QStringLiteral("gps_position"));
    // Using rowCount() as the row puts the button below every row the form already has, and a
    // column span of -1 stretches it to the last column.
    ui.gridLayout_gps->addWidget(position, ui.gridLayout_gps->rowCount(), 0, 1, -1);
    connect(position, &QPushButton::clicked, this, &GpsController::show_gps_pos);
}

void GpsController::show_gps_pos()
{
    const GpsState &gps = parts_.decoder.state().gps;
    if (gps.latitude == 0.0 && gps.longitude == 0.0) {
        parts_.interaction.message(QMessageBox::Information, tr("Fehler"), tr("Aktuelle Position ist nicht verfügbar"),
                                   &parts_.window);
        return;
    }
    parts_.interaction.open_url(map_url(gps.latitude, gps.longitude));
}
