#pragma once

#include "app/window/window_parts.h"

#include <QObject>

// "Position anzeigen" on the GPS panel opens a web map at the position the
// device reports; the panel's values are value labels.
class GpsController : public QObject
{
    Q_OBJECT

public:
    GpsController(const WindowParts &parts, QObject *parent);

public slots:
    void show_gps_pos();

private:
    WindowParts parts_;
};
