// The watch over a started installer's session while the launcher waits for it to come up, as
// Windows' own start call waits: over when the whole session has ended or the time allowed has
// passed. The window system adds its own signs of the installer being up, and may hold the wait
// for a shorter while once it has seen a hint of one.
#pragma once

#include <sys/types.h>

#include <chrono>

#include "vcl/posix/PosixHandles.h"

namespace vcl {

// How long a start waits at most for the started program to come up: the time Windows allows
// its own start call.
inline constexpr std::chrono::milliseconds kStartWaitLimit = std::chrono::seconds(30);

class SessionWatch {
public:
    using Clock = std::chrono::steady_clock;

    SessionWatch(pid_t session, std::chrono::milliseconds limit);

    // Readable when the session's leader ends; -1 once it has (or where the kernel has no pidfds):
    // poll it beside the window system's descriptors, with PollTimeout.
    int Fd() const { return ended_.Get(); }
    // How long a poll may sleep before Over must be asked again.
    int PollTimeout() const;
    // To be called after each poll, with whether Fd was readable.
    void Polled(bool fdReadable);
    // The session has ended, or the wait's time is up.
    bool Over();

    // The wait ends within hold from now, or at its limit if that is sooner; Shorten only ever
    // brings the end closer, HoldFrom sets it afresh.
    void Shorten(std::chrono::milliseconds hold);
    void HoldFrom(std::chrono::milliseconds hold);
    // The time the wait may last at most, whatever holds it.
    Clock::time_point Limit() const { return limit_; }

private:
    pid_t session_;
    Clock::time_point limit_;
    Clock::time_point deadline_;
    Clock::time_point nextScan_;
    vcl::Fd ended_;
};

}  // namespace vcl
