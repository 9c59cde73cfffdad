// Owners for what the Linux window systems hold of the kernel's: file descriptors and POSIX
// timers, each released exactly once.
#pragma once

#include <time.h>
#include <unistd.h>

#include <utility>

namespace vcl {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A POSIX timer, deleted with its owner. The kernel's first timer is 0, a null pointer to glibc,
// so whether there is one to delete is kept apart from its value.
class OwnedTimer {
public:
    explicit OwnedTimer(timer_t timer) : timer_(timer), owned_(true) {}
    OwnedTimer(OwnedTimer&& other) noexcept
        : timer_(other.timer_), owned_(std::exchange(other.owned_, false)) {}
    OwnedTimer& operator=(OwnedTimer&&) = delete;
    ~OwnedTimer() {
        if (owned_) timer_delete(timer_);
    }

private:
    timer_t timer_;
    bool owned_;
};

}  // namespace vcl
