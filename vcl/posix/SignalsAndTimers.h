// What wakes a Linux window system's loop besides its server: the timers, and requests to end the
// process (SIGTERM, SIGINT, SIGHUP), both read as data through one descriptor that the loop polls
// beside its connection. No code ever runs inside a signal handler.
#pragma once

#include <deque>
#include <map>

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

private:
    vcl::Fd fd_;
    std::map<int, OwnedTimer> timers_;
    std::deque<int> due_;  // ticks read but not yet delivered (a box may be up)
    int next_ = 1;
};

}  // namespace vcl
