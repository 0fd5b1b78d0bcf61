/*
 * Tests the debug window of the main window. Each test builds a fresh main window, feeds lines in
 * through the link probe's channel_event signal and reads the window's text edit back. Saving
 * never shows a real dialog: FakeInteraction hands out the file names queued in file_names and
 * records chooser titles and message boxes for the checks. The tests cover clearing after 5000
 * lines, the saved file's header, saves that write nothing, plain-text display, cutting of long
 * lines, and lines that wait while the window is closed.
 */
#include "app/window/main_window.h"
#include "support/fake_interaction.h"
#include "support/file_size_limit.h"
#include "harness/window_probe.h"
#include "support/test_env.h"
#include "ui_telvista.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QTextEdit>

class TestDebugWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void clears_itself_at_the_5000th_line();
    void saving_writes_header_date_and_protocol();
    void file_not_written_saves_nothing_data();
    void file_not_written_saves_nothing();
    void full_disk_keeps_the_old_file_data();
    void full_disk_keeps_the_old_file();
    void device_text_is_shown_and_saved_as_plain_text();
    void long_lines_are_cut();
    void lines_of_the_hidden_window_show_when_it_opens();

private:
    // Supplies queued answers and records what would have been shown; it is replaced in init so no
    // test sees names or messages left over from another.
    FakeInteraction interaction;
    // Replaced in init, which destroys the previous test's window before the next one is built.
    std::unique_ptr<QMainWindow> window;

    // "Speichern" in the debug window.
    void save()
    {
        // The debug window is its own top-level widget, so its save button is found through the
        // text edit's window by object name.
        probe(*window).debug_text().window()->findChild<QPushButton *>(QStringLiteral("debug_save"))->click();
    }
};

// QtTest runs this before every test function.
void TestDebugWindow::init()
{
    // Settings are cleared before the window is made, so stored state from earlier runs cannot
    // change how the new window starts.
    test_env::clear_settings();
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    interaction = FakeInteraction();
    window = make_main_window(QStringList(), &interaction);
    emit probe(*window).debug().debug_full();
}

void TestDebugWindow::clears_itself_at_the_5000th_line()
{
    // Worked count: the notice plus 4999 lines makes 5000 lines of text, and no clearing has
    // happened yet.
    for (int i = 1; i <= 4999; ++i)
        emit probe(*window).link().channel_event(QStringLiteral("Zeile %1").arg(i));
    const QString full = probe(*window).debug_text().toPlainText();
    QVERIFY(full.startsWith(QStringLiteral("Inhalt wurde gelöscht\nZeile 1\n")));
    QVERIFY(full.endsWith(QStringLiteral("Zeile 4999")));

    // The 5000th event triggers the clearing, and that line itself is not kept: only the notice
    // remains.
    emit probe(*window).link().channel_event(QStringLiteral("Zeile 5000"));
    QCOMPARE(probe(*window).debug_text().toPlainText(), QStringLiteral("Inhalt wurde gelöscht"));

    // Counting starts anew: the next clearing comes 5000 lines later.
    for (int i = 1; i <= 4999; ++i)
        emit probe(*window).link().channel_event(QStringLiteral("x"));
    // After a clearing, 4999 more lines still leave the text uncleared, so the count restarts at
    // zero rather than continuing from 5000.
    QVERIFY(probe(*window).debug_text().toPlainText().startsWith(QStringLiteral("Inhalt wurde gelöscht\nx")));
    emit probe(*window).link().channel_event(QStringLiteral("x"));
    QCOMPARE(probe(*window).debug_text().toPlainText(), QStringLiteral("Inhalt wurde gelöscht"));
}

void TestDebugWindow::saving_writes_header_date_and_protocol()
{
    emit probe(*window).link().channel_event(QStringLiteral("Verbindung hergestellt"));
    emit probe(*window).link().channel_event(QStringLiteral("zweite\nZeile"));
    // Each save takes one queued name; a relative name puts the file in the working directory.
    interaction.file_names << QStringLiteral("protokoll.txt");
    save();

    // The chooser is asked exactly once, with this title, and no message box follows a successful
    // save.
    QCOMPARE(interaction.chooser_titles, QStringList{QStringLiteral("Inhalt speichern")});
    QVERIFY(interaction.messages.isEmpty());
    QFile file(QStringLiteral("protokoll.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is read as Latin-1 and split on newlines, so the header, date, blank line and
    // protocol lines can each be checked by index.
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Telvista: Inhalt vom Debug Fenster"));
    // The date line is parsed back with the German locale and this format; a result within 60
    // seconds of now leaves room for a slow run.
    const QDateTime stamp = QLocale(QLocale::German, QLocale::Germany)
                                .toDateTime(lines.value(1), QStringLiteral("dddd, d. MMMM yyyy, HH:mm:ss 'Uhr'"));
    QVERIFY2(stamp.isValid(), qPrintable(lines.value(1)));
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(lines.value(2), QString());
    // The embedded newline in the second event becomes two separate lines in the file, after the
    // clearing notice.
    QCOMPARE(lines.mid(3), QStringList({"Inhalt wurde gelöscht", "Verbindung hergestellt", "zweite", "Zeile"}));
}

void TestDebugWindow::file_not_written_saves_nothing_data()
{
    // Each row is one save attempt; it must end with the same message and note in both cases.
    QTest::addColumn<QString>("chosen");  // empty: the chooser was cancelled
    QTest::newRow("cancelled chooser") << QString();
    QTest::newRow("folder that does not exist") << QStringLiteral("kein/verzeichnis/debug.txt");
}

void TestDebugWindow::file_not_written_saves_nothing()
{
    QFETCH(QString, chosen);
    // With nothing queued the chooser returns no name, which counts as cancelled.
    if (!chosen.isEmpty())
        interaction.file_names << chosen;
    save();
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Information);
    QCOMPARE(interaction.messages[0].title, QStringLiteral("Debug Fenster"));
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Keine Datei erstellt"));
    // Besides the message box, a note is appended to the debug text itself.
    QVERIFY(probe(*window).debug_text().toPlainText().endsWith(QStringLiteral("\nInhalt wurde nicht gespeichert")));
}

void TestDebugWindow::full_disk_keeps_the_old_file_data()
{
    // Both save buttons must fail the same way, differing only in the message title.
    QTest::addColumn<bool>("report");  // the acceptance report's "Speichern", else the debug window's
    QTest::addColumn<QString>("title");
    QTest::newRow("debug window") << false << "Debug Fenster";
    QTest::newRow("acceptance report") << true << "Abnahmeprotokoll";
}

// Saving over a file onto a disk that fills up: the failure is reported as
// for a file that cannot be opened, and the old file stays whole, with
// nothing left beside it.
void TestDebugWindow::full_disk_keeps_the_old_file()
{
    QFETCH(bool, report);
    QFETCH(QString, title);
    // The temporary directory and its contents are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alt.txt"));
    // The old file is written before any size limit is active; its 300 bytes must survive the
    // failed save unchanged.
    const QByteArray old_content(300, 'o');
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(old_content), old_content.size());
    }
    // A 2000-character line makes the new content far larger than the 16-byte limit, so the write
    // is sure to fail.
    emit probe(*window).link().channel_event(QString(2000, QLatin1Char('n')));
    if (report)
        probe(*window).ac_window().set_report({QStringLiteral("Telvista Abnahmeprotokoll"), QString(2000, QLatin1Char('n'))});
    interaction.file_names << path;
    // The report's save button lives on ac_window, the debug one on the debug window.
    QWidget *holder = report ? static_cast<QWidget *>(&probe(*window).ac_window()) : probe(*window).debug_text().window();
    auto *save = holder->findChild<QPushButton *>(report ? QStringLiteral("ac_save") : QStringLiteral("debug_save"));
    QVERIFY(save);

    // No file may grow beyond 16 bytes: writing more fails as on a full disk.
    {
        // The limit holds only inside this block and is lifted before the checks below run.
        FileSizeLimit full(16);
        QVERIFY(full.active());
        save->click();
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old_content);
    // Listing hidden files as well shows that no temporary or partial file was left beside the old
    // one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("alt.txt")});
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Information);
    QCOMPARE(interaction.messages[0].title, title);
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Keine Datei erstellt"));
    // Even a failed report save leaves its note in the debug text.
    QVERIFY(probe(*window).debug_text().toPlainText().endsWith(QStringLiteral("\nInhalt wurde nicht gespeichert")));

    // With room on the disk the same save replaces the file.
    interaction.file_names << path;
    save->click();
    // Still one message: a successful save adds none.
    QCOMPARE(interaction.messages.size(), 1);
    QFile replaced(path);
    QVERIFY(replaced.open(QIODevice::ReadOnly));
    // What the replaced file starts with depends on which button saved it.
    QVERIFY(replaced.readAll().startsWith(report ? "Fehler beim speichern" : "Telvista: Inhalt vom Debug Fenster\n"));
}

void TestDebugWindow::device_text_is_shown_and_saved_as_plain_text()
{
    // The tags and image reference must appear literally, showing the text is not interpreted as
    // rich text on screen or in the file.
    const QString markup = QStringLiteral("$GPTXT,MGSTC,<b>x</b><img src=\"kein_bild.png\">*00");
    emit probe(*window).link().channel_event(markup);
    QVERIFY(probe(*window).debug_text().toPlainText().endsWith(QLatin1Char('\n') + markup));

    interaction.file_names << QStringLiteral("markup.txt");
    save();
    QVERIFY(interaction.messages.isEmpty());
    QFile file(QStringLiteral("markup.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromLatin1(file.readAll()).endsWith(QLatin1Char('\n') + markup));
}

void TestDebugWindow::long_lines_are_cut()
{
    // Worked case: a line of exactly 1000 characters stays whole, while 60000 keep 1000 and report
    // 60000 − 1000 = 59000 cut.
    const QString exact(1000, QLatin1Char('a'));
    emit probe(*window).link().channel_event(exact);
    emit probe(*window).link().channel_event(QString(60000, QLatin1Char('b')));
    emit probe(*window).link().channel_event(QStringLiteral("danach"));
    const QStringList lines = probe(*window).debug_text().toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("Inhalt wurde gelöscht"));
    QCOMPARE(lines[1], exact);
    QCOMPARE(lines[2], QString(1000, QLatin1Char('b')) + QStringLiteral(" [... 59000 Zeichen gekürzt]"));
    QCOMPARE(lines[3], QStringLiteral("danach"));
}

// The window is made when it first opens. Lines wait while it is not open
// and arrive, in order, when it opens; while it is open they go straight in.
void TestDebugWindow::lines_of_the_hidden_window_show_when_it_opens()
{
    // Finds debug windows by title among all top-level widgets, so the count reflects windows that
    // really exist.
    const auto debug_texts = [] {
        QList<QTextEdit *> found;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->windowTitle() == QStringLiteral("Debugfenster Telvista"))
                found << top->findChild<QTextEdit *>();
        return found;
    };
    emit probe(*window).link().channel_event(QStringLiteral("eins"));
    emit probe(*window).link().channel_event(QStringLiteral("zwei"));
    // Lines received before the first opening create no window.
    QVERIFY(debug_texts().isEmpty());

    form(*window).actionDebugfenster->trigger();
    QCOMPARE(debug_texts().size(), 1);
    QTextEdit *shown = debug_texts().constFirst();
    QVERIFY(shown->window()->isVisible());
    // The waiting lines arrive in order, after the clearing notice.
    QCOMPARE(shown->toPlainText(), QStringLiteral("Inhalt wurde gelöscht\neins\nzwei"));
    emit probe(*window).link().channel_event(QStringLiteral("drei"));
    QCOMPARE(shown->toPlainText(), QStringLiteral("Inhalt wurde gelöscht\neins\nzwei\ndrei"));

    // Closing only hides the window; the same text edit is used again below.
    shown->window()->findChild<QPushButton *>(QStringLiteral("debug_close"))->click();
    QVERIFY(!shown->window()->isVisible());
    emit probe(*window).link().channel_event(QStringLiteral("vier"));
    // While hidden, the new line is held back instead of being added.
    QCOMPARE(shown->toPlainText(), QStringLiteral("Inhalt wurde gelöscht\neins\nzwei\ndrei"));
    form(*window).actionDebugfenster->trigger();
    // Reopening reuses the existing window rather than creating a second one.
    QCOMPARE(debug_texts().size(), 1);
    QCOMPARE(shown->toPlainText(), QStringLiteral("Inhalt wurde gelöscht\neins\nzwei\ndrei\nvier"));
}

TELVISTA_TEST_MAIN(TestDebugWindow)
#include "tst_debug_window.moc"
