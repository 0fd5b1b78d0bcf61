#include "app/window/telvista.h"

#include "files/data_file.h"

#include "display/window/panels_controller.h"
#include "app/window_placement.h"
#include "control/window/gpio_controller.h"
#include "ui_telvista.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <algorithm>

void telvista::load_settings()
{
    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    panels->load_settings(settings);
    if (always_extended_action) {
        const bool extend = settings.value(QStringLiteral("extend"), false).toBool();
        ui->actionErweitert->setChecked(extend);
        set_extended(extend);
        always_extended_action->setChecked(extend);
    }
    gpio->load_settings(settings);
    restore_position(settings.value(QStringLiteral("position"), QPoint(0, 0)).toPoint());
    password_hash = settings.value(QStringLiteral("pw"), QString()).toString();
    ip_list = settings.value(QStringLiteral("ip_list"), QStringList{QStringLiteral("192.168.1.3")}).toStringList();
    udp_ip_list = settings.value(QStringLiteral("udp_ip_list"), QStringList{QStringLiteral("192.168.1.1")}).toStringList();
    udp_port_list = settings.value(QStringLiteral("udp_port_list"), QStringList{QStringLiteral("13179")}).toStringList();
    tcp_port_list = settings.value(QStringLiteral("tcp_port_list"), QStringList{QStringLiteral("13179")}).toStringList();
    df_status = settings.value(QStringLiteral("df_status"), false).toBool();
    df_path = settings.value(QStringLiteral("df_path"), QStringLiteral("telvista.data")).toString();
    df_interval = df_interval_in_range(settings.value(QStringLiteral("df_interval"), kDfIntervalDefault));

    if (config.fix_position == QLatin1String("yes"))
        apply_fix_position();
}

void telvista::save_settings()
{
    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    panels->save_settings(settings);
    settings.setValue(QStringLiteral("extend"), always_extended_action->isChecked());
    gpio->save_settings(settings);
    settings.setValue(QStringLiteral("position"), pos());
    settings.setValue(QStringLiteral("ip_list"), ip_list);
    settings.setValue(QStringLiteral("udp_ip_list"), udp_ip_list);
    settings.setValue(QStringLiteral("udp_port_list"), udp_port_list);
    settings.setValue(QStringLiteral("tcp_port_list"), tcp_port_list);
    settings.setValue(QStringLiteral("df_status"), df_status);
    settings.setValue(QStringLiteral("df_path"), df_path);
    settings.setValue(QStringLiteral("df_interval"), df_interval);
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

// The connection dialog keeps its newest entries at the end of each list.
void telvista::trim_history_lists()
{
    const qsizetype limit = std::max(config.history_size, 0);
    for (QStringList *list : {&ip_list, &udp_ip_list, &udp_port_list, &tcp_port_list}) {
        while (list->size() > limit)
            list->removeFirst();
    }
}
