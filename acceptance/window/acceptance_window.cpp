#include "acceptance/window/acceptance_window.h"

#include "acceptance/acceptance.h"
#include "ui_acwindow.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

AcceptanceWindow::AcceptanceWindow(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::AcWindow>())
{
    ui->setupUi(this);
    // The columns line up on screen as in the saved file: every character
    // takes the same width, and no row wraps.
    ui->ac_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->ac_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(ui->ac_save, &QPushButton::clicked, this, &AcceptanceWindow::save_requested);
    connect(ui->ac_pdf, &QPushButton::clicked, this, &AcceptanceWindow::pdf_requested);
}

AcceptanceWindow::~AcceptanceWindow() = default;

// The report holds what the device reported: it stays plain text.
void AcceptanceWindow::set_report(const QStringList &paragraphs)
{
    paragraphs_ = paragraphs;
    const QString joined = report();
    QString shown = acceptance_column_text(joined);
    if (shown.isEmpty())
        shown = joined;  // not in columns: shown as it is
    else
        shown.chop(1);  // the file's last line break
    ui->ac_text->setPlainText(shown);

    // Wide enough for the widest row.
    int widest = 0;
    const QFontMetrics metrics(ui->ac_text->font());
    for (const QString &line : shown.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int margins = 2 * (int(ui->ac_text->document()->documentMargin()) + ui->ac_text->frameWidth())
                        + ui->ac_text->verticalScrollBar()->sizeHint().width() + metrics.averageCharWidth();
    ui->ac_text->setMinimumWidth(widest + margins);
    layout()->activate();  // the window takes the width before it is placed
}

// The text that was saved from the window's text field: paragraphs as
// blocks of a document, given back as its plain text.
QString AcceptanceWindow::report() const
{
    QTextDocument document;
    QTextCursor cursor(&document);
    for (const QString &paragraph : paragraphs_) {
        if (!document.isEmpty())
            cursor.insertBlock();
        cursor.insertText(paragraph);
    }
    return document.toPlainText();
}
