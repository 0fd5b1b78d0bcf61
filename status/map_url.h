#pragma once

#include <QUrl>

// The address of a map centred on a position (decimal degrees), for the
// desktop's browser: the GPS panel's button and the drive recording's map.
QUrl map_url(double latitude, double longitude);
