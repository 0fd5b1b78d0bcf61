/*
 * Copies the stored GPS state's preformatted satellite and coordinate texts onto the window's
 * labels. On request it opens a map URL at the stored coordinates through the interaction, or
 * shows an information box when both are exactly 0.0, which counts as no position.
 */
#include "app/window/telvista.h"

#include "status/map_url.h"

#include "app/window/interaction.h"
#include "status/device_state.h"
#include "ui_telvista.h"

#include <QUrl>

using namespace texts;

namespace {

// A web map that takes "?q=latitude+longitude".

} // namespace

// The satellites and the position, or the stored position.
void telvista::show_position()
{
    const GpsState &gps = state->gps;
    show_value(ui->label_sat, gps.satellites_shown);
    show_value(ui->label_gps1, gps.latitude_shown);
    show_value(ui->label_gps2, gps.longitude_shown);
}

void telvista::show_gps_pos()
{
    if (state->gps.latitude == 0.0 && state->gps.longitude == 0.0) {
        interaction->message(QMessageBox::Information, tr("Fehler"), tr("Aktuelle Position ist nicht verfügbar"),
                             this);
        return;
    }
    interaction->open_url(map_url(state->gps.latitude, state->gps.longitude));
}

