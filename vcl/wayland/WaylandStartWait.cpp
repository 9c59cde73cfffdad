// Starting a program on Wayland, and waiting, as Windows' own call does, until it is up. A Wayland
// client cannot see other clients' windows, but it sees the focus go: the program is handed an
// activation token tied to the click, so the compositor gives the focus to its first window, and
// a Wayland window is shown only once it has drawn its first frame. So the launcher ends when its
// window loses the focus (a configure without the activated state, or the keyboard leaving it)
// and the compositor has drawn its next frame, when the program's whole session has ended, or at
// kStartWaitLimit. Where it never held the
// focus it cannot see it go, and waits kWithoutFocus at most. Meanwhile it handles no input and
// paints nothing, so its pending look stays on the screen; a close request or an end request
// ends the wait at once and is kept for the loop.
#include <chrono>

#include "vcl/posix/PosixExec.h"
#include "vcl/wayland/WaylandClient.h"
#include "vcl/wayland/WaylandWindowSystem.h"

namespace vcl::wayland {
namespace {

// How long the wait goes on when the launcher never held the focus (a compositor that did not
// give it, or took it before the click): the program's window cannot be seen coming, and a slow
// one would otherwise leave the empty desktop between the two.
constexpr std::chrono::milliseconds kWithoutFocus{1000};

// How long the compositor may take to draw its next frame once the focus has gone; one that draws
// nothing while nothing changes does not keep the launcher longer than this.
constexpr std::chrono::milliseconds kFrameAfterFocus{200};

// How long the compositor may take to hand over a token; without one the program still starts.
constexpr int kTokenWaitMs = 500;

const wl_callback_listener kDrawn = {
    .done = [](void* drawn, wl_callback*, std::uint32_t) { *static_cast<bool*>(drawn) = true; },
};

const xdg_activation_token_v1_listener kToken = {
    .done = [](void* token, xdg_activation_token_v1*,
               const char* text) { *static_cast<std::string*>(token) = text ? text : ""; },
};

}  // namespace

// The compositor's token for the click that asked for the start: it lets the program's first
// window take the focus from ours. Empty where the compositor has no activation protocol.
std::string WaylandWindowSystem::ActivationToken(wl_surface* surface) {
    if (!activation_) return {};
    std::string text;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation_);
    xdg_activation_token_v1_add_listener(token, &kToken, &text);
    if (seat_ && pressSerial_) xdg_activation_token_v1_set_serial(token, pressSerial_, seat_);
    if (surface) xdg_activation_token_v1_set_surface(token, surface);
    xdg_activation_token_v1_set_app_id(token, appId_.c_str());
    xdg_activation_token_v1_commit(token);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTokenWaitMs);
    while (text.empty() && std::chrono::steady_clock::now() < until) {
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        Sleep(int(left.count()));
    }
    xdg_activation_token_v1_destroy(token);
    return text;
}

unsigned WaylandWindowSystem::StartProgram(const std::string& commandLine,
                                           unsigned /*showCommand*/) {
    // The pending look is on its way before the start, even if no frame was asked for yet.
    PaintNow();
    std::string token = ActivationToken(window_ ? window_->surface : nullptr);
    bool heldFocus = window_ && (window_->activated || keyboardOn_ == window_->surface);
    // Watched before the program exists, so that its window cannot be missed.
    focusLost_ = false;
    watchingFocus_ = true;
    pid_t session = -1;
    // GTK and Qt programs started by a desktop read either name; both carry the same token.
    unsigned result = StartProcess(commandLine, {token, token}, &session);
    if (result > 31) WaitForStartedProgram(session, heldFocus);
    watchingFocus_ = false;
    DropQueuedInput();
    return result;
}

void WaylandWindowSystem::WaitForStartedProgram(pid_t session, bool heldFocus) {
    SessionWatch watch(session, kStartWaitLimit);
    if (!heldFocus) watch.Shorten(kWithoutFocus);
    for (;;) {
        DispatchPending();
        if (closePending_) return;
        if (focusLost_) {
            WaitForNextFrame();
            return;
        }
        if (events_.Take()) {
            closePending_ = true;
            return;
        }
        if (watch.Over()) return;
        watch.Polled(Sleep(watch.PollTimeout(), watch.Fd()));
    }
}

// A compositor gives the focus to a new window as it maps it, and may show it only in the next
// frame: GNOME's mutter does so with an X window, and with a Wayland one that asked for the focus
// before its first frame. Ending at once would start the launcher's fade in that same frame, or
// before it; so the launcher ends once the compositor has drawn the next frame (a commit that
// changes nothing, asking to hear of it), kFrameAfterFocus at most.
void WaylandWindowSystem::WaitForNextFrame() {
    if (!window_) return;
    bool drawn = false;
    wl_callback* frame = wl_surface_frame(window_->surface);
    wl_callback_add_listener(frame, &kDrawn, &drawn);
    wl_surface_commit(window_->surface);
    auto until = std::chrono::steady_clock::now() + kFrameAfterFocus;
    while (!drawn && !closePending_) {
        if (events_.Take()) closePending_ = true;
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (closePending_ || left.count() <= 0) break;
        Sleep(int(left.count()));
    }
    wl_callback_destroy(frame);
}

}  // namespace vcl::wayland
