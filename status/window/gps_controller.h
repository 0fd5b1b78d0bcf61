#pragma once

#include "app/window/window_parts.h"

#include <QObject>

// The GPS panel: the satellites and the position as the device reports
// them, and "Position anzeigen", which opens a web map there.
class GpsController : public QObject
{
    Q_OBJECT

public:
    GpsController(const WindowParts &parts, QObject *parent);

public slots:
    void show_gps_pos();

private:
    void show_position();
    void clear();

    WindowParts parts_;
};
