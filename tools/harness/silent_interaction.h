#pragma once

#include "app/window/interaction.h"

#include <QDialog>
#include <QUrl>

// Answers every question with "cancel" and remembers nothing, so memory
// stays flat however many boxes a long run provokes.
class SilentInteraction : public UserInteraction
{
public:
    void message(QMessageBox::Icon, const QString &, const QString &, QWidget *) override {}
    void notify(QMessageBox::Icon, const QString &, const QString &, QWidget *) override {}
    QString save_file_name(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString open_file_name(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int run_modal(QDialog &) override { return 0; }
    bool open_url(const QUrl &) override { return false; }
};
