#pragma once

#include <QStringList>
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

    // Shows the report's paragraphs ("\t" between label, value and verdict)
    // in the columns of the saved file, in a font of fixed pitch.
    void set_report(const QStringList &paragraphs);
    // The paragraphs as one text, as they are saved.
    QString report() const;
    // The paragraphs as set.
    const QStringList &paragraphs() const { return paragraphs_; }

signals:
    void save_requested();
    void pdf_requested();

private:
    std::unique_ptr<Ui::AcWindow> ui;
    QStringList paragraphs_;
};
