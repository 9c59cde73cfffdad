// The session is looked for in /proc only once its leader has ended: while the leader runs (and
// its pidfd says when it ends) there is nothing to look at and no reason to wake up.
#include "vcl/posix/SessionWatch.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "vcl/posix/PosixExec.h"

namespace vcl {
namespace {

// The rest of a session sends no event when it ends: once the started program itself has ended,
// the session is looked for in /proc this often.
constexpr std::chrono::milliseconds kSessionScan{50};

}  // namespace

SessionWatch::SessionWatch(pid_t session, std::chrono::milliseconds limit)
    : session_(session),
      limit_(Clock::now() + limit),
      deadline_(limit_),
      nextScan_(Clock::now()),
      ended_(int(syscall(SYS_pidfd_open, session, 0))) {}

int SessionWatch::PollTimeout() const {
    Clock::time_point wake = ended_ ? deadline_ : std::min(deadline_, nextScan_);
    auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void SessionWatch::Polled(bool fdReadable) {
    if (!ended_ || !fdReadable) return;
    // The program itself ended; its descriptor would stay readable from now on.
    ended_ = vcl::Fd();
    nextScan_ = Clock::now();
}

bool SessionWatch::Over() {
    Clock::time_point now = Clock::now();
    if (!ended_ && now >= nextScan_) {
        if (!SessionRuns(session_)) return true;
        nextScan_ = now + kSessionScan;
    }
    return now >= deadline_;
}

void SessionWatch::Shorten(std::chrono::milliseconds hold) {
    deadline_ = std::min(deadline_, Clock::now() + hold);
}

void SessionWatch::HoldFrom(std::chrono::milliseconds hold) {
    deadline_ = std::min(limit_, Clock::now() + hold);
}

}  // namespace vcl
