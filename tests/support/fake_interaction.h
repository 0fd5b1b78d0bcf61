#pragma once

#include "app/window/interaction.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// Answers the program's questions the way a test tells it to and remembers
// what the program showed.
class FakeInteraction : public UserInteraction
{
public:
    struct Message
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        bool blocking = true;  // false: shown without waiting (notify)
    };

    void message(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *) override
    {
        messages.append({icon, title, text, true});
    }
    void notify(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *) override
    {
        messages.append({icon, title, text, false});
    }
    QString save_file_name(QWidget *, const QString &title, const QString &proposal, const QString &) override
    {
        chooser_titles.append(title);
        save_proposals.append(proposal);
        return file_names.isEmpty() ? QString() : file_names.takeFirst();
    }
    QString open_file_name(QWidget *, const QString &title, const QString &, const QString &) override
    {
        chooser_titles.append(title);
        return file_names.isEmpty() ? QString() : file_names.takeFirst();
    }
    int run_modal(QDialog &dialog) override
    {
        modal_titles.append(dialog.windowTitle());
        if (while_modal)
            while_modal(dialog);
        if (!modal_answers.isEmpty()) {
            modal_answers.takeFirst()(dialog);
            return dialog.result();
        }
        return modal_results.isEmpty() ? QDialog::Rejected : modal_results.takeFirst();
    }
    bool open_url(const QUrl &url) override
    {
        urls.append(url);
        return true;
    }

    QList<Message> messages;
    QStringList chooser_titles;
    QStringList save_proposals;  // the names the save choosers proposed, in order
    QStringList file_names;  // answers of the file choosers, in order; empty = cancelled
    QStringList modal_titles;
    QList<int> modal_results;
    // Acts in the dialog as the user would (types, clicks OK or Cancel), in
    // order; the dialog's result is then the answer. Used before modal_results.
    QList<std::function<void(QDialog &)>> modal_answers;
    // Acts on a modal dialog as the user would while it is open, if set.
    std::function<void(QDialog &)> while_modal;
    QList<QUrl> urls;
};
