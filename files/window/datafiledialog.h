#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class UserInteraction;

namespace Ui {
class datafiledialog;
}

// Options of the data file: recording on or off, where it goes and how often
// it is rewritten. The dialog only proposes them; the main window applies
// what arrives through request_df_change.
class datafiledialog : public QDialog
{
    Q_OBJECT

public:
    explicit datafiledialog(UserInteraction &interaction, QWidget *parent = nullptr);
    ~datafiledialog() override;

    // The options in force when the dialog opens.
    void set_values(bool on, const QString &path, int interval);

signals:
    void request_df_change(bool turn_on_df, QString &df_path, int df_interval);

public slots:
    void get_save_path();
    void return_data();

private:
    std::unique_ptr<Ui::datafiledialog> ui;
    UserInteraction &interaction;
};
