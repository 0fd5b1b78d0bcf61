#include "control/window/control_windows.h"
#include "control/mounting_position.h"
#include "display/window/pictures.h"
#include "support/window_fixture.h"
#include "ui_telvista.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

// The program started from a folder that holds nothing of it but config.txt,
// as a desktop launcher starts it: the tray, the arrows, the orientation
// pictures, the logo and the help page come from the program itself; a
// picture put into the folder replaces the built-in one.
class TestDataFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pictures_without_files_beside();
    void help_page_without_files_beside();
    void picture_in_the_working_directory_comes_first();
};

void TestDataFiles::initTestCase()
{
    QVERIFY(!QDir(QStringLiteral("Icons")).exists());
    QVERIFY(!QDir(QStringLiteral("data")).exists());
    QVERIFY(!QFile::exists(QStringLiteral("Beschreibung_Telvista.html")));
}

void TestDataFiles::cleanup()
{
    QDir(QStringLiteral("Icons")).removeRecursively();
    QDir(QStringLiteral("data")).removeRecursively();
}

namespace {

QSize logo_size(WindowFixture &w)
{
    QSize size;
    w.interaction.while_modal = [&](QDialog &box) {
        size = box.findChild<QLabel *>(QStringLiteral("about_logo"))->pixmap().size();
    };
    form(*w).actionAbout->trigger();
    w.interaction.while_modal = nullptr;
    return size;
}

QSize position_picture_size(const QString &position)
{
    QLabel label;
    show_picture(&label, position_picture(position));
    return label.pixmap().size();
}

// A 7 × 5 picture in place of the shipped one.
void put_picture(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QVERIFY(image.save(path, "PNG"));
}

} // namespace

void TestDataFiles::pictures_without_files_beside()
{
    QStringList reported;
    DisplayPictures pictures([&](const QString &text) { reported << text; });
    for (int level = 0; level <= 5; ++level)
        QVERIFY2(!pictures.tray(level).pixmap(22).isNull(), qPrintable(QString::number(level)));
    for (int picture = 0; picture < 3; ++picture) {
        QVERIFY(!pictures.up(picture).isNull());
        QVERIFY(!pictures.down(picture).isNull());
    }
    QCOMPARE(reported, QStringList());
    for (const char *position : {"1", "2", "3", "4"})
        QVERIFY2(!position_picture_size(QLatin1String(position)).isEmpty(), position);

    // The window's own: the tray, the arrows of an idle link, the logo.
    WindowFixture w;
    QVERIFY(!probe(*w).tray_icon().icon().pixmap(22).isNull());
    probe(*w).display_check(PanelsController::Panel::Datarate)->setChecked(true);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QVERIFY(!form(*w).label_arr_up->pixmap().isNull());
    QVERIFY(!form(*w).label_arr_down->pixmap().isNull());
    QVERIFY(!logo_size(w).isEmpty());
    QVERIFY(!probe(*w).debug_text().toPlainText().contains(QStringLiteral("Bild")));
}

// The help page is shown, and its table of contents leads within it,
// never to the browser.
void TestDataFiles::help_page_without_files_beside()
{
    WindowFixture w;
    form(*w).actionBeschreibung->trigger();
    QTextBrowser *help = probe(*w).help_window();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QVERIFY(help->toPlainText().contains(QStringLiteral("Telvista")));

    QTextCursor anchor;
    for (QTextBlock block = help->document()->begin(); block.isValid() && anchor.isNull(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() == QLatin1String("#config")) {
                anchor = QTextCursor(help->document());
                anchor.setPosition(it.fragment().position() + 1);
                break;
            }
        }
    }
    QVERIFY(!anchor.isNull());
    help->setTextCursor(anchor);
    help->ensureCursorVisible();
    const QPoint at = help->cursorRect(anchor).center();
    QCOMPARE(help->anchorAt(at), QStringLiteral("#config"));
    QTest::mouseClick(help->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(w.interaction.urls, QList<QUrl>());
    QCOMPARE(help->source().fragment(), QStringLiteral("config"));
    QVERIFY(help->toPlainText().contains(QStringLiteral("Telvista")));
    help->close();
}

void TestDataFiles::picture_in_the_working_directory_comes_first()
{
    for (const char *path : {"Icons/Icon3.png", "data/Pfeilup_1.png", "data/arlage1.png", "data/corvanet_logo.png"})
        put_picture(QLatin1String(path));
    DisplayPictures pictures;
    QCOMPARE(pictures.tray(3).pixmap(22).size(), QSize(7, 5));
    QCOMPARE(pictures.up(0).size(), QSize(7, 5));
    QVERIFY(pictures.up(1).size() != QSize(7, 5));  // the others stay the built-in ones
    QCOMPARE(position_picture_size(QStringLiteral("1")), QSize(7, 5));
    WindowFixture w;
    QCOMPARE(logo_size(w), QSize(7, 5));
}

TELVISTA_TEST_MAIN(TestDataFiles)
#include "tst_data_files.moc"
