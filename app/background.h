#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace background_detail {

// Takes the outcome of background work into the receiver's thread. A child
// of the receiver, so gone with it; the worker delivers only while it lives.
class Relay : public QObject
{
public:
    struct Link
    {
        QMutex mutex;
        Relay *relay = nullptr;
    };

    explicit Relay(QObject *receiver) : QObject(receiver), link(std::make_shared<Link>()) { link->relay = this; }
    ~Relay() override
    {
        const QMutexLocker lock(&link->mutex);
        link->relay = nullptr;
    }

    const std::shared_ptr<Link> link;
};

} // namespace background_detail

// Runs `work` (a password hash, an export, the reading of a log) on a
// thread of the global pool and hands its result to `done` in the thread
// of `receiver`, through that thread's event loop, which meanwhile keeps
// running. When `receiver` is gone by then, the result is dropped. The
// application waits for the pool when it ends, so no work outlives it.
template <typename Work, typename Done>
void run_in_background(QObject *receiver, Work work, Done done)
{
    auto link = (new background_detail::Relay(receiver))->link;
    QThreadPool::globalInstance()->start([link, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        const QMutexLocker lock(&link->mutex);
        if (!link->relay)
            return;
        // Posted while the relay cannot go; should it go before the call
        // comes, the call goes with it.
        QMetaObject::invokeMethod(
            link->relay,
            [relay = link->relay, done = std::move(done), result = std::move(result)] {
                relay->deleteLater();
                done(result);
            },
            Qt::QueuedConnection);
    });
}
