#include "acceptance/window/acceptance_pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QColor>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <memory>

QString acceptance_channel(const ConfigValues &config)
{
    const QString input = config.data_input.toLower();
    if (input == QLatin1String("tcp"))
        return QStringLiteral("TCP, Port %1").arg(config.tcp_port);
    if (input == QLatin1String("udp"))
        return QStringLiteral("UDP, Port %1").arg(config.udp_port);
    if (input == QLatin1String("serial"))
        return QStringLiteral("Seriell, %1, %2 Baud").arg(config.serial_port, config.baud_rate);
    return config.data_input;
}

QList<AcceptanceRow> acceptance_rows(const QStringList &paragraphs, QString *device, QString *date)
{
    QList<AcceptanceRow> rows;
    QString section;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const QString &paragraph = paragraphs[i];
        if (i == 0) {
            for (const QString &line : paragraph.split(QLatin1Char('\n'))) {
                if (line.startsWith(QLatin1String("Device: ")))
                    *device = line.mid(8);
                else if (line.startsWith(QLatin1String("Datum: ")))
                    *date = line.mid(7);
            }
            continue;
        }
        // A device's text may hold breaks of its own; on paper they are spaces.
        QStringList parts = paragraph.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        for (QString &part : parts)
            part = part.simplified();
        parts.removeAll(QString());
        if (parts.isEmpty())
            continue;
        AcceptanceRow row;
        row.label = parts.takeFirst();
        if (parts.isEmpty()) {
            row.heading = true;
            section = row.label;
        } else {
            row.section = section;
            row.verdict = parts.takeLast();
            row.value = parts.join(QLatin1Char(' '));
        }
        rows << row;
    }
    return rows;
}

namespace {

const QString kOk = QStringLiteral("ok");
const QString kFail = QStringLiteral("fail");
const QString kCritical = QStringLiteral("kritisch");
const QColor kMuted(0x50, 0x50, 0x50);
const QColor kRule(0xb0, 0xb0, 0xb0);

struct VerdictColours
{
    QColor text;
    QColor background;
};

VerdictColours verdict_colours(const QString &verdict)
{
    if (verdict == kOk)
        return {QColor(0x1b, 0x6e, 0x00), QColor(0xd6, 0xf5, 0xc8)};
    if (verdict == kCritical)
        return {QColor(0x8a, 0x55, 0x00), QColor(0xff, 0xe8, 0xa3)};
    if (verdict == kFail)
        return {QColor(0xa0, 0x00, 0x00), QColor(0xff, 0xcc, 0xcc)};
    return {kMuted, QColor(0xe6, 0xe6, 0xe6)};  // nicht aktiv, or unknown
}

// Type sizes and spaces, all shrunk alike when the protocol would not fit
// on one page otherwise.
struct Type
{
    qreal scale = 1;

    QTextCharFormat text(qreal points, bool bold = false, const QColor &colour = Qt::black) const
    {
        QTextCharFormat format;
        format.setFontPointSize(points * scale);
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        format.setForeground(colour);
        return format;
    }
    qreal space(qreal length) const { return length * scale; }
};

// Every text goes in through insertText: what the device reported, and
// what was typed in the dialog, is never read as markup.
void fill_cell(QTextTable *table, int row, int column, const QString &text, const QTextCharFormat &format)
{
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    cursor.insertText(text, format);
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// The limit a row's value was held against, where the test has one: the
// signal level the test needs to start, the calibration the dead reckoning
// needs, the supply voltage below which the vehicle's wiring is suspect.
// The other verdicts follow from the device's own words.
QString threshold(const AcceptanceRow &row, const AcceptancePdfInfo &info)
{
    const QString at_least = QStringLiteral("\u2265 ");
    if (row.section == QLatin1String("Modeminformationen") && row.label == QStringLiteral("Signalstärke:"))
        return at_least + QString::number(info.min_signal) + QStringLiteral(" dBm");
    if (row.section == QLatin1String("Dead Reckoning Kalibrierung") && row.label != QLatin1String("Sensor:"))
        return at_least + QString::number(info.limits.min_calibration) + QStringLiteral(" %");
    if (row.section == QLatin1String("Batteriespannung"))
        return at_least + number(info.limits.min_voltage) + QStringLiteral(" V");
    return QString();
}

// The rows the acceptance cannot be signed with: failed, and the critical
// supply voltage. What is not active was not installed and fails nothing.
QList<AcceptanceRow> failed_rows(const QList<AcceptanceRow> &rows)
{
    QList<AcceptanceRow> failed;
    for (const AcceptanceRow &row : rows) {
        if (row.verdict == kFail || row.verdict == kCritical)
            failed << row;
    }
    return failed;
}

// A row named on its own: "Status" alone could be any of four.
QString item_name(const AcceptanceRow &row)
{
    QString label = row.label;
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return row.section.isEmpty() ? label : row.section + QStringLiteral(" \u2013 ") + label;
}

QTextTableFormat plain_table(int columns, const QList<int> &percentages, const Type &type)
{
    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setCellPadding(type.space(2));
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> widths;
    for (int i = 0; i < columns; ++i)
        widths << QTextLength(QTextLength::PercentageLength, percentages.value(i));
    format.setColumnWidthConstraints(widths);
    return format;
}

// The overall result in a coloured box: passed, or which rows stand in the
// way.
void insert_result(QTextCursor &cursor, const QList<AcceptanceRow> &rows, const Type &type)
{
    const QList<AcceptanceRow> failed = failed_rows(rows);
    const bool judged = std::any_of(rows.begin(), rows.end(), [](const AcceptanceRow &row) { return !row.heading; });
    const bool passed = judged && failed.isEmpty();
    const VerdictColours colours = verdict_colours(passed ? kOk : kFail);

    QTextTableFormat format = plain_table(1, {100}, type);
    format.setCellPadding(type.space(5));
    format.setBottomMargin(type.space(10));
    QTextTable *box = cursor.insertTable(1, 1, format);
    QTextTableCellFormat shaded;
    shaded.setBackground(colours.background);
    box->cellAt(0, 0).setFormat(shaded);
    QTextCursor in = box->cellAt(0, 0).firstCursorPosition();
    in.insertText(QStringLiteral("Gesamtergebnis: "), type.text(12, true));
    in.insertText(passed ? QStringLiteral("Abnahme bestanden") : QStringLiteral("Abnahme nicht bestanden"),
                  type.text(12, true, colours.text));
    in.insertBlock();
    if (passed) {
        in.insertText(QStringLiteral("Alle Prüfpunkte sind in Ordnung oder nicht aktiv."), type.text(9.5));
    } else if (!judged) {
        in.insertText(QStringLiteral("Das Protokoll enthält keine Prüfpunkte."), type.text(9.5));
    } else {
        // One paragraph, however many: the protocol stays on one page.
        in.insertText(QStringLiteral("Nicht in Ordnung: "), type.text(9.5));
        for (qsizetype i = 0; i < failed.size(); ++i) {
            const AcceptanceRow &row = failed[i];
            in.insertText((i > 0 ? QStringLiteral("; ") : QString()) + item_name(row) + QStringLiteral(" ("),
                          type.text(9.5));
            in.insertText(row.verdict, type.text(9.5, true, verdict_colours(row.verdict).text));
            in.insertText(QStringLiteral(")"), type.text(9.5));
        }
    }
    cursor.movePosition(QTextCursor::End);
}

// Room to sign on the left for the technician and on the right for the
// customer, each over a line with its caption and the name typed in.
void insert_signatures(QTextCursor &cursor, const AcceptanceDetails &details, const Type &type)
{
    QTextTableFormat format = plain_table(3, {45, 10, 45}, type);
    format.setTopMargin(type.space(18));
    QTextTable *table = cursor.insertTable(2, 3, format);
    const QList<QPair<QString, QString>> signers = {
        {QStringLiteral("Datum, Unterschrift Techniker"), details.technician},
        {QStringLiteral("Datum, Unterschrift Kunde"), details.customer},
    };
    for (int i = 0; i < signers.size(); ++i) {
        const int column = 2 * i;
        QTextBlockFormat room;
        room.setTopMargin(type.space(40));  // the height of a signature
        table->cellAt(0, column).firstCursorPosition().setBlockFormat(room);
        QTextTableCellFormat line;
        line.setTopBorder(0.8);
        line.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        line.setTopBorderBrush(Qt::black);
        table->cellAt(1, column).setFormat(line);
        QTextCursor in = table->cellAt(1, column).firstCursorPosition();
        in.insertText(signers[i].first, type.text(9));
        if (!signers[i].second.isEmpty()) {
            in.insertBlock();
            in.insertText(signers[i].second, type.text(9, false, kMuted));
        }
    }
    cursor.movePosition(QTextCursor::End);
}

QString xml_text(const QString &text)
{
    QString clean;
    for (const QChar c : text)
        clean += c.unicode() < 0x20 ? QChar(QLatin1Char(' ')) : c;  // no control characters in XML
    return clean.toHtmlEscaped();
}

// Qt writes no author into the document information; the document's XMP
// metadata has one (dc:creator), which takes the technician.
QByteArray xmp_metadata(const QString &title, const QString &author, const QString &subject, const QString &tool)
{
    QString xmp = QStringLiteral(
        "<?xpacket begin=\"\ufeff\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n");
    xmp = xmp.arg(xml_text(title));
    if (!author.isEmpty())
        xmp += QStringLiteral("   <dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n").arg(xml_text(author));
    xmp += QStringLiteral("   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:description>\n"
                          "   <xmp:CreatorTool>%2</xmp:CreatorTool>\n"
                          "  </rdf:Description>\n"
                          " </rdf:RDF>\n"
                          "</x:xmpmeta>\n"
                          "<?xpacket end=\"w\"?>")
               .arg(xml_text(subject), xml_text(tool));
    return xmp.toUtf8();
}

const QString kOccasion = QStringLiteral("Abnahmetest nach dem Einbau der Vantabox");

// The whole protocol, in type of the given size.
void fill_document(QTextDocument &document, const QList<AcceptanceRow> &rows, const QString &device,
                   const QString &date, const AcceptancePdfInfo &info, const Type &type)
{
    const AcceptanceDetails &details = info.details;
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Abnahmeprotokoll"), type.text(20, true));
    QTextBlockFormat spaced;
    spaced.setBottomMargin(type.space(12));
    cursor.insertBlock(spaced);
    cursor.insertText(QStringLiteral("Telvista \u2013 ") + kOccasion, type.text(10, false, Qt::darkGray));

    // Which box, where, for whom and by whom; then date, address and channel.
    QTextTableFormat facts = plain_table(2, {25, 75}, type);
    facts.setTopMargin(type.space(4));
    facts.setBottomMargin(type.space(12));
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("Seriennummer:"), details.serial},
        {QStringLiteral("Fahrzeug:"), details.vehicle},
        {QStringLiteral("Kunde:"), details.customer},
        {QStringLiteral("Techniker:"), details.technician},
        {QStringLiteral("Datum:"), date.isEmpty() ? QStringLiteral("unbekannt") : date},
        {QStringLiteral("Vantabox-Adresse:"), device},
        {QStringLiteral("Kanal:"), info.channel},
    };
    QTextTable *head = cursor.insertTable(int(lines.size()), 2, facts);
    for (int i = 0; i < lines.size(); ++i) {
        fill_cell(head, i, 0, lines[i].first, type.text(10, true));
        fill_cell(head, i, 1, lines[i].second, type.text(10));
    }
    cursor.movePosition(QTextCursor::End);

    insert_result(cursor, rows, type);

    // The sections: a heading row across, then label, value, limit and
    // verdict, under a header row.
    QTextTableFormat table_format;
    table_format.setBorder(0.5);
    table_format.setBorderBrush(kRule);
    table_format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    table_format.setBorderCollapse(true);
    table_format.setCellPadding(type.space(2.5));
    table_format.setCellSpacing(0);
    table_format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    table_format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 35),
                                            QTextLength(QTextLength::PercentageLength, 35),
                                            QTextLength(QTextLength::PercentageLength, 15),
                                            QTextLength(QTextLength::PercentageLength, 15)});
    table_format.setHeaderRowCount(1);
    if (!rows.isEmpty()) {
        QTextTable *table = cursor.insertTable(int(rows.size()) + 1, 4, table_format);
        const QStringList titles = {QStringLiteral("Prüfpunkt"), QStringLiteral("Wert"), QStringLiteral("Grenzwert"),
                                    QStringLiteral("Ergebnis")};
        for (int column = 0; column < titles.size(); ++column)
            fill_cell(table, 0, column, titles[column], type.text(8.5, true, kMuted));
        for (int i = 0; i < rows.size(); ++i) {
            const AcceptanceRow &row = rows[i];
            const int at = i + 1;
            if (row.heading) {
                table->mergeCells(at, 0, 1, 4);
                QTextTableCellFormat shaded;
                shaded.setBackground(QColor(0xee, 0xf1, 0xf5));
                table->cellAt(at, 0).setFormat(shaded);
                fill_cell(table, at, 0, row.label, type.text(10, true));
                continue;
            }
            fill_cell(table, at, 0, row.label, type.text(9.5));
            fill_cell(table, at, 1, row.value, type.text(9.5));
            fill_cell(table, at, 2, threshold(row, info), type.text(9.5, false, kMuted));
            const VerdictColours colours = verdict_colours(row.verdict);
            QTextTableCellFormat verdict_cell;
            verdict_cell.setBackground(colours.background);
            table->cellAt(at, 3).setFormat(verdict_cell);
            fill_cell(table, at, 3, row.verdict, type.text(9.5, true, colours.text));
        }
        cursor.movePosition(QTextCursor::End);
    }

    insert_signatures(cursor, details, type);

    QTextBlockFormat foot;
    foot.setTopMargin(type.space(12));
    cursor.insertBlock(foot);
    cursor.insertText(QStringLiteral("Erstellt mit Telvista %1").arg(info.version), type.text(8, false, Qt::darkGray));
}

} // namespace

QByteArray acceptance_pdf(const QStringList &paragraphs, const AcceptancePdfInfo &info)
{
    QString device = info.device_ip;
    QString date;
    const QList<AcceptanceRow> rows = acceptance_rows(paragraphs, &device, &date);
    const AcceptanceDetails &details = info.details;

    QString title = QStringLiteral("Abnahmeprotokoll");
    if (!details.serial.isEmpty())
        title += QStringLiteral(" Vantabox ") + details.serial;
    QStringList subject{kOccasion};
    if (!details.vehicle.isEmpty())
        subject << QStringLiteral("Fahrzeug ") + details.vehicle;
    if (!details.customer.isEmpty())
        subject << QStringLiteral("Kunde ") + details.customer;
    const QString tool = QStringLiteral("Telvista %1").arg(info.version);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(tool);
        writer.setDocumentXmpMetadata(xmp_metadata(title, details.technician, subject.join(QStringLiteral(", ")), tool));
        // 2 cm to the paper's edges. The document is laid out for the
        // writer's page itself, so that it knows its page count before it
        // is printed.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        // The signatures belong on the page with the result they sign: long
        // names and many failed rows make the type smaller, not a second page.
        std::unique_ptr<QTextDocument> document;
        for (const qreal scale : {1.0, 0.92, 0.84, 0.76, 0.68}) {
            document = std::make_unique<QTextDocument>();
            document->documentLayout()->setPaintDevice(&writer);
            document->setPageSize(QSizeF(writer.width(), writer.height()));
            fill_document(*document, rows, device, date, info, Type{scale});
            if (document->pageCount() <= 1)
                break;
        }
        document->print(&writer);
    }
    return buffer.data();
}
