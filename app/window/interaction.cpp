/*
 * Each request goes straight to Qt: blocking boxes and file choosers, exec for dialogs, and
 * QDesktopServices for links. Only notify keeps state, in open_boxes, so that a notice whose box
 * is still open is not shown again.
 */
#include "interaction.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QUrl>

void DesktopInteraction::message(QMessageBox::Icon icon, const QString &title, const QString &text,
                                 QWidget *parent)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void DesktopInteraction::notify(QMessageBox::Icon icon, const QString &title, const QString &text,
                                QWidget *parent)
{
    // Window-modal when it has a parent, but open() returns at once; the box
    // deletes itself when it is closed. Device text stays plain text. The
    // same box still open is not shown twice.
    const QString key = title + QChar(0) + text;
    if (const QPointer<QMessageBox> &open = open_boxes.value(key); open && open->isVisible())
        return;
    // A box deleted on close leaves a null QPointer, and that entry is dropped here, so the hash
    // only holds boxes that still exist.
    for (auto it = open_boxes.begin(); it != open_boxes.end();)
        it = it.value() ? std::next(it) : open_boxes.erase(it);
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    open_boxes.insert(key, box);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString DesktopInteraction::save_file_name(QWidget *parent, const QString &title,
                                           const QString &proposal, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, proposal, filter);
}

QString DesktopInteraction::open_file_name(QWidget *parent, const QString &title,
                                           const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, directory, filter);
}

int DesktopInteraction::run_modal(QDialog &dialog)
{
    return dialog.exec();
}

bool DesktopInteraction::open_url(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
