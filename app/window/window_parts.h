#pragma once

#include <QString>

#include <functional>

class DeviceDecoder;
class DeviceLink;
class HeldValues;
class QWidget;
class Receiver;
class UserInteraction;
struct ConfigValues;

namespace Ui {
class Form;
}

// What the main window hands every controller of a subsystem: the form
// whose widgets it looks after, the window as the parent of its boxes, the
// desktop seam, the configuration in force, the device's decoder and link,
// the routing of decoded sentences, the held value texts and the debug
// window. The controllers outlive none of these.
struct WindowParts
{
    Ui::Form &ui;
    QWidget &window;
    UserInteraction &interaction;
    ConfigValues &config;
    DeviceDecoder &decoder;
    DeviceLink &link;
    Receiver &receiver;
    HeldValues &values;
    std::function<void(const QString &)> debug;  // a line to the debug window
};
