#pragma once

#include "app/window/window_parts.h"

#include <QObject>

#include <array>
#include <memory>

struct DisplayPictures;

// The data-rate arrows of "Datenübertragung Mobilnetz": up and down, each
// idle, without data or with traffic since the previous report.
class TrafficController : public QObject
{
    Q_OBJECT

public:
    TrafficController(const WindowParts &parts, QObject *parent);
    ~TrafficController() override;

private:
    void show_arrows(qint64 up, qint64 down);
    void draw_arrows();

    WindowParts parts_;
    std::unique_ptr<DisplayPictures> pictures_;
    // The arrows to show, up and down (Pfeil*_1 .. _3 by 0 .. 2); put on the
    // panel while it is seen.
    std::array<int, 2> arrows_{1, 1};
};
