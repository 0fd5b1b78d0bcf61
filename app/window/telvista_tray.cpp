#include "app/window/telvista.h"

#include "display/window/pictures.h"
#include "files/window/debug_controller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QTextBrowser>
#include <QTimer>

namespace {
constexpr int kBalloonMs = 10000;
constexpr int kTrayWatchMs = 2000;
}

// The icon is made whether or not a tray host is up, for a panel that comes
// up after the program (an autostart). On X11 it is shown at once and docks
// in whichever tray appears; elsewhere it is shown when the watch sees one.
void telvista::create_tray_icon()
{
    // The window's close ends the program itself while there is no tray
    // (saving the settings first); a box or an auxiliary window closing while
    // the window is hidden in the tray must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    auto *open_action = new QAction(tr("Öffnen"), this);
    open_action->setObjectName(QStringLiteral("tray_open"));
    auto *quit_action = new QAction(tr("Beenden"), this);
    quit_action->setObjectName(QStringLiteral("tray_quit"));

    auto *tray_menu = new QMenu(this);
    tray_menu->addAction(open_action);
    tray_menu->addSeparator();
    tray_menu->addAction(quit_action);

    tray_icon = new QSystemTrayIcon(this);
    tray_icon->setContextMenu(tray_menu);
    tray_icon->setToolTip(QStringLiteral("Telvista"));
    update_tray_icon(0);

    tray_seen = QSystemTrayIcon::isSystemTrayAvailable();
    tray_available = tray_seen;
    if (tray_seen || QGuiApplication::platformName() == QLatin1String("xcb"))
        tray_icon->show();
    tray_watch = new QTimer(this);
    tray_watch->start(kTrayWatchMs);
}

// Qt tells nobody when a tray host comes or goes: the watch asks now and then.
void telvista::watch_tray()
{
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (available == tray_seen)
        return;
    // With a tray, closing the window hides it there; without one, closing
    // the window ends the program.
    tray_seen = tray_available = available;
    if (available)
        tray_icon->show();
    else
        show();  // the window is now the only way in
}

void telvista::tray_icon_clicked(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return;
    show();
    raise();
    activateWindow();
}

void telvista::closeEvent(QCloseEvent *event)
{
    // A tray that came up since the watch last looked counts already.
    watch_tray();
    if (!tray_available) {
        quit_event();
        event->accept();
        return;
    }
    if (config.bubble == QLatin1String("yes"))
        tray_icon->showMessage(QStringLiteral("Telvista"), tr("Programm wird weiterhin ausgeführt"),
                               QSystemTrayIcon::Information, kBalloonMs);
    hide();
    event->ignore();
    for (QWidget *window : {debug->made_window(), display_window, static_cast<QWidget *>(help_window.made())}) {
        if (window)
            window->hide();
    }
}

// Ends the event loop directly: QApplication::quit() would first close every
// window and give up as soon as one refuses, and the main window refuses
// while the tray holds the program.
void telvista::quit_event()
{
    save_settings_at_end();
    QCoreApplication::exit(0);
}
