#include "app/window/tray_controller.h"

#include "display/window/pictures.h"
#include "files/window/debug_controller.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int kBalloonMs = 10000;
constexpr int kTrayWatchMs = 2000;
} // namespace

// The icon is made whether or not a tray host is up, for a panel that comes
// up after the program (an autostart). On X11 it is shown at once and docks
// in whichever tray appears; elsewhere it is shown when the watch sees one.
TrayController::TrayController(const WindowParts &parts, QObject *parent)
    : QObject(parent), parts_(parts), pictures_(std::make_unique<DisplayPictures>(parts.debug))
{
    setObjectName(QStringLiteral("tray"));
    // The window's close ends the program itself while there is no tray
    // (saving the settings first); a box or an auxiliary window closing while
    // the window is hidden in the tray must not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QWidget &window = parts_.window;
    auto *open_action = new QAction(tr("Öffnen"), &window);
    open_action->setObjectName(QStringLiteral("tray_open"));
    auto *quit_action = new QAction(tr("Beenden"), &window);
    quit_action->setObjectName(QStringLiteral("tray_quit"));

    auto *tray_menu = new QMenu(&window);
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

    connect(tray_icon, &QSystemTrayIcon::activated, this, &TrayController::tray_icon_clicked);
    connect(tray_watch, &QTimer::timeout, this, &TrayController::watch_tray);
    connect(open_action, &QAction::triggered, &window, &QWidget::show);
    connect(quit_action, &QAction::triggered, this, &TrayController::quit_requested);
}

TrayController::~TrayController() = default;

void TrayController::update_tray_icon(int level)
{
    const QIcon &image = pictures_->tray(qMin(level, 5));
    if (tray_icon->icon().cacheKey() != image.cacheKey())
        tray_icon->setIcon(image);
}

bool TrayController::available()
{
    // A tray that came up since the watch last looked counts already.
    watch_tray();
    return tray_available;
}

void TrayController::say_still_running()
{
    tray_icon->showMessage(QStringLiteral("Telvista"), tr("Programm wird weiterhin ausgeführt"),
                           QSystemTrayIcon::Information, kBalloonMs);
}

// Qt tells nobody when a tray host comes or goes: the watch asks now and then.
void TrayController::watch_tray()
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
        parts_.window.show();  // the window is now the only way in
}

void TrayController::tray_icon_clicked(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return;
    QWidget &window = parts_.window;
    window.show();
    window.raise();
    window.activateWindow();
}
