#pragma once

#include <functional>
#include <utility>

// An auxiliary window that is made when it is first wanted: most starts
// never open it, and making it costs the start as much as a panel. The
// connections it needs are made with it. A top-level window without a
// parent, deleted with its holder.
template <typename Window>
class OnDemand
{
public:
    explicit OnDemand(std::function<Window *()> make) : make_(std::move(make)) {}
    ~OnDemand() { reset(); }
    OnDemand(const OnDemand &) = delete;
    OnDemand &operator=(const OnDemand &) = delete;

    // Called with the window as soon as it is made.
    void when_made(std::function<void(Window *)> wire) { wire_ = std::move(wire); }

    // The window, made now if it was not yet.
    Window *get()
    {
        if (!window_) {
            window_ = make_();
            if (wire_)
                wire_(window_);
        }
        return window_;
    }
    Window *operator->() { return get(); }

    // The window if it was made, else null: for what concerns an open window
    // only, such as hiding it or adding to what it shows.
    Window *made() const { return window_; }
    bool shown() const { return window_ && window_->isVisible(); }

    void reset()
    {
        delete window_;
        window_ = nullptr;
    }

private:
    std::function<Window *()> make_;
    std::function<void(Window *)> wire_;
    Window *window_ = nullptr;  // owned
};
