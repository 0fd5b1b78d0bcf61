#pragma once

#include "files/config_values.h"

#include <QMainWindow>
#include <QStringList>
#include <QSystemTrayIcon>

#include <array>
#include <memory>

class CollapsibleGroupBox;
class QAction;
class QCheckBox;
class QFile;
class QMenu;
class QTextBrowser;
class QTextEdit;
class UserInteraction;

namespace Ui {
class Form;
}

// The main window. It owns every window, timer, socket and port of the program
// and all received state; its members are defined by subsystem in the folders
// app/, link/, status/, display/, control/, files/ and acceptance/.
class telvista : public QMainWindow
{
    Q_OBJECT

public:
    // The panels of the window, in the order of their settings keys.
    enum class Panel { History, Details, Datarate, Roaming, Gps, Dr, Gpio, Mip, Ipsec, Gpioout };
    static constexpr int kPanelCount = 10;
    static constexpr int kShownPanelCount = 9;  // all but "Erweiterte Funktionen"

    // `interaction` answers message boxes, file choosers and browser starts;
    // without one the desktop's own are used.
    explicit telvista(QStringList args, QWidget *parent = nullptr, UserInteraction *interaction = nullptr);
    ~telvista() override;

    // Appends one line to the debug window.
    void debug_append(const QString &text);

    // --- configuration (files/)
    void read_config(QFile &file);

    // --- panels and display settings (app/)
    void load_settings();
    void save_settings();
    CollapsibleGroupBox *panel_box(Panel panel) const { return panel_boxes[static_cast<int>(panel)]; }
    QCheckBox *display_check(Panel panel) const { return display_checks[static_cast<int>(panel)]; }

    std::unique_ptr<Ui::Form> ui;
    ConfigValues config;
    bool config_ok = true;

    // Persisted state that belongs to later dialogs and workflows.
    QString password_hash;
    QStringList ip_list, udp_ip_list, udp_port_list, tcp_port_list;
    bool df_status = false;
    QString df_path;
    int df_interval = 30;

    QSystemTrayIcon *tray_icon = nullptr;
    QWidget *debug_window = nullptr;
    QTextEdit *debug_text = nullptr;
    QWidget *display_window = nullptr;
    QTextBrowser *help_window = nullptr;
    QAction *always_extended_action = nullptr;

signals:
    void debug_full();

public slots:
    // --- application shell (app/)
    void tray_icon_clicked(QSystemTrayIcon::ActivationReason reason);
    void quit_event();
    void about();
    void open_about_link();
    void open_display();

    void show_history(bool on);
    void show_details(bool on);
    void show_datarate(bool on);
    void show_roaming(bool on);
    void show_gps(bool on);
    void show_dr(bool on);
    void show_gpio(bool on);
    void show_mip(bool on);
    void show_ipsec(bool on);

    void minimize_box_history(bool expanded);
    void minimize_box_details(bool expanded);
    void minimize_box_datarate(bool expanded);
    void minimize_box_roaming(bool expanded);
    void minimize_box_gps(bool expanded);
    void minimize_box_dr(bool expanded);
    void minimize_box_gpio(bool expanded);
    void minimize_box_mip(bool expanded);
    void minimize_box_ipsec(bool expanded);
    void minimize_box_gpioout(bool expanded);

    // --- debug window (files/)
    void open_debugwindow();
    void clear_debug();
    void save_debug_content();

    // --- extended mode (files/)
    void set_extended(bool check);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void init_actions_connections();
    void create_debug_window();
    void create_panels();
    void create_display_window();
    void create_help_window();
    void create_tray_icon();
    void open_config_file();
    void apply_fix_position();
    void trim_history_lists();
    void show_panel(Panel panel, bool on);
    void collapse_panel(Panel panel, bool expanded);
    void enter_extended();

    std::unique_ptr<UserInteraction> own_interaction;
    UserInteraction *interaction = nullptr;
    bool tray_available = false;
    int debug_lines = 0;
    std::array<CollapsibleGroupBox *, kPanelCount> panel_boxes{};
    std::array<QCheckBox *, kShownPanelCount> display_checks{};
};
