#pragma once

#include "app/window/window_parts.h"

#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

class QTimer;
struct DisplayPictures;

// The tray icon, showing the signal level, with its menu ("Öffnen",
// "Beenden"), and the watch for a tray host that comes or goes: with one,
// closing the window only hides it there.
class TrayController : public QObject
{
    Q_OBJECT

public:
    TrayController(const WindowParts &parts, QObject *parent);
    ~TrayController() override;

    // Whether a tray host holds the icon; asks the desktop again first.
    bool available();
    // The balloon that says the program goes on in the tray.
    void say_still_running();

public slots:
    // Level 0 is the picture without a level.
    void update_tray_icon(int level);
    void tray_icon_clicked(QSystemTrayIcon::ActivationReason reason);

signals:
    void quit_requested();

private:
    friend class TelvistaProbe;

    void watch_tray();

    WindowParts parts_;
    std::unique_ptr<DisplayPictures> pictures_;
    QSystemTrayIcon *tray_icon = nullptr;
    bool tray_available = false;  // a tray host exists: closing the window only hides it
    bool tray_seen = false;       // whether the desktop had a tray host when last asked
    QTimer *tray_watch = nullptr;  // asks now and then whether a tray host came or went
};
