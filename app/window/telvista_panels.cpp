/*
 * Builds the main window's collapsible panels from one constant table and lets the user show,
 * hide, expand and collapse them. `PanelInfo::all` gives each panel its title, form widget,
 * column, heights, slots and check-box text. `create_panels` wraps each widget in a
 * `CollapsibleGroupBox` and stacks it in its column. `create_display_window` makes one check box
 * per panel that has a show slot, and `connect_panels` must come after both, since it wires the
 * boxes and check boxes they filled. The "Erweiterte Funktionen" box moves between the middle and
 * right columns as it is expanded or collapsed.
 */
#include "app/window/telvista.h"

#include "app/window/collapsible_box.h"
#include "ui_telvista.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>


namespace {

constexpr int kPanelWidth = 180;

} // namespace

// One row per panel. The table is indexed by `telvista::Panel`, so its rows must stay in that
// enum's order.
struct telvista::PanelInfo
{
    enum class Column { Left, Middle, Right };

    const char *title;
    // This points to a member of the form, not to a widget, so the table can be constant before
    // any form exists; `create_panels` resolves it against `ui`.
    QWidget *Ui::Form::*content;
    Column column;
    int created_height;   // minimum height when the box is built
    int expanded_height;  // minimum height set when it is expanded again
    // Null means the panel has no check box. `connect_panels` and `create_display_window` read
    // only the first `kShownPanelCount` rows, so rows without a show slot must come last.
    void (telvista::*show_slot)(bool);
    void (telvista::*collapse_slot)(bool);
    const char *check_text;  // its check box in the display options window

    static const PanelInfo all[kPanelCount];
};

// In the order of telvista::Panel. "Erweiterte Funktionen" takes the minimum
// size of its content and is shown by extended mode, not by a check box.
const telvista::PanelInfo telvista::PanelInfo::all[kPanelCount] = {
    {"History", &Ui::Form::widget_history, Column::Left, 67, 65, &telvista::show_history,
     &telvista::minimize_box_history, "History"},
    {"Details", &Ui::Form::widget_details, Column::Left, 112, 110, &telvista::show_details,
     &telvista::minimize_box_details, "Details"},
    {"Datenübertragung Mobilnetz", &Ui::Form::widget_datarate, Column::Left, 53, 50,
     &telvista::show_datarate, &telvista::minimize_box_datarate, "Datenübertragung"},
    {"Datenroaming", &Ui::Form::widget_roaming, Column::Left, 80, 75, &telvista::show_roaming,
     &telvista::minimize_box_roaming, "Datenroaming"},
    {"GPS Informationen", &Ui::Form::widget_gps, Column::Middle, 100, 100, &telvista::show_gps,
     &telvista::minimize_box_gps, "GPS Informationen"},
    {"Dead Reckoning", &Ui::Form::widget_dr, Column::Middle, 125, 125, &telvista::show_dr,
     &telvista::minimize_box_dr, "Dead Reckoning"},
    {"GPIO Eingänge", &Ui::Form::widget_gpio, Column::Middle, 80, 80, &telvista::show_gpio,
     &telvista::minimize_box_gpio, "GPIO's"},
    {"Mobile IP", &Ui::Form::widget_mip, Column::Middle, 50, 50, &telvista::show_mip,
     &telvista::minimize_box_mip, "Mobile IP"},
    {"IPsec", &Ui::Form::widget_ipsec, Column::Middle, 34, 34, &telvista::show_ipsec,
     &telvista::minimize_box_ipsec, "IPsec"},
    {"Erweiterte Funktionen", &Ui::Form::widget_gpioout, Column::Right, 0, 0, nullptr,
     &telvista::minimize_box_gpioout, nullptr},
};

namespace {

using PanelInfo = telvista::PanelInfo;
const auto &kPanels = telvista::PanelInfo::all;

// Relies on the enum's value being the row's index in the table.
const PanelInfo &info(telvista::Panel panel)
{
    return kPanels[static_cast<int>(panel)];
}

} // namespace

void telvista::create_panels()
{
    // Indexed by `Column`: Left, Middle and Right map to these three layouts in that order.
    QVBoxLayout *const columns[] = {ui->verticalLayout, ui->verticalLayout_2, ui->verticalLayout_5};
    for (int i = 0; i < kPanelCount; ++i) {
        const PanelInfo &panel = kPanels[i];
        QWidget *content = ui.get()->*panel.content;
        auto *box = new CollapsibleGroupBox(tr(panel.title), this);
        // A shown panel gets the common width and its first height. For example, "Details" starts
        // at 180 by 112. The extended panel takes its content's own minimum size instead.
        if (panel.show_slot)
            box->setMinimumSize(kPanelWidth, panel.created_height);
        else
            box->setMinimumSize(content->minimumSize());
        columns[static_cast<int>(panel.column)]->addWidget(box);
        box->set_content(content);
        panel_boxes[i] = box;
    }
    // The right column gets no stretch. `minimize_box_gpioout` expects the middle column's last
    // item to be this stretch.
    ui->verticalLayout->addStretch();
    ui->verticalLayout_2->addStretch();
}

void telvista::connect_panels()
{
    // Each box's expand toggle goes to its collapse slot, and each check box goes to the show slot
    // of the same row.
    for (int i = 0; i < kPanelCount; ++i)
        connect(panel_boxes[i], &QGroupBox::toggled, this, kPanels[i].collapse_slot);
    for (int i = 0; i < kShownPanelCount; ++i)
        connect(display_checks[i], &QCheckBox::toggled, this, kPanels[i].show_slot);
}

void telvista::create_display_window()
{
    display_window = new QWidget;
    display_window->setWindowTitle(tr("Anzeigeoptionen"));
    auto *grid = new QGridLayout(display_window);
    // Check boxes 0 to 3 fill column 0. The rest go to column 1 from row 0, so check box 5 lands
    // at row 1, column 1.
    constexpr int kFirstColumnRows = 4;
    for (int i = 0; i < kShownPanelCount; ++i) {
        auto *check = new QCheckBox(tr(kPanels[i].check_text), display_window);
        const bool first = i < kFirstColumnRows;
        grid->addWidget(check, first ? i : i - kFirstColumnRows, first ? 0 : 1);
        display_checks[i] = check;
    }
    // The row below the last check box stretches, which keeps the close button at the bottom
    // right.
    grid->setRowStretch(kShownPanelCount - kFirstColumnRows, 1);
    auto *close = new QPushButton(tr("Schliessen"), display_window);
    close->setObjectName(QStringLiteral("display_close"));
    grid->addWidget(close, kShownPanelCount - kFirstColumnRows + 1, 1, Qt::AlignRight);
}

void telvista::open_display()
{
    display_window->show();
    display_window->raise();
    display_window->activateWindow();
}

void telvista::show_panel(Panel panel, bool on)
{
    panel_box(panel)->setVisible(on);
    // Hiding a box leaves its space behind until the window is sized to its contents again.
    if (!on)
        adjustSize();
}

void telvista::collapse_panel(Panel panel, bool expanded)
{
    // Expanded, "Details" asks for 180 by 110. Collapsed, a minimum height of 0 lets the box
    // shrink to what it needs while closed.
    panel_box(panel)->setMinimumSize(kPanelWidth, expanded ? info(panel).expanded_height : 0);
}

void telvista::show_history(bool on) { show_panel(Panel::History, on); }
void telvista::show_details(bool on) { show_panel(Panel::Details, on); }
void telvista::show_datarate(bool on) { show_panel(Panel::Datarate, on); }
void telvista::show_roaming(bool on) { show_panel(Panel::Roaming, on); }
void telvista::show_gps(bool on) { show_panel(Panel::Gps, on); }
void telvista::show_dr(bool on) { show_panel(Panel::Dr, on); }
void telvista::show_gpio(bool on) { show_panel(Panel::Gpio, on); }
void telvista::show_mip(bool on) { show_panel(Panel::Mip, on); }
void telvista::show_ipsec(bool on) { show_panel(Panel::Ipsec, on); }

void telvista::minimize_box_history(bool expanded) { collapse_panel(Panel::History, expanded); }
void telvista::minimize_box_details(bool expanded) { collapse_panel(Panel::Details, expanded); }
void telvista::minimize_box_datarate(bool expanded) { collapse_panel(Panel::Datarate, expanded); }
void telvista::minimize_box_roaming(bool expanded) { collapse_panel(Panel::Roaming, expanded); }
void telvista::minimize_box_gps(bool expanded) { collapse_panel(Panel::Gps, expanded); }
void telvista::minimize_box_dr(bool expanded) { collapse_panel(Panel::Dr, expanded); }
void telvista::minimize_box_gpio(bool expanded) { collapse_panel(Panel::Gpio, expanded); }
void telvista::minimize_box_mip(bool expanded) { collapse_panel(Panel::Mip, expanded); }
void telvista::minimize_box_ipsec(bool expanded) { collapse_panel(Panel::Ipsec, expanded); }

// Expanded, "Erweiterte Funktionen" needs the height of a whole column and
// sits on top of the right one; collapsed, it goes below the middle column.
void telvista::minimize_box_gpioout(bool expanded)
{
    CollapsibleGroupBox *box = panel_box(Panel::Gpioout);
    if (expanded) {
        box->setMinimumSize(ui->widget_gpioout->minimumSize());
        ui->verticalLayout_2->removeWidget(box);
        ui->verticalLayout_5->insertWidget(0, box);
        return;
    }
    box->setMinimumSize(kPanelWidth, 0);
    ui->verticalLayout_5->removeWidget(box);
    QVBoxLayout *middle = ui->verticalLayout_2;
    // This assumes the stretch from `create_panels` is still the middle column's last item.
    // Removing it and adding it back after the box keeps the box above the stretch.
    delete middle->takeAt(middle->count() - 1);  // its trailing stretch
    middle->addWidget(box);
    middle->addStretch();
}
