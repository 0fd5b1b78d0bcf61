#include "acceptance/window/acceptance_pdf.h"

#include <QBuffer>
#include <QColor>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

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
        } else {
            row.verdict = parts.takeLast();
            row.value = parts.join(QLatin1Char(' '));
        }
        rows << row;
    }
    return rows;
}

namespace {

struct VerdictColours
{
    QColor text;
    QColor background;
};

VerdictColours verdict_colours(const QString &verdict)
{
    if (verdict == QLatin1String("ok"))
        return {QColor(0x1b, 0x6e, 0x00), QColor(0xd6, 0xf5, 0xc8)};
    if (verdict == QLatin1String("kritisch"))
        return {QColor(0x8a, 0x55, 0x00), QColor(0xff, 0xe8, 0xa3)};
    if (verdict == QLatin1String("fail"))
        return {QColor(0xa0, 0x00, 0x00), QColor(0xff, 0xcc, 0xcc)};
    return {QColor(0x50, 0x50, 0x50), QColor(0xe6, 0xe6, 0xe6)};  // nicht aktiv, or unknown
}

QTextCharFormat text_format(qreal points, bool bold = false, const QColor &colour = Qt::black)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(colour);
    return format;
}

// Every text goes in through insertText: what the device reported is
// never read as markup.
void fill_cell(QTextTable *table, int row, int column, const QString &text, const QTextCharFormat &format)
{
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    cursor.insertText(text, format);
}

} // namespace

QByteArray acceptance_pdf(const QStringList &paragraphs, const AcceptancePdfInfo &info)
{
    QString device = info.device_ip;
    QString date;
    const QList<AcceptanceRow> rows = acceptance_rows(paragraphs, &device, &date);

    QTextDocument document;
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Abnahmeprotokoll"), text_format(20, true));
    QTextBlockFormat spaced;
    spaced.setBottomMargin(12);
    cursor.insertBlock(spaced);
    cursor.insertText(QStringLiteral("Telvista – Abnahmetest nach dem Einbau des Vantabox"), text_format(10, false, Qt::darkGray));

    // Date, address and channel.
    QTextTableFormat facts;
    facts.setBorder(0);
    facts.setCellPadding(2);
    facts.setCellSpacing(0);
    facts.setBottomMargin(14);
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("Datum:"), date.isEmpty() ? QStringLiteral("unbekannt") : date},
        {QStringLiteral("Vantabox-Adresse:"), device},
        {QStringLiteral("Kanal:"), info.channel},
    };
    QTextTable *head = cursor.insertTable(int(lines.size()), 2, facts);
    for (int i = 0; i < lines.size(); ++i) {
        fill_cell(head, i, 0, lines[i].first, text_format(10, true));
        fill_cell(head, i, 1, lines[i].second, text_format(10));
    }
    cursor.movePosition(QTextCursor::End);

    // The sections: a heading row across, then label, value and verdict.
    QTextTableFormat table_format;
    table_format.setBorder(0.5);
    table_format.setBorderBrush(QColor(0xb0, 0xb0, 0xb0));
    table_format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    table_format.setBorderCollapse(true);
    table_format.setCellPadding(4);
    table_format.setCellSpacing(0);
    table_format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    table_format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 40),
                                            QTextLength(QTextLength::PercentageLength, 40),
                                            QTextLength(QTextLength::PercentageLength, 20)});
    table_format.setHeaderRowCount(0);
    if (!rows.isEmpty()) {
        QTextTable *table = cursor.insertTable(int(rows.size()), 3, table_format);
        for (int i = 0; i < rows.size(); ++i) {
            const AcceptanceRow &row = rows[i];
            if (row.heading) {
                table->mergeCells(i, 0, 1, 3);
                QTextTableCellFormat shaded;
                shaded.setBackground(QColor(0xee, 0xf1, 0xf5));
                table->cellAt(i, 0).setFormat(shaded);
                fill_cell(table, i, 0, row.label, text_format(11, true));
                continue;
            }
            fill_cell(table, i, 0, row.label, text_format(9.5));
            fill_cell(table, i, 1, row.value, text_format(9.5));
            const VerdictColours colours = verdict_colours(row.verdict);
            QTextTableCellFormat verdict_cell;
            verdict_cell.setBackground(colours.background);
            table->cellAt(i, 2).setFormat(verdict_cell);
            fill_cell(table, i, 2, row.verdict, text_format(9.5, true, colours.text));
        }
        cursor.movePosition(QTextCursor::End);
    }

    QTextBlockFormat foot;
    foot.setTopMargin(16);
    cursor.insertBlock(foot);
    cursor.insertText(QStringLiteral("Erstellt mit Telvista %1").arg(info.version), text_format(8, false, Qt::darkGray));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Abnahmeprotokoll"));
        writer.setCreator(QStringLiteral("Telvista %1").arg(info.version));
        // The document keeps 2 cm to the paper's edges when it is printed,
        // and numbers its pages; the page itself has no margins of its own.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        document.print(&writer);
    }
    return buffer.data();
}
