#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "files/data_paths.h"
#include "ui_telvista.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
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
        help_window->setSource(data_file_url(find_data_file(kHelpPage)));
    help_window->show();
}

// Pages of the help stay in the help window; the web opens in the browser.
// The built-in page's own links come resolved against it, as "qrc:" URLs.
void telvista::follow_help_link(const QUrl &url)
{
    if (url.isRelative() || url.isLocalFile() || url.scheme() == QLatin1String("qrc"))
        help_window->setSource(url);
    else
        interaction->open_url(url);
}

// The logo, the name with the version, the maker's web site and OK. Enter
// closes the box: OK is its default button, and the link button never
// takes Enter, even with the focus on it. The box takes the size its texts
// need, whatever the font.
void telvista::about()
{
    QDialog box;
    box.setWindowTitle(tr("Über Telvista"));

    auto *logo = new QLabel(&box);
    logo->setObjectName(QStringLiteral("about_logo"));
    logo->setPixmap(QPixmap(find_data_file(QStringLiteral("data/corvanet_logo.png"))));

    auto *name = new QLabel(QStringLiteral("Telvista\nVersion " TELVISTA_VERSION), &box);
    name->setObjectName(QStringLiteral("about_name"));
    name->setTextFormat(Qt::PlainText);
    QFont font = name->font();
    font.setPointSize(13);
    name->setFont(font);

    auto *link = new QPushButton(kMakerHost, &box);
    link->setObjectName(QStringLiteral("about_link"));
    link->setFlat(true);
    link->setAutoDefault(false);
    link->setCursor(Qt::PointingHandCursor);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto *layout = new QGridLayout(&box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(logo, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(name, 0, 1);
    layout->addWidget(link, 1, 1, Qt::AlignLeft);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    // The box lives only while it is shown, so its buttons are wired here.
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    connect(link, &QPushButton::clicked, this, &telvista::open_about_link);

    interaction->run_modal(box);
}

void telvista::open_about_link()
{
    interaction->open_url(QUrl(kMakerAddress));
}
