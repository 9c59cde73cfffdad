// Each running timer is a POSIX timer that queues a signal when it falls due; that signal and the
// end requests are read through a signalfd.
#include "vcl/posix/SignalsAndTimers.h"

#include <signal.h>
#include <sys/signalfd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "vcl/SysUtils.h"

namespace vcl {
namespace {

// The signal each running timer sends; its value names the timer.
int TimerSignal() {
    return SIGRTMIN;
}

}  // namespace

// The signals stay blocked for good: an end request arriving while the program ends must not
// make the signal its exit status. Started programs get a clean mask and dispositions from
// StartProcess.
SignalsAndTimers::SignalsAndTimers() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, TimerSignal()}) sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    fd_ = vcl::Fd(signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!fd_)
        throw EOutOfResources(std::string("cannot watch for end requests: ") + strerror(errno));
}

// The kernel keeps one queued signal ready for every timer, so the number of timers is bounded
// by the pending signals a process may have (ulimit -i): a real limit, and running out of it is
// what the caller reports as having no timer left.
int SignalsAndTimers::Start(unsigned intervalMs) {
    int id = next_;
    sigevent notify{};
    notify.sigev_notify = SIGEV_SIGNAL;
    notify.sigev_signo = TimerSignal();
    notify.sigev_value.sival_int = id;
    timer_t timer;
    if (timer_create(CLOCK_MONOTONIC, &notify, &timer) != 0) return 0;
    OwnedTimer owned(timer);
    intervalMs = intervalMs == 0 ? 1 : intervalMs;  // a zero time would disarm it
    timespec every{time_t(intervalMs / 1000), long(intervalMs % 1000) * 1000000};
    itimerspec repeating{every, every};
    if (timer_settime(timer, 0, &repeating, nullptr) != 0) return 0;
    timers_.emplace(id, std::move(owned));
    ++next_;
    return id;
}

void SignalsAndTimers::Stop(int id) {
    timers_.erase(id);
    std::erase(due_, id);
}

bool SignalsAndTimers::Take() {
    signalfd_siginfo info;
    bool endRequested = false;
    while (read(fd_.Get(), &info, sizeof info) == sizeof info) {
        if (int(info.ssi_signo) != TimerSignal()) {
            endRequested = true;
            continue;
        }
        // Ticks missed while busy become one, as they should; a stopped timer's late tick is
        // dropped.
        int id = info.ssi_int;
        if (timers_.count(id) && std::find(due_.begin(), due_.end(), id) == due_.end())
            due_.push_back(id);
    }
    return endRequested;
}

int SignalsAndTimers::NextDue() {
    if (due_.empty()) return 0;
    int id = due_.front();
    due_.pop_front();
    return id;
}

std::optional<WindowEvent> SignalsAndTimers::NextEvent() {
    if (Take()) return MakeEvent(WindowEvent::Kind::Close);
    int due = NextDue();
    if (due == 0) return std::nullopt;
    WindowEvent tick = MakeEvent(WindowEvent::Kind::Timer);
    tick.timer = due;
    return tick;
}

std::optional<int> WaitDeadline::Left() const {
    if (timeoutMs_ < 0) return -1;
    auto rest =
        std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (rest.count() <= 0) return std::nullopt;
    return int(rest.count());
}

}  // namespace vcl
