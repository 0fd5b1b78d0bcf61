#include "acceptance/acceptance.h"
#include "acceptance/window/acceptance_pdf.h"
#include "acceptance/window/acceptance_window.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

// The acceptance report as a PDF document, read back by pdftotext: every
// row with its value and verdict, the header, the version; and saved from
// the report window's "Als PDF speichern".
class TestAcceptancePdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rows_and_verdicts_read_back_data();
    void rows_and_verdicts_read_back();
    void channel_data();
    void channel();
    void saved_from_the_window();
    void not_saved_says_so();
};

namespace {

AcceptanceData report_data()
{
    AcceptanceData d;
    d.date = QStringLiteral("Sonntag, 13. Dezember 2026, 10:00:00 Uhr");
    d.signal = QStringLiteral("-68 dBm");
    d.mode = QStringLiteral("LTE");
    d.connection = QStringLiteral("Registered");
    d.ipsec = QStringLiteral("nicht aktiv");
    d.mip_status = QStringLiteral("Request Tunnel");
    d.mip_device = QStringLiteral("<b>wlan0</b> & Co");  // device text, never markup
    d.satellites = 10;
    d.gps_lat = QStringLiteral("47° 40' 40.8\" N");
    d.gps_lon = QStringLiteral("9° 10' 24.9\" O");
    d.orientation = QStringLiteral("2,2");
    d.ticks = 98.48;
    d.gyro = 30;
    d.bias_gyro = 95.5;
    d.sensor = QStringLiteral("Status ok");
    d.wlan_ssid = QStringLiteral("Werkstatt");
    d.wlan_status = QStringLiteral("inaktiv");
    d.voltage = 7.9;
    return d;
}

// The document's text as pdftotext lays it out, one line per row.
QString pdf_text(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning() << "pdftotext:" << process.readAllStandardError();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Whether a line holds the texts in this order.
bool line_with(const QString &text, const QStringList &parts)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        qsizetype at = 0;
        bool all = true;
        for (const QString &part : parts) {
            at = line.indexOf(part, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += part.size();
        }
        if (all)
            return true;
    }
    return false;
}

const AcceptancePdfInfo kInfo{QStringLiteral("127.0.0.2"), QStringLiteral("TCP, Port 13179"), QStringLiteral("9.8.7")};

} // namespace

void TestAcceptancePdf::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void TestAcceptancePdf::rows_and_verdicts_read_back_data()
{
    QTest::addColumn<bool>("dead_reckoning");
    QTest::newRow("dead reckoning on") << true;
    QTest::newRow("dead reckoning off") << false;
}

void TestAcceptancePdf::rows_and_verdicts_read_back()
{
    QFETCH(bool, dead_reckoning);
    const QStringList paragraphs = acceptance_report(report_data(), QStringLiteral("127.0.0.2"), dead_reckoning, {});
    const QByteArray pdf = acceptance_pdf(paragraphs, kInfo);
    QVERIFY(pdf.startsWith("%PDF-"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("abnahme.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
    file.close();
    const QString text = pdf_text(path);
    QVERIFY(!text.isEmpty());

    QVERIFY2(line_with(text, {QStringLiteral("Abnahmeprotokoll")}), qPrintable(text));
    QVERIFY(line_with(text, {QStringLiteral("Datum:"), QStringLiteral("Sonntag, 13. Dezember 2026, 10:00:00 Uhr")}));
    QVERIFY(line_with(text, {QStringLiteral("Adresse:"), QStringLiteral("127.0.0.2")}));
    QVERIFY(line_with(text, {QStringLiteral("Kanal:"), QStringLiteral("TCP, Port 13179")}));
    QVERIFY(line_with(text, {QStringLiteral("Telvista 9.8.7")}));

    QString device, date;
    const QList<AcceptanceRow> rows = acceptance_rows(paragraphs, &device, &date);
    QCOMPARE(device, QStringLiteral("127.0.0.2"));
    QStringList verdicts;
    int headings = 0;
    for (const AcceptanceRow &row : rows) {
        if (row.heading) {
            ++headings;
            QVERIFY2(line_with(text, {row.label}), qPrintable(row.label));
            continue;
        }
        QStringList parts{row.label};
        if (!row.value.isEmpty())
            parts << row.value;
        parts << row.verdict;
        QVERIFY2(line_with(text, parts), qPrintable(parts.join(QLatin1Char('|')) + QLatin1Char('\n') + text));
        verdicts << row.verdict;
    }
    QCOMPARE(headings, dead_reckoning ? 8 : 7);
    QCOMPARE(verdicts.size(), 16);
    for (const char *verdict : {"ok", "fail", "nicht aktiv", "kritisch"})
        QVERIFY2(verdicts.contains(QLatin1String(verdict)), verdict);
    QVERIFY(line_with(text, {QStringLiteral("Device:"), QStringLiteral("<b>wlan0</b> & Co"), QStringLiteral("fail")}));
}

void TestAcceptancePdf::channel_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tcp") << "data_input = tcp\ntcp_port = 4000" << "TCP, Port 4000";
    QTest::newRow("udp") << "data_input = udp\nudp_port = 4001" << "UDP, Port 4001";
    QTest::newRow("serial") << "data_input = serial\nserial_port = /dev/ttyUSB0\nbaud_rate = 115200"
                            << "Seriell, /dev/ttyUSB0, 115200 Baud";
}

void TestAcceptancePdf::channel()
{
    QFETCH(QString, lines);
    QFETCH(QString, expected);
    ConfigValues config;
    for (const QString &line : lines.split(QLatin1Char('\n'))) {
        const QString key = line.section(QStringLiteral(" = "), 0, 0);
        const QString value = line.section(QStringLiteral(" = "), 1);
        if (key == QLatin1String("data_input"))
            config.data_input = value;
        else if (key == QLatin1String("tcp_port"))
            config.tcp_port = value.toInt();
        else if (key == QLatin1String("udp_port"))
            config.udp_port = value.toInt();
        else if (key == QLatin1String("serial_port"))
            config.serial_port = value;
        else if (key == QLatin1String("baud_rate"))
            config.baud_rate = value;
    }
    QCOMPARE(acceptance_channel(config), expected);
}

void TestAcceptancePdf::saved_from_the_window()
{
    WindowFixture w;
    w->build_acceptance_report(report_data());
    QVERIFY(probe(*w).ac_window().isVisible());
    const QString saved = QDir::current().filePath(QStringLiteral("abnahme.pdf"));
    QFile::remove(saved);
    w.interaction.file_names = {saved};
    auto *const button = probe(*w).ac_window().findChild<QPushButton *>(QStringLiteral("ac_pdf"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Als PDF speichern"));
    button->click();
    QCOMPARE(w.interaction.chooser_titles, QStringList{QStringLiteral("Als PDF speichern")});
    QVERIFY(w.interaction.messages.isEmpty());
    const QString text = pdf_text(saved);
    QVERIFY(line_with(text, {QStringLiteral("Adresse:"), QStringLiteral("127.0.0.2")}));
    QVERIFY(line_with(text, {QStringLiteral("Telvista " TELVISTA_VERSION)}));
    QVERIFY(line_with(text, {QStringLiteral("Status:"), QStringLiteral("7.9 V"), QStringLiteral("kritisch")}));

    // Pictures of the page for a person to look at.
    const QString folder = qEnvironmentVariable("TELVISTA_ARTIFACTS");
    if (!folder.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                       saved, QDir(folder).filePath(QStringLiteral("acceptance_pdf"))});
}

// A folder that is not there, and a cancelled chooser: nothing written, and
// the message the text file gives.
void TestAcceptancePdf::not_saved_says_so()
{
    WindowFixture w;
    w->build_acceptance_report(report_data());
    const QString missing = QDir::current().filePath(QStringLiteral("weg/abnahme.pdf"));
    w.interaction.file_names = {missing};
    auto *const button = probe(*w).ac_window().findChild<QPushButton *>(QStringLiteral("ac_pdf"));
    QVERIFY(button);
    for (int attempt = 0; attempt < 2; ++attempt) {  // the folder, then the cancel
        w.interaction.messages.clear();
        button->click();
        QCOMPARE(w.interaction.messages.size(), 1);
        QCOMPARE(w.interaction.messages[0].title, QStringLiteral("Abnahmeprotokoll"));
        QCOMPARE(w.interaction.messages[0].text, QStringLiteral("Keine Datei erstellt"));
    }
    QVERIFY(!QFile::exists(missing));
    QVERIFY(probe(*w).debug_text().toPlainText().contains(QStringLiteral("Inhalt wurde nicht gespeichert")));
}

TELVISTA_TEST_MAIN(TestAcceptancePdf)
#include "tst_acceptance_pdf.moc"
