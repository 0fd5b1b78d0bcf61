/*
 * A widget that shows the acceptance report text, owns its generated form and signals when the
 * user asks to save.
 */
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class AcWindow;
}

// The acceptance report "Abnahmeprotokoll", with its buttons.
class AcceptanceWindow : public QWidget
{
    Q_OBJECT

public:
    explicit AcceptanceWindow(QWidget *parent = nullptr);
    ~AcceptanceWindow() override;

    void set_report(const QStringList &paragraphs);
    QString report() const;

signals:
    void save_requested();

private:
    std::unique_ptr<Ui::AcWindow> ui;
};
