/*
 * Checks the bytes that `debug_file_content` produces: a German header with the time stamp, then
 * the text as Latin-1.
 */
#include "files/debug_file.h"

#include <QtTest>

// What "Inhalt speichern" of the debug window writes, without a window.
class TestDebugFile : public QObject
{
    Q_OBJECT

private slots:
    void file_content_is_latin1();
};

void TestDebugFile::file_content_is_latin1()
{
    const QDateTime at(QDate(2026, 12, 12), QTime(9, 5, 7));
    const QByteArray content = debug_file_content(at, QStringLiteral("Größe €"));
    // The umlauts become single Latin-1 bytes, and the euro sign, which has no Latin-1 form, comes
    // out as '?'.
    QCOMPARE(content, QByteArray("Telvista: Inhalt vom Debug Fenster\nSamstag, 12. Dezember 2026, 09:05:07 Uhr"
                                 "\n\nGr\xf6\xdf" "e ?"));
}

QTEST_APPLESS_MAIN(TestDebugFile)
#include "tst_debug_file.moc"
