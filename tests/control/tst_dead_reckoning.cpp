/*
 * Drives DeadReckoning directly, without a window or a device, through two entry points.
 * request_switch and take_answer model the command chain of switching the EKF on or off, where
 * each device answer moves the Switching state along. take_report_line parses the sensor report
 * one line at a time into a Report holding box lines, panel changes and DfLine entries. The object
 * remembers across calls whether the EKF is believed on, which calibrations were seen, the box
 * contents and half-read speed pairs, so each test builds a fresh instance and the order of lines
 * matters. leading_number, the number reader the report relies on, is checked on its own.
 */
#include "control/dead_reckoning.h"
#include "files/data_file.h"

#include <QtTest>

// Dead reckoning without a window: the switch chain, the answer table and the
// rules of the sensor report.
class TestDeadReckoning : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void switch_requests_data();
    void switch_requests();
    void failed_switch_keeps_the_belief();
    void report_box_holds_a_heading_and_twelve_lines();
    void temperature_switches_the_panel_data();
    void temperature_switches_the_panel();
    void wrong_temperature_stops_the_line();
    void direction_data();
    void direction();
    void sensor_data();
    void sensor();
    void speeds_data();
    void speeds();
    void entries_while_off();
    void keywords_anywhere_in_a_line_data();
    void keywords_anywhere_in_a_line();
    void report_numbers_data();
    void report_numbers();
};

using Panel = DeadReckoning::Panel;
using Switching = DeadReckoning::Switching;

namespace {

QString entry(const DeadReckoning::Report &report, DfLine line)
{
    for (const auto &[which, value] : report.entries) {
        if (which == line)
            return value;
    }
    return QStringLiteral("<none>");
}

// Feeds report lines; returns the view of the last one.
DeadReckoning::Report feed(DeadReckoning &dr, const QStringList &lines)
{
    // Only the Report of the last line survives; earlier lines act only through the state they
    // leave in dr.
    DeadReckoning::Report last;
    for (const QString &line : lines)
        last = dr.take_report_line(line);
    return last;
}

} // namespace

void TestDeadReckoning::answers_data()
{
    QTest::addColumn<int>("user_switch");     // -1 none, 0 off, 1 on, before the answers
    QTest::addColumn<QStringList>("before");  // answers that came first
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("off_text");
    QTest::addColumn<QString>("send");
    QTest::addColumn<QString>("tcp");  // "ekfon", "gps_save" or empty
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("position_line");  // "tick:..." or "dir:..."
    QTest::addColumn<int>("switching");
    QTest::addColumn<bool>("ekf_enabled");

    // Panel, Switching and the test columns are compared as ints, so the enums are turned into
    // ints once here.
    const int keep = int(Panel::Keep), on = int(Panel::On), off = int(Panel::Off);
    const int idle = int(Switching::Idle), status = int(Switching::AwaitingEkfStatus),
              save = int(Switching::AwaitingSave);
    // An enabled setting turns the panel on and at once asks for the EKF with MXCTL:ekfon, while
    // the switching state stays Idle.
    QTest::newRow("settings: enabled") << -1 << QStringList() << " EKF enabled: yes" << on << "" << "MXCTL:ekfon"
                                       << "" << "" << "" << idle << true;
    QTest::newRow("settings: disabled") << -1 << QStringList() << " EKF enabled: no" << off << "Aus" << "" << ""
                                        << "" << "" << idle << false;
    // The answer is matched with its leading blank; without it nothing changes and the belief
    // stays at its default, on.
    QTest::newRow("settings: without the blank") << -1 << QStringList() << "EKF enabled: no" << keep << "" << ""
                                                 << "" << "" << "" << idle << true;
    QTest::newRow("settings: none") << -1 << QStringList() << "No EKF settings available" << off
                                    << "nicht verfügbar" << "" << "" << "" << "" << idle << true;
    // After a user switch to on, the enable answer asks for ekfon over TCP and waits for the EKF
    // status answer.
    QTest::newRow("switched on") << 1 << QStringList() << "Dead Reckoning enabled" << keep << "" << "" << "ekfon"
                                 << "" << "" << status << true;
    // The status answer only advances the chain when a switch is under way; the next row shows it
    // ignored otherwise.
    QTest::newRow("status messages on") << 1 << QStringList{"Dead Reckoning enabled"}
                                        << "EKF status message enabled." << keep << "" << "" << "gps_save" << ""
                                        << "" << save << true;
    QTest::newRow("status messages without a switch") << -1 << QStringList() << "EKF status message enabled."
                                                      << keep << "" << "" << "" << "" << "" << idle << true;
    // The save answer closes the chain back to Idle, shows the panel and reports the change; it
    // does so whether or not the status answer came first.
    QTest::newRow("saved after switching on")
        << 1 << QStringList{"Dead Reckoning enabled", "EKF status message enabled."} << "GPS configuration saved"
        << on << "" << "" << "" << "Dead Reckoning wurde eingeschalten" << "" << idle << true;
    QTest::newRow("saved before the status messages")
        << 1 << QStringList{"Dead Reckoning enabled"} << "GPS configuration saved" << on << "" << "" << ""
        << "Dead Reckoning wurde eingeschalten" << "" << idle << true;
    // Switching off skips the status step: the disable answer goes straight to asking for
    // gps_save.
    QTest::newRow("switched off") << 0 << QStringList() << "Dead Reckoning disabled" << keep << "" << ""
                                  << "gps_save" << "" << "" << save << false;
    QTest::newRow("saved after switching off")
        << 0 << QStringList{"Dead Reckoning disabled"} << "GPS configuration saved" << off << "Aus" << "" << ""
        << "Dead Reckoning wurde ausgeschalten" << "" << idle << false;
    QTest::newRow("saved without a switch") << -1 << QStringList() << "GPS configuration saved" << keep << "" << ""
                                            << "" << "" << "" << idle << true;
    QTest::newRow("single tick") << -1 << QStringList() << "Single Tick: 0.0249 m" << keep << "" << "" << "" << ""
                                 << "tick:0.0249 m" << idle << true;
    QTest::newRow("direction") << -1 << QStringList() << "Direction: Forward" << keep << "" << "" << "" << ""
                               << "dir:Forward" << idle << true;
    // Answers not in the table leave everything as it was.
    QTest::newRow("reset answer is not read") << -1 << QStringList() << "EKF calibration reset" << keep << "" << ""
                                              << "" << "" << "" << idle << true;
    // Lower-case text does not match, so even during a switch the chain stays Idle.
    QTest::newRow("keywords are case-sensitive") << 1 << QStringList() << "dead reckoning enabled" << keep << ""
                                                 << "" << "" << "" << "" << idle << true;
}

void TestDeadReckoning::answers()
{
    QFETCH(int, user_switch);
    QFETCH(QStringList, before);
    QFETCH(QString, answer);
    QFETCH(int, panel);
    QFETCH(QString, off_text);
    QFETCH(QString, send);
    QFETCH(QString, tcp);
    QFETCH(QString, info);
    QFETCH(QString, position_line);
    QFETCH(int, switching);
    QFETCH(bool, ekf_enabled);

    DeadReckoning dr;
    // The switch request uses the TCP path, so only the answers drive the later commands.
    if (user_switch >= 0)
        dr.request_switch(user_switch == 1, true);
    for (const QString &earlier : before)
        dr.take_answer(earlier);
    const DeadReckoning::Answer out = dr.take_answer(answer);

    QCOMPARE(int(out.panel), panel);
    QCOMPARE(out.off_text, off_text);
    // The unavailable flag is only expected together with the "nicht verfügbar" text.
    QCOMPARE(out.unavailable, off_text == QStringLiteral("nicht verfügbar"));
    QCOMPARE(out.send, send);
    QCOMPARE(out.tcp_ekfon, tcp == QLatin1String("ekfon"));
    QCOMPARE(out.tcp_gps_save, tcp == QLatin1String("gps_save"));
    QCOMPARE(out.info, info);
    // Speed ticks are only cleared when the info reports the switch to off.
    QCOMPARE(out.clear_speed_ticks, info.endsWith(QLatin1String("ausgeschalten")));
    QString shown;
    if (out.single_tick)
        shown = QStringLiteral("tick:") + *out.single_tick;
    if (out.direction)
        shown = QStringLiteral("dir:") + *out.direction;
    QCOMPARE(shown, position_line);
    QCOMPARE(int(dr.switching()), switching);
    QCOMPARE(dr.ekf_enabled(), ekf_enabled);
}

void TestDeadReckoning::switch_requests_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QStringList>("commands");

    QTest::newRow("tcp on: the answers bring the rest") << true << true << QStringList{"MXCTL:ekfenable"};
    QTest::newRow("tcp off") << false << true << QStringList{"MXCTL:ekfdisable"};
    // Over datagrams no answers come back, so every command of the chain is sent in one request,
    // and switching off saves at once.
    QTest::newRow("datagrams on: all at once")
        << true << false << QStringList{"MXCTL:ekfenable", "MXCTL:ekfon", "MXCTL:gps_save"};
    QTest::newRow("datagrams off") << false << false << QStringList{"MXCTL:ekfdisable", "MXCTL:gps_save"};
}

void TestDeadReckoning::switch_requests()
{
    QFETCH(bool, on);
    QFETCH(bool, tcp);
    QFETCH(QStringList, commands);
    DeadReckoning dr;
    QCOMPARE(dr.request_switch(on, tcp).commands, commands);
    // The belief follows the request right away, before any answer arrives.
    QCOMPARE(dr.ekf_enabled(), on);
}

// A switch that could not go out leaves the device as it was, and so the
// belief about it.
void TestDeadReckoning::failed_switch_keeps_the_belief()
{
    DeadReckoning dr;
    dr.request_switch(false, true);
    // switch_failed undoes the belief set by request_switch, so the EKF counts as on again, as it
    // was by default.
    dr.switch_failed();
    QVERIFY(dr.ekf_enabled());
    // Any report line that yields entries shows the believed state under DfLine::dead_reckoning.
    const DeadReckoning::Report report = dr.take_report_line(QStringLiteral("Scale Factor Ticks: 40.12 98.48%"));
    QCOMPARE(entry(report, DfLine::dead_reckoning), QStringLiteral("ON"));
}

void TestDeadReckoning::report_box_holds_a_heading_and_twelve_lines()
{
    DeadReckoning dr;
    // The first line opens the box with the "Sensor Data:" heading; the text from the asterisk on
    // is not shown.
    DeadReckoning::Report first = dr.take_report_line(QStringLiteral("line 1*4F"));
    QVERIFY(!first.clear_box);
    QCOMPARE(first.append, (QStringList{"Sensor Data:", "line 1"}));
    for (int n = 2; n <= 12; ++n) {
        const DeadReckoning::Report more = dr.take_report_line(QStringLiteral("line %1").arg(n));
        QVERIFY(!more.clear_box);
        QCOMPARE(more.append, QStringList{QStringLiteral("line %1").arg(n)});
    }
    // Twelve lines fill the box; the thirteenth clears it and starts a new one with the heading.
    const DeadReckoning::Report thirteenth = dr.take_report_line(QStringLiteral("line 13"));
    QVERIFY(thirteenth.clear_box);
    QCOMPARE(thirteenth.append, (QStringList{"Sensor Data:", "line 13"}));
    // report_lines counts the heading as well, hence 2 after the restart.
    QCOMPARE(dr.report_lines(), 2);
    QCOMPARE(dr.report_box(), (QStringList{"Sensor Data:", "line 13"}));

    // The device's own heading starts the report again and is not shown; a
    // line that names the data used is an ordinary line.
    const DeadReckoning::Report heading = dr.take_report_line(QStringLiteral("Sensor Data"));
    QVERIFY(heading.clear_box);
    QCOMPARE(heading.append, QStringList{"Sensor Data:"});
    const DeadReckoning::Report used = dr.take_report_line(QStringLiteral("Sensor Data Used: ticks gyro"));
    QVERIFY(!used.clear_box);
    QCOMPARE(used.append, QStringList{"Sensor Data Used: ticks gyro"});
}

void TestDeadReckoning::temperature_switches_the_panel_data()
{
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("newer");
    QTest::addColumn<int>("panel");
    QTest::addColumn<bool>("ekf_enabled");

    // The panel only changes when the temperature crosses zero between two reports; the first
    // report has nothing to compare with and keeps the panel.
    QTest::newRow("25 then 0: off") << "25" << "0" << int(Panel::Off) << false;
    QTest::newRow("0 then 25: on") << "0" << "25" << int(Panel::On) << true;
    QTest::newRow("25 then 26: nothing") << "25" << "26" << int(Panel::Keep) << true;
    // The value is truncated before the comparison, so 0.4 counts as 0 and switches off, while
    // 25.5 counts as 25.
    QTest::newRow("0.4 truncates to 0") << "25.5" << "0.4" << int(Panel::Off) << false;
    QTest::newRow("unit after the value") << "36.1:C" << "0.0:C" << int(Panel::Off) << false;
}

void TestDeadReckoning::temperature_switches_the_panel()
{
    QFETCH(QString, older);
    QFETCH(QString, newer);
    QFETCH(int, panel);
    QFETCH(bool, ekf_enabled);

    DeadReckoning dr;
    // For the zero-first rows the EKF is first marked off, so the later switch to on is a real
    // change of belief.
    if (older == QLatin1String("0"))
        dr.take_answer(QStringLiteral(" EKF enabled: no"));
    const DeadReckoning::Report first = dr.take_report_line(QStringLiteral("Temperature: ") + older);
    QCOMPARE(int(first.panel), int(Panel::Keep));
    const DeadReckoning::Report second = dr.take_report_line(QStringLiteral("Temperature: ") + newer);
    QCOMPARE(int(second.panel), panel);
    QCOMPARE(dr.ekf_enabled(), ekf_enabled);
    if (panel == int(Panel::Off)) {
        QCOMPARE(second.off_text, QStringLiteral("Aus"));
        // Switching off through the temperature also forgets the calibrations.
        QCOMPARE(dr.calibration(0), QStringLiteral("keine Daten"));
    }
}

void TestDeadReckoning::wrong_temperature_stops_the_line()
{
    DeadReckoning dr;
    const DeadReckoning::Report report =
        dr.take_report_line(QStringLiteral("Temperature: warm: Scale Factor Ticks: 40.12 98.48%"));
    // A temperature that is not a number is flagged and ends the reading of the line: the keyword
    // later in the same line yields no calibration and no entries, though the line is still shown
    // in the box.
    QVERIFY(report.temperature_wrong);
    QCOMPARE(report.append, (QStringList{"Sensor Data:", "Temperature: warm: Scale Factor Ticks: 40.12 98.48%"}));
    QVERIFY(!report.calibration[0]);
    QVERIFY(report.entries.empty());
}

void TestDeadReckoning::direction_data()
{
    QTest::addColumn<QStringList>("calibration");  // ticks, gyro, bias
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("entry_text");

    // The third value, the gyro bias, decides the direction; 10.5 % is below the limit and 11.0 %
    // reaches it.
    const QStringList low{"98.2%", "97.0%", "10.5%"};
    const QStringList enough{"98.2%", "97.0%", "11.0%"};
    QTest::newRow("10.5 % is too little") << low << "Direction:Forward" << "keine Daten" << "<none>";
    QTest::newRow("11.0 %: forward") << enough << "Direction:Forward" << "Vorwärts" << "Forward";
    QTest::newRow("11.0 %: backward") << enough << "Direction:Backward" << "Rückwärts" << "Backward";
    // The value is taken right after the colon untrimmed; any text other than exactly "Forward" is
    // shown as backward, and the entry keeps the blank.
    QTest::newRow("a blank before Forward is not forward") << enough << "Direction: Forward" << "Rückwärts"
                                                           << " Forward";
    // The percentage is read as a number, so "12%" counts as well as "12.0%".
    QTest::newRow("a percentage without a point") << QStringList{"98%", "97%", "12%"} << "Direction:Forward"
                                                  << "Vorwärts" << "Forward";
    // Without any calibration lines the direction is shown as "keine Daten" and no entry is made.
    QTest::newRow("no calibration yet") << QStringList() << "Direction:Forward" << "keine Daten" << "<none>";
}

void TestDeadReckoning::direction()
{
    QFETCH(QStringList, calibration);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QFETCH(QString, entry_text);

    DeadReckoning dr;
    if (!calibration.isEmpty()) {
        feed(dr, {QStringLiteral("Scale Factor Ticks: 40.12 ") + calibration[0],
                  QStringLiteral("Scale Factor Gyro: 1.0 ") + calibration[1],
                  QStringLiteral("Bias Gyro: 0.01 ") + calibration[2]});
    }
    const DeadReckoning::Report report = dr.take_report_line(line);
    QVERIFY(report.direction);
    QCOMPARE(*report.direction, shown);
    QCOMPARE(entry(report, DfLine::dr_direction), entry_text);
}

void TestDeadReckoning::sensor_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    // Only a bare "-" after the colon counts as no failure; the failure text is shown with its
    // colons removed.
    QTest::newRow("ok") << "Sensor Failure:-" << true << "Sensor:" << "Status ok";
    QTest::newRow("gyro") << "Sensor Failure:gyro" << false << "Sensor Störung:" << "gyro";
    QTest::newRow("a blank before the dash") << "Sensor Failure: -" << false << "Sensor Störung:" << " -";
    QTest::newRow("colons go") << "Sensor Failure:gyro:ticks" << false << "Sensor Störung:" << "gyroticks";
}

void TestDeadReckoning::sensor()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    DeadReckoning dr;
    const DeadReckoning::Report report = dr.take_report_line(line);
    QVERIFY(report.sensor);
    QCOMPARE(report.sensor->ok, ok);
    QCOMPARE(report.sensor->caption, caption);
    QCOMPARE(report.sensor->text, text);
}

void TestDeadReckoning::speeds_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("speed_ticks");
    QTest::addColumn<QString>("speed_from_ticks");

    // The rows expect speed ticks as ticks over period, 100 / 2 = 50, and the speed from ticks as
    // that over the scale factor times 3600: 50 / 4 * 3600 = 45000.
    QTest::newRow("100 ticks in 2: 50 and 45000")
        << QStringList{"Scale Factor Ticks: 4 50%", "Speed Ticks:100", "Period:2"} << "50" << "45000";
    QTest::newRow("uncalibrated scale factor")
        << QStringList{"Scale Factor Ticks: 4 0.00%", "Speed Ticks:100", "Period:2"} << "50" << "<none>";
    // Suffixes after the numbers are ignored: 100 / 1000 = 0.1, and 0.1 / 40.12 * 3600 = 8.97308.
    QTest::newRow("values with the device's suffixes")
        << QStringList{"Scale Factor Ticks: 40.12 98.48%", "Speed Ticks:100 ticks", "Period:1000 ms"} << "0.1"
        << "8.97308";
    QTest::newRow("no period") << QStringList{"Scale Factor Ticks: 4 50%", "Speed Ticks:100"} << "<none>"
                               << "<none>";
    QTest::newRow("period not a number") << QStringList{"Speed Ticks:100", "Period:soon"} << "<none>" << "<none>";
    // A finished ticks and period pair is used once; a further Speed Ticks line alone yields no
    // entries until its period comes.
    QTest::newRow("once per pair")
        << QStringList{"Scale Factor Ticks: 4 50%", "Speed Ticks:100", "Period:2", "Speed Ticks:120"} << "<none>"
        << "<none>";
}

void TestDeadReckoning::speeds()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, speed_ticks);
    QFETCH(QString, speed_from_ticks);

    DeadReckoning dr;
    const DeadReckoning::Report report = feed(dr, lines);
    QCOMPARE(entry(report, DfLine::speed_ticks), speed_ticks);
    QCOMPARE(entry(report, DfLine::speed_from_ticks), speed_from_ticks);
}

void TestDeadReckoning::entries_while_off()
{
    DeadReckoning dr;
    // Marking the EKF off makes the report empty its dead reckoning entries rather than leave them
    // absent, and drop the calibration.
    dr.take_answer(QStringLiteral(" EKF enabled: no"));
    const DeadReckoning::Report report = dr.take_report_line(QStringLiteral("Scale Factor Ticks: 40.12 98.48%"));
    QVERIFY(!report.calibration[0]);
    QCOMPARE(entry(report, DfLine::dead_reckoning), QStringLiteral("OFF"));
    for (DfLine line : {DfLine::dr_direction, DfLine::dr_calibration_ticks, DfLine::dr_calibration_gyro,
                        DfLine::dr_calibration_bias_gyro})
        QCOMPARE(entry(report, line), QString());
}

// A keyword counts wherever it stands, as written; several in one line each
// take the line, and each reads its value after the line's first colon.
void TestDeadReckoning::keywords_anywhere_in_a_line_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("calibrations");  // ticks, gyro, gyro bias; "-" for none
    QTest::addColumn<QString>("speed_ticks");
    QTest::addColumn<int>("box_lines");  // the report box after the line

    QTest::newRow("behind other text") << "(Scale Factor Ticks): 4 50%" << QStringList{"50%", "-", "-"} << "<none>"
                                       << 2;
    QTest::newRow("two calibrations in one line")
        << "Scale Factor Gyro, Bias Gyro: 1 12%" << QStringList{"-", "12%", "12%"} << "<none>" << 2;
    // Each keyword reads after the line's first colon, so the period is read as 100 too, and 100 /
    // 100 gives 1.
    QTest::newRow("ticks and period in one line: both read after the first colon")
        << "Speed Ticks:100 Period:2" << QStringList{"-", "-", "-"} << "1" << 2;
    // Without a colon after Period the keyword is not found, so the pair is never completed.
    QTest::newRow("a period needs its colon") << "Speed Ticks:100 Period 2" << QStringList{"-", "-", "-"}
                                              << "<none>" << 2;
    QTest::newRow("lower case is no keyword") << "scale factor ticks: 4 50%" << QStringList{"-", "-", "-"}
                                              << "<none>" << 2;
    QTest::newRow("a keyword cut at the end") << "Scale Factor Tick" << QStringList{"-", "-", "-"} << "<none>" << 2;
    // The heading anywhere in a line restarts the box, which then holds only "Sensor Data:".
    QTest::newRow("the heading starts the box again") << "x Sensor Data y" << QStringList{"-", "-", "-"}
                                                      << "<none>" << 1;
    QTest::newRow("the heading with its sensors is a line") << "Sensor Data Used: ticks" << QStringList{"-", "-", "-"}
                                                            << "<none>" << 2;
}

void TestDeadReckoning::keywords_anywhere_in_a_line()
{
    QFETCH(QString, line);
    QFETCH(QStringList, calibrations);
    QFETCH(QString, speed_ticks);
    QFETCH(int, box_lines);

    DeadReckoning dr;
    const DeadReckoning::Report report = dr.take_report_line(line);
    // A missing calibration is shown as "-" so it compares against the dash in the table.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(report.calibration[i].value_or(QStringLiteral("-")), calibrations.at(i));
    QCOMPARE(entry(report, DfLine::speed_ticks), speed_ticks);
    QCOMPARE(dr.report_box().size(), box_lines);
}

void TestDeadReckoning::report_numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    QTest::newRow("plain") << "36.1" << true << 36.1;
    // Leading blanks are skipped and reading stops at the first character that cannot continue the
    // number.
    QTest::newRow("blank and suffix") << " 40.12 98.48%" << true << 40.12;
    QTest::newRow("unit joined") << "1000ms" << true << 1000.0;
    QTest::newRow("negative") << "-3.5" << true << -3.5;
    QTest::newRow("point first") << ".5°C" << true << 0.5;
    QTest::newRow("plus sign") << "+2.25 V" << true << 2.25;
    QTest::newRow("exponent") << "1e3 x" << true << 1000.0;
    // An e is only taken as an exponent when digits follow it; otherwise the number ends before
    // it.
    QTest::newRow("an e that is a unit") << "5 e" << true << 5.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("word") << "warm" << false << 0.0;
    // Infinite results are rejected, whether written out or reached by overflow as in 1e999.
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << 0.0;
    // Only ASCII digits are read; digits of other scripts give no number.
    QTest::newRow("other digits") << QString::fromUtf8("٣") << false << 0.0;
}

void TestDeadReckoning::report_numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> number = leading_number(text);
    QCOMPARE(number.has_value(), valid);
    if (valid)
        QCOMPARE(*number, value);
}

// No QApplication is created; the tests need no event loop or widgets.
QTEST_APPLESS_MAIN(TestDeadReckoning)
#include "tst_dead_reckoning.moc"
