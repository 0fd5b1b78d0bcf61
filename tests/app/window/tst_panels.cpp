/*
 * Checks the main window's panel boxes: which start hidden or collapsed, how show and expand
 * choices and handed-over lists come back after a restart, how collapsing changes a box's minimum
 * size and column, where the window and its side windows are placed, and that the width holds
 * while device sentences change the shown values. Before every test, init clears the settings and
 * writes a loopback configuration, so each window built by make_window starts from the same state.
 * Persistence tests build, change, save and destroy one window in an inner scope, then build a
 * second that reads what was saved. The probe and form helpers reach the widgets, and
 * FakeInteraction answers dialogs.
 */
#include "acceptance/acceptance.h"
#include "app/window/collapsible_box.h"
#include "app/window/main_window.h"
#include "display/window/paint_pacer.h"
#include "support/fake_interaction.h"
#include "support/sentences.h"
#include "support/window_fixture.h"
#include "harness/window_probe.h"
#include "support/test_env.h"
#include "ui_telvista.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QGroupBox>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>
#include <QUdpSocket>

using Panel = PanelsController::Panel;

namespace {

// The connection options hand their lists over with a change of channel,
// here to UDP with a device on loopback.
void hand_over_lists(QMainWindow &window, FakeInteraction &interaction, QUdpSocket &device, QStringList ips, QStringList udp_ports)
{
    // Port 0 lets the system choose a free port; that port becomes the UDP port of the change, so
    // the window is pointed at a socket that really exists.
    QVERIFY(device.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    ConnectionChange change;
    change.channel = ConnectionChannel::Udp;
    change.device_ip = QStringLiteral("127.0.0.2");
    change.udp_host = QStringLiteral("127.0.0.1");
    change.udp_port = device.localPort();
    change.ips = ips;
    // The UDP addresses are copied from what the window shows now, so this helper changes only the
    // IP list and the port list.
    change.udp_ips = shown_connection(window, interaction).udp_ips;
    change.udp_ports = udp_ports;
    // The callback plays the user applying the dialog: it emits request_change with the prepared
    // change.
    change_channel(window, interaction, [&](Dialog &dialog) { emit dialog.request_change(change); });
}

} // namespace

// Qt Test runs each private slot as a test, calling init before every one; a slot ending in _data
// supplies the rows for the slot of the same name.
class TestPanels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void first_start_shows_only_the_signal_display();
    void show_and_expand_keys_survive_a_restart();
    void hiding_a_panel_shrinks_the_window();
    void collapse_heights_data();
    void collapse_heights();
    void extended_box_moves_between_columns();
    void box_least_size_follows_title_font_and_content();
    void lists_are_trimmed_to_history_size();
    void fix_position_overrides_saved_position();
    void side_windows_stay_on_the_screen();
    void desktop_keys_reach_their_actions_data();
    void desktop_keys_reach_their_actions();
    void width_stays_while_values_change_data();
    void width_stays_while_values_change();

private:
    std::unique_ptr<QMainWindow> make_window();
    // Shared by all tests and replaced in init, so messages and answers recorded in one test never
    // reach the next.
    FakeInteraction interaction;
};

void TestPanels::init()
{
    // Every test starts without saved settings, which gives first-start behaviour unless the test
    // saves first.
    test_env::clear_settings();
    // No data input is configured, so no window opens a channel on its own.
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    interaction = FakeInteraction();
}

std::unique_ptr<QMainWindow> TestPanels::make_window()
{
    // No command-line arguments: addresses and options come from the loopback configuration
    // written in init.
    return make_main_window(QStringList(), &interaction);
}

void TestPanels::first_start_shows_only_the_signal_display()
{
    auto window = make_window();
    // Every panel, not only the ones with a display check, starts hidden.
    for (int i = 0; i < PanelsController::kPanelCount; ++i) {
        const CollapsibleGroupBox *box = probe(*window).panel_box(Panel(i));
        QVERIFY2(box->isHidden(), qPrintable(box->title()));
        // A hidden panel is not laid out before it is shown.
        QVERIFY2(box->content()->layout()->geometry().isNull(), qPrintable(box->title()));
        // The content is visible within its box exactly when the box is checked, that is expanded,
        // even while the box itself is hidden.
        QCOMPARE(box->content()->isVisibleTo(box), box->isChecked());
    }
    // The panels below kShownPanelCount have a display check, and on a first start none is ticked.
    for (int i = 0; i < PanelsController::kShownPanelCount; ++i)
        QVERIFY(!probe(*window).display_check(Panel(i))->isChecked());
    QVERIFY(!form(*window).widget_display->isHidden());
    // Without a saved position the window opens at the origin.
    QCOMPARE(window->pos(), QPoint(0, 0));
    // On a first start Details is expanded and Gpioout collapsed.
    QVERIFY(probe(*window).panel_box(Panel::Details)->isChecked());
    QVERIFY(!probe(*window).panel_box(Panel::Gpioout)->isChecked());
}

void TestPanels::show_and_expand_keys_survive_a_restart()
{
    {
        auto window = make_window();
        probe(*window).display_check(Panel::Gps)->setChecked(true);
        probe(*window).display_check(Panel::History)->setChecked(true);
        probe(*window).panel_box(Panel::Details)->setChecked(false);
        form(*window).gpo->setChecked(true);
        QUdpSocket device;
        // The IP list gets two entries while the port list is passed back as shown, so only the
        // IPs change.
        hand_over_lists(*window, interaction, device, {"127.0.0.2", "127.0.0.3"},
                        shown_connection(*window, interaction).udp_ports);
        QString df_path = shown_data_file(*window, interaction).path;
        // The path is passed back as shown; the interval becomes 12, which must come back after
        // the restart.
        change_data_file(*window, interaction, false, df_path, 12);
        save_settings(*window);
    }
    auto window = make_window();
    QVERIFY(!probe(*window).panel_box(Panel::Gps)->isHidden());
    QVERIFY(!probe(*window).panel_box(Panel::History)->isHidden());
    // A panel never ticked stays hidden after the restart.
    QVERIFY(probe(*window).panel_box(Panel::Dr)->isHidden());
    QVERIFY(!probe(*window).panel_box(Panel::Details)->isChecked());
    QVERIFY(form(*window).widget_details->isHidden());
    // The collapsed state is applied on restore too: a collapsed box asks for no height.
    QCOMPARE(probe(*window).panel_box(Panel::Details)->minimumHeight(), 0);
    QVERIFY(form(*window).gpo->isChecked());
    QCOMPARE(shown_connection(*window, interaction).ips, QStringList({"127.0.0.2", "127.0.0.3"}));
    const ShownDataFile data_file = shown_data_file(*window, interaction);
    QCOMPARE(data_file.interval, 12);
    QCOMPARE(data_file.path, QStringLiteral("telvista.data"));
}

void TestPanels::hiding_a_panel_shrinks_the_window()
{
    auto window = make_window();
    // Shown, so the window is laid out and resized through the event loop.
    window->show();
    probe(*window).display_check(Panel::History)->setChecked(true);
    // QTRY_VERIFY spins the event loop until the window has grown to at least its size hint with
    // History shown.
    QTRY_VERIFY(window->height() >= window->sizeHint().height());
    const int with_history = window->height();
    probe(*window).display_check(Panel::History)->setChecked(false);
    QVERIFY(probe(*window).panel_box(Panel::History)->isHidden());
    // The height must fall below the height measured with History, again only after the event loop
    // has run.
    QTRY_VERIFY(window->height() < with_history);
}

void TestPanels::collapse_heights_data()
{
    // Each row gives a panel, its minimum height when created and its minimum height after a
    // collapse and an expand; they differ for most rows (History 67 then 65) and are equal for
    // IPsec.
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("created");
    QTest::addColumn<int>("expanded");

    QTest::newRow("History") << int(Panel::History) << 67 << 65;
    QTest::newRow("Details") << int(Panel::Details) << 112 << 110;
    QTest::newRow("Datenübertragung") << int(Panel::Datarate) << 53 << 50;
    QTest::newRow("Datenroaming") << int(Panel::Roaming) << 80 << 75;
    QTest::newRow("IPsec") << int(Panel::Ipsec) << 34 << 34;
}

void TestPanels::collapse_heights()
{
    QFETCH(int, panel);
    QFETCH(int, created);
    QFETCH(int, expanded);

    auto window = make_window();
    CollapsibleGroupBox *box = probe(*window).panel_box(Panel(panel));
    // In every state the minimum width is 180; only the height changes.
    QCOMPARE(box->minimumSize(), QSize(180, created));
    box->setChecked(false);
    // Collapsed, the box asks for height 0 and its content is hidden.
    QCOMPARE(box->minimumSize(), QSize(180, 0));
    QVERIFY(box->content()->isHidden());
    box->setChecked(true);
    QCOMPARE(box->minimumSize(), QSize(180, expanded));
    QVERIFY(!box->content()->isHidden());
}

void TestPanels::extended_box_moves_between_columns()
{
    auto window = make_window();
    // Gpioout is the box that changes column when it is expanded or collapsed.
    CollapsibleGroupBox *box = probe(*window).panel_box(Panel::Gpioout);
    QVBoxLayout *middle = form(*window).verticalLayout_2;
    QVBoxLayout *right = form(*window).verticalLayout_5;

    // Collapsed by default: last box of the middle column, stretch behind it.
    QCOMPARE(middle->indexOf(box), middle->count() - 2);
    QVERIFY(middle->itemAt(middle->count() - 1)->spacerItem());
    QCOMPARE(right->indexOf(box), -1);

    box->setChecked(true);
    // Expanding moves the box to the top of the right column and takes it out of the middle one.
    QCOMPARE(right->indexOf(box), 0);
    QCOMPARE(middle->indexOf(box), -1);
    // The middle column keeps its stretch last, now at index 5 of 6 items.
    QCOMPARE(middle->count(), 6);
    QVERIFY(middle->itemAt(5)->spacerItem());
    // Expanded, the box asks for the minimum size of its content widget.
    QCOMPARE(box->minimumSize(), form(*window).widget_gpioout->minimumSize());

    box->setChecked(false);
    // Collapsing puts it back just before the stretch, index 5 of 7.
    QCOMPARE(middle->indexOf(box), 5);
    QCOMPARE(middle->count(), 7);
    QCOMPARE(box->minimumSize(), QSize(180, 0));
}

// The box keeps its least size between asks; it is what a group box gives
// after every change of its title, font, check mark or content.
void TestPanels::box_least_size_follows_title_font_and_content()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    CollapsibleGroupBox box(QStringLiteral("GPS"));
    // A plain checkable group box serves as the yardstick for the collapsible one.
    QGroupBox plain(QStringLiteral("GPS"));
    plain.setCheckable(true);
    QLabel *inside[2];
    QGroupBox *boxes[2] = {&box, &plain};
    for (int i = 0; i < 2; ++i) {
        inside[i] = new QLabel(QStringLiteral("keine Daten"));
        if (i == 0) {
            box.set_content(inside[i]);
        } else {
            auto *content_layout = new QVBoxLayout(&plain);
            // Margins 4, 2, 4, 2 around the label; the first comparison needs set_content to give
            // the collapsible box the same size.
            content_layout->setContentsMargins(4, 2, 4, 2);
            content_layout->addWidget(inside[i]);
        }
        layout->addWidget(boxes[i]);
    }
    // Shown, so fonts and style are resolved before sizes are compared.
    window.show();
    QCOMPARE(box.minimumSizeHint(), plain.minimumSizeHint());

    // Applies the same step to both boxes and their labels, then tells whether the two minimum
    // size hints still agree.
    const auto change = [&](const std::function<void(QGroupBox *, QLabel *)> &step) {
        for (int i = 0; i < 2; ++i)
            step(boxes[i], inside[i]);
        return box.minimumSizeHint() == plain.minimumSizeHint();
    };
    // A long title must widen the hint.
    QVERIFY(change([](QGroupBox *b, QLabel *) { b->setTitle(QStringLiteral("Koppelnavigation und Kalibrierung")); }));
    // Longer content must widen it through the label.
    QVERIFY(change([](QGroupBox *, QLabel *l) { l->setText(QStringLiteral("47° 40' 40.45\" N, 9° 10' 23.58\" O")); }));
    // A larger font changes title height and width.
    QVERIFY(change([](QGroupBox *b, QLabel *) { b->setFont(QFont(b->font().family(), 19)); }));
    // Without a check mark the title needs less room.
    QVERIFY(change([](QGroupBox *b, QLabel *) { b->setCheckable(false); }));
    // A short title must shrink the hint again, not only grow it.
    QVERIFY(change([](QGroupBox *b, QLabel *) { b->setTitle(QStringLiteral("IO")); }));
}

void TestPanels::lists_are_trimmed_to_history_size()
{
    {
        auto window = make_window();
        QUdpSocket device;
        hand_over_lists(*window, interaction, device, shown_connection(*window, interaction).ips,
                        {"1", "2", "3", "4", "5", "6"});
        save_settings(*window);
    }
    // With history_size 2, only the last two entries, "5" and "6", are read back.
    test_env::write_loopback_config(QStringLiteral("data_input = none\nhistory_size = 2\n"));
    auto window = make_window();
    QCOMPARE(shown_connection(*window, interaction).udp_ports, QStringList({"5", "6"}));

    // A negative history size gives an empty list; the window built in the next line lasts only
    // for that statement.
    test_env::write_loopback_config(QStringLiteral("data_input = none\nhistory_size = -1\n"));
    QCOMPARE(shown_connection(*make_window(), interaction).udp_ports, QStringList());
}

void TestPanels::fix_position_overrides_saved_position()
{
    {
        auto window = make_window();
        // Moved and saved, the position is restored by the next window.
        window->move(30, 40);
        save_settings(*window);
    }
    QCOMPARE(make_window()->pos(), QPoint(30, 40));

    // Saved on a larger screen: back on this one, whole.
    QSettings(QStringLiteral("Corvanet"), QStringLiteral("Telvista")).setValue(QStringLiteral("position"),
                                                                               QPoint(3000, 2500));
    {
        auto restored = make_window();
        restored->show();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // On failure the message prints the window's position and frame size next to the available
        // area.
        QVERIFY2(available.contains(QRect(restored->pos(), restored->frameGeometry().size())),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                                .arg(restored->x()).arg(restored->y())
                                .arg(restored->frameGeometry().width()).arg(restored->frameGeometry().height())
                                .arg(available.x()).arg(available.y()).arg(available.width()).arg(available.height())));
    }

    // With fix_position the configured position wins over the saved one; x 5000 lies beyond the
    // desktop and is pulled back, y 7 stays.
    test_env::write_loopback_config(QStringLiteral("data_input = none\nfix_position = yes\npos_x = 5000\npos_y = 7\n"));
    auto window = make_window();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    // Placed before the window manager adds its frame, so by the client width.
    QCOMPARE(window->pos(), QPoint(desktop.width() - window->width(), 7));
}

// With every panel shown the window is wide; at the left edge of the screen
// there is no room beside it, and the debug, dead-reckoning and acceptance
// windows still open on the screen.
void TestPanels::side_windows_stay_on_the_screen()
{
    auto window = make_window();
    for (int i = 0; i < PanelsController::kShownPanelCount; ++i)
        probe(*window).display_check(Panel(i))->setChecked(true);
    window->show();
    window->move(0, 0);
    // Waits until the shown window has reached the width of its size hint with every panel shown.
    QTRY_VERIFY(window->width() >= window->sizeHint().width());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Guards the setting of the test: if the screen left room beside the window, the test would
    // prove nothing.
    QVERIFY2(window->width() + 2 * 20 + 350 > available.width(), "the screen leaves room beside the window");

    form(*window).actionDebugfenster->trigger();
    form(*window).actionDRInfo->trigger();
    // Building a report from empty data opens the acceptance window.
    probe(*window).acceptance().build_acceptance_report(AcceptanceData());
    const QList<QWidget *> sides{probe(*window).debug_text().window(), &probe(*window).dr_window(),
                                 &probe(*window).ac_window()};
    for (QWidget *side : sides) {
        // Where it was put, by its size without the frame: the frame is not
        // known before a window is first shown.
        const QRect placed(side->pos(), side->size());
        // Left, top and right are checked; the bottom edge is not.
        QVERIFY2(placed.left() >= available.left() && placed.top() >= available.top()
                     && placed.right() <= available.right(),
                 qPrintable(side->windowTitle() + QStringLiteral(" at ") + QString::number(placed.x())));
    }
}

void TestPanels::desktop_keys_reach_their_actions_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("action");

    // Each row names a key sequence and the object name of the action it must trigger.
    QTest::newRow("Ctrl+Q ends the program") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "actionBeenden";
    QTest::newRow("F1 opens the help") << QKeySequence(Qt::Key_F1) << "actionBeschreibung";
}

// The keys go to the main window as the user presses them; the menus stay
// closed.
void TestPanels::desktop_keys_reach_their_actions()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, action);

    auto window = make_window();
    window->show();
    window->activateWindow();
    // Keys go to the active window, so the test waits until the main window is active.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *target = window->findChild<QAction *>(action);
    QVERIFY(target);
    QSignalSpy triggered(target, &QAction::triggered);
    QTest::keySequence(window.get(), keys);
    // Exactly one trigger: the sequence reaches its action once.
    QCOMPARE(triggered.count(), 1);

    if (action == QLatin1String("actionBeenden")) {
        // Quitting goes through the program's own end: the settings are written.
        QVERIFY(QSettings(QStringLiteral("Corvanet"), QStringLiteral("Telvista")).contains(QStringLiteral("position")));
    } else {
        // F1 has made the help window and shown it.
        QVERIFY(probe(*window).help_window());
        QVERIFY(probe(*window).help_window()->isVisible());
    }
}

void TestPanels::width_stays_while_values_change_data()
{
    QTest::addColumn<bool>("extended_expanded");

    // Both rows run with the Gpioout panel in the other state, since its size depends on being
    // expanded.
    QTest::newRow("extended panel collapsed") << false;
    QTest::newRow("extended panel expanded") << true;
}

// The window is as wide with short values as with long ones: it does not jump
// while the device reports. Device texts beyond any sensible width (an
// operator name, a WLAN name) do not widen it either.
void TestPanels::width_stays_while_values_change()
{
    QFETCH(bool, extended_expanded);

    // Extended mode is stored before the window is built, so the constructor reads it.
    test_env::store_extended_mode();
    auto window = make_window();
    for (int i = 0; i < PanelsController::kShownPanelCount; ++i)
        probe(*window).display_check(Panel(i))->setChecked(true);
    // Set after all display checks are ticked, so it decides the extended panel's state for this
    // row.
    probe(*window).panel_box(Panel::Gpioout)->setChecked(extended_expanded);
    window->show();
    // Widths are measured only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const auto feed = [&](const QStringList &bodies) {
        for (const QString &body : bodies)
            dispatch_sentence(*window, with_checksum(body));
        // The window lays itself out at its next paced turn.
        QTest::qWait(4 * PaintPacer::kMinIntervalMs);
    };
    // Short readings for each kind of sentence fed, the width taken after them is the reference.
    const QStringList short_values = {
        "$GPTXT,MGSTA,-6,0,4",
        "$GPTXT,MGSTC,OK",
        "$GPTXT,MCNTI,x,LTE",
        "$GPTXT,ADCA,900",
        "$GPTXT,INTT,x,1,1",
        "$GPTXT,INTT,x,1,1",
        "$GPTXT,ROAMING,enabled,home,O2",
        "$GPTXT,MIP,ppp0,up,a,b,c,up",
        "$GPGGA,1,0000.000,N,00000.000,E,1,1,0.9,5.4,M,46.9,M,,",
        "$GPTXT,EKF,Sensor Data",
        "$GPTXT,EKF,Scale Factor Ticks: 1 1%",
        "$GPTXT,EKF,Direction:Forward",
        "$GPTXT,EKF,Sensor Failure:-",
        "$GPTXT,WLANCON,A,connected",
    };
    // The same kinds of sentences with the longest values: extreme signal values, long operator
    // and WLAN names, a position near the far corner of the globe, and extra filter lines.
    const QStringList long_values = {
        "$GPTXT,MGSTA,-113,0,-40",
        "$GPTXT,MGSTC,NOT REGISTERED",
        "$GPTXT,MCNTI,x,HSDPA/HSUPA",
        "$GPTXT,ADCA,24567",
        "$GPTXT,INTT,x,1000,2000",
        "$GPTXT,INTT,x,98765432,87654321",
        "$GPTXT,ROAMING,enabled,roaming,Telekom Deutschland Mobilfunk und Festnetz GmbH & Co. KG",
        "$GPTXT,MIP,wlan0(Werkstatt-Halle-3-Nord-5GHz-Gast),Request Tunnel to Home Agent,a,b,c,not_active",
        "$GPGGA,1,8959.999,S,17959.999,W,1,12,0.9,545.4,M,46.9,M,,",
        "$GPTXT,EKF,Sensor Data",
        "$GPTXT,EKF,Scale Factor Ticks: 40.12 100.00%",
        "$GPTXT,EKF,Scale Factor Gyro: 1.0012 100.00%",
        "$GPTXT,EKF,Bias Gyro: 0.0031 100.00%",
        "$GPTXT,EKF,Direction:Backward",
        "$GPTXT,EKF,Sensor Failure:gyro does not answer, odometer ticks missing",
        "$GPTXT,WLANCON,Werkstatt-Halle-3-Nord-5GHz-Gast,connected",
    };

    feed(short_values);
    const int short_width = window->width();
    feed(long_values);
    // Neither the window nor its rendered picture may be wider after the long values.
    QCOMPARE(window->width(), short_width);
    QCOMPARE(window->grab().width(), short_width);
    // The values are kept whole, whatever room they have.
    QVERIFY(form(*window).label_net->text().endsWith(QStringLiteral("& Co. KG")));
    feed(short_values);
    // Back to short values the window does not shrink either.
    QCOMPARE(window->width(), short_width);
}

TELVISTA_TEST_MAIN(TestPanels)
#include "tst_panels.moc"
