#pragma once

#include "app/window/window_parts.h"

#include <QObject>

#include <array>

class CollapsibleGroupBox;
class QCheckBox;
class QSettings;
class QWidget;

// The window's panels: collapsible boxes in three columns around the
// form's contents, each shown or hidden by its check box in
// "Anzeigeoptionen" and expanded or collapsed by its own check mark, both
// kept in the settings.
class PanelsController : public QObject
{
    Q_OBJECT

public:
    // The panels of the window, in the order of their settings keys.
    enum class Panel { History, Details, Datarate, Roaming, Gps, Dr, Gpio, Mip, Ipsec, Gpioout };
    static constexpr int kPanelCount = 10;
    static constexpr int kShownPanelCount = 9;  // all but "Erweiterte Funktionen"
    struct PanelInfo;  // a panel's title, place, sizes and slots

    PanelsController(const WindowParts &parts, QObject *parent);
    ~PanelsController() override;

    CollapsibleGroupBox *panel_box(Panel panel) const { return panel_boxes[static_cast<int>(panel)]; }
    QCheckBox *display_check(Panel panel) const { return display_checks[static_cast<int>(panel)]; }
    // "Anzeigeoptionen".
    QWidget *display_window() const { return display_window_; }

    void load_settings(const QSettings &settings);
    void save_settings(QSettings &settings) const;

public slots:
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

private:
    friend class TelvistaProbe;  // reaches the form through it

    void create_panels();
    void create_display_window();
    void show_panel(Panel panel, bool on);
    void collapse_panel(Panel panel, bool expanded);

    WindowParts parts_;
    std::array<CollapsibleGroupBox *, kPanelCount> panel_boxes{};
    std::array<QCheckBox *, kShownPanelCount> display_checks{};
    QWidget *display_window_ = nullptr;  // a window of its own, without a parent
};
