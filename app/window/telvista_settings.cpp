#include "app/window/telvista.h"

#include "app/window/collapsible_box.h"
#include "app/window_placement.h"
#include "files/window/data_file_controller.h"
#include "files/window/extended_controller.h"
#include "link/window/connection_controller.h"
#include "ui_telvista.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {

// Settings names of the panels, in the order of telvista::Panel.
const char *const kPanelKeys[telvista::kPanelCount] = {
    "history", "details", "datarate", "roaming", "gps", "dr", "gpio", "mip", "ipsec", "gpioout",
};

QString show_key(int panel) { return QStringLiteral("show_") + QLatin1String(kPanelKeys[panel]); }
QString expand_key(int panel) { return QStringLiteral("expand_") + QLatin1String(kPanelKeys[panel]); }

} // namespace

void telvista::load_settings()
{
    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    for (int i = 0; i < kShownPanelCount; ++i)
        display_checks[i]->setChecked(settings.value(show_key(i), false).toBool());
    for (int i = 0; i < kPanelCount; ++i) {
        const bool expanded_by_default = i != static_cast<int>(Panel::Gpioout);
        panel_boxes[i]->setChecked(settings.value(expand_key(i), expanded_by_default).toBool());
    }
    extended->load_settings(settings);
    {
        // Showing the stored output state is no request to switch it.
        const QSignalBlocker quiet(ui->gpo);
        ui->gpo->setChecked(settings.value(QStringLiteral("gpo_checked"), false).toBool());
    }
    restore_position(settings.value(QStringLiteral("position"), QPoint(0, 0)).toPoint());
    connection->load_settings(settings);
    data_file->load_settings(settings);

    if (config.fix_position == QLatin1String("yes"))
        apply_fix_position();
}

void telvista::save_settings()
{
    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    for (int i = 0; i < kShownPanelCount; ++i)
        settings.setValue(show_key(i), display_checks[i]->isChecked());
    for (int i = 0; i < kPanelCount; ++i)
        settings.setValue(expand_key(i), panel_boxes[i]->isChecked());
    extended->save_settings(settings);
    settings.setValue(QStringLiteral("gpo_checked"), ui->gpo->isChecked());
    settings.setValue(QStringLiteral("position"), pos());
    connection->save_settings(settings);
    data_file->save_settings(settings);
}

void telvista::save_settings_at_end()
{
    if (settings_saved_at_end)
        return;
    settings_saved_at_end = true;
    save_settings();
}

// A position saved on another screen, or on a larger one, would leave the
// window (or its menus) out of reach.
void telvista::restore_position(const QPoint &saved)
{
    ensurePolished();
    layout()->activate();
    QList<QRect> available;
    for (const QScreen *screen : QGuiApplication::screens())
        available.append(screen->availableGeometry());
    move(restored_window_position(available, QRect(saved, frameGeometry().size())));
}

void telvista::showEvent(QShowEvent *event)
{
    // The values shown since the start may have made the window larger than
    // it was when its place was restored.
    if (!shown_before && config.fix_position != QLatin1String("yes"))
        restore_position(pos());
    shown_before = true;
    QMainWindow::showEvent(event);
}

void telvista::apply_fix_position()
{
    // The window's final size decides how far right it may go.
    ensurePolished();
    layout()->activate();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    move(fixed_window_position(desktop, frameGeometry().size(), config.pos_x, config.pos_y));
}
