/*
 * Checks, without a window, how position codes in device text become pictures, how a gyro
 * calibration is confirmed and then ended by the device's answers, and how the position check sets
 * pictures, warnings and polling. Each test slot builds a fresh GyroCalibration or PositionCheck,
 * drives it through its public methods and compares what they report. Each *_data slot fills the
 * table that its matching slot fetches row by row.
 */
#include "control/mounting_position.h"

#include <QtTest>

// The gyro calibration and the position check without a window.
class TestMountingPosition : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
    void confirmation_needs_all_three();
    void calibration_answers_data();
    void calibration_answers();
    void orientation_data();
    void orientation();
    void polling_follows_the_window();
};

using Kind = GyroCalibration::Outcome::Kind;

void TestMountingPosition::pictures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("picture");

    // position_picture maps codes 3 and 4 to each other's picture. When a text holds several
    // codes, the lowest one wins: "4 or 1" gives picture 1. Text without a code, empty text
    // included, yields "error" instead of a path.
    QTest::newRow("1") << "1" << "data/arlage1.png";
    QTest::newRow("2") << "calibrated position: 2" << "data/arlage2.png";
    QTest::newRow("3 shows picture 4") << "3" << "data/arlage4.png";
    QTest::newRow("4 shows picture 3") << "4" << "data/arlage3.png";
    QTest::newRow("the lowest code decides") << "4 or 1" << "data/arlage1.png";
    QTest::newRow("no code") << "no valid position" << "error";
    QTest::newRow("empty") << "" << "error";
}

void TestMountingPosition::pictures()
{
    QFETCH(QString, text);
    QFETCH(QString, picture);
    QCOMPARE(position_picture(text), picture);
}

void TestMountingPosition::confirmation_needs_all_three()
{
    // The three low bits of ticked give all eight tick combinations. Only 7, with all three bits
    // set, may confirm.
    for (int ticked = 0; ticked < 8; ++ticked) {
        const bool all = ticked == 7;
        QCOMPARE(GyroCalibration::can_confirm(ticked & 1, ticked & 2, ticked & 4), all);
    }
    GyroCalibration gyro;
    // A refused confirm returns an empty command and leaves the stage Idle. An accepted one
    // returns the gyro shell command and moves to Running.
    QCOMPARE(gyro.confirm(false), QString());
    QCOMPARE(gyro.stage(), GyroCalibration::Stage::Idle);
    QCOMPARE(gyro.confirm(true), QStringLiteral("SHELL: gyro"));
    QCOMPARE(gyro.stage(), GyroCalibration::Stage::Running);
}

void TestMountingPosition::calibration_answers_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("kind");  // of the last answer
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("text");

    // Each row's kind is that of the last answer fed. A position answer alone leaves the outcome
    // at None and keeps the calibration Running. Matching is case-sensitive, so "Calibration
    // Error" counts as no error.
    QTest::newRow("position 3, then saved") << QStringList{"calibrated position: 3", "GPS configuration saved"}
                                            << int(Kind::Saved) << "data/arlage4.png" << "";
    QTest::newRow("the last position decides")
        << QStringList{"calibrated position: 1", "calibrated position: 2", "GPS configuration saved"}
        << int(Kind::Saved) << "data/arlage2.png" << "";
    QTest::newRow("saved without a position") << QStringList{"GPS configuration saved"} << int(Kind::Saved)
                                              << "error" << "";
    QTest::newRow("calibration error") << QStringList{"calibration error"} << int(Kind::Failed) << ""
                                       << "Fehler:\nKalibrierung konnte nicht durchgeführt werden.\n"
                                          "Der Vantabox hat keine gültige Lage oder liegt nicht ruhig.";
    QTest::newRow("V2 device") << QStringList{"v2: no gyrocontrol"} << int(Kind::NoGyroControl) << ""
                               << "Fehler:\nGerät ist vom Typ V2. Die Lagekalbrierung muss manuell über die die DIP "
                                  "Switches durchgeführt werden";
    QTest::newRow("a position alone") << QStringList{"calibrated position: 2"} << int(Kind::None) << "" << "";
    QTest::newRow("case matters") << QStringList{"Calibration Error"} << int(Kind::None) << "" << "";
}

void TestMountingPosition::calibration_answers()
{
    QFETCH(QStringList, answers);
    QFETCH(int, kind);
    QFETCH(QString, picture);
    QFETCH(QString, text);

    GyroCalibration gyro;
    // Confirming comes first so that the calibration is Running when the answers arrive.
    gyro.confirm(true);
    GyroCalibration::Outcome out;
    for (const QString &answer : answers)
        out = gyro.take_answer(answer);
    QCOMPARE(int(out.kind), kind);
    // Any outcome but None clears the status and returns the stage to Idle. A title appears
    // exactly when there is a text to show.
    QCOMPARE(out.clear_status, kind != int(Kind::None));
    QCOMPARE(out.picture, picture);
    QCOMPARE(out.text, text);
    QCOMPARE(out.title, text.isEmpty() ? QString() : QStringLiteral("Gyrocontrol"));
    QCOMPARE(gyro.stage(), kind == int(Kind::None) ? GyroCalibration::Stage::Running : GyroCalibration::Stage::Idle);
}

void TestMountingPosition::orientation_data()
{
    QTest::addColumn<QString>("calibrated");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("pictures");  // calibrated | actual
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<bool>("differ");

    QTest::newRow("2 and 2") << "2" << "2" << "data/arlage2.png|data/arlage2.png" << false << false;
    QTest::newRow("2 and 1") << "2" << "1" << "data/arlage2.png|data/arlage1.png" << false << true;
    QTest::newRow("2 and no valid position") << "2" << "no valid position" << "data/arlage2.png|" << true << false;
    // Both codes are 2 and both pictures match, yet positions_differ is true: the two texts are
    // compared, not only their codes.
    QTest::newRow("same code, other text") << "2" << "pos 2" << "data/arlage2.png|data/arlage2.png" << false
                                           << true;
}

void TestMountingPosition::orientation()
{
    QFETCH(QString, calibrated);
    QFETCH(QString, actual);
    QFETCH(QString, pictures);
    QFETCH(bool, invalid);
    QFETCH(bool, differ);

    PositionCheck check;
    const PositionCheck::View view = check.take_orientation(calibrated, actual);
    QVERIFY(!view.no_sensor);
    QCOMPARE(view.calibrated_picture + QLatin1Char('|') + view.actual_picture, pictures);
    QCOMPARE(view.invalid_position, invalid);
    QCOMPARE(view.positions_differ, differ);
    QCOMPARE(check.polling(), PositionCheck::Polling::Running);
}

void TestMountingPosition::polling_follows_the_window()
{
    PositionCheck check;
    // A no-sensor answer before any reading stops the polling. A reading starts it again, later
    // no-sensor answers leave it running, and only window_closed stops it here.
    QVERIFY(check.take_orientation(QStringLiteral("2"), QStringLiteral("no acceleration sensor")).no_sensor);
    QCOMPARE(check.polling(), PositionCheck::Polling::Stopped);
    check.take_orientation(QStringLiteral("2"), QStringLiteral("2"));
    QCOMPARE(check.polling(), PositionCheck::Polling::Running);
    // Without a sensor the window stays as it was, polling included.
    QVERIFY(check.take_orientation(QStringLiteral("2"), QStringLiteral("no acceleration sensor")).no_sensor);
    QCOMPARE(check.polling(), PositionCheck::Polling::Running);
    check.window_closed();
    QCOMPARE(check.polling(), PositionCheck::Polling::Stopped);
}

QTEST_APPLESS_MAIN(TestMountingPosition)
#include "tst_mounting_position.moc"
