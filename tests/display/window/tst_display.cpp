#include "display/window/pictures.h"
#include "harness/window_probe.h"
#include "support/sentences.h"
#include "support/window_fixture.h"
#include "ui_telvista.h"
#include "display/window/deferred_icon_style.h"
#include "display/window/icon_files.h"
#include "display/window/value_label.h"
#include "display/window/lazy_icon.h"
#include "display/window/paint_pacer.h"
#include "display/window/value_labels.h"

#include <QAtomicInt>
#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QSet>
#include <QStyleFactory>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <QLabel>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// The colour a bar or cell shows, read from its painted pixels: a lamp
// colour in its middle, kClear for anything else.
QColor fill(const QMainWindow &, const QFrame *frame)
{
    const QImage painted = const_cast<QFrame *>(frame)->grab().toImage();
    const QColor middle = painted.pixelColor(painted.width() / 2, painted.height() / 2);
    for (const QColor &lamp : {kRed, kAmber, kGreen})
        if (middle == lamp)
            return lamp;
    return kClear;
}

QList<QColor> bars(QMainWindow &window)
{
    QList<QColor> colours;
    for (const QFrame *bar : {form(window).bar_1, form(window).bar_2, form(window).bar_3, form(window).bar_4,
                              form(window).bar_5, form(window).bar_6})
        colours << fill(window, bar);
    return colours;
}

// The tray picture, compared by its pixels with the file it should show.
bool tray_shows(QMainWindow &window, const QString &path)
{
    return probe(window).tray_icon().icon().pixmap(22).toImage() == QIcon(path).pixmap(22).toImage();
}

// Column c of the history as the row of its lit cell, -1 when none is lit.
int lit_row(QMainWindow &window, int column)
{
    int lit = -1;
    for (int row = 0; row < kLevelCount; ++row)
        if (fill(window, probe(window).history_cells()[column][row]) != kClear)
            lit = row;
    return lit;
}

} // namespace

class TestDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(sandbox::copy_pictures(QStringLiteral(RESOURCES_DIR))); }
    void init();
    void cleanupTestCase() { rows.drop(); }
    void levels_data();
    void levels();
    void thresholds_come_from_the_configuration();
    void history_keeps_the_last_ten();
    void history_cells_start_light_grey();
    void changed_history_cells_are_repainted();
    void data_transfer_data();
    void data_transfer();
    void reset_display_empties_the_window();
    void value_label_rows_cover_the_form();
    void window_icon_reads_as_the_plugin_does();
    void damaged_icon_files_data();
    void damaged_icon_files();
    void deferred_style_icons_look_the_same();
    void lazy_icon_reads_once_when_wanted();
    void unreadable_pictures_are_tried_once();
    void changes_close_together_are_shown_in_one_turn();
    void value_label_measures_as_a_label_data();
    void value_label_measures_as_a_label();
    void reserved_value_label_keeps_its_width();

private:
    RowsWindow rows;
};

void TestDisplay::init()
{
    rows.start_function();
}

void TestDisplay::levels_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("bars");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("icon");

    QTest::newRow("-90 level 1") << "-90" << 1 << kRed << "Icons/Icon1.png";
    QTest::newRow("-89 level 2") << "-89" << 2 << kRed << "Icons/Icon2.png";
    QTest::newRow("-80 level 2") << "-80" << 2 << kRed << "Icons/Icon2.png";
    QTest::newRow("-79.5 level 3") << "-79.5" << 3 << kAmber << "Icons/Icon3.png";
    QTest::newRow("-70 level 3") << "-70" << 3 << kAmber << "Icons/Icon3.png";
    QTest::newRow("-65 level 4") << "-65" << 4 << kGreen << "Icons/Icon4.png";
    QTest::newRow("-50 level 5") << "-50" << 5 << kGreen << "Icons/Icon5.png";
    QTest::newRow("-49 level 6") << "-49" << 6 << kGreen << "Icons/Icon5.png";
    QTest::newRow("-10 level 6") << "-10" << 6 << kGreen << "Icons/Icon5.png";
    QTest::newRow("-9 none") << "-9" << 0 << kClear << "Icons/Icon0.png";
    QTest::newRow("-150 none") << "-150" << 0 << kClear << "Icons/Icon0.png";
    QTest::newRow("-160 none") << "-160" << 0 << kClear << "Icons/Icon0.png";
}

// Bars, tray picture and the history column of one report, after a full
// history of a level with another picture.
void TestDisplay::levels()
{
    QFETCH(QString, level);
    QFETCH(int, bars);
    QFETCH(QColor, colour);
    QFETCH(QString, icon);

    WindowFixture &w = rows.window();
    const QString before = icon == QLatin1String("Icons/Icon5.png") ? QStringLiteral("-90") : QStringLiteral("-50");
    for (int column = 1; column < kHistoryColumns; ++column)
        dispatch_sentence(*w, with_checksum("$GPTXT,MGSTA," + before + ",0,40"));
    QVERIFY(!tray_shows(*w, icon));
    const QList<QColor> bars_before = ::bars(*w);
    dispatch_sentence(*w, with_checksum("$GPTXT,MGSTA," + level + ",0,40"));
    // A report without a level leaves the bars as they were,
    QList<QColor> expected = bars_before;
    if (bars) {
        expected.clear();
        for (int bar = 1; bar <= kLevelCount; ++bar)
            expected << (bar <= bars ? colour : kClear);
    }
    QCOMPARE(::bars(*w), expected);
    // and the tray's picture too (that of the levels before, here -50 dBm).
    QVERIFY(tray_shows(*w, bars ? icon : QStringLiteral("Icons/Icon5.png")));
    // Every report takes a history column, the newest on the right; one with
    // no level stays clear.
    const int newest = kHistoryColumns - 1;
    QCOMPARE(probe(*w).decoder().state().signal.history.size(), kHistoryColumns);
    QCOMPARE(lit_row(*w, newest), bars - 1);
    if (bars)
        QCOMPARE(fill(*w, probe(*w).history_cells()[newest][bars - 1]), colour);
    QCOMPARE(probe(*w).link().seconds_since_signal(), 0);
}

void TestDisplay::thresholds_come_from_the_configuration()
{
    WindowFixture w(QStringLiteral("bar_3_4 = -75\n"));
    dispatch_sentence(*w, txt(QStringLiteral("MGSTA"), {QStringLiteral("-74")}));
    QCOMPARE(bars(*w)[3], kGreen);
    // A report with no level leaves the bars as they were.
    dispatch_sentence(*w, txt(QStringLiteral("MGSTA"), {QStringLiteral("-200")}));
    QCOMPARE(bars(*w)[3], kGreen);
}

void TestDisplay::history_keeps_the_last_ten()
{
    WindowFixture w;
    const QStringList levels = {"-95", "-85", "-75", "-65", "-55", "-45", "-160", "-85", "-75", "-65", "-55", "-45"};
    for (const QString &level : levels)
        dispatch_sentence(*w, txt(QStringLiteral("MGSTA"), {level}));
    QCOMPARE(probe(*w).decoder().state().signal.history, QList<int>({-75, -65, -55, -45, -160, -85, -75, -65, -55, -45}));
    QList<int> rows;
    for (int column = 0; column < 10; ++column)
        rows << lit_row(*w, column);
    QCOMPARE(rows, QList<int>({2, 3, 4, 5, -1, 1, 2, 3, 4, 5}));
    QCOMPARE(fill(*w, probe(*w).history_cells()[0][2]), kAmber);
    QCOMPARE(fill(*w, probe(*w).history_cells()[5][1]), kRed);
    QCOMPARE(fill(*w, probe(*w).history_cells()[9][5]), kGreen);
}

// A history shift asks for one repaint of the diagram's changed part; every
// cell whose lamp changed must be painted anew on screen.
void TestDisplay::changed_history_cells_are_repainted()
{
    WindowFixture w;
    probe(*w).display_check(PanelsController::Panel::History)->setChecked(true);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // Ten values fill the diagram; from then on every value shifts it.
    for (const QString &level : {"-95", "-75", "-55", "-85", "-65", "-95", "-75", "-55", "-85", "-65"})
        dispatch_sentence(*w, txt(QStringLiteral("MGSTA"), {level}));
    QTest::qWait(200);  // the paint turn

    struct PaintSpy : QObject
    {
        QSet<QObject *> painted;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted.insert(watched);
            return false;
        }
    } spy;
    QList<int> before;
    for (int column = 0; column < 10; ++column)
        before << lit_row(*w, column);
    for (const auto &column : probe(*w).history_cells())
        for (QFrame *cell : column)
            cell->installEventFilter(&spy);
    // The same level as before: the value and the bars stay, only the
    // history moves.
    dispatch_sentence(*w, txt(QStringLiteral("MGSTA"), {QStringLiteral("-65")}));

    QList<QFrame *> changed;
    for (int column = 0; column < 10; ++column) {
        const int after = lit_row(*w, column);
        for (const int row : {before[column], after})
            if (before[column] != after && row >= 0)
                changed << probe(*w).history_cells()[column][row];
    }
    QVERIFY(changed.size() >= 10);
    spy.painted.clear();  // reading the lamps painted them off screen
    QTRY_VERIFY(std::all_of(changed.begin(), changed.end(), [&](QFrame *cell) { return spy.painted.contains(cell); }));
}

void TestDisplay::history_cells_start_light_grey()
{
    WindowFixture w;
    for (const auto &column : probe(*w).history_cells()) {
        for (const QFrame *cell : column) {
            const_cast<QFrame *>(cell)->ensurePolished();
            QCOMPARE(cell->palette().color(cell->foregroundRole()), QColor(QStringLiteral("lightgray")));
            QCOMPARE(cell->frameShape(), QFrame::Box);
            QCOMPARE(cell->frameShadow(), QFrame::Plain);
        }
    }
    QCOMPARE(probe(*w).history_cells()[3][4]->objectName(), QStringLiteral("bar3_4"));
}

void TestDisplay::data_transfer_data()
{
    QTest::addColumn<QStringList>("reports");  // "sent received" per report
    QTest::addColumn<QString>("network");      // a ROAMING report before the last one
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("arrows");       // picture numbers up/down
    QTest::addColumn<QString>("df");           // data_upload/data_download

    QTest::newRow("first report") << QStringList{"1000 5000"} << "" << "0 / 0 Bytes" << "1/1" << "1000/5000";
    QTest::newRow("traffic up") << QStringList{"1000 5000", "1500 5000"} << "" << "500 / 0 Bytes" << "3/1"
                                << "1500/5000";
    QTest::newRow("lower total shows 0") << QStringList{"1000 5000", "900 6000"} << "" << "0 / 1000 Bytes" << "1/3"
                                         << "900/6000";
    QTest::newRow("previous sent 0, received known") << QStringList{"0 5000", "300 5200"} << "" << "300 / 200 Bytes"
                                                     << "3/3" << "300/5200";
    QTest::newRow("not a number") << QStringList{"1000 5000", "x 6000"} << "" << "-/- Bytes" << "2/2" << "/";
    QTest::newRow("both empty") << QStringList{"1000 5000", " "} << "" << "-/- Bytes" << "2/2" << "/";
    QTest::newRow("no network with roaming off")
        << QStringList{"1000 5000", "1500 7000"} << "disabled home cops" << "0 / 0 Bytes" << "1/1" << "1500/7000";
    QTest::newRow("malformed sent keeps both totals")
        << QStringList{"1000 5000", "x 6000", "1500 5200"} << "" << "500 / 200 Bytes" << "3/3" << "1500/5200";
    QTest::newRow("malformed received keeps both totals")
        << QStringList{"1000 5000", "1200 y", "1500 5200"} << "" << "500 / 200 Bytes" << "3/3" << "1500/5200";
    QTest::newRow("difference beyond 64 bits is held")
        << QStringList{"-9223372036854775807 0", "9223372036854775807 0"} << "" << "9223372036854775807 / 0 Bytes"
        << "3/1" << "9223372036854775807/0";
    QTest::newRow("beyond 2 GB") << QStringList{"3000000000 5000", "3000000500 5000"} << "" << "500 / 0 Bytes"
                                 << "3/1" << "3000000500/5000";
}

void TestDisplay::data_transfer()
{
    QFETCH(QStringList, reports);
    QFETCH(QString, network);
    QFETCH(QString, shown);
    QFETCH(QString, arrows);
    QFETCH(QString, df);

    // A report without totals forgets the previous ones, and roaming on lets
    // data flow: the row starts as the first report after the start.
    WindowFixture &w = rows.window();
    dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {QStringLiteral("enabled"), QStringLiteral("home"), QStringLiteral("cops")}));
    dispatch_sentence(*w, txt(QStringLiteral("INTT"), {QString(), QString(), QString()}));
    probe(*w).display_check(PanelsController::Panel::Datarate)->setChecked(false);
    const QImage hidden_up = form(*w).label_arr_up->pixmap().toImage();
    for (qsizetype i = 0; i < reports.size(); ++i) {
        if (i == reports.size() - 1 && !network.isEmpty()) {
            const QStringList roaming = network.split(' ');  // a ROAMING report: setting, state, operator
            dispatch_sentence(*w, txt(QStringLiteral("ROAMING"), {roaming[0], roaming[1], roaming[2]}));
        }
        const QStringList fields = reports[i].split(' ');
        dispatch_sentence(*w, txt(QStringLiteral("INTT"), {QString(), fields.value(0), fields.value(1)}));
    }
    QCOMPARE(form(*w).label_up_down->text(), shown);
    // The arrows are put on the panel when it is seen.
    QCOMPARE(form(*w).label_arr_up->pixmap().toImage(), hidden_up);
    probe(*w).display_check(PanelsController::Panel::Datarate)->setChecked(true);
    const QStringList pictures = arrows.split('/');
    QCOMPARE(form(*w).label_arr_up->pixmap().toImage(),
             QPixmap(QStringLiteral("data/Pfeilup_%1.png").arg(pictures[0])).toImage());
    QCOMPARE(form(*w).label_arr_down->pixmap().toImage(),
             QPixmap(QStringLiteral("data/Pfeildown_%1.png").arg(pictures[1])).toImage());
    QCOMPARE(w.df(DfLine::data_upload) + "/" + w.df(DfLine::data_download), df);
}

void TestDisplay::reset_display_empties_the_window()
{
    WindowFixture w;
    const QStringList cycle = {
        "$GPTXT,MGSTA,-65,0,41",  "$GPTXT,MGSTC,REGISTERED",           "$GPTXT,MCNTI,x,LTE",
        "$GPTXT,ADCA,12345",      "$GPTXT,INTT,x,1000,2000",          "$GPTXT,INTT,x,1500,2500",
        "$GPTXT,ROAMING,enabled,roaming,23415", "$GPTXT,MIP,wlan0(Depot),Connected,a,b,c,up",
        "$GPGGA,1,4723.1234,N,00812.5000,E,1,08,1,1,M,,,,",
    };
    for (const QString &sentence : cycle)
        dispatch_sentence(*w, with_checksum(sentence));
    for (int second = 0; second < 5; ++second)
        probe(*w).link().update_timer();

    probe(*w).display_check(PanelsController::Panel::Datarate)->setChecked(true);
    // A change of channel in the connection options empties the window.
    ConnectionChange none;
    none.device_ip = QStringLiteral("127.0.0.2");
    change_channel(*w, w.interaction, [&](Dialog &dialog) { emit dialog.request_change(none); });
    QCOMPARE(bars(*w), QList<QColor>(6, kClear));
    QVERIFY(tray_shows(*w, QStringLiteral("Icons/Icon0.png")));
    for (const QLabel *label : {form(*w).label_mode, form(*w).label_rx, form(*w).label_state, form(*w).label_temp,
                                form(*w).label_batt, form(*w).label_gps1, form(*w).label_gps2, form(*w).label_sat,
                                form(*w).label_dr, form(*w).label_direction, form(*w).label_cali1, form(*w).label_cali2,
                                form(*w).label_cali3, form(*w).label_sensor, form(*w).label_net, form(*w).label_roaming,
                                form(*w).label_mip_status, form(*w).label_mip_device, form(*w).label_ipsec_status,
                                form(*w).label_wlan, form(*w).label_wlan_status})
        QVERIFY2(label->text() == QStringLiteral("keine Daten"), qPrintable(label->objectName()));
    QCOMPARE(form(*w).label_roaming1->text(), QString());
    QCOMPARE(form(*w).label_roaming2->text(), QString());
    QCOMPARE(form(*w).label_sensor->styleSheet(), QStringLiteral("QFrame {color: black; }"));
    QCOMPARE(form(*w).label_up_down->text(), QStringLiteral("- / - Bytes"));
    QCOMPARE(form(*w).label_arr_up->pixmap().toImage(), QPixmap(QStringLiteral("data/Pfeilup_2.png")).toImage());
    QCOMPARE(probe(*w).decoder().state().gps.latitude, 0.0);
    QCOMPARE(probe(*w).decoder().state().gps.longitude, 0.0);
    QVERIFY(probe(*w).decoder().state().signal.history.isEmpty());
    for (int column = 0; column < 10; ++column)
        QCOMPARE(lit_row(*w, column), -1);

    // The silence counter and the data file keep their values.
    QCOMPARE(probe(*w).link().seconds_since_signal(), 5);
    QCOMPARE(w.df(DfLine::signal), QStringLiteral("-65"));
    QCOMPARE(w.df(DfLine::mode), QStringLiteral("LTE"));
    // The next traffic report is a new baseline, not a difference to the
    // totals from before the reset.
    dispatch_sentence(*w, txt(QStringLiteral("INTT"), {QString(), QStringLiteral("1600"), QStringLiteral("2500")}));
    QCOMPARE(form(*w).label_up_down->text(), QStringLiteral("0 / 0 Bytes"));
    dispatch_sentence(*w, txt(QStringLiteral("INTT"), {QString(), QStringLiteral("1700"), QStringLiteral("2600")}));
    QCOMPARE(form(*w).label_up_down->text(), QStringLiteral("100 / 100 Bytes"));
}

// A lazy icon can be set and copied without reading its picture; the first
// picture asked for reads it, once.
void TestDisplay::lazy_icon_reads_once_when_wanted()
{
    int reads = 0;
    const QIcon icon = lazy_icon([&reads] {
        ++reads;
        return QIcon(QStringLiteral("Icons/Icon3.png"));
    });
    QSystemTrayIcon tray;
    tray.setIcon(icon);
    const QIcon copy = tray.icon();
    QCOMPARE(copy.cacheKey(), icon.cacheKey());
    QCOMPARE(reads, 0);
    QCOMPARE(copy.pixmap(22).toImage(), QIcon(QStringLiteral("Icons/Icon3.png")).pixmap(22).toImage());
    QVERIFY(!icon.pixmap(22).isNull());
    QCOMPARE(reads, 1);
}

namespace {

QAtomicInt warnings;
void count_warning(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtWarningMsg)
        warnings.fetchAndAddRelaxed(1);
}

// Damages a picture file for one test and puts the good one back after it.
struct DamagedPicture
{
    QString path;
    explicit DamagedPicture(const QString &path_, const QByteArray &content) : path(path_)
    {
        QFile::remove(path);
        if (!content.isNull()) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
        }
    }
    ~DamagedPicture()
    {
        QFile::remove(path);
        sandbox::copy_pictures(QStringLiteral(RESOURCES_DIR));
    }
};

} // namespace

// A picture that cannot be read is tried once: the arrows are drawn again
// with every traffic report and the tray asks for its picture again and
// again, but there is one line in the debug window for it and no new
// warning. One missing from the working directory is the built-in one.
void TestDisplay::unreadable_pictures_are_tried_once()
{
    const DamagedPicture damaged(QStringLiteral("data/Pfeilup_2.png"), QByteArray("\x89PNG\r\n\x1a\nbroken"));
    const DamagedPicture missing(QStringLiteral("data/Pfeildown_2.png"), QByteArray());
    const DamagedPicture tray(QStringLiteral("Icons/Icon0.png"), QByteArray("not a picture"));
    WindowFixture w;
    probe(*w).display_check(PanelsController::Panel::Datarate)->setChecked(true);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));

    warnings.storeRelaxed(0);
    const QtMessageHandler previous = qInstallMessageHandler(count_warning);
    int after_first = -1;
    for (int report = 0; report < 5; ++report) {
        dispatch_sentence(*w, txt(QStringLiteral("INTT"), {QString(), QString(), QString()}));  // "no data", as an idle link reports
        (void)probe(*w).tray_icon().icon().pixmap(22);
        form(*w).label_arr_up->repaint();
        if (report == 0)
            after_first = warnings.loadRelaxed();
    }
    qInstallMessageHandler(previous);
    QCOMPARE(warnings.loadRelaxed(), after_first);
    QVERIFY(form(*w).label_arr_up->pixmap().isNull());
    QCOMPARE(form(*w).label_arr_down->pixmap().toImage(),
             QPixmap(QStringLiteral(":/data/Pfeildown_2.png")).toImage());

    const QStringList lines = probe(*w).debug_text().toPlainText().split(QLatin1Char('\n'));
    for (const QString &name : {damaged.path, tray.path})
        QCOMPARE(lines.filter(name).size(), 1);
    QCOMPARE(lines.filter(missing.path).size(), 0);
}

namespace {

struct CountedLabel : QLabel
{
    int paints = 0;
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QLabel::paintEvent(event);
    }
};

} // namespace

// Texts that change within a few milliseconds, and the layout their new
// widths ask for, reach the screen together, each label painted once.
void TestDisplay::changes_close_together_are_shown_in_one_turn()
{
    QWidget window;
    auto *layout = new QGridLayout(&window);
    CountedLabel labels[3];
    for (int i = 0; i < 3; ++i) {
        labels[i].setText(QStringLiteral("keine Daten"));
        layout->addWidget(&labels[i], i, 0);
    }
    layout->addWidget(new QLabel(QStringLiteral("rechts")), 0, 1);
    new PaintPacer(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(4 * PaintPacer::kMinIntervalMs);
    for (CountedLabel &label : labels)
        label.paints = 0;

    labels[0].setText(QStringLiteral("-76 dBm"));
    QCoreApplication::processEvents();
    labels[1].setText(QStringLiteral("12780420 / 738138 Bytes"));
    QCoreApplication::processEvents();
    labels[2].setText(QStringLiteral("1"));
    QCOMPARE(labels[1].paints, 0);
    QTest::qWait(4 * PaintPacer::kMinIntervalMs);
    for (CountedLabel &label : labels)
        QCOMPARE(label.paints, 1);
    QCOMPARE(labels[1].width(), labels[1].sizeHint().width());
}

// A value label's hints are a QLabel's, through every change of its text and
// of what surrounds the text.
void TestDisplay::value_label_measures_as_a_label_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("indent");
    QTest::addColumn<QString>("style_sheet");

    QTest::newRow("plain") << int(QFrame::NoFrame) << int(Qt::AlignLeft | Qt::AlignVCenter) << 0 << -1 << QString();
    QTest::newRow("panel frame") << int(QFrame::Panel | QFrame::Sunken) << int(Qt::AlignLeft | Qt::AlignVCenter)
                                 << 0 << -1 << QString();
    QTest::newRow("box, centred") << int(QFrame::Box) << int(Qt::AlignCenter) << 2 << -1 << QString();
    QTest::newRow("right, indent") << int(QFrame::StyledPanel) << int(Qt::AlignRight | Qt::AlignTop) << 1 << 7
                                   << QString();
    QTest::newRow("style sheet") << int(QFrame::NoFrame) << int(Qt::AlignLeft | Qt::AlignVCenter) << 0 << -1
                                 << QStringLiteral("QFrame {color: black; font-size: 17px; padding: 3px}");
}

void TestDisplay::value_label_measures_as_a_label()
{
    QFETCH(int, frame);
    QFETCH(int, alignment);
    QFETCH(int, margin);
    QFETCH(int, indent);
    QFETCH(QString, style_sheet);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QLabel label;
    ValueLabel value;
    for (QLabel *each : {&label, static_cast<QLabel *>(&value)}) {
        each->setTextFormat(Qt::PlainText);
        each->setFrameStyle(frame);
        each->setAlignment(Qt::Alignment(alignment));
        each->setMargin(margin);
        each->setIndent(indent);
        each->setStyleSheet(style_sheet);
        layout->addWidget(each);
    }
    window.show();

    const auto same_hints = [&](const char *step) {
        return label.sizeHint() == value.sizeHint() && label.minimumSizeHint() == value.minimumSizeHint()
               ? QByteArray()
               : QByteArray(step) + ": " + QByteArray::number(label.sizeHint().width()) + "x"
                     + QByteArray::number(label.sizeHint().height()) + " against "
                     + QByteArray::number(value.sizeHint().width()) + "x"
                     + QByteArray::number(value.sizeHint().height());
    };
    const QStringList texts = {QStringLiteral("keine Daten"), QStringLiteral("-76 dBm"), QStringLiteral("-101 dBm"),
                               QStringLiteral("47° 40' 40.45\" N"), QStringLiteral("\u05e9\u05dc\u05d5\u05dd"),
                               QStringLiteral("a\tb"), QString(), QStringLiteral("12780420 / 738138 Bytes"),
                               QStringLiteral("keine Daten")};
    for (const QString &text : texts) {
        label.setText(text);
        value.setText(text);
        const QByteArray differs = same_hints(qPrintable(QStringLiteral("text '%1'").arg(text)));
        QVERIFY2(differs.isEmpty(), differs.constData());
    }

    // What surrounds the text changes after the first measure.
    for (QLabel *each : {&label, static_cast<QLabel *>(&value)}) {
        each->setFont(QFont(each->font().family(), 15));
        each->setText(QStringLiteral("1.0021 97.02%"));
    }
    QVERIFY2(same_hints("font").isEmpty(), same_hints("font").constData());
    for (QLabel *each : {&label, static_cast<QLabel *>(&value)}) {
        each->setMargin(margin + 4);
        each->setIndent(indent + 3);
        each->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    }
    QVERIFY2(same_hints("margins").isEmpty(), same_hints("margins").constData());
    for (QLabel *each : {&label, static_cast<QLabel *>(&value)})
        each->setContentsMargins(5, 1, 2, 9);
    QVERIFY2(same_hints("contents margins").isEmpty(), same_hints("contents margins").constData());
    for (QLabel *each : {&label, static_cast<QLabel *>(&value)})
        each->setWordWrap(true);
    QVERIFY2(same_hints("word wrap").isEmpty(), same_hints("word wrap").constData());
}

// A label that reserves its width is as wide as a label showing the widest
// reserved text, whatever it shows. A longer text is drawn as QLabel draws
// it cut short with "…", and shown whole, as plain text, in the tool tip.
void TestDisplay::reserved_value_label_keeps_its_width()
{
    const QString widest = QStringLiteral("Vodafone.de");
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    ValueLabel value;
    QLabel label;
    for (QLabel *each : {static_cast<QLabel *>(&value), &label}) {
        each->setTextFormat(Qt::PlainText);
        each->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        each->setMargin(1);
        layout->addWidget(each);
    }
    label.setText(widest);
    value.reserve_width({QStringLiteral("O2"), widest});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QString longer = QStringLiteral("Telekom <b>Deutschland</b> GmbH");
    for (const QString &text : {QString(), QStringLiteral("O2"), widest, longer}) {
        value.setText(text);
        QCOMPARE(value.sizeHint().width(), label.sizeHint().width());
        QCOMPARE(value.minimumSizeHint().width(), label.sizeHint().width());
        QCOMPARE(value.cut_short(), text == longer);
    }
    QCOMPARE(value.text(), longer);

    value.setFixedWidth(label.sizeHint().width());
    label.setFixedWidth(label.sizeHint().width());
    label.setText(label.fontMetrics().elidedText(longer, Qt::ElideRight, label.contentsRect().width() - 2));
    QVERIFY(label.text().endsWith(QChar(0x2026)));
    QCOMPARE(value.grab().toImage(), label.grab().toImage());

    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), value.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&value, &tip);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(longer.toHtmlEscaped()), qPrintable(QToolTip::text()));
    QToolTip::hideText();

    // Without a reservation the label follows its text again.
    value.setMinimumWidth(0);
    value.setMaximumWidth(QWIDGETSIZE_MAX);
    value.reserve_width({});
    QVERIFY(value.sizeHint().width() > label.sizeHint().width());
    QVERIFY(!value.cut_short());
}

TELVISTA_TEST_MAIN(TestDisplay)
#include "tst_display.moc"

// The program's icon is read without Qt's image plug-ins; what it shows must
// be what the plug-in would have shown.
// Every value label of the form has its row, once; a row that shows a
// text from the state resets to what the state holds after its own reset,
// so the decoder's reset and the view's cannot drift apart.
void TestDisplay::value_label_rows_cover_the_form()
{
    WindowFixture w;
    QSet<QString> rowed;
    for (const ValueLabelRow &row : value_label_rows()) {
        const QString name = (const_cast<Ui::Form &>(form(*w)).*row.label)->objectName();
        QVERIFY2(!rowed.contains(name), qPrintable(name + QStringLiteral(" has two rows")));
        rowed.insert(name);
        QCOMPARE(bool(row.text), bool(row.changes));
    }
    for (const ValueLabel *label : w->findChildren<ValueLabel *>()) {
        if (label->objectName().startsWith(QStringLiteral("label_")))
            QVERIFY2(rowed.contains(label->objectName()), qPrintable(label->objectName() + QStringLiteral(" has no row")));
    }

    DeviceDecoder &decoder = probe(*w).decoder();
    for (const QString &sentence : {"$GPTXT,MGSTA,-65,0,41", "$GPTXT,MGSTC,REGISTERED", "$GPTXT,MCNTI,x,LTE",
                                    "$GPTXT,INTT,x,1000,2000", "$GPGGA,1,4723.1234,N,00812.5000,E,1,08,1,1,M,,,,"})
        dispatch_sentence(*w, with_checksum(sentence));
    decoder.reset_display();
    for (const ValueLabelRow &row : value_label_rows()) {
        if (row.text)
            QCOMPARE(row.text(decoder.state()), row.reset.value_or(QStringLiteral("<kept>")));
    }
}

void TestDisplay::window_icon_reads_as_the_plugin_does()
{
    QFile file(QStringLiteral("Icons/AppIcon.ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QImage> ours = ico_bitmaps(file.readAll());
    QImageReader reader(QStringLiteral("Icons/AppIcon.ico"), "ico");
    QList<QImage> plugin;
    do {
        plugin.append(reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    } while (reader.jumpToNextImage());
    QVERIFY(!plugin.first().isNull());
    QCOMPARE(ours.size(), plugin.size());
    // Compared as shown: a fully transparent pixel is the same whatever its colour.
    for (int i = 0; i < ours.size(); ++i)
        QCOMPARE(ours[i].convertToFormat(QImage::Format_ARGB32_Premultiplied), plugin[i]);
    QCOMPARE(window_icon(QStringLiteral("Icons/AppIcon.ico")).availableSizes().size(), plugin.size());
}

void TestDisplay::damaged_icon_files_data()
{
    QFile file(QStringLiteral(RESOURCES_DIR "/Icons/AppIcon.ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << good.left(6);
    QTest::newRow("directory cut") << good.left(20);
    QTest::newRow("pixels cut") << good.left(good.size() - 10);
    QByteArray far = good;
    far[6 + 12 + 3] = char(0x7f);  // first entry far beyond the end
    QTest::newRow("offset beyond the end") << far;
    QByteArray huge = good;
    const int first = int(uchar(good[18])) | int(uchar(good[19])) << 8;
    huge[first + 4] = char(0xff);
    huge[first + 5] = char(0xff);  // a width of 65535
    QTest::newRow("width too large") << huge;
    QByteArray png = good;
    png.replace(first, 4, "\x89PNG");
    QTest::newRow("compressed entry") << png;
    QByteArray depth = good;
    depth[first + 14] = 24;
    QTest::newRow("24-bit entry") << depth;
}

// Whatever is not a plain bitmap icon is left to the plug-ins.
void TestDisplay::damaged_icon_files()
{
    QFETCH(QByteArray, data);
    QVERIFY(ico_bitmaps(data).isEmpty());
}

// The arrows the style reads late look as the style's own.
void TestDisplay::deferred_style_icons_look_the_same()
{
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    DeferredIconStyle deferred(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_TitleBarMenuButton}) {
        const QIcon ours = deferred.standardIcon(which);
        const QIcon theirs = plain->standardIcon(which);
        QVERIFY(!ours.isNull());
        QCOMPARE(ours.availableSizes(), theirs.availableSizes());
        for (const int side : {8, 16, 32})
            QCOMPARE(ours.pixmap(side).toImage(), theirs.pixmap(side).toImage());
        QCOMPARE(ours.pixmap(16, QIcon::Disabled).toImage(), theirs.pixmap(16, QIcon::Disabled).toImage());
    }
}
