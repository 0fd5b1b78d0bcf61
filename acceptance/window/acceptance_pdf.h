#pragma once

#include "files/config_values.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The acceptance report as a PDF document for the customer: a title, the
// date and time of the test, the device's address and the channel it was
// watched on, every section with its rows and a verdict set off by colour,
// and the program's version at the foot.

struct AcceptancePdfInfo
{
    QString device_ip;  // used when the report names no device
    QString channel;    // as acceptance_channel() gives it
    QString version;    // the program's
};

// The channel the program receives on, for people: "TCP, Port 13179",
// "UDP, Port 13179", "Seriell, COM7, 38400 Baud", or the setting as it is.
QString acceptance_channel(const ConfigValues &config);

// One row of the report: label, shown value and verdict; a heading has
// only a label.
struct AcceptanceRow
{
    QString label;
    QString value;
    QString verdict;
    bool heading = false;
};

// The report's paragraphs (as acceptance_report() makes them) as rows; the
// first paragraph's device and date lines go to `device` and `date`.
QList<AcceptanceRow> acceptance_rows(const QStringList &paragraphs, QString *device, QString *date);

// The document, A4; empty when Qt could not make one.
QByteArray acceptance_pdf(const QStringList &paragraphs, const AcceptancePdfInfo &info);
