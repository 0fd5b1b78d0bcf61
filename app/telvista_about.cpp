#include "app/telvista.h"

#include "app/interaction.h"
#include "ui_telvista.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

namespace {
const QString kMakerHost = QStringLiteral("www.corvanet.de");
const QString kMakerAddress = QStringLiteral("https://www.corvanet.de");
const QString kHelpPage = QStringLiteral("Beschreibung_Telvista.html");
} // namespace

QTextBrowser *telvista::create_help_window()
{
    auto *help = new QTextBrowser;
    help->setWindowTitle(tr("Hilfe Telvista"));
    help->resize(700, 600);
    // Links leave the help page only through the program's own browser start.
    help->setOpenLinks(false);
    return help;
}

// The page is read when it is first asked for, not at every start.
void telvista::show_help()
{
    if (help_window->source().isEmpty())
        help_window->setSource(QUrl::fromLocalFile(QDir::current().absoluteFilePath(kHelpPage)));
    help_window->show();
}

// Pages of the help stay in the help window; the web opens in the browser.
void telvista::follow_help_link(const QUrl &url)
{
    if (url.isRelative() || url.isLocalFile())
        help_window->setSource(url);
    else
        interaction->open_url(url);
}

void telvista::about()
{
    QMessageBox box;
    box.setIconPixmap(QPixmap(QStringLiteral("data/corvanet_logo.png")));
    box.setWindowTitle(tr("Über Telvista"));
    box.setInformativeText(QStringLiteral(" \n\n\n\n\n\n "));

    auto *name = new QLabel(QStringLiteral("Telvista\nVersion " TELVISTA_VERSION), &box);
    name->setGeometry(15, 75, 500, 50);
    QFont font = name->font();
    font.setPointSize(13);
    name->setFont(font);

    auto *link = new QPushButton(kMakerHost, &box);
    link->setGeometry(10, 130, 100, 20);
    link->setFlat(true);
    // The box lives only while it is shown, so its one button is wired here.
    connect(link, &QPushButton::clicked, this, &telvista::open_about_link);

    interaction->run_modal(box);
}

void telvista::open_about_link()
{
    interaction->open_url(QUrl(kMakerAddress));
}
