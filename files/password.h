#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

// The service password is never stored, only a salted PBKDF2 hash of it in a
// self-describing text form:
//
//     pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>
//
// Installations of older versions kept the lower-case hexadecimal MD5 digest
// of the Latin-1 bytes of the password; such a value is still accepted and
// is replaced by the new form at the next successful entry.
namespace password {

// The password that applies while none has been stored.
inline constexpr char kDefault[] = "pelmarix";

// About a tenth of a second per hash on the service laptops.
inline constexpr int kIterations = 75000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kKeyBytes = 32;
// The most iterations a stored value may ask for; beyond it the value counts
// as malformed. A value edited by hand could otherwise hold the check for
// minutes.
inline constexpr int kMaxIterations = 1000000;

// A stored value for `text` with a fresh random salt.
QString make_hash(const QString &text);
// The same with a given salt and iteration count.
QString make_hash(const QString &text, const QByteArray &salt, int iterations);

// Whether `text` is the password `stored` was made from. Empty, malformed,
// upper-case MD5 or otherwise unknown values match nothing.
bool verify(const QString &text, const QString &stored);

// Whether `stored` is of the old MD5 form and should be replaced.
bool is_legacy(const QString &stored);

namespace detail {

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

} // namespace detail

// Runs `work` (a hash or a check, a good part of a second) on a thread of
// the global pool and hands its result to `done` in the thread of
// `receiver`, through that thread's event loop, which meanwhile keeps
// running. When `receiver` is gone by then, the result is dropped. The
// application waits for the pool when it ends, so no work outlives it.
template <typename Work, typename Done>
void in_background(QObject *receiver, Work work, Done done)
{
    auto link = (new detail::Relay(receiver))->link;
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

} // namespace password
