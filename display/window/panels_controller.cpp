/*
 * Builds the window's ten collapsible panel boxes from one static table, places them in three
 * column layouts and wires them to an options window of check boxes. PanelInfo::all is indexed by
 * the Panel enum, so the box array, the check array and the settings keys share one index. A
 * check's toggle shows or hides its box, and a box's own toggle sets its minimum height; the last
 * panel moves between columns instead. load_settings drives both through setChecked, and the
 * boxes, hidden at construction, appear only through these slots.
 */
#include "display/window/panels_controller.h"

#include "app/window/collapsible_box.h"
#include "ui_telvista.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSettings>


namespace {

constexpr int kPanelWidth = 180;

} // namespace

// Each row describes one panel. content is a pointer to a member of Ui::Form and is read on the
// controller's own form as parts_.ui.*content, so the table itself holds no widgets.
struct PanelsController::PanelInfo
{
    enum class Column { Left, Middle, Right };

    const char *title;
    QWidget *Ui::Form::*content;
    Column column;
    int created_height;   // minimum height when the box is built
    int expanded_height;  // minimum height set when it is expanded again
    // Null for the last panel only. create_panels uses this to give that box its content's minimum
    // size, and the constructor connects check boxes only for the first kShownPanelCount rows.
    void (PanelsController::*show_slot)(bool);
    void (PanelsController::*collapse_slot)(bool);
    const char *check_text;  // its check box in the display options window
    const char *key;         // its settings: "show_<key>", "expand_<key>"

    static const PanelInfo all[kPanelCount];
};

// In the order of PanelsController::Panel. "Erweiterte Funktionen" takes the minimum
// size of its content and is shown by extended mode, not by a check box.
const PanelsController::PanelInfo PanelsController::PanelInfo::all[kPanelCount] = {
    {"History", &Ui::Form::widget_history, Column::Left, 67, 65, &PanelsController::show_history,
     &PanelsController::minimize_box_history, "History", "history"},
    {"Details", &Ui::Form::widget_details, Column::Left, 112, 110, &PanelsController::show_details,
     &PanelsController::minimize_box_details, "Details", "details"},
    {"Datenübertragung Mobilnetz", &Ui::Form::widget_datarate, Column::Left, 53, 50,
     &PanelsController::show_datarate, &PanelsController::minimize_box_datarate, "Datenübertragung", "datarate"},
    {"Datenroaming", &Ui::Form::widget_roaming, Column::Left, 80, 75, &PanelsController::show_roaming,
     &PanelsController::minimize_box_roaming, "Datenroaming", "roaming"},
    {"GPS Informationen", &Ui::Form::widget_gps, Column::Middle, 100, 100, &PanelsController::show_gps,
     &PanelsController::minimize_box_gps, "GPS Informationen", "gps"},
    {"Dead Reckoning", &Ui::Form::widget_dr, Column::Middle, 125, 125, &PanelsController::show_dr,
     &PanelsController::minimize_box_dr, "Dead Reckoning", "dr"},
    {"GPIO Eingänge", &Ui::Form::widget_gpio, Column::Middle, 80, 80, &PanelsController::show_gpio,
     &PanelsController::minimize_box_gpio, "GPIO's", "gpio"},
    {"Mobile IP", &Ui::Form::widget_mip, Column::Middle, 50, 50, &PanelsController::show_mip,
     &PanelsController::minimize_box_mip, "Mobile IP", "mip"},
    {"IPsec", &Ui::Form::widget_ipsec, Column::Middle, 34, 34, &PanelsController::show_ipsec,
     &PanelsController::minimize_box_ipsec, "IPsec", "ipsec"},
    {"Erweiterte Funktionen", &Ui::Form::widget_gpioout, Column::Right, 0, 0, nullptr,
     &PanelsController::minimize_box_gpioout, nullptr, "gpioout"},
};

namespace {

using PanelInfo = PanelsController::PanelInfo;
const auto &kPanels = PanelsController::PanelInfo::all;

// Relies on the rows being in enum order: Panel::Gps is 4 and finds "GPS Informationen".
const PanelInfo &info(PanelsController::Panel panel)
{
    return kPanels[static_cast<int>(panel)];
}

} // namespace

void PanelsController::create_panels()
{
    // Indexed by Column: Left, Middle, Right.
    QVBoxLayout *const columns[] = {parts_.ui.verticalLayout, parts_.ui.verticalLayout_2, parts_.ui.verticalLayout_5};
    for (int i = 0; i < kPanelCount; ++i) {
        const PanelInfo &panel = kPanels[i];
        QWidget *content = parts_.ui.*panel.content;
        auto *box = new CollapsibleGroupBox(tr(panel.title), &parts_.window);
        // Boxes with a check box start 180 wide at their created height, e.g. History at 180x67;
        // the last box takes its content's minimum size.
        if (panel.show_slot)
            box->setMinimumSize(kPanelWidth, panel.created_height);
        else
            box->setMinimumSize(content->minimumSize());
        columns[static_cast<int>(panel.column)]->addWidget(box);
        box->set_content(content);
        panel_boxes[i] = box;
    }
    // Only the left and middle columns get a trailing stretch, and minimize_box_gpioout depends on
    // it being the middle column's last item.
    parts_.ui.verticalLayout->addStretch();
    parts_.ui.verticalLayout_2->addStretch();
}

namespace {
// E.g. panel 0 gives "show_history", and expand_key(9) gives "expand_gpioout".
QString show_key(int panel) { return QStringLiteral("show_") + QLatin1String(kPanels[panel].key); }
QString expand_key(int panel) { return QStringLiteral("expand_") + QLatin1String(kPanels[panel].key); }
} // namespace

PanelsController::PanelsController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("panels"));
    create_panels();
    // Must run before the connects below, which look up the close button by its object name and
    // index display_checks.
    create_display_window();
    // They stay hidden until a show slot turns them on.
    for (CollapsibleGroupBox *box : panel_boxes)
        box->hide();
    connect(parts_.ui.actionAnzeige, &QAction::triggered, this, &PanelsController::open_display);
    connect(display_window_->findChild<QPushButton *>(QStringLiteral("display_close")), &QPushButton::clicked,
            display_window_, &QWidget::close);

    for (int i = 0; i < kPanelCount; ++i)
        connect(panel_boxes[i], &QGroupBox::toggled, this, kPanels[i].collapse_slot);
    // Only the first nine rows have a check box and a show slot; the last row is left out.
    for (int i = 0; i < kShownPanelCount; ++i)
        connect(display_checks[i], &QCheckBox::toggled, this, kPanels[i].show_slot);
}

// A window without a parent goes with its controller.
PanelsController::~PanelsController() { delete display_window_; }

void PanelsController::load_settings(const QSettings &settings)
{
    // Panels default to hidden. setChecked emits toggled only on a change, so a stored false
    // leaves the box hidden as the constructor left it.
    for (int i = 0; i < kShownPanelCount; ++i)
        display_checks[i]->setChecked(settings.value(show_key(i), false).toBool());
    for (int i = 0; i < kPanelCount; ++i) {
        // Every box but the last defaults to expanded.
        const bool expanded_by_default = i != static_cast<int>(Panel::Gpioout);
        panel_boxes[i]->setChecked(settings.value(expand_key(i), expanded_by_default).toBool());
    }
}

void PanelsController::save_settings(QSettings &settings) const
{
    for (int i = 0; i < kShownPanelCount; ++i)
        settings.setValue(show_key(i), display_checks[i]->isChecked());
    for (int i = 0; i < kPanelCount; ++i)
        settings.setValue(expand_key(i), panel_boxes[i]->isChecked());
}

void PanelsController::create_display_window()
{
    // Made without a parent, so it is a separate top-level window; the destructor deletes it.
    display_window_ = new QWidget;
    display_window_->setWindowTitle(tr("Anzeigeoptionen"));
    auto *grid = new QGridLayout(display_window_);
    // Checks 0..3 fill column 0, rows 0..3, and checks 4..8 fill column 1, rows 0..4; Gpio (6)
    // lands at row 2, column 1.
    constexpr int kFirstColumnRows = 4;
    for (int i = 0; i < kShownPanelCount; ++i) {
        auto *check = new QCheckBox(tr(kPanels[i].check_text), display_window_);
        const bool first = i < kFirstColumnRows;
        grid->addWidget(check, first ? i : i - kFirstColumnRows, first ? 0 : 1);
        display_checks[i] = check;
    }
    // With nine checks the stretch row is 5 and the close button goes on row 6, right column.
    grid->setRowStretch(kShownPanelCount - kFirstColumnRows, 1);
    auto *close = new QPushButton(tr("Schliessen"), display_window_);
    close->setObjectName(QStringLiteral("display_close"));
    grid->addWidget(close, kShownPanelCount - kFirstColumnRows + 1, 1, Qt::AlignRight);
}

void PanelsController::open_display()
{
    // raise and activateWindow bring an already open window to the front.
    display_window_->show();
    display_window_->raise();
    display_window_->activateWindow();
}

void PanelsController::show_panel(Panel panel, bool on)
{
    panel_box(panel)->setVisible(on);
    // Only hiding resizes the window, so it shrinks to what is still shown.
    if (!on)
        parts_.window.adjustSize();
}

void PanelsController::collapse_panel(Panel panel, bool expanded)
{
    // Expanded restores the panel's expanded height, e.g. History at 180x65. Collapsed drops the
    // minimum height to 0 so the box can shrink.
    panel_box(panel)->setMinimumSize(kPanelWidth, expanded ? info(panel).expanded_height : 0);
}

void PanelsController::show_history(bool on) { show_panel(Panel::History, on); }
void PanelsController::show_details(bool on) { show_panel(Panel::Details, on); }
void PanelsController::show_datarate(bool on) { show_panel(Panel::Datarate, on); }
void PanelsController::show_roaming(bool on) { show_panel(Panel::Roaming, on); }
void PanelsController::show_gps(bool on) { show_panel(Panel::Gps, on); }
void PanelsController::show_dr(bool on) { show_panel(Panel::Dr, on); }
void PanelsController::show_gpio(bool on) { show_panel(Panel::Gpio, on); }
void PanelsController::show_mip(bool on) { show_panel(Panel::Mip, on); }
void PanelsController::show_ipsec(bool on) { show_panel(Panel::Ipsec, on); }

void PanelsController::minimize_box_history(bool expanded) { collapse_panel(Panel::History, expanded); }
void PanelsController::minimize_box_details(bool expanded) { collapse_panel(Panel::Details, expanded); }
void PanelsController::minimize_box_datarate(bool expanded) { collapse_panel(Panel::Datarate, expanded); }
void PanelsController::minimize_box_roaming(bool expanded) { collapse_panel(Panel::Roaming, expanded); }
void PanelsController::minimize_box_gps(bool expanded) { collapse_panel(Panel::Gps, expanded); }
void PanelsController::minimize_box_dr(bool expanded) { collapse_panel(Panel::Dr, expanded); }
void PanelsController::minimize_box_gpio(bool expanded) { collapse_panel(Panel::Gpio, expanded); }
void PanelsController::minimize_box_mip(bool expanded) { collapse_panel(Panel::Mip, expanded); }
void PanelsController::minimize_box_ipsec(bool expanded) { collapse_panel(Panel::Ipsec, expanded); }

// Expanded, "Erweiterte Funktionen" needs the height of a whole column and
// sits on top of the right one; collapsed, it goes below the middle column.
void PanelsController::minimize_box_gpioout(bool expanded)
{
    CollapsibleGroupBox *box = panel_box(Panel::Gpioout);
    if (expanded) {
        box->setMinimumSize(parts_.ui.widget_gpioout->minimumSize());
        // Takes the box out of the middle column, where a collapse put it, and puts it first in
        // the right one.
        parts_.ui.verticalLayout_2->removeWidget(box);
        parts_.ui.verticalLayout_5->insertWidget(0, box);
        return;
    }
    box->setMinimumSize(kPanelWidth, 0);
    parts_.ui.verticalLayout_5->removeWidget(box);
    QVBoxLayout *middle = parts_.ui.verticalLayout_2;
    // The middle column's last item must be the stretch from create_panels or from an earlier
    // collapse. It is removed and added again so that the box stays above it.
    delete middle->takeAt(middle->count() - 1);  // its trailing stretch
    middle->addWidget(box);
    middle->addStretch();
}
