#pragma once

#include <csignal>

#include <sys/resource.h>

// While it lives, no file of this process may grow beyond `bytes`: writing
// more fails as on a full disk (even for root, unlike a read-only folder).
// The signal that would end the process instead is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &previous_) != 0)
            return;
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Whether the limit is in force; a test that relies on it checks this.
    bool active() const { return active_; }

    // Room on the disk again before the limit goes out of scope.
    void lift()
    {
        if (!active_)
            return;
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
        active_ = false;
    }

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = SIG_DFL;
    bool active_ = false;
};
