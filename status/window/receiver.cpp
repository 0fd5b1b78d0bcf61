/*
 * Sends each framed sentence through a fixed sequence: split into fields, hand the fields to every
 * looker, decode, pass the result to each view whose watched changes overlap it, then run the
 * after-hooks. Callbacks run in the order they were registered, and a sentence the decoder does
 * not know stops after decoding. reset_display clears the decoder before it emits display_reset.
 */
#include "status/window/receiver.h"

#include "status/sentence_table.h"

#include <QScopedValueRollback>

#include <optional>

Receiver::Receiver(DeviceDecoder &decoder, QObject *parent) : QObject(parent), decoder_(decoder)
{
    setObjectName(QStringLiteral("receiver"));
}

void Receiver::watch(Changes changes, Show show)
{
    watched_ |= changes;
    views_.emplace_back(changes, std::move(show));
}

void Receiver::before_decoding(std::function<void(const QStringList &)> look) { lookers_.push_back(std::move(look)); }

void Receiver::after_showing(std::function<void()> then) { after_.push_back(std::move(then)); }

void Receiver::dispatch_sentence(const QString &line)
{
    // A sentence dispatched from within the showing of another gets lists
    // of its own.
    QStringList own;
    QStringList own_spare;
    std::optional<Decoded> own_decoded;
    if (dispatching_)
        own_decoded.emplace();
    QStringList &fields = dispatching_ ? own : sentence_fields_;
    QStringList &spare = dispatching_ ? own_spare : spare_fields_;
    Decoded &decoded = dispatching_ ? *own_decoded : sentence_decoded_;
    // The rollback restores dispatching_ on every exit, the early return included, so only calls
    // nested inside this one see it set.
    const QScopedValueRollback<bool> inside(dispatching_, true);
    split_sentence(line, fields, spare);
    for (const auto &look : lookers_)
        look(fields);

    decoder_.decode(fields, decoded);
    if (!decoded.known)
        return;
    show(decoded);
    for (const auto &then : after_)
        then();
}

void Receiver::show(const Decoded &decoded)
{
    if (!decoded.changes)
        return;
    for (const auto &[changes, view] : views_) {
        // A view is called at most once per sentence, however many of its watched changes the
        // sentence hit.
        if (decoded.changes & changes)
            view(decoded);
    }
}

void Receiver::reset_display()
{
    decoder_.reset_display();
    emit display_reset();
}
