/*
 * Runs the simulated device on Qt's event loop. start opens the link and fires a single-shot timer
 * whose send_cycle sends one model cycle and rearms it. Incoming command data is split, echoed as
 * "CMD" lines and answered with the model's sentences, delayed ones on one-shot timers. After
 * max_cycles, finish silences pending answers and quits once the link reports it is finished.
 */
#include "simulator.h"

#include "console.h"
#include "links.h"
#include "sentences.h"

#include <QCoreApplication>
#include <QDateTime>

namespace sim {

namespace {

// How soon a cycle is tried again when nobody receives yet or the link is
// still busy with the earlier ones.
constexpr int kRetryMs = 10;

} // namespace

Simulator::Simulator(const SimOptions &options, SimLink &link)
    : options_(options),
      model_(options.seed, QDateTime::currentDateTimeUtc().time(),
             DeviceBehaviour{options.gyro_delay_ms, options.gyro_error,
                             WlanBehaviour{options.wlan_join_ms, options.wlan_no_device, options.wlan_scan_fail,
                                           options.wlan_never_join, options.wlan_depot_in_range, {},
                                           options.wlan_extra_ssid, options.wlan_extra_key}}),
      link_(link)
{
    cycle_timer_.setSingleShot(true);
    connect(&cycle_timer_, &QTimer::timeout, this, &Simulator::send_cycle);
    connect(&link_, &SimLink::command_data, this, &Simulator::take_commands);
}

bool Simulator::start(QString &error)
{
    if (!link_.open(error))
        return false;
    print_note(QStringLiteral("Startwert (--seed): %1").arg(options_.seed));
    print_line(QStringLiteral("READY"));
    cycle_timer_.start(0);
    return true;
}

void Simulator::send_cycle()
{
    // Until the link can send, the cycle is retried without being counted.
    if (!link_.ready()) {
        cycle_timer_.start(kRetryMs);
        return;
    }
    // The elapsed time starts at the first real send, so the closing note measures sending only.
    if (cycles_sent_ == 0)
        since_first_cycle_.start();
    send_all(model_.next_cycle());
    ++cycles_sent_;
    // max_cycles 0 never ends; in flood mode the 0 ms rearm still returns to the event loop, so
    // commands are handled between cycles.
    if (options_.max_cycles > 0 && cycles_sent_ >= options_.max_cycles)
        finish();
    else
        cycle_timer_.start(options_.flood ? 0 : options_.rate_ms);
}

void Simulator::take_commands(const QByteArray &data)
{
    for (const QString &command : split_commands(data)) {
        print_line(QStringLiteral("CMD ") + command);
        send_answers(model_.answer(command));
    }
}

// Sentences due at the same time leave together, so they keep their order.
// What is still due when the simulator ends is not sent.
void Simulator::send_answers(const QList<Answer> &answers)
{
    // Groups are runs of equal delay in list order: delays 0, 0, 500, 0 give three groups, the
    // last sent at once, before the 500 ms one.
    qsizetype next = 0;
    while (next < answers.size()) {
        const int delay_ms = answers.at(next).delay_ms;
        QList<QByteArray> due;
        for (; next < answers.size() && answers.at(next).delay_ms == delay_ms; ++next)
            due.append(answers.at(next).sentence);
        if (delay_ms <= 0) {
            send_all(due);
            continue;
        }
        // Each timer holds its own copy of the group; finishing_ drops it after finish.
        QTimer::singleShot(delay_ms, Qt::PreciseTimer, this, [this, due] {
            if (!finishing_)
                send_all(due);
        });
    }
}

void Simulator::send_all(const QList<QByteArray> &sentences)
{
    for (const QByteArray &sentence : sentences)
        link_.send(sentence);
}

void Simulator::finish()
{
    finishing_ = true;
    print_note(QStringLiteral("%1 Zyklen in %2 ms gesendet").arg(cycles_sent_).arg(since_first_cycle_.elapsed()));
    // Connected before finish() so a finished signal emitted during the call still quits.
    connect(&link_, &SimLink::finished, qApp, &QCoreApplication::quit);
    link_.finish();
}

} // namespace sim
