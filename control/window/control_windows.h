#pragma once

#include <QDialog>
#include <QWidget>

#include <memory>

class QLabel;
#include <QStringList>

namespace Ui {
class gyrodialog;
class orientation;
class OriWidget;
class DrWindow;
}

// The confirmation before a gyro calibration: "ok" is offered only while
// all three preconditions are ticked.
class gyrodialog : public QDialog
{
    Q_OBJECT

public:
    explicit gyrodialog(QWidget *parent = nullptr);
    ~gyrodialog() override;

public slots:
    void enable_gyro_button();

private:
    std::unique_ptr<Ui::gyrodialog> ui;
};

// The result of a gyro calibration: the position the device was calibrated
// to, as a picture, and what the technician has to do next.
class orientation : public QDialog
{
    Q_OBJECT

public:
    orientation(const QString &picture, QWidget *parent = nullptr);
    ~orientation() override;

    const QString &picture_path() const { return picture_path_; }

private:
    std::unique_ptr<Ui::orientation> ui;
    QString picture_path_;
};

// The position window "Einbaulage": calibrated and actual mounting position
// with the tick and direction settings. Says when it is closed, however.
class OriWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OriWidget(QWidget *parent = nullptr);
    ~OriWidget() override;

    // Pictures by file name; an empty name or a missing file shows none.
    void show_positions(const QString &calibrated_picture, const QString &actual_picture, bool invalid_position,
                        bool positions_differ);
    void show_single_tick(const QString &text);
    void show_direction(const QString &text);

signals:
    void refresh_requested();
    void close_requested();
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::OriWidget> ui;
};

// The sensor report of the device, a heading and the lines under it.
class DrWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DrWindow(QWidget *parent = nullptr);
    ~DrWindow() override;

    void add_report(bool clear, const QStringList &lines);
    QString report_text() const;

private:
    std::unique_ptr<Ui::DrWindow> ui;
};

// A picture label shows the file (from the working directory, else the
// built-in copy), or nothing when there is none.
void show_picture(QLabel *label, const QString &file);
