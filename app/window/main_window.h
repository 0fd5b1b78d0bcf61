#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>

class UserInteraction;

// The program's main window. What drives it from outside (main, the tests,
// the receive benchmark, the fuzz target) makes it here and reaches its
// subsystems through their controllers, its children; none of them depends
// on the main window's own members. `interaction` answers message boxes,
// file choosers and browser starts; without one the desktop's own are used.
std::unique_ptr<QMainWindow> make_main_window(const QStringList &args, UserInteraction *interaction = nullptr);
