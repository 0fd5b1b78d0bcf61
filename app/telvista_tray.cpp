#include "app/telvista.h"

#include "display/pictures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QTextBrowser>

namespace {
constexpr int kBalloonMs = 10000;
}

void telvista::create_tray_icon()
{
    tray_available = QSystemTrayIcon::isSystemTrayAvailable();
    // The tray keeps the program alive: closing a box or an auxiliary window
    // while the main window is hidden must not end it.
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
    if (tray_available)
        tray_icon->show();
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
    for (QWidget *window : {debug_window.made(), display_window, static_cast<QWidget *>(help_window.made())}) {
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
