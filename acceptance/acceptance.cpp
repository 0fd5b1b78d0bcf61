/*
 * Decides whether the acceptance test may start, turns a snapshot of the device's shown values
 * into report paragraphs with a verdict for each row, and turns the report's plain text back into
 * aligned columns for a Latin-1 file. acceptance_refusal runs first. The shown_* parsers fill the
 * snapshot's numbers and use -1 for values they cannot read, which acceptance_report treats as
 * missing. acceptance_column_text relies on the layout acceptance_report writes: a title paragraph
 * of three lines, headings without a colon, and rows of label, value and verdict.
 */
#include "acceptance/acceptance.h"

#include "files/german_date.h"
#include "status/display_texts.h"

#include <QLocale>
#include <QRegularExpression>

using namespace texts;

namespace {

const QString kOk = QStringLiteral("ok");
const QString kFail = QStringLiteral("fail");
const QString kCritical = QStringLiteral("kritisch");
// Ends in a line break, so each reason appended to it stands on a line of its own.
const QString kRefused = QStringLiteral("Der Abnahmetest kann nicht durchgeführt werden\n");

QString number(double value)
{
    // Six significant digits: 98.48 stays "98.48", 12.345678 becomes "12.3457".
    return QString::number(value, 'g', 6);
}

// A modem that is registered, or registering; "deregistered", "not
// registered" and "unregistered" are not.
bool registered(const QString &connection)
{
    // Upper-cased so the match ignores case. The refusing words are tried first because each of
    // them also contains "REGISTERED", so "Not registered" would otherwise pass.
    const QString state = connection.toUpper();
    for (const char *refused : {"DEREGISTERED", "NOT REGISTERED", "UNREGISTERED"}) {
        if (state.contains(QLatin1String(refused)))
            return false;
    }
    return state.contains(QLatin1String("REGISTERED")) || state.contains(QLatin1String("REGISTERING"));
}

QString pad(const QString &text)
{
    // leftJustified pads to 32 characters but does not cut a longer text, which then pushes the
    // next column to the right.
    return text.leftJustified(32, QLatin1Char(' '));
}

} // namespace

// The report is read by people, here and by customers: a German date, with
// the day and the month written out (all in Latin-1, as the file is).
QString acceptance_date(const QDateTime &at)
{
    return german_date_time(at);
}

QString acceptance_refusal(const AcceptanceStart &start)
{
    // The checks run in this order, and only the first that fails gives the reason shown.
    if (!start.tcp_connected)
        return kRefused + QStringLiteral("Keine Verbindung zum Vantabox vorhanden.");
    // An empty mode counts as weak, as does one that contains a 2G name or the no-data or unknown
    // text.
    bool weak_mode = start.mode.isEmpty();
    for (const QString &word : {QStringLiteral("GSM"), QStringLiteral("GPRS"), QStringLiteral("EDGE"), kNoData, kUnknown})
        weak_mode = weak_mode || start.mode.contains(word);
    if (weak_mode)
        return kRefused + QStringLiteral("Die Datenverbindung ist ungenügend");
    bool ok = false;
    // With min_signal -80, "-75 dBm" passes, while "-85 dBm", "0 dBm" and a text that cannot be
    // parsed all refuse.
    const double level = QString(start.signal).remove(QStringLiteral(" dBm")).toDouble(&ok);
    if (!ok || level < start.min_signal || level >= 0)
        return kRefused + QStringLiteral("Die Signalstärke ist ungenügend");
    bool counted = false;
    // The GPS check applies only when the satellite text is a number; a text such as "statische
    // Position" skips it.
    start.satellites.toInt(&counted);
    if (counted && start.latitude.contains(kNoData))
        return kRefused + QStringLiteral("Der GPS-Empfang ist ungenügend");
    return QString();
}

double shown_percent(const QString &text)
{
    bool ok = false;
    const double value = QString(text).remove(QLatin1Char('%')).toDouble(&ok);
    // -1 stands for no value, so a reading that is itself negative looks the same as a missing
    // one.
    return ok ? value : -1;
}

double shown_voltage(const QString &text)
{
    bool ok = false;
    // Only the text before the first space is parsed: "12.3 V" gives 12.3.
    const double value = text.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok ? value : -1;
}

int shown_count(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : -1;
}

QStringList acceptance_report(const AcceptanceData &d, const QString &device_ip, bool dead_reckoning_on,
                              const AcceptanceLimits &limits)
{
    QStringList out;
    // Title, device and date go on three lines of one paragraph; acceptance_column_text takes
    // exactly these as its first three tokens.
    out << QStringLiteral("Telvista Abnahmeprotokoll\nDevice: ") + device_ip + QStringLiteral("\nDatum: ") + d.date;
    out << QStringLiteral("\nModeminformationen");
    out << QStringLiteral("Signalstärke:\t\t") + d.signal + QStringLiteral("\t\t") + (d.signal == kNoData ? kFail : kOk);
    out << QStringLiteral("Mode:\t\t") + d.mode + QStringLiteral("\t\t")
               + (d.mode == kNoData || d.mode == kUnknown ? kFail : kOk);
    out << QStringLiteral("Verbindung:\t\t") + d.connection + QStringLiteral("\t\t")
               + (registered(d.connection) ? kOk : kFail);

    out << QStringLiteral("\nIPsec Tunnel");
    // A status containing "keine" fails. A not-active status gets the not-active text as its
    // verdict, which is neither ok nor fail.
    const QString ipsec = d.ipsec.contains(QLatin1String("keine")) ? kFail
                          : d.ipsec.contains(kNotActive)            ? kNotActive
                                                                    : kOk;
    out << QStringLiteral("Status:\t\t") + d.ipsec + QStringLiteral("\t") + ipsec;

    out << QStringLiteral("\nMobile IP");
    const QString mip = d.mip_status.contains(QLatin1String("keine"))
                                || d.mip_status.contains(QLatin1String("Request Tunnel"))
                            ? kFail
                        : d.mip_status.contains(kNotActive) ? kNotActive
                                                            : kOk;
    out << QStringLiteral("Status:\t\t") + d.mip_status + QStringLiteral("\t\t") + mip;
    out << QStringLiteral("Device:\t\t") + d.mip_device + QStringLiteral("\t\t") + mip;

    out << QStringLiteral("\nGPS Informationen");
    out << QStringLiteral("Anzahl Satelliten:\t") + (d.satellites < 0 ? kNoData : QString::number(d.satellites))
               + QStringLiteral("\t\t") + (d.satellites < 0 ? kFail : kOk);
    out << QStringLiteral("Koordinaten:\t\t") + d.gps_lat + QLatin1Char(' ') + d.gps_lon + QStringLiteral("\t")
               + (d.gps_lat.contains(QLatin1String("keine")) || d.gps_lon.contains(QLatin1String("keine")) ? kFail
                                                                                                         : kOk);

    out << QStringLiteral("\nEinbaulage");
    if (dead_reckoning_on) {
        const QStringList sides = d.orientation.split(QLatin1Char(','));
        // Passes only with exactly two equal parts: "2,2" is ok, "2,3" fails, and a text without a
        // comma fails too.
        const bool same = sides.size() == 2 && sides[0] == sides[1];
        out << QStringLiteral("Kalibrierte Lage vs Einbaulage:\t") + d.orientation + QStringLiteral("\t")
                   + (same ? kOk : kFail);
        out << QStringLiteral("\nDead Reckoning Kalibrierung");
        const auto row = [&](const char *label, double x) {
            return QLatin1String(label) + QStringLiteral("\t\t")
                   + (x >= 0 ? number(x) + QStringLiteral("% kalibriert") : kNoData) + QStringLiteral("\t\t")
                   + (x >= limits.min_calibration ? kOk : kFail);
        };
        out << row("Ticks:", d.ticks) << row("Gyro:", d.gyro) << row("Bias Gyro:", d.bias_gyro);
        out << QStringLiteral("Sensor:\t\t") + d.sensor + QStringLiteral("\t\t")
                   + (d.sensor == QLatin1String("Status ok") ? kOk : kFail);
    } else {
        // The rows keep their labels without dead reckoning, so the report keeps its shape; each
        // row is marked not active.
        out << QStringLiteral("Kalibrierte Lage vs Einbaulage:\t\tkein Dead Reckoning\tnicht aktiv")
            << QStringLiteral("Ticks:\t\tkein Dead Reckoning\tnicht aktiv")
            << QStringLiteral("Gyro:\t\tkein Dead Reckoning\tnicht aktiv")
            << QStringLiteral("Bias Gyro:\t\tkein Dead Reckoning\tnicht aktiv")
            << QStringLiteral("Sensor:\t\tkein Dead Reckoning\tnicht aktiv");
    }

    out << QStringLiteral("\nWLAN");
    // Only the inactive and unknown texts are tested; any other status, an empty one included,
    // counts as ok.
    const QString wlan = d.wlan_status == kInactive     ? kNotActive
                         : d.wlan_status == kUnknown ? kFail
                                                                       : kOk;
    out << QStringLiteral("SSID:\t\t") + d.wlan_ssid + QStringLiteral("\t") + wlan;
    out << QStringLiteral("Status:\t\t") + d.wlan_status + QStringLiteral("\t\t") + wlan;

    out << QStringLiteral("\nBatteriespannung");
    QString shown = kNoData;
    QString verdict = kFail;
    if (d.voltage >= 0) {
        shown = number(d.voltage);
        // With a limit of 8.5, a reading of 8.2 gives kritisch and 8.5 gives ok. An unreadable
        // voltage keeps the no-data text and fails.
        verdict = d.voltage < limits.min_voltage ? kCritical : kOk;
    }
    out << QStringLiteral("Status:\t\t") + shown + QStringLiteral(" V\t\t") + verdict;
    return out;
}

QString acceptance_column_text(const QString &report)
{
    static const QRegularExpression breaks(QStringLiteral("[\n\t]"));
    // Tabs and line breaks both separate tokens and empty ones are dropped, so the number of tabs
    // between fields does not matter.
    const QStringList p = report.split(breaks, Qt::SkipEmptyParts);
    if (p.size() < 4)
        return QString();
    QString out = p[0] + QLatin1Char('\n') + p[1] + QLatin1Char('\n') + p[2] + QStringLiteral("\n\n") + p[3]
                  + QLatin1Char('\n');
    for (qsizetype i = 4; i <= p.size(); ++i) {
        // A token with a colon starts a row made of it, the value after it and the verdict after
        // that. For example, "Signalstärke:", "-75 dBm", "ok" become two columns 32 characters
        // wide followed by "ok".
        if (!p[i - 1].contains(QLatin1Char(':')))
            continue;
        // If a label lacks a value and a verdict after it, the whole column text is empty.
        if (i + 1 >= p.size())
            return QString();
        out += pad(p[i - 1]) + pad(p[i]) + p[i + 1] + QLatin1Char('\n');
        // A token two places on without a colon is the next heading, written after a blank line;
        // the loop later skips it because it has no colon.
        if (i + 2 < p.size() && !p[i + 2].contains(QLatin1Char(':')))
            out += QLatin1Char('\n') + p[i + 2] + QLatin1Char('\n');
    }
    return out;
}

QByteArray acceptance_columns(const QString &report)
{
    const QString columns = acceptance_column_text(report);
    // When no columns can be made, the file gets this error line as its content.
    if (columns.isEmpty())
        return "Fehler beim speichern des Abnahmeprotokolls";
    return columns.toLatin1();
}
