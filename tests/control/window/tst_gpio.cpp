/*
 * Checks the GPIO panel, the output switch and the command console of the main window. Each test
 * builds a window, sends it a sentence or a button press, and reads the widgets and recorded
 * entries back. When the device has to be seen, a local UDP socket stands in for it: its port goes
 * into the window's configuration, and every datagram the window sends lands in that socket.
 */
#include "support/sentences.h"
#include "support/window_fixture.h"
#include "ui_telvista.h"

#include <QCheckBox>
#include <QDial>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QRadioButton>
#include <QUdpSocket>

// The GPIO panel, the output switch and the command console.
class TestGpio : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs inputs once for each row that inputs_data adds, and QFETCH picks up that row's
    // values.
    void inputs_data();
    void inputs();
    void commands_go_to_the_device_as_datagrams();
    void restored_output_sends_nothing();
    void configuration_hides_and_captions();
};

namespace {

// The device on 127.0.0.2 with the commands that reached it.
struct CommandSink
{
    // Port 0 lets the system pick a free port, and config() then writes that port into the
    // window's configuration.
    QUdpSocket socket;
    QStringList received;

    bool ready() { return socket.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0); }
    QString config() const { return QStringLiteral("udp_port = %1\n").arg(socket.localPort()); }
    // Moves any datagrams still queued onto the end of received, so repeated calls from
    // QTRY_COMPARE keep adding to one list in the order the datagrams arrived. Latin-1 turns each
    // byte into one character.
    const QStringList &commands()
    {
        while (socket.hasPendingDatagrams())
            received << QString::fromLatin1(socket.receiveDatagram().data());
        return received;
    }
};

} // namespace

void TestGpio::inputs_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("lamps");  // gpio1..3, "1" lit
    QTest::addColumn<QStringList>("entries");  // DIgn, DIn1, DIn2, DIn3
    QTest::addColumn<int>("dial");

    // An IO input counts as active when its field is 0. In this row the fields 0, 1, 0, 1 after
    // "x" give ON, OFF, ON, OFF for DIgn to DIn3, and the lamps read the same values starting at
    // the ignition, which gives "101".
    QTest::newRow("IO: active at 0") << "$GPTXT,IO,0,x,1,0,1" << "101" << QStringList{"ON", "OFF", "ON", "OFF"} << 0;
    // Fields that are not numbers count as 0, so every input is active and every lamp is lit.
    QTest::newRow("IO: text counts as 0") << "$GPTXT,IO,a,x,b,c,d" << "111" << QStringList{"ON", "ON", "ON", "ON"}
                                          << 0;
    // MXCTL lights the lamps but records no entries, so all four entries stay empty.
    QTest::newRow("MXCTL: active when not 0") << "$GPTXT,MXCTL,1,0,0,0,1" << "101"
                                              << QStringList{"", "", "", ""} << 0;
    // The dial's range is tested at both ends: 20000 is expected to show as 13186 and -5 as 0.
    QTest::newRow("ADCA: the dial clamps") << "$GPTXT,ADCA,12000,a,b,20000" << "000" << QStringList{"", "", "", ""}
                                           << 13186;
    QTest::newRow("ADCA: below the range") << "$GPTXT,ADCA,12000,a,b,-5" << "000" << QStringList{"", "", "", ""}
                                           << 0;
}

void TestGpio::inputs()
{
    QFETCH(QString, sentence);
    QFETCH(QString, lamps);
    QFETCH(QStringList, entries);
    QFETCH(int, dial);

    WindowFixture w;
    dispatch_sentence(*w, with_checksum(sentence));
    // Builds one character per lamp, "1" when lit and "0" when not, so the whole panel compares as
    // one string.
    const QString lit = QString::number(form(*w).gpio1->isChecked()) + QString::number(form(*w).gpio2->isChecked())
                        + QString::number(form(*w).gpio3->isChecked());
    QCOMPARE(lit, lamps);
    QCOMPARE((QStringList{w.df(DfLine::input_ignition), w.df(DfLine::input_1), w.df(DfLine::input_2),
                          w.df(DfLine::input_3)}),
             entries);
    QCOMPARE(form(*w).gpio_analog->value(), dial);
}

// In serial mode commands leave as datagrams to the device, never on the line.
void TestGpio::commands_go_to_the_device_as_datagrams()
{
    CommandSink device;
    QVERIFY(device.ready());
    // The serial port named here does not exist, so any command written to the line would not
    // reach the sink, and only datagrams can pass.
    WindowFixture w(device.config() + QStringLiteral("data_input = serial\nserial_port = /dev/kein-port\n"));

    // The console sits in the extended functions, locked here: its slot is
    // what the button's press runs.
    form(*w).CommandEdit->setText(QStringLiteral("SHELL: uptime"));
    emit form(*w).ButtonCommand->clicked();
    QCOMPARE(form(*w).CommandEdit->text(), QString());
    emit form(*w).ButtonCommand->clicked();  // an empty line goes out as it is
    form(*w).gpo->setChecked(true);
    form(*w).gpo->setChecked(false);
    emit form(*w).ButtonRefresh->clicked();
    // QTRY_COMPARE polls until the sink holds all five datagrams in this order: the typed command,
    // the empty line, the two switch changes and the refresh request.
    QTRY_COMPARE(device.commands(),
                 (QStringList{"SHELL: uptime", "", "MXCTL:out_on", "MXCTL:out_off", "MXCTL:gpi"}));
}

void TestGpio::restored_output_sends_nothing()
{
    CommandSink device;
    QVERIFY(device.ready());
    // Settings are cleared first so that the only stored value is the switched-on output that the
    // window should restore.
    test_env::clear_settings();
    QSettings(QStringLiteral("Corvanet"), QStringLiteral("Telvista")).setValue(QStringLiteral("gpo_checked"), true);
    test_env::write_loopback_config(QStringLiteral("data_input = none\n") + device.config());
    FakeInteraction interaction;
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    QVERIFY(form(window).gpo->isChecked());
    // Leaves time for a datagram to arrive if restoring the switch were treated like a click.
    QTest::qWait(200);
    QCOMPARE(device.commands(), QStringList());
}

void TestGpio::configuration_hides_and_captions()
{
    WindowFixture w(QStringLiteral("gpio2 = no\nanalog = no\nmotrixctrl = no\ntext_1 = Zündung\n"));
    const Ui::Form &ui = form(*w);
    QCOMPARE(ui.label_gpio1->text(), QStringLiteral("Zündung"));
    // Only text_1 is set, so the second label keeps its default caption.
    QCOMPARE(ui.label_gpio2->text(), QStringLiteral("DIn1"));
    QVERIFY(ui.gpio2->isHidden());
    QVERIFY(ui.label_gpio2->isHidden());
    QVERIFY(!ui.gpio1->isHidden());
    QVERIFY(ui.gpio_analog->isHidden());
    QVERIFY(ui.label_analog->isHidden());
    // With these keys the refresh button and the motrixctrl widget are hidden along with the
    // second lamp and the analog dial.
    QVERIFY(ui.ButtonRefresh->isHidden());
    QVERIFY(ui.widget_motrixctrl->isHidden());
    // A hidden input is still recorded.
    dispatch_sentence(*w, with_checksum("$GPTXT,IO,1,x,0,1,1"));
    QCOMPARE(w.df(DfLine::input_1), QStringLiteral("ON"));
}

TELVISTA_TEST_MAIN(TestGpio)
#include "tst_gpio.moc"
