#pragma once

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QString>

class QDialog;
class QUrl;
class QWidget;

// Every message box, file chooser, modal dialog and browser start of the
// program goes through this interface, so tests can answer them without a
// human and without a browser.
class UserInteraction
{
public:
    virtual ~UserInteraction() = default;

    // A box with one OK button; returns when the user has closed it.
    virtual void message(QMessageBox::Icon icon, const QString &title, const QString &text,
                         QWidget *parent = nullptr) = 0;
    // The same box, but shown without waiting for the user: returns at once
    // and runs no nested event loop. Everything raised while data is being
    // received or while the program starts uses this, so that reception
    // never waits for somebody at the desk.
    virtual void notify(QMessageBox::Icon icon, const QString &title, const QString &text,
                        QWidget *parent = nullptr) = 0;
    // The chosen file name, or an empty string when the user cancelled.
    virtual QString save_file_name(QWidget *parent, const QString &title, const QString &proposal,
                                   const QString &filter) = 0;
    virtual QString open_file_name(QWidget *parent, const QString &title, const QString &directory,
                                   const QString &filter) = 0;
    // Runs a prepared dialog or message box modally and returns its result.
    virtual int run_modal(QDialog &dialog) = 0;
    virtual bool open_url(const QUrl &url) = 0;
};

// The real thing: Qt's boxes, choosers and the desktop's browser.
class DesktopInteraction : public UserInteraction
{
public:
    void message(QMessageBox::Icon icon, const QString &title, const QString &text,
                 QWidget *parent = nullptr) override;
    void notify(QMessageBox::Icon icon, const QString &title, const QString &text,
                QWidget *parent = nullptr) override;
    QString save_file_name(QWidget *parent, const QString &title, const QString &proposal,
                           const QString &filter) override;
    QString open_file_name(QWidget *parent, const QString &title, const QString &directory,
                           const QString &filter) override;
    int run_modal(QDialog &dialog) override;
    bool open_url(const QUrl &url) override;

private:
    // The boxes shown without waiting that are still open, by title and
    // text: a device that repeats itself does not pile up boxes.
    QHash<QString, QPointer<QMessageBox>> open_boxes;
};
