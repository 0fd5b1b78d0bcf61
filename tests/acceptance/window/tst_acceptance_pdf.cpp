/*
 * Writes acceptance reports as PDF documents and reads them back with poppler's pdftotext and
 * pdfinfo, so the checks see what a reader sees; line_with then asks whether some text line holds
 * the given texts from left to right. Window cases run through a window fixture whose fake
 * interaction answers modal dialogs from a queue of callables and the file chooser from a list of
 * names, and records titles, proposals and messages. Each save is prepared by queueing
 * answer_details before the button is clicked. When the artifacts environment variable names a
 * folder, some cases also leave PNG pictures there.
 */
#include "acceptance/acceptance.h"
#include "acceptance/window/acceptance_details_dialog.h"
#include "acceptance/window/acceptance_pdf.h"
#include "acceptance/window/acceptance_window.h"
#include "support/window_fixture.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <utility>

// Lets AcceptanceData serve as a test data column, as overall_result_data needs.
Q_DECLARE_METATYPE(AcceptanceData)

// The acceptance report as a PDF document, read back by pdftotext: every
// row with its value, limit and verdict, the overall result, the header,
// the signature lines, the version; and saved from the report window's "Als
// PDF speichern" after the dialog that asks who and what it is about.
class TestAcceptancePdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rows_and_verdicts_read_back_data();
    void rows_and_verdicts_read_back();
    void overall_result_data();
    void overall_result();
    void channel_data();
    void channel();
    void saved_from_the_window();
    void details_are_proposed_again();
    void cancelled_details_save_nothing();
    void serial_number_is_required_data();
    void serial_number_is_required();
    void dialog_by_keyboard();
    void not_saved_says_so();
};

namespace {

// A report with every kind of verdict: the requested tunnel fails its status and device, 30 % gyro
// calibration fails, 7.9 V is critical, and the inactive IPsec and WLAN rate "nicht aktiv".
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
    // "-layout" keeps a table row's columns on one text line, and "-" sends the text to standard
    // output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                path, QStringLiteral("-")});
    // Waits up to 30 seconds; a timeout or an error exit logs pdftotext's messages and returns an
    // empty text, which callers treat as no document.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning() << "pdftotext:" << process.readAllStandardError();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Whether a line holds the texts in this order.
bool line_with(const QString &text, const QStringList &parts)
{
    // Each line is tried on its own, and `at` moves past every part found, so the parts must
    // appear in the given order without overlapping. For {"Status:", "7.9 V", "kritisch"} a line
    // "Status: 7.9 V ≥ 11.5 V kritisch" matches, while one with "kritisch" before "7.9 V" does
    // not.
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

// The -80 here is replaced in rows_and_verdicts_read_back, which then checks that "-80 dBm"
// appears nowhere.
const AcceptancePdfInfo kInfo{QStringLiteral("127.0.0.2"), QStringLiteral("TCP, Port 13179"), QStringLiteral("9.8.7"),
                              {}, -80, {}};

// Every item in order: the protocol can be signed as passed.
AcceptanceData passing_data()
{
    // Only the failing and critical items of report_data change; IPsec and WLAN stay inactive,
    // which does not fail the protocol.
    AcceptanceData d = report_data();
    d.mip_status = QStringLiteral("Connected");
    d.mip_device = QStringLiteral("wwan0");
    d.gyro = 97;
    d.voltage = 13.8;
    return d;
}

// The PDF's text, or why there is none.
QString written_text(const QByteArray &pdf, QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("abnahme.pdf"));
    QFile file(path);
    // Anything that does not start like a PDF, or a short write, gives the same empty text as a
    // failed pdftotext.
    if (!pdf.startsWith("%PDF-") || !file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return QString();
    file.close();
    return pdf_text(path);
}

// What pdfinfo says about the document: its information dictionary, or
// with "-meta" its XMP metadata.
QString pdf_info(const QString &path, const QStringList &options = {})
{
    QProcess process;
    // The options go before the encoding and the file name.
    process.start(QStringLiteral("pdfinfo"), options + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

const QString kDialogTitle = QStringLiteral("Abnahmeprotokoll als PDF");

QLineEdit *field(QDialog &dialog, const char *name)
{
    // Finds a line edit by its object name; null when the dialog has none.
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

QPushButton *dialog_button(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog.findChild<QDialogButtonBox *>();
    // Null when the dialog has no button box or the box lacks that button.
    return box ? box->button(which) : nullptr;
}

// Fills the details dialog as a person would and leaves it with "PDF
// erstellen", or with "Abbrechen" when `ok` is false. `proposed`, if given,
// gets what the dialog offered when it opened.
void answer_details(FakeInteraction &interaction, const AcceptanceDetails &typed, bool ok = true,
                    AcceptanceDetails *proposed = nullptr)
{
    // The callable is captured by value and runs when the next modal dialog opens, so `proposed`
    // must still be alive then.
    interaction.modal_answers << [=](QDialog &dialog) {
        const char *names[] = {"ac_serial", "ac_vehicle", "ac_customer", "ac_technician"};
        const QString texts[] = {typed.serial, typed.vehicle, typed.customer, typed.technician};
        QString offered[4];
        for (int i = 0; i < 4; ++i) {
            QLineEdit *edit = field(dialog, names[i]);
            // A missing field leaves the dialog without a click and `proposed` unset.
            if (!edit)
                return;
            offered[i] = edit->text();
            edit->setText(texts[i]);
        }
        if (proposed)
            *proposed = {offered[0], offered[1], offered[2], offered[3]};
        if (QPushButton *button = dialog_button(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel))
            button->click();
    };
}

QPushButton *pdf_button(WindowFixture &w)
{
    // The report window is reached through the fixture's probe, and the button by its object name.
    return probe(*w).ac_window().findChild<QPushButton *>(QStringLiteral("ac_pdf"));
}

// The text of the document "Als PDF speichern" wrote to a fresh file, or an
// empty text when it wrote none.
QString saved_pdf(WindowFixture &w, const QString &file = QStringLiteral("abnahme.pdf"))
{
    const QString saved = QDir::current().filePath(file);
    // Removed first, so that the file's existence afterwards shows that this click wrote it.
    QFile::remove(saved);
    // The fake file chooser answers with this path.
    w.interaction.file_names = {saved};
    pdf_button(w)->click();
    return QFile::exists(saved) ? pdf_text(saved) : QString();
}

// The customer holds markup and an ampersand, which must come out literally in the document and
// escaped in its XML metadata.
const AcceptanceDetails kTyped{QStringLiteral("VB-0042-7781"), QStringLiteral("KN-TV 512"),
                               QStringLiteral("Stadtwerke <b>Konstanz</b> & Co"), QStringLiteral("Anna Berger")};

} // namespace

void TestAcceptancePdf::initTestCase()
{
    // Skipping in initTestCase skips every case of this class.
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
    // Limits of a config.txt of its own: the document shows these, no others.
    AcceptancePdfInfo info = kInfo;
    // Limits unlike -80 dBm and 8.5 V, so that the check at the end can tell these from those.
    info.min_signal = -90;
    // 60 % for the three calibration rows and 11.5 V for the battery, as the limit checks below
    // read them.
    info.limits = {60, 11.5};
    const QStringList paragraphs = acceptance_report(report_data(), QStringLiteral("127.0.0.2"), dead_reckoning, info.limits);
    const QByteArray pdf = acceptance_pdf(paragraphs, info);
    // A document that is no PDF fails here rather than in pdftotext.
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
    // acceptance_rows parses the same paragraphs into headings and rows, and hands back the device
    // and the date through the pointers.
    const QList<AcceptanceRow> rows = acceptance_rows(paragraphs, &device, &date);
    QCOMPARE(device, QStringLiteral("127.0.0.2"));
    QStringList verdicts;
    int headings = 0;
    for (const AcceptanceRow &row : rows) {
        if (row.heading) {
            ++headings;
            // A heading only needs its text somewhere on a line.
            QVERIFY2(line_with(text, {row.label}), qPrintable(row.label));
            continue;
        }
        QStringList parts{row.label};
        // A row with an empty value is looked for by its label and verdict alone.
        if (!row.value.isEmpty())
            parts << row.value;
        parts << row.verdict;
        QVERIFY2(line_with(text, parts), qPrintable(parts.join(QLatin1Char('|')) + QLatin1Char('\n') + text));
        verdicts << row.verdict;
    }
    // The dead reckoning heading is there only while dead reckoning runs: 8 headings against 7,
    // but 16 verdict rows either way.
    QCOMPARE(headings, dead_reckoning ? 8 : 7);
    QCOMPARE(verdicts.size(), 16);
    // report_data reaches each of the four verdicts at least once.
    for (const char *verdict : {"ok", "fail", "nicht aktiv", "kritisch"})
        QVERIFY2(verdicts.contains(QLatin1String(verdict)), verdict);
    // The device text appears as typed, with its angle brackets and ampersand.
    QVERIFY(line_with(text, {QStringLiteral("Device:"), QStringLiteral("<b>wlan0</b> & Co"), QStringLiteral("fail")}));

    // The limit between value and verdict, where the test has one; the
    // calibration's only while dead reckoning runs.
    QVERIFY(line_with(text, {"Grenzwert", "Ergebnis"}));
    QVERIFY2(line_with(text, {"Signalstärke:", "-68 dBm", "\u2265 -90 dBm", "ok"}), qPrintable(text));
    QVERIFY(line_with(text, {"Status:", "7.9 V", "\u2265 11.5 V", "kritisch"}));
    for (const char *label : {"Ticks:", "Gyro:", "Bias Gyro:"})
        QCOMPARE(line_with(text, {label, "\u2265 60 %"}), dead_reckoning);
    // Two limits are always shown, signal and battery, and three more for the calibration rows
    // with dead reckoning: 2 or 5.
    QCOMPARE(text.count(QStringLiteral("\u2265")), dead_reckoning ? 5 : 2);
    QVERIFY(!text.contains(QStringLiteral("-80 dBm")) && !text.contains(QStringLiteral("8.5 V")));
}

void TestAcceptancePdf::overall_result_data()
{
    QTest::addColumn<AcceptanceData>("data");
    QTest::addColumn<bool>("dead_reckoning");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QStringList>("not_in_order");

    QTest::newRow("all in order") << passing_data() << true << true << QStringList();
    // Not installed is no failure.
    QTest::newRow("dead reckoning off, WLAN and IPsec inactive") << passing_data() << false << true << QStringList();
    // The expected list names each such row by section and label, joined by an en dash, with its
    // verdict in brackets, in table order.
    QTest::newRow("failed and critical rows named")
        << report_data() << true << false
        << QStringList{"Mobile IP \u2013 Status (fail)", "Mobile IP \u2013 Device (fail)",
                       "Dead Reckoning Kalibrierung \u2013 Gyro (fail)", "Batteriespannung \u2013 Status (kritisch)"};
    AcceptanceData connected = passing_data();
    // Only the connection differs from the passing data, so this is the one row named.
    connected.connection = QStringLiteral("CONNECTED");
    QTest::newRow("a state word that is no registration")
        << connected << false << false << QStringList{"Modeminformationen \u2013 Verbindung (fail)"};

    // Starts from a default AcceptanceData and gives every text item a value that fails; the
    // numeric items keep their defaults.
    AcceptanceData nothing;
    for (QString *text : {&nothing.signal, &nothing.mip_status, &nothing.mip_device, &nothing.gps_lat, &nothing.gps_lon})
        *text = QStringLiteral("keine Daten");
    nothing.mode = nothing.wlan_status = QStringLiteral("unbekannt");
    nothing.connection = QStringLiteral("DEREGISTERED");
    nothing.ipsec = QStringLiteral("keine Verbindung");
    // The orientation pair 1 and 3 fails, as 12 and 7 does.
    nothing.orientation = QStringLiteral("1,3");
    nothing.sensor = QStringLiteral("Gyro");
    QStringList all;
    for (const char *row : {"Modeminformationen \u2013 Signalstärke", "Modeminformationen \u2013 Mode",
                            "Modeminformationen \u2013 Verbindung", "IPsec Tunnel \u2013 Status",
                            "Mobile IP \u2013 Status", "Mobile IP \u2013 Device",
                            "GPS Informationen \u2013 Anzahl Satelliten", "GPS Informationen \u2013 Koordinaten",
                            "Einbaulage \u2013 Kalibrierte Lage vs Einbaulage", "Dead Reckoning Kalibrierung \u2013 Ticks",
                            "Dead Reckoning Kalibrierung \u2013 Gyro", "Dead Reckoning Kalibrierung \u2013 Bias Gyro",
                            "Dead Reckoning Kalibrierung \u2013 Sensor", "WLAN \u2013 SSID", "WLAN \u2013 Status",
                            "Batteriespannung \u2013 Status"})
        all << QString::fromUtf8(row) + QStringLiteral(" (fail)");
    QTest::newRow("every row failed") << nothing << true << false << all;
}

// The result above the rows: passed only when no row failed or is
// critical; otherwise the rows that did, by section and label.
void TestAcceptancePdf::overall_result()
{
    QFETCH(AcceptanceData, data);
    QFETCH(bool, dead_reckoning);
    QFETCH(bool, passed);
    QFETCH(QStringList, not_in_order);
    // Details as long as the dialog takes them: still one page to sign.
    AcceptancePdfInfo info = kInfo;
    // Each text is at most 80 characters: 80 S, 80 F, "Kunde " 13 times gives 78, which left(80)
    // keeps whole, and "Techniker " 8 times is exactly 80.
    info.details = {QString(80, QLatin1Char('S')), QString(80, QLatin1Char('F')),
                    QStringLiteral("Kunde ").repeated(13).left(80), QStringLiteral("Techniker ").repeated(8)};
    QTemporaryDir dir;
    const QString text = written_text(
        acceptance_pdf(acceptance_report(data, QStringLiteral("127.0.0.2"), dead_reckoning, {}), info), dir);
    QVERIFY(!text.isEmpty());
    // pdftotext ends each page with a form feed, so one form feed as the last character means one
    // page, and any earlier one means a second.
    QVERIFY2(!text.contains(QLatin1Char('\f')) || text.indexOf(QLatin1Char('\f')) == text.size() - 1,
             "more than one page");
    const QString folder = qEnvironmentVariable("TELVISTA_ARTIFACTS");
    // Only the case that names every row leaves a picture.
    if (!folder.isEmpty() && QTest::currentDataTag() == QByteArrayLiteral("every row failed"))
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                       dir.filePath(QStringLiteral("abnahme.pdf")),
                                                       QDir(folder).filePath(QStringLiteral("acceptance_pdf_failed"))});
    QVERIFY2(line_with(text, {"Gesamtergebnis:", passed ? "Abnahme bestanden" : "Abnahme nicht bestanden"}),
             qPrintable(text));
    // The rows named between "Nicht in Ordnung:" and the table, however
    // the paragraph wraps.
    const qsizetype from = text.indexOf(QStringLiteral("Nicht in Ordnung:"));
    // The "Nicht in Ordnung:" list appears exactly when the protocol did not pass.
    QCOMPARE(from < 0, passed);
    QStringList named;
    if (from >= 0) {
        // Takes the text from the marker up to the table's "Prüfpunkt" heading; simplified() turns
        // wrapped lines into single spaces before the names are split at ';'.
        const QString list = text.mid(from, text.indexOf(QStringLiteral("Prüfpunkt"), from) - from).simplified();
        named = list.mid(QStringLiteral("Nicht in Ordnung:").size()).split(QLatin1Char(';'));
        for (QString &each : named)
            each = each.trimmed();
    }
    // The names and their order must both match.
    QCOMPARE(named, not_in_order);
    // Above the rows.
    QVERIFY(text.indexOf(QStringLiteral("Gesamtergebnis:")) < text.indexOf(QStringLiteral("Modeminformationen")));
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
    // Sets only the keys these rows use, as config.txt lines would.
    ConfigValues config;
    for (const QString &line : lines.split(QLatin1Char('\n'))) {
        // The key is the text before " = ", the value everything after it.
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

// The dialog's answers and the limits of config.txt in the document, its
// title and author in the metadata; the verdicts followed by the lines to
// sign.
void TestAcceptancePdf::saved_from_the_window()
{
    // The fixture's config text sets the signal, calibration and voltage limits that the document
    // must show.
    WindowFixture w(QStringLiteral("ac_signal = -90\nac_dr = 60\nac_voltage = 11.5\n"));
    // Building the report opens its window, which holds the PDF button.
    probe(*w).acceptance().build_acceptance_report(report_data());
    QVERIFY(probe(*w).ac_window().isVisible());
    auto *const button = pdf_button(w);
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Als PDF speichern"));
    // Queued before the click, since the dialog opens during it.
    answer_details(w.interaction, kTyped);
    const QString saved = QDir::current().filePath(QStringLiteral("abnahme.pdf"));
    const QString text = saved_pdf(w);
    // The queue is empty: the details dialog opened and took the answer.
    QVERIFY(w.interaction.modal_answers.isEmpty());
    QCOMPARE(w.interaction.modal_titles, QStringList{kDialogTitle});
    QCOMPARE(w.interaction.chooser_titles, QStringList{QStringLiteral("Als PDF speichern")});
    // The proposed file name carries the typed serial number.
    QCOMPARE(w.interaction.save_proposals, QStringList{QStringLiteral("abnahme_VB-0042-7781.pdf")});
    // A saved document gives no message box.
    QVERIFY(w.interaction.messages.isEmpty());
    QVERIFY2(!text.isEmpty(), "no document written");

    QVERIFY(line_with(text, {"nach dem Einbau der Vantabox"}));
    QVERIFY2(line_with(text, {"Seriennummer:", "VB-0042-7781"}), qPrintable(text));
    QVERIFY(line_with(text, {"Fahrzeug:", "KN-TV 512"}));
    QVERIFY(line_with(text, {"Kunde:", "Stadtwerke <b>Konstanz</b> & Co"}));
    QVERIFY(line_with(text, {"Techniker:", "Anna Berger"}));
    QVERIFY(line_with(text, {QStringLiteral("Adresse:"), QStringLiteral("127.0.0.2")}));
    // The version macro is a string literal joined to the text at compile time.
    QVERIFY(line_with(text, {QStringLiteral("Telvista " TELVISTA_VERSION)}));
    // The details above the result, the result above the rows.
    QVERIFY(text.indexOf(QStringLiteral("Techniker:")) < text.indexOf(QStringLiteral("Gesamtergebnis:")));
    QVERIFY(line_with(text, {"Gesamtergebnis:", "Abnahme nicht bestanden"}));

    QVERIFY(line_with(text, {"Signalstärke:", "-68 dBm", "\u2265 -90 dBm", "ok"}));
    QVERIFY(line_with(text, {"Gyro:", "30% kalibriert", "\u2265 60 %", "fail"}));
    QVERIFY(line_with(text, {QStringLiteral("Status:"), QStringLiteral("7.9 V"), "\u2265 11.5 V", QStringLiteral("kritisch")}));

    // Side by side after the last row, each with the name under its line.
    QVERIFY(line_with(text, {"Datum, Unterschrift Techniker", "Datum, Unterschrift Kunde"}));
    QVERIFY(line_with(text, {"Anna Berger", "Stadtwerke <b>Konstanz</b> & Co"}));
    // The signature lines come after the table's last row, the battery's 7.9 V.
    QVERIFY(text.indexOf(QStringLiteral("Unterschrift Techniker")) > text.indexOf(QStringLiteral("7.9 V")));

    const QString info = pdf_info(saved);
    // The title carries the serial number, and the creator the program's version.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Title: +Abnahmeprotokoll Vantabox VB-0042-7781$"),
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("^Creator: +Telvista " TELVISTA_VERSION "$"),
                                             QRegularExpression::MultilineOption)));
    const QString meta = pdf_info(saved, {QStringLiteral("-meta")});
    // The technician is the document's author in the XMP metadata.
    QVERIFY2(meta.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>Anna Berger</rdf:li></rdf:Seq></dc:creator>")),
             qPrintable(meta));
    // In the XML the customer's brackets and ampersand are entities.
    QVERIFY(meta.contains(QStringLiteral("Kunde Stadtwerke &lt;b&gt;Konstanz&lt;/b&gt; &amp; Co")));

    // Pictures of the page for a person to look at.
    const QString folder = qEnvironmentVariable("TELVISTA_ARTIFACTS");
    if (!folder.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                       saved, QDir(folder).filePath(QStringLiteral("acceptance_pdf"))});
}

// Vehicle, customer and technician come back the next time, as last given;
// the serial number never does.
void TestAcceptancePdf::details_are_proposed_again()
{
    WindowFixture w;
    probe(*w).acceptance().build_acceptance_report(report_data());
    AcceptanceDetails first, second, third;
    // The first dialog's proposals are captured to check that nothing was known yet.
    answer_details(w.interaction, kTyped, true, &first);
    QVERIFY(!saved_pdf(w).isEmpty());
    AcceptanceDetails next = kTyped;
    next.serial = QStringLiteral("VB-0042-7782");
    next.technician = QStringLiteral("Jonas Keller");
    // The second save changes serial and technician, and its document must name the new
    // technician.
    answer_details(w.interaction, next, true, &second);
    QVERIFY(line_with(saved_pdf(w, QStringLiteral("zweite.pdf")), {"Techniker:", "Jonas Keller"}));
    // Cancelled; only what it proposed is of interest.
    answer_details(w.interaction, {}, false, &third);
    // Clicked directly, as no file is expected.
    pdf_button(w)->click();

    // Nothing is remembered before the first save.
    QCOMPARE(first.serial + first.vehicle + first.customer + first.technician, QString());
    for (const AcceptanceDetails &proposed : {second, third}) {
        QCOMPARE(proposed.serial, QString());
        QCOMPARE(proposed.vehicle, kTyped.vehicle);
        QCOMPARE(proposed.customer, kTyped.customer);
    }
    QCOMPARE(second.technician, kTyped.technician);
    // The technician proposed is the latest one given, not the first.
    QCOMPARE(third.technician, QStringLiteral("Jonas Keller"));
    // Kept in the program's settings, as the rest of them.
    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    QCOMPARE(settings.value(QStringLiteral("ac_technician")).toString(), QStringLiteral("Jonas Keller"));
    // The serial number is in no stored value.
    for (const QString &key : settings.allKeys())
        QVERIFY2(!settings.value(key).toString().contains(QStringLiteral("VB-0042")), qPrintable(key));
}

// "Abbrechen" in the dialog: no file chooser, no file, nothing remembered,
// and the message every unsaved protocol gives.
void TestAcceptancePdf::cancelled_details_save_nothing()
{
    WindowFixture w;
    probe(*w).acceptance().build_acceptance_report(report_data());
    answer_details(w.interaction, kTyped);
    // A first save, so that there are details to keep.
    QVERIFY(!saved_pdf(w).isEmpty());
    // Cleared so that only the cancelled attempt's message is counted.
    w.interaction.messages.clear();
    answer_details(w.interaction, {QStringLiteral("VB-1"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")},
                   false);
    QVERIFY(saved_pdf(w, QStringLiteral("abgebrochen.pdf")).isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("abgebrochen.pdf")));
    // Two dialogs but one file chooser: the cancelled dialog never reached it.
    QCOMPARE(w.interaction.modal_titles.size(), 2);
    QCOMPARE(w.interaction.chooser_titles.size(), 1);
    QCOMPARE(w.interaction.messages.size(), 1);
    QCOMPARE(w.interaction.messages[0].text, QStringLiteral("Keine Datei erstellt"));
    QVERIFY(probe(*w).debug_text().toPlainText().contains(QStringLiteral("Inhalt wurde nicht gespeichert")));
    // The remembered details are still the first save's, not the cancelled "X", "Y" and "Z".
    const AcceptanceDetails kept = remembered_acceptance_details();
    QCOMPARE(kept.vehicle, kTyped.vehicle);
    QCOMPARE(kept.customer, kTyped.customer);
    QCOMPARE(kept.technician, kTyped.technician);
}

void TestAcceptancePdf::serial_number_is_required_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("serial");  // as the document names it; empty: refused
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("blanks around") << "  VB-7  " << "VB-7";
}

// Every box has the same address: without its serial number the protocol
// names no box, so "PDF erstellen" stays off and the dialog stays open.
void TestAcceptancePdf::serial_number_is_required()
{
    QFETCH(QString, typed);
    QFETCH(QString, serial);

    // The dialog on its own, with proposed details that have no serial number.
    AcceptanceDetailsDialog dialog({QString(), QStringLiteral("KN-TV 512"), QString(), QString()});
    QPushButton *ok = dialog_button(dialog, QDialogButtonBox::Ok);
    QVERIFY(ok);
    // Off from the start, as the proposed serial is empty.
    QVERIFY(!ok->isEnabled());
    field(dialog, "ac_serial")->setText(typed);
    // The field is judged after trimming, so blanks alone keep the button off.
    QCOMPARE(ok->isEnabled(), !serial.isEmpty());
    // accept() is called directly, past the button, and is still refused without a serial number.
    dialog.accept();
    QCOMPARE(dialog.result() == QDialog::Accepted, !serial.isEmpty());

    WindowFixture w;
    probe(*w).acceptance().build_acceptance_report(report_data());
    answer_details(w.interaction, {typed, QString(), QString(), QStringLiteral("Anna Berger")});
    const QString text = saved_pdf(w);
    if (serial.isEmpty()) {
        QVERIFY(text.isEmpty());
        QVERIFY(w.interaction.chooser_titles.isEmpty());
        // A refused dialog remembers nothing, not even the technician typed into it.
        QCOMPARE(remembered_acceptance_details().technician, QString());
    } else {
        QVERIFY(line_with(text, {"Seriennummer:", serial}));
        // The proposal uses the trimmed number.
        QCOMPARE(w.interaction.save_proposals, QStringList{QStringLiteral("abnahme_%1.pdf").arg(serial)});
    }
}

// Without a mouse: the serial number's field has the focus, Alt and the
// underlined letter reach each field, Enter makes the document, Escape and
// Alt+A cancel, and Enter does nothing while the serial number is missing.
void TestAcceptancePdf::dialog_by_keyboard()
{
    const AcceptanceDetails proposed{QString(), QStringLiteral("KN-TV 512"), QStringLiteral("Stadtwerke"),
                                     QStringLiteral("Anna Berger")};
    {
        AcceptanceDetailsDialog dialog(proposed);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), field(dialog, "ac_serial"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("VB-9"));
        // Each Alt+letter pair must move the focus to its field; the last brings it back to the
        // serial number.
        const QList<QPair<Qt::Key, const char *>> mnemonics = {
            {Qt::Key_F, "ac_vehicle"}, {Qt::Key_K, "ac_customer"}, {Qt::Key_T, "ac_technician"}, {Qt::Key_S, "ac_serial"}};
        for (const auto &[key, name] : mnemonics) {
            QTest::keyClick(&dialog, key, Qt::AltModifier);
            QVERIFY2(QApplication::focusWidget() == field(dialog, name), name);
        }
        QTest::keyClick(&dialog, Qt::Key_K, Qt::AltModifier);
        // The proposed customer is cleared through the line edit's text property before the new
        // one is typed.
        QApplication::focusWidget()->setProperty("text", QString());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Fuhrpark Nord"));

        const QString folder = qEnvironmentVariable("TELVISTA_ARTIFACTS");
        if (!folder.isEmpty())
            QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("acceptance_details.png"))));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return in a field accepts, and the details hold the typed serial and the replaced
        // customer.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.details().serial, QStringLiteral("VB-9"));
        QCOMPARE(dialog.details().customer, QStringLiteral("Fuhrpark Nord"));
    }
    // Each pass opens a fresh dialog with a serial typed, so the button is on and only the key
    // decides.
    for (const auto &[key, modifier] : {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_A, Qt::AltModifier}}) {
        AcceptanceDetailsDialog dialog(proposed);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("VB-9"));
        QTest::keyClick(&dialog, key, modifier);
        QTRY_VERIFY(!dialog.isVisible());  // a mnemonic clicks with a short delay
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
}

// A folder that is not there, and a cancelled chooser: nothing written, and
// the message the text file gives.
void TestAcceptancePdf::not_saved_says_so()
{
    WindowFixture w;
    probe(*w).acceptance().build_acceptance_report(report_data());
    // A path in a folder that does not exist, so writing fails.
    const QString missing = QDir::current().filePath(QStringLiteral("weg/abnahme.pdf"));
    // One name only: the first chooser gets it, and the second attempt's chooser has none left.
    w.interaction.file_names = {missing};
    auto *const button = pdf_button(w);
    QVERIFY(button);
    for (int attempt = 0; attempt < 2; ++attempt) {  // the folder, then the cancel
        w.interaction.messages.clear();
        answer_details(w.interaction, kTyped);
        button->click();
        // Each attempt gives exactly one message, with the same title and text.
        QCOMPARE(w.interaction.messages.size(), 1);
        QCOMPARE(w.interaction.messages[0].title, QStringLiteral("Abnahmeprotokoll"));
        QCOMPARE(w.interaction.messages[0].text, QStringLiteral("Keine Datei erstellt"));
    }
    QCOMPARE(w.interaction.chooser_titles.size(), 2);
    // The file was never created.
    QVERIFY(!QFile::exists(missing));
    // The debug text records that the content was not saved.
    QVERIFY(probe(*w).debug_text().toPlainText().contains(QStringLiteral("Inhalt wurde nicht gespeichert")));
}

TELVISTA_TEST_MAIN(TestAcceptancePdf)
#include "tst_acceptance_pdf.moc"
