/*
 * Widgets of the mounting-position and dead-reckoning features: the gyro confirmation dialog, the
 * dialog with the calibrated position, the position window and the sensor report window. Each owns
 * its generated form through a unique_ptr and builds it in its constructor. The position window
 * only displays what it is handed; show_positions takes the same values as the fields of
 * PositionCheck::View. Its two buttons and its closing go out as signals for others to act on.
 */
#include "control/window/control_windows.h"

#include "ui_drwindow.h"
#include "ui_gyrodialog.h"
#include "ui_orientation.h"
#include "ui_oriwidget.h"

#include "control/mounting_position.h"
#include "files/data_paths.h"

#include <QCloseEvent>
#include <QPixmap>

void show_picture(QLabel *label, const QString &file)
{
    // An empty name sets an empty pixmap, so the label loses the picture it showed before instead
    // of keeping it.
    label->setPixmap(file.isEmpty() ? QPixmap() : QPixmap(find_data_file(file)));
}

gyrodialog::gyrodialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::gyrodialog>())
{
    ui->setupUi(this);
    // Every click re-evaluates all three boxes, so unticking any one disables "ok" again.
    for (QCheckBox *box : {ui->gyrocb1, ui->gyrocb2, ui->gyrocb3})
        connect(box, &QCheckBox::clicked, this, &gyrodialog::enable_gyro_button);
}

gyrodialog::~gyrodialog() = default;

void gyrodialog::enable_gyro_button()
{
    ui->gyro_ok->setEnabled(
        GyroCalibration::can_confirm(ui->gyrocb1->isChecked(), ui->gyrocb2->isChecked(), ui->gyrocb3->isChecked()));
}

orientation::orientation(const QString &picture, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::orientation>()), picture_path_(picture)
{
    ui->setupUi(this);
    // Shown once, at construction; the path is kept only so callers can read it back.
    show_picture(ui->picture, picture_path_);
}

orientation::~orientation() = default;

OriWidget::OriWidget(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::OriWidget>())
{
    ui->setupUi(this);
    // The tick and direction lines are the device's text.
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    connect(ui->button_refresh_ori, &QPushButton::clicked, this, &OriWidget::refresh_requested);
    connect(ui->button_close_ori, &QPushButton::clicked, this, &OriWidget::close_requested);
}

OriWidget::~OriWidget() = default;

void OriWidget::show_positions(const QString &calibrated_picture, const QString &actual_picture,
                               bool invalid_position, bool positions_differ)
{
    // All five warning lines are hidden first, so each call starts clean and only the current
    // flags bring lines back.
    for (QLabel *line : {ui->label_5, ui->label_6, ui->label_7, ui->label_8, ui->label_9})
        line->hide();
    show_picture(ui->pic_1, calibrated_picture);
    show_picture(ui->pic_2, actual_picture);
    // The invalid-position lines and the red lines are independent; both can show at once if both
    // flags are set.
    if (invalid_position) {
        ui->label_5->show();
        ui->label_6->show();
        ui->label_7->show();
    }
    if (positions_differ) {
        for (QLabel *line : {ui->label_8, ui->label_9}) {
            line->setStyleSheet(QStringLiteral("QLabel {color : red; }"));
            line->show();
        }
    }
}

void OriWidget::show_single_tick(const QString &text)
{
    ui->label_ticks->setText(text);
}

void OriWidget::show_direction(const QString &text)
{
    ui->label_dir->setText(text);
}

void OriWidget::closeEvent(QCloseEvent *event)
{
    // The base handler runs first. "closed" is emitted only if the event is still accepted, for
    // the close button and the title bar alike.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

DrWindow::DrWindow(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::DrWindow>())
{
    ui->setupUi(this);
}

DrWindow::~DrWindow() = default;

void DrWindow::add_report(bool clear, const QStringList &lines)
{
    // With `clear` false the lines are appended below what the report already holds.
    if (clear)
        ui->dr_report->clear();
    for (const QString &line : lines)
        ui->dr_report->appendPlainText(line);
}

QString DrWindow::report_text() const
{
    // The report exactly as displayed, including lines appended since the window opened.
    return ui->dr_report->toPlainText();
}
