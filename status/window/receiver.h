#pragma once

#include "status/device_decoder.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

// Every accepted sentence goes through the decoder here; what it changed
// goes to the controllers that watch those changes, in the order they
// asked. A change that no controller watches is a view somebody forgot:
// `watched()` lets a test find it.
class Receiver : public QObject
{
    Q_OBJECT

public:
    explicit Receiver(DeviceDecoder &decoder, QObject *parent = nullptr);

    using Show = std::function<void(const Decoded &)>;
    // `show` is called for every decoded sentence that changed any of `changes`.
    void watch(Changes changes, Show show);
    // `look` sees the fields of every sentence before it is decoded.
    void before_decoding(std::function<void(const QStringList &fields)> look);
    // `then` runs after every known sentence has been shown.
    void after_showing(std::function<void()> then);
    Changes watched() const { return watched_; }

    DeviceDecoder &decoder() const { return decoder_; }

    // One framed sentence to the decoder and to the views.
    void dispatch_sentence(const QString &line);
    // What a decoding outside the link changed (the fast data query's level).
    void show(const Decoded &decoded);
    // Back to the empty state: the decoder's, and every view's own.
    void reset_display();

signals:
    void display_reset();

private:
    DeviceDecoder &decoder_;
    std::vector<std::pair<Changes, Show>> views_;
    std::vector<std::function<void(const QStringList &)>> lookers_;
    std::vector<std::function<void()>> after_;
    Changes watched_;
    // The fields of the sentence being dispatched, split into the same list
    // every time so that its strings keep their buffers; those a shorter
    // sentence leaves over wait in `spare_fields_`.
    QStringList sentence_fields_;
    QStringList spare_fields_;
    Decoded sentence_decoded_;  // what the sentence changed, used again likewise
    bool dispatching_ = false;
};
