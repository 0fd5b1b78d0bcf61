/*
 * Tests extended mode and its passwords. Ticking the erweitert action asks for a password in a
 * Passworddialog, stores the password hashed in QSettings, shows the Gpioout panel and adds menu
 * entries for changing the password and always opening in extended mode. No dialog waits for a
 * user: FakeInteraction runs the queued modal_answers, each built by answer(), one per showing,
 * and records titles and messages. Helpers read the stored value, check that panel, menu and
 * action agree on the mode, and restart the window after saving its settings. The last tests drive
 * the dialogs directly, checking that hashing leaves the event loop running and that a dialog
 * closed or deleted mid-check takes no late effect.
 */
#include "files/password.h"
#include "files/window/password_dialogs.h"

#include "app/window/collapsible_box.h"
#include "support/window_fixture.h"
#include "ui_telvista.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using Panel = PanelsController::Panel;

namespace {

// The password accepted while no other has been set; tests also use it as the old password when
// changing it.
const QString kDefault = QStringLiteral("pelmarix");
const QString kAlways = QStringLiteral("Immer im erweiterten Modus öffnen");
const QString kChange = QStringLiteral("Passwort ändern");

// Opens the store the program itself uses, so tests can read and seed its pw and extend keys.
QSettings settings() { return QSettings(QStringLiteral("Corvanet"), QStringLiteral("Telvista")); }
// Empty while nothing has been stored under pw.
QString stored_pw() { return settings().value(QStringLiteral("pw")).toString(); }

// What the user does in one showing of a dialog: type into its password
// fields and press OK, or leave it with "<cancel>", "<escape>" or "<close>".
// One text fills the password dialog; three fill old, new and repetition.
std::function<void(QDialog &)> answer(const QStringList &input)
{
    // The input is copied into the closure because the answer runs later, when the fake
    // interaction meets the dialog.
    return [input](QDialog &dialog) {
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        const QString &first = input.value(0);
        // A single marker entry leaves the dialog instead of typing into it.
        if (input.size() == 1 && first == QLatin1String("<cancel>")) {
            buttons->button(QDialogButtonBox::Cancel)->click();
        } else if (input.size() == 1 && first == QLatin1String("<escape>")) {
            // The dialog is shown first so the key press and the close reach it as they would from
            // a user.
            dialog.show();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else if (input.size() == 1 && first == QLatin1String("<close>")) {
            dialog.show();
            dialog.close();
        } else {
            // One entry fills the password field; otherwise three fields are filled, and any
            // missing entry becomes empty through value().
            const QStringList fields = input.size() == 1
                                           ? QStringList{QStringLiteral("password")}
                                           : QStringList{QStringLiteral("password1"), QStringLiteral("password2"),
                                                         QStringLiteral("password3")};
            for (int i = 0; i < fields.size(); ++i) {
                auto *edit = dialog.findChild<QLineEdit *>(fields[i]);
                QVERIFY(edit);
                // Every password field must mask what is typed.
                QCOMPARE(edit->echoMode(), QLineEdit::Password);
                edit->setText(input.value(i));
            }
            // The check runs in the background; the dialog closes with its outcome.
            QSignalSpy finished(&dialog, &QDialog::finished);
            buttons->button(QDialogButtonBox::Ok)->click();
            // The outcome arrives after the background check, so this waits up to 10 seconds for
            // finished.
            QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
        }
    };
}

void queue(FakeInteraction &interaction, const QList<QStringList> &inputs)
{
    // Answers are used in order, one per showing of a dialog.
    for (const QStringList &input : inputs)
        interaction.modal_answers.append(answer(input));
}

// Ticks or unticks "erweiterter Modus". The first entry makes the stored
// value of the default password in the background before it asks.
void switch_extended(QMainWindow &window)
{
    // On later calls a value is already stored, so the wait passes at once.
    form(window).actionErweitert->trigger();
    QTRY_VERIFY(!stored_pw().isEmpty());
}

QStringList menu_texts(QMainWindow &window)
{
    QStringList texts;
    for (QAction *action : form(window).menuExtras->actions())
        texts << action->text();
    return texts;
}

QAction *menu_action(QMainWindow &window, const QString &text)
{
    for (QAction *action : form(window).menuExtras->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

bool extended(QMainWindow &window)
{
    // The Gpioout panel's visibility is one of three signs of the mode, with the two menu entries
    // and the action's tick.
    const bool shown = !probe(window).panel_box(Panel::Gpioout)->isHidden();
    const bool in_menu = menu_action(window, kChange) && menu_action(window, kAlways);
    // Signs that disagree are logged, so a half switch shows up in the output when the check
    // fails.
    if (shown != in_menu || shown != form(window).actionErweitert->isChecked())
        qWarning("half in extended mode: panel %d, menu %d, action %d", shown, in_menu,
                 form(window).actionErweitert->isChecked());
    return shown && in_menu && form(window).actionErweitert->isChecked();
}

bool normal(QMainWindow &window)
{
    // Both this and extended() are false for a half switch, so a test can tell it from either
    // mode.
    return probe(window).panel_box(Panel::Gpioout)->isHidden() && !menu_action(window, kChange)
           && !menu_action(window, kAlways) && !form(window).actionErweitert->isChecked();
}

// A later start of the program with the settings the previous one left.
std::unique_ptr<QMainWindow> restart(std::unique_ptr<QMainWindow> &window, FakeInteraction &interaction)
{
    // Settings are saved and the old window destroyed before the new one is built, so only one
    // window exists and it reads what the previous one left.
    save_settings(*window);
    window.reset();
    return make_main_window(QStringList(), &interaction);
}

} // namespace

class TestExtended : public QObject
{
    Q_OBJECT

private slots:
    void default_password_opens_extended_mode_and_is_stored_hashed();
    void password_dialog_answers_data();
    void password_dialog_answers();
    void change_password_data();
    void change_password();
    void new_password_works_at_once_and_after_restart_never_in_plain_text();
    void stored_value_forms_data();
    void stored_value_forms();
    void always_extended_survives_restart_until_extended_mode_is_left();
    void checks_leave_the_event_loop_running_data();
    void checks_leave_the_event_loop_running();
    void dialog_gone_before_its_check_ends();
};

void TestExtended::default_password_opens_extended_mode_and_is_stored_hashed()
{
    WindowFixture w;
    QVERIFY(normal(*w));
    QVERIFY(stored_pw().isEmpty());
    QString pw_while_asking;
    w.interaction.modal_answers.append([&](QDialog &dialog) {
        QVERIFY(qobject_cast<Passworddialog *>(&dialog));
        // The dialog's size and initial focus are checked here, before anything is typed.
        QCOMPARE(dialog.size(), QSize(233, 78));
        QCOMPARE(dialog.focusWidget(), dialog.findChild<QLineEdit *>(QStringLiteral("password")));
        // Read inside the answer, so it shows the value was stored before the user typed.
        pw_while_asking = stored_pw();  // stored before anything is typed
        answer({kDefault})(dialog);
    });
    switch_extended(*w);

    QVERIFY(extended(*w));
    QCOMPARE(w.interaction.modal_titles, QStringList{"erweiteter Modus"});
    QVERIFY(w.interaction.messages.isEmpty());
    // The stored value is in the hashed form, not the typed text.
    QVERIFY(pw_while_asking.startsWith("pbkdf2-sha256$"));
    QCOMPARE(stored_pw(), pw_while_asking);
    QVERIFY(password::verify(kDefault, stored_pw()));
    // The two new entries come last in the Extras menu, in this order.
    QCOMPARE(menu_texts(*w).mid(menu_texts(*w).size() - 2), (QStringList{kChange, kAlways}));
    QVERIFY(menu_action(*w, kAlways)->isCheckable());
    QVERIFY(!menu_action(*w, kAlways)->isChecked());
}

void TestExtended::password_dialog_answers_data()
{
    QTest::addColumn<QList<QStringList>>("inputs");
    QTest::addColumn<bool>("entered");

    // Each inner list is one showing; a wrong entry makes the dialog come back for another try.
    QTest::newRow("right") << QList<QStringList>{{kDefault}} << true;
    QTest::newRow("wrong, wrong, right")
        << QList<QStringList>{{"Pelmarix"}, {""}, {kDefault}} << true;
    QTest::newRow("wrong, then cancel") << QList<QStringList>{{"falsch"}, {"<cancel>"}} << false;
    QTest::newRow("cancel") << QList<QStringList>{{"<cancel>"}} << false;
    QTest::newRow("escape") << QList<QStringList>{{"<escape>"}} << false;
    QTest::newRow("close button") << QList<QStringList>{{"<close>"}} << false;
    // A dialog closed without anybody typing is no wrong password.
    QTest::newRow("closed untouched") << QList<QStringList>{} << false;
}

void TestExtended::password_dialog_answers()
{
    QFETCH(QList<QStringList>, inputs);
    QFETCH(bool, entered);
    WindowFixture w;
    queue(w.interaction, inputs);
    switch_extended(*w);

    // Worked count: three inputs give three showings; with none queued the dialog is still shown
    // once, so the minimum is 1.
    QCOMPARE(w.interaction.modal_titles.size(), std::max<qsizetype>(inputs.size(), 1));
    // Every queued answer was used, and none were left over.
    QVERIFY(w.interaction.modal_answers.isEmpty());
    // Wrong entries produce no message boxes, only another showing.
    QVERIFY(w.interaction.messages.isEmpty());
    QVERIFY(entered ? extended(*w) : normal(*w));
}

void TestExtended::change_password_data()
{
    QTest::addColumn<QList<QStringList>>("inputs");  // old, new, repetition; or how it was left
    QTest::addColumn<QStringList>("messages");       // "title: text"
    QTest::addColumn<QString>("now");                // the password in force afterwards

    const QString done = "Passwort ändern: Passwort wurde erfolgreich geändert";
    const QString cancelled = "Passwort ändern: Passwort ändern abgebrochen";
    const QString wrong = "Fehler: Passwort falsch";
    const QString mismatch = "Fehler: Passwortwiederholung stimmt nicht überein";

    QTest::newRow("changed") << QList<QStringList>{{kDefault, "Neu 1", "Neu 1"}} << QStringList{done} << "Neu 1";
    QTest::newRow("wrong old password, then cancel")
        << QList<QStringList>{{"falsch", "Neu 1", "Neu 1"}, {"<cancel>"}} << QStringList{wrong, cancelled}
        << kDefault;
    QTest::newRow("wrong old password, then right")
        << QList<QStringList>{{"", "Neu 1", "Neu 1"}, {kDefault, "Neu 2", "Neu 2"}} << QStringList{wrong, done}
        << "Neu 2";
    QTest::newRow("repetition differs, then right")
        << QList<QStringList>{{kDefault, "Neu 1", "neu 1"}, {kDefault, "Neu 1", "Neu 1"}}
        << QStringList{mismatch, done} << "Neu 1";
    QTest::newRow("wrong old password and repetition differs")
        << QList<QStringList>{{"falsch", "Neu 1", "Neu 2"}, {"<escape>"}} << QStringList{wrong, cancelled}
        << kDefault;
    QTest::newRow("cancel") << QList<QStringList>{{"<cancel>"}} << QStringList{cancelled} << kDefault;
    QTest::newRow("close button") << QList<QStringList>{{"<close>"}} << QStringList{cancelled} << kDefault;
    // An empty new password is accepted and stored like any other.
    QTest::newRow("empty new password") << QList<QStringList>{{kDefault, "", ""}} << QStringList{done} << "";
    QTest::newRow("umlauts") << QList<QStringList>{{kDefault, "Größe€", "Größe€"}} << QStringList{done}
                             << "Größe€";
}

void TestExtended::change_password()
{
    QFETCH(QList<QStringList>, inputs);
    QFETCH(QStringList, messages);
    QFETCH(QString, now);
    WindowFixture w;
    // Extended mode is entered with the default first, since the change entry exists only there.
    queue(w.interaction, {{kDefault}});
    switch_extended(*w);
    QVERIFY(extended(*w));
    const QString before = stored_pw();

    // Titles are cleared so only the change dialog's showings are counted.
    w.interaction.modal_titles.clear();
    // Only the first showing also checks the dialog type, size and focus; the remaining inputs are
    // queued as plain answers.
    w.interaction.modal_answers.append([&](QDialog &dialog) {
        QVERIFY(qobject_cast<changepwdialog *>(&dialog));
        QCOMPARE(dialog.size(), QSize(251, 148));
        QCOMPARE(dialog.focusWidget(), dialog.findChild<QLineEdit *>(QStringLiteral("password1")));
        answer(inputs.first())(dialog);
    });
    queue(w.interaction, inputs.mid(1));
    menu_action(*w, kChange)->trigger();

    // Each showing of the change dialog carries this title, one per input.
    QCOMPARE(w.interaction.modal_titles, QStringList(inputs.size(), QStringLiteral("Dialog")));
    QStringList shown;
    for (const FakeInteraction::Message &message : w.interaction.messages) {
        QVERIFY(message.blocking);
        // Every message blocks; errors use the critical icon and all others the information icon.
        QCOMPARE(message.icon, message.title == QLatin1String("Fehler") ? QMessageBox::Critical
                                                                         : QMessageBox::Information);
        shown << message.title + ": " + message.text;
    }
    QCOMPARE(shown, messages);
    QVERIFY(password::verify(now, stored_pw()));
    // After a change the default is refused; without one the stored value stays byte for byte the
    // same, so it was not hashed again.
    if (now != kDefault)
        QVERIFY(!password::verify(kDefault, stored_pw()));
    else
        QCOMPARE(stored_pw(), before);
}

void TestExtended::new_password_works_at_once_and_after_restart_never_in_plain_text()
{
    const QString secret = QStringLiteral("Klartext-42");
    WindowFixture w;
    // Enters with the default and then changes the password to the secret.
    queue(w.interaction, {{kDefault}, {kDefault, secret, secret}});
    switch_extended(*w);
    menu_action(*w, kChange)->trigger();
    QVERIFY(w.interaction.modal_answers.isEmpty());

    // Takes effect at once: out of extended mode and back in.
    switch_extended(*w);
    QVERIFY(normal(*w));
    // The default is now refused and the secret accepted: two showings.
    queue(w.interaction, {{kDefault}, {secret}});
    switch_extended(*w);
    QVERIFY(extended(*w));
    QVERIFY(w.interaction.modal_answers.isEmpty());

    switch_extended(*w);
    w.window = restart(w.window, w.interaction);
    QVERIFY(normal(*w));
    // After the restart the count starts again: one refusal and one acceptance.
    w.interaction.modal_titles.clear();
    queue(w.interaction, {{kDefault}, {secret}});
    switch_extended(*w);
    QVERIFY(extended(*w));
    QCOMPARE(w.interaction.modal_titles.size(), 2);

    save_settings(*w);
    QSettings store = settings();
    store.sync();
    // The raw settings file is searched so neither the secret nor the default can be there in
    // UTF-8 form.
    QFile file(store.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("pbkdf2-sha256"));
    for (const QString &text : {secret, kDefault})
        QVERIFY2(!bytes.contains(text.toUtf8()), qPrintable(text));
}

void TestExtended::stored_value_forms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<bool>("replaced");

    // Stored values in the older hexadecimal form, which is accepted once and then replaced.
    const QString md5 = "bbc13e823db1577421c65012973d8713";  // of "pelmarix"
    QTest::newRow("old MD5, right") << md5 << kDefault << true << true;
    QTest::newRow("old MD5, wrong") << md5 << "pelmarix " << false << false;
    QTest::newRow("old MD5 of the empty password") << "d47674ac2c7e54972b55dccb0338e717" << "" << true << true;
    // The same value in upper case is not accepted.
    QTest::newRow("old MD5 in upper case never matches") << md5.toUpper() << kDefault << false << false;
    // A value already in the new form, made with a fixed salt and one iteration; it is accepted
    // and kept as it is.
    QTest::newRow("new form, right") << password::make_hash("Alt", "salt", 1) << "Alt" << true << false;
}

// The password typed first; when it is not taken, the dialog is cancelled.
void TestExtended::stored_value_forms()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, entered);
    QFETCH(bool, replaced);
    WindowFixture w;
    settings().setValue(QStringLiteral("pw"), stored);
    w.window = restart(w.window, w.interaction);
    // When the typed password is refused, the cancel answer ends the dialog; when it is accepted,
    // that answer stays unused.
    queue(w.interaction, {{typed}, {"<cancel>"}});
    switch_extended(*w);
    QCOMPARE(extended(*w), entered);
    QCOMPARE(w.interaction.modal_answers.size(), entered ? 1 : 0);

    const QString now = stored_pw();
    // Only a successful entry against the older form rewrites the stored value.
    QCOMPARE(now != stored, replaced);
    if (replaced) {
        QVERIFY(now.startsWith("pbkdf2-sha256$"));
        QVERIFY(password::verify(typed, now));
        // Once replaced, the new form is what is asked against.
        switch_extended(*w);
        w.window = restart(w.window, w.interaction);
        // Drops the unused cancel answer so it cannot answer the next dialog.
        w.interaction.modal_answers.clear();
        queue(w.interaction, {{typed}});
        switch_extended(*w);
        QVERIFY(extended(*w));
        QCOMPARE(stored_pw(), now);
    }
}

void TestExtended::always_extended_survives_restart_until_extended_mode_is_left()
{
    WindowFixture w;
    queue(w.interaction, {{kDefault}});
    switch_extended(*w);
    menu_action(*w, kAlways)->trigger();
    QVERIFY(menu_action(*w, kAlways)->isChecked());
    QVERIFY(extended(*w));  // ticking it changes nothing else

    w.window = restart(w.window, w.interaction);
    QVERIFY(extended(*w));
    // Still the single showing from the first entry: the start itself asked for nothing.
    QCOMPARE(w.interaction.modal_titles.size(), 1);  // no password asked at start
    QVERIFY(menu_action(*w, kAlways)->isChecked());
    // The change entry is added once, not again on each start.
    QCOMPARE(menu_texts(*w).count(kChange), 1);

    // Still the next start after this one.
    w.window = restart(w.window, w.interaction);
    QVERIFY(extended(*w));

    // The guard becomes null if the action is deleted, showing that leaving extended mode removes
    // the entry rather than hiding it.
    QPointer<QAction> change = menu_action(*w, kChange);
    switch_extended(*w);
    QVERIFY(normal(*w));
    QVERIFY(change.isNull());
    w.window = restart(w.window, w.interaction);
    QVERIFY(normal(*w));
    // Leaving extended mode also clears the stored extend flag, so later starts open normally.
    QCOMPARE(settings().value(QStringLiteral("extend")).toBool(), false);
    QCOMPARE(w.interaction.modal_titles.size(), 1);
}

void TestExtended::checks_leave_the_event_loop_running_data()
{
    QTest::addColumn<bool>("change");   // the change dialog, else the password dialog
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<int>("result");
    // The expected dialog result is stored as an int so both dialogs' enums fit one column.
    QTest::newRow("right password") << false << QStringList{kDefault} << int(Passworddialog::Right);
    QTest::newRow("wrong password") << false << QStringList{"falsch"} << int(Passworddialog::Wrong);
    QTest::newRow("password changed") << true << QStringList{kDefault, "Neu", "Neu"} << int(changepwdialog::Changed);
    QTest::newRow("wrong old password") << true << QStringList{"falsch", "Neu", "Neu"}
                                        << int(changepwdialog::WrongOld);
}

// The hashing of an entry takes a good part of a second: the event loop (and
// with it reception) keeps running meanwhile, and OK takes no second press
// before the outcome is in.
void TestExtended::checks_leave_the_event_loop_running()
{
    QFETCH(bool, change);
    QFETCH(QStringList, input);
    QFETCH(int, result);
    // One stored hash serves both dialogs, so the right and wrong old passwords are judged against
    // the same value.
    const QString stored = password::make_hash(kDefault);
    std::unique_ptr<QDialog> dialog;
    QStringList new_hashes;
    if (change) {
        auto *d = new changepwdialog;
        d->set_stored_hash(stored);
        // The new hash arrives by reference through the signal and is collected so it can be
        // checked afterwards.
        connect(d, &changepwdialog::request_change_hash, this, [&](QString &hash) { new_hashes << hash; });
        dialog.reset(d);
    } else {
        auto *d = new Passworddialog;
        d->set_stored_hash(stored);
        dialog.reset(d);
    }
    const QStringList fields = change ? QStringList{"password1", "password2", "password3"} : QStringList{"password"};
    for (int i = 0; i < fields.size(); ++i)
        dialog->findChild<QLineEdit *>(fields[i])->setText(input[i]);

    // A 5 ms timer counts turns of the event loop while the check runs.
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start(5);
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    ok->click();
    // Recorded right after the click: finished must not have been emitted within it.
    const bool finished_within_the_click = !finished.isEmpty();
    // OK is disabled during the check, so the second click and Return start nothing more.
    QVERIFY(!ok->isEnabled());
    ok->click();
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QVERIFY2(!finished_within_the_click, "the check ran within the click");
    // At least three ticks, about 15 ms, prove the event loop kept running during hashing.
    QVERIFY2(ticks >= 3, qPrintable(QStringLiteral("%1 timer ticks during the check").arg(ticks)));
    QCOMPARE(dialog->result(), result);
    // The extra wait gives any second finished signal time to arrive; there must be only one.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    if (change) {
        QCOMPARE(new_hashes.size(), result == changepwdialog::Changed ? 1 : 0);
        if (!new_hashes.isEmpty())
            QVERIFY(password::verify("Neu", new_hashes[0]));
    }
}

// Closing the dialog (or its window) while a check runs: the late outcome
// changes nothing and reaches no dead object.
void TestExtended::dialog_gone_before_its_check_ends()
{
    const QString stored = password::make_hash(kDefault);
    auto press_ok = [&](QDialog &dialog) {
        for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
            edit->setText(kDefault);
        dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    };
    {
        Passworddialog cancelled;
        cancelled.set_stored_hash(stored);
        QSignalSpy finished(&cancelled, &QDialog::finished);
        press_ok(cancelled);
        // Rejecting during the check emits finished at once, before the outcome exists.
        cancelled.reject();
        QCOMPARE(finished.size(), 1);
        QTest::qWait(1500);  // the outcome comes in meanwhile
        QCOMPARE(finished.size(), 1);
        // The late outcome leaves the result at Cancelled and records no upgraded hash.
        QCOMPARE(cancelled.result(), int(Passworddialog::Cancelled));
        QVERIFY(cancelled.upgraded_hash().isEmpty());
    }
    // The dialog is deleted while its check runs; the outcome must not reach the freed object.
    auto *entry = new Passworddialog;
    entry->set_stored_hash(stored);
    press_ok(*entry);
    delete entry;
    auto *change = new changepwdialog;
    change->set_stored_hash(stored);
    bool changed = false;
    connect(change, &changepwdialog::request_change_hash, this, [&] { changed = true; });
    press_ok(*change);
    delete change;
    QTest::qWait(1500);
    // The deleted change dialog never asks for its new hash to be stored.
    QVERIFY(!changed);
}

TELVISTA_TEST_MAIN(TestExtended)
#include "tst_extended.moc"
