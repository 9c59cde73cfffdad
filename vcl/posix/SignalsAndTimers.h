// What wakes a Linux window system's loop besides its server: the timers, and requests to end the
// process (SIGTERM, SIGINT, SIGHUP), both read as data through one descriptor that the loop polls
// beside its connection. No code ever runs inside a signal handler.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <optional>

#include "vcl/WindowSystem.h"
#include "vcl/posix/PosixHandles.h"

namespace vcl {

class SignalsAndTimers {
public:
    // Blocks the signals for good and opens the descriptor; throws EOutOfResources.
    SignalsAndTimers();

    // Readable when a signal is waiting: poll it beside the window system's connection.
    int Fd() const { return fd_.Get(); }

    // A repeating timer; returns its id, or 0 when the system has none left.
    int Start(unsigned intervalMs);
    void Stop(int id);

    // Reads what the signals brought: ticks are queued, an end request returns true.
    bool Take();
    // The next tick read and not yet delivered; 0 when there is none.
    int NextDue();
    // What the signals bring the loop next: an end request (Close), a due tick (Timer), or none.
    std::optional<WindowEvent> NextEvent();

private:
    vcl::Fd fd_;
    std::map<int, OwnedTimer> timers_;
    std::deque<int> due_;  // ticks read but not yet delivered (a box may be up)
    int next_ = 1;
};

// The time a WaitEvent(timeoutMs) begun at start may still sleep: -1 for ever (timeoutMs < 0),
// none once it is up.
class WaitDeadline {
public:
    explicit WaitDeadline(int timeoutMs)
        : timeoutMs_(timeoutMs),
          deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}
    std::optional<int> Left() const;

private:
    int timeoutMs_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace vcl
