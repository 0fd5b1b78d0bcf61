#include "app/window/help_controller.h"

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

HelpController::HelpController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("help"));
    connect(parts_.ui.actionAbout, &QAction::triggered, this, &HelpController::about);
    connect(parts_.ui.actionBeschreibung, &QAction::triggered, this, &HelpController::show_help);
    help_window_.when_made([this](QTextBrowser *help) {
        connect(help, &QTextBrowser::anchorClicked, this, &HelpController::follow_help_link);
    });
}

// The help window has no parent: it goes with its controller.
HelpController::~HelpController() = default;

QTextBrowser *HelpController::create_help_window()
{
    auto *help = new QTextBrowser;
    help->setWindowTitle(tr("Hilfe Telvista"));
    help->resize(700, 600);
    // Links leave the help page only through the program's own browser start.
    help->setOpenLinks(false);
    return help;
}

// The page is read when it is first asked for, not at every start.
void HelpController::show_help()
{
    if (help_window_->source().isEmpty())
        help_window_->setSource(data_file_url(find_data_file(kHelpPage)));
    help_window_->show();
}

// Pages of the help stay in the help window; the web opens in the browser.
// The built-in page's own links come resolved against it, as "qrc:" URLs.
void HelpController::follow_help_link(const QUrl &url)
{
    if (url.isRelative() || url.isLocalFile() || url.scheme() == QLatin1String("qrc"))
        help_window_->setSource(url);
    else
        parts_.interaction.open_url(url);
}

// The logo, the name with the version, the maker's web site and OK. Enter
// closes the box: OK is its default button, and the link button never
// takes Enter, even with the focus on it. The box takes the size its texts
// need, whatever the font.
void HelpController::about()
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
    connect(link, &QPushButton::clicked, this, &HelpController::open_about_link);

    parts_.interaction.run_modal(box);
}

void HelpController::open_about_link()
{
    parts_.interaction.open_url(QUrl(kMakerAddress));
}
