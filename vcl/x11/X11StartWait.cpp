// Starting a program on X11, and waiting, as Windows' own call does, until it is up: one of its
// session's top-level windows is mapped and drawn, it reports its start-up complete, it takes the
// keyboard from the launcher, its whole session has ended, or kStartWaitLimit has passed. A
// report or the keyboard that comes before any window of the session is mapped holds the wait a
// little longer for the window, and a window mapped before it is drawn holds it a little longer
// for the drawing. Meanwhile the launcher handles no input and paints nothing, so its pending
// look stays on the screen; a close request or an end request ends the wait at once and is kept
// for the loop.
#include "vcl/x11/X11WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/sync.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/randr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "vcl/posix/PosixExec.h"
#include "vcl/x11/StartupMessage.h"

namespace vcl::x11 {
namespace {

// How long the wait goes on for a window of the session once the program has said it is up (its
// start-up message, or the keyboard gone from us) before one is mapped: toolkits report just
// before their window manager shows the window, and a compositor would show the empty desktop
// between our window and theirs.
constexpr std::chrono::milliseconds kWindowAfterReport{1000};

// How long the wait goes on for a mapped window of the session to be drawn: a compositing
// manager shows a new window only once it has drawn its first frame, and may fade ours out at
// once, leaving the empty desktop on the screen in between. An installer that never draws does
// not keep the launcher longer than this.
constexpr std::chrono::milliseconds kDrawingAfterMap{1000};

// How long, after the session's window is drawn, the wait goes on for a Wayland compositor to show
// it: the compositor has to draw a frame of its own with it.
constexpr std::chrono::milliseconds kShownAfterDrawing{1000};

// Start-up messages come 20 bytes at a time; one longer than this is no message of ours.
constexpr std::size_t kLongestStartupText = 4096;

// A window property of 32-bit items (CARDINAL or WINDOW lists); empty when there is none.
std::vector<unsigned long> Property32(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands format-32 items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

bool InSession(unsigned long pid, pid_t session) {
    return pid > 0 && (pid_t(pid) == session || SessionOf(pid_t(pid)) == session);
}

// The keyboard went to another window, not within ours nor to a grab.
bool LostFocus(const XFocusChangeEvent& e) {
    return (e.mode == NotifyNormal || e.mode == NotifyWhileGrabbed) &&
           (e.detail == NotifyNonlinear || e.detail == NotifyNonlinearVirtual);
}

bool IsInput(int type) {
    switch (type) {
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
        case EnterNotify:
        case LeaveNotify:
        case KeyPress:
        case KeyRelease:
        case FocusIn:
        case FocusOut:
            return true;
        default:
            return false;
    }
}

}  // namespace

unsigned X11WindowSystem::StartProgram(const std::string& commandLine, unsigned /*showCommand*/) {
    // X11 cannot tell another program how to show its windows; the show command has no meaning.
    // The id names this start; "_TIME" and the click's time let a window manager give the
    // installer's window the focus that the click asked for.
    std::string startupId = program_invocation_short_name + std::string("-") +
                            std::to_string(getpid()) + "-" + std::to_string(++starts_) + "_TIME" +
                            std::to_string(lastInputTime_);
    // Watched before the program exists, so that none of its signals can be missed.
    WatchStart(true);
    pid_t session = -1;
    unsigned result = StartProcess(commandLine, {startupId, {}}, &session);
    if (result > 31) WaitForStartedProgram(session, startupId);
    WatchStart(false);
    return result;
}

void X11WindowSystem::WatchStart(bool on) {
    Display* display = display_.get();
    Window root = RootWindow(display, screen_);
    if (on) {
        if (!damageEvents_) {
            int eventBase = 0, errorBase = 0, major = 1, minor = 1;
            bool known = XDamageQueryExtension(display, &eventBase, &errorBase) &&
                         XDamageQueryVersion(display, &major, &minor);
            damageEvents_ = known ? eventBase : -1;
        }
        // Without a compositing manager a window is on the screen as it is mapped; with one
        // (it owns this selection) only once it has been drawn.
        std::string manager = "_NET_WM_CM_S" + std::to_string(screen_);
        watchDrawing_ = *damageEvents_ >= 0 &&
                        XGetSelectionOwner(display, XInternAtom(display, manager.c_str(), False)) !=
                            kNoResource;
        if (!inWayland_) inWayland_ = ServedByXWayland();
        upWindow_ = 0;
        if (*inWayland_) WatchFrames(true);
        XWindowAttributes attributes{};
        if (window_ && XGetWindowAttributes(display, window_.Get(), &attributes))
            watchedEvents_ = attributes.your_event_mask;
        // New top-levels and their mapping, the window manager's lists, start-up messages.
        XSelectInput(display, root, SubstructureNotifyMask | PropertyChangeMask);
        if (window_) XSelectInput(display, window_.Get(), watchedEvents_ | FocusChangeMask);
        XSync(display, False);
        return;
    }
    XSelectInput(display, root, NoEventMask);
    if (window_) XSelectInput(display, window_.Get(), watchedEvents_);
    WatchFrames(false);
    startupTexts_.clear();
    framedClients_.clear();
    askedWindows_.clear();
    // A window destroyed meanwhile took its damage object along: the error is only recorded.
    for (const auto& [window, watched] : damages_) XDamageDestroy(display, watched.damage);
    damages_.clear();
    // What the main window was told meanwhile (exposures, a new size) is its loop's again.
    for (auto event = heldEvents_.rbegin(); event != heldEvents_.rend(); ++event)
        XPutBackEvent(display, &*event);
    heldEvents_.clear();
    XFlush(display);
}

void X11WindowSystem::WaitForStartedProgram(pid_t session, const std::string& startupId) {
    SessionWatch watch(session, startWaitLimit_);
    Display* display = display_.get();
    bool reported = false, mapped = false;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            StartSign sign = ReadStartSign(event, session, startupId);
            if (sign == StartSign::WindowUp) {
                if (inWayland_.value_or(false) && !closePending_)
                    WaitUntilComposited(upWindow_, watch.Limit());
                return;
            }
            if (sign == StartSign::Mapped && !mapped) {
                mapped = true;
                // A window that tells of its frames says itself when it is drawn.
                if (inWayland_.value_or(false) && FrameCounter(upWindow_)) {
                    if (!closePending_) WaitUntilComposited(upWindow_, watch.Limit());
                    return;
                }
                // From now on the bound is the drawing's, whatever a report had set.
                watch.HoldFrom(kDrawingAfterMap);
            }
            if (sign == StartSign::Reported && !reported && !mapped) {
                reported = true;
                watch.Shorten(kWindowAfterReport);
            }
        }
        if (TakeSignal()) {
            closePending_ = true;
            return;
        }
        if (watch.Over()) return;
        pollfd fds[] = {{ConnectionNumber(display), POLLIN, 0},
                        {events_.Fd(), POLLIN, 0},
                        {watch.Fd(), POLLIN, 0}};
        poll(fds, watch.Fd() >= 0 ? 3 : 2, watch.PollTimeout());
        watch.Polled(watch.Fd() >= 0 && fds[2].revents);
    }
}

X11WindowSystem::StartSign X11WindowSystem::ReadStartSign(const XEvent& event, pid_t session,
                                                          const std::string& startupId) {
    using enum StartSign;
    Display* display = display_.get();
    Window root = RootWindow(display, screen_);
    if (MainWindowDestroyed(event)) {
        closePending_ = true;
        return WindowUp;
    }
    if (window_ && event.xany.window == window_.Get()) {
        if (IsDeleteRequest(event)) {
            closePending_ = true;
            return WindowUp;
        }
        if (event.type == FocusOut) {
            if (!LostFocus(event.xfocus)) return None;
            // Gone to a window of the session: that one is mapped, as only a shown window
            // can take the keyboard.
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            if (focus == kNoResource || focus == PointerRoot) return KeyboardToNoWindow(session);
            StartSign sign = ShownSign(focus, session);
            if (sign == None && !IsClient(focus)) return KeyboardToNoWindow(session);
            return sign == None ? Reported : sign;
        }
        if (!IsInput(event.type)) heldEvents_.push_back(event);  // clicks and keys start nothing
        return None;
    }
    if (*damageEvents_ >= 0 && event.type == *damageEvents_ + XDamageNotify) {
        const auto& e = reinterpret_cast<const XDamageNotifyEvent&>(event);
        auto watched = damages_.find(e.drawable);
        // The report of a window already mapped when its watch began says nothing of drawing.
        if (watched == damages_.end() || e.serial < watched->second.since) return None;
        watched->second.drawn = true;
        if (!watched->second.awaited) return None;
        upWindow_ = e.drawable;
        return WindowUp;
    }
    switch (event.type) {
        case CreateNotify:
            if (event.xcreatewindow.parent == root) WatchDrawing(event.xcreatewindow.window);
            return None;
        case DestroyNotify:
            // The server freed its damage object with it.
            damages_.erase(event.xdestroywindow.window);
            return None;
        case ReparentNotify: {
            // A window manager takes a new top-level into its frame before it maps the frame.
            const XReparentEvent& e = event.xreparent;
            if (e.event == root && e.parent != root)
                framedClients_[TopLevelOf(e.parent)] = e.window;
            return None;
        }
        case MapNotify: {
            if (event.xmap.event != root) return None;
            auto framed = framedClients_.find(event.xmap.window);
            return ShownSign(framed == framedClients_.end() ? event.xmap.window : framed->second,
                             session);
        }
        case PropertyNotify: {
            const XPropertyEvent& e = event.xproperty;
            if (e.window != root || e.state != PropertyNewValue) return None;
            if (e.atom == atoms_.netActiveWindow) {
                // The keyboard given away by the window manager, as when we lose it.
                auto active = Property32(display, root, e.atom, XA_WINDOW);
                if (!active.empty() && active[0] == 0) return KeyboardToNoWindow(session);
                if (active.empty() || active[0] == window_.Get()) return None;
                StartSign sign = ShownSign(active[0], session);
                if (sign == None && !IsClient(active[0])) return KeyboardToNoWindow(session);
                return sign == None ? Reported : sign;
            }
            if (e.atom == atoms_.netClientList) {
                // Any of the session's drawn ends the wait; one not drawn yet holds it.
                StartSign sign = None;
                for (unsigned long client : Property32(display, root, e.atom, XA_WINDOW)) {
                    StartSign shown = client == window_.Get() ? None : ShownSign(client, session);
                    if (shown == WindowUp) return WindowUp;
                    if (shown == Mapped) sign = Mapped;
                }
                return sign;
            }
            return None;
        }
        case ClientMessage: {
            const XClientMessageEvent& e = event.xclient;
            if (e.format != 8 || (e.message_type != atoms_.netStartupInfoBegin &&
                                  e.message_type != atoms_.netStartupInfo))
                return None;
            std::string& text = startupTexts_[e.window];
            if (e.message_type == atoms_.netStartupInfoBegin) text.clear();
            const char* piece = e.data.b;
            std::size_t length = strnlen(piece, sizeof e.data.b);
            text.append(piece, length);
            if (length == sizeof e.data.b && text.size() < kLongestStartupText) return None;
            auto message = ParseStartupMessage(text);
            startupTexts_.erase(e.window);
            bool ours = message && message->type == "remove" && message->values["ID"] == startupId;
            return ours ? Reported : None;
        }
        default:
            return None;
    }
}

// Whether the X server is a Wayland compositor's XWayland: newer ones have an extension of that
// name, and all of them name their monitors after it ("XWAYLAND0").
bool X11WindowSystem::ServedByXWayland() {
    Display* display = display_.get();
    int opcode = 0, eventBase = 0, errorBase = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &eventBase, &errorBase)) return true;
    xcb_connection_t* connection = XGetXCBConnection(display);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present) return false;
    std::unique_ptr<xcb_randr_get_monitors_reply_t, decltype(&std::free)> monitors(
        xcb_randr_get_monitors_reply(
            connection, xcb_randr_get_monitors(connection, RootWindow(display, screen_), 1),
            nullptr),
        std::free);
    if (!monitors) return false;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        char* name = XGetAtomName(display, it.data->name);
        bool xwayland = name && std::strncmp(name, "XWAYLAND", 8) == 0;
        if (name) XFree(name);
        if (xwayland) return true;
    }
    return false;
}

// Whether the window manager lists the window as a client: where the keyboard goes to one of its
// own windows instead (mutter 48 names its own as active when a Wayland window has the
// keyboard), no X program has it.
bool X11WindowSystem::IsClient(Window window) {
    auto clients = Property32(display_.get(), RootWindow(display_.get(), screen_),
                              atoms_.netClientList, XA_WINDOW);
    return std::find(clients.begin(), clients.end(), window) != clients.end();
}

// The keyboard gone from our window to no X program's window. Under a Wayland compositor that is
// a Wayland window taking it, and the compositor gives it the keyboard as it shows it: the
// installer, started with our start-up id, is up. Not where the installer is an X program: its
// window comes by the rules above, and the compositor's own window holds the keyboard for a
// moment on its way there (mutter 48, on a busy machine). Elsewhere the keyboard gone says only
// that the program is coming, and the wait holds a little for its window.
X11WindowSystem::StartSign X11WindowSystem::KeyboardToNoWindow(pid_t session) {
    bool waylandWindow = inWayland_.value_or(false) && !SessionHasClient(session);
    return waylandWindow ? StartSign::WindowUp : StartSign::Reported;
}

// Our window takes part in the compositor's frames for the wait: two counters of ours, named on
// the window, which the compositor reads as they change. Nothing is set up where the window
// manager does not say it tells of drawn frames.
void X11WindowSystem::WatchFrames(bool on) {
    Display* display = display_.get();
    if (!on) {
        if (frames_.extended) {
            if (window_) XDeleteProperty(display, window_.Get(), frames_.counters);
            XSyncDestroyCounter(display, frames_.basic);
            XSyncDestroyCounter(display, frames_.extended);
            frames_.basic = frames_.extended = 0;
        }
        return;
    }
    if (!window_) return;
    if (frames_.events < 0) {
        int events = 0, errors = 0, major = 0, minor = 0;
        if (!XSyncQueryExtension(display, &events, &errors) ||
            !XSyncInitialize(display, &major, &minor))
            return;
        frames_.events = events;
        const char* names[] = {"_NET_WM_SYNC_REQUEST_COUNTER", "_NET_WM_FRAME_DRAWN",
                               "_NET_SUPPORTED"};
        Atom atoms[std::size(names)];
        XInternAtoms(display, const_cast<char**>(names), int(std::size(names)), False, atoms);
        frames_.counters = atoms[0];
        auto supported = Property32(display, RootWindow(display, screen_), atoms[2], XA_ATOM);
        frames_.drawn = std::find(supported.begin(), supported.end(), atoms[1]) != supported.end()
                            ? atoms[1]
                            : 0;
    }
    if (!frames_.drawn) return;
    XSyncValue zero;
    XSyncIntToValue(&zero, 0);
    frames_.basic = XSyncCreateCounter(display, zero);
    frames_.extended = XSyncCreateCounter(display, zero);
    unsigned long counters[] = {frames_.basic, frames_.extended};
    XChangeProperty(display, window_.Get(), frames_.counters, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(counters), 2);
}

// Under a Wayland compositor a window drawn in X is on the screen only once the compositor has
// its picture and has drawn a frame with it; ending before that shows our window leaving first.
// So: the program's own first frame, where it tells of its frames as GTK does (an extended
// counter, odd while it draws), then a frame of ours and the compositor's word that it has drawn
// it, kShownAfterDrawing at most. A first frame under way may take seconds on a busy machine
// (GTK 4 setting up its renderer): it holds the wait up to the limit, as its window is coming;
// the program's end destroys its counter, which ends the wait too. One not begun holds it for
// kShownAfterDrawing. The keyboard taken by a Wayland window has no X window.
void X11WindowSystem::WaitUntilComposited(Window shown,
                                          std::chrono::steady_clock::time_point limit) {
    Display* display = display_.get();
    auto deadline = std::chrono::steady_clock::now() + kShownAfterDrawing;
    XSyncCounter theirs = FrameCounter(shown);
    XSyncValue value;
    if (theirs && XSyncQueryCounter(display, theirs, &value)) {
        // A frame finished leaves the counter even, and above the 0 it starts from.
        unsigned low = XSyncValueLow32(value);
        bool framed = low % 2 == 0 && (low != 0 || XSyncValueHigh32(value) != 0);
        if (!framed) {
            XSyncAlarmAttributes attributes{};
            attributes.trigger.counter = theirs;
            attributes.trigger.value_type = XSyncAbsolute;
            XSyncIntsToValue(&attributes.trigger.wait_value, low + (low % 2 ? 1 : 2),
                             XSyncValueHigh32(value));
            attributes.trigger.test_type = XSyncPositiveComparison;
            attributes.events = True;
            XSyncAlarm alarm = XSyncCreateAlarm(
                display,
                XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCAEvents,
                &attributes);
            bool drawn = false;
            bool ended = WaitForSync(
                [&](const XEvent& event) {
                    return drawn =
                               event.type == frames_.events + XSyncAlarmNotify &&
                               reinterpret_cast<const XSyncAlarmNotifyEvent&>(event).alarm == alarm;
                },
                low % 2 ? limit : deadline);
            XSyncDestroyAlarm(display, alarm);
            if (ended) return;
            if (drawn) deadline = std::chrono::steady_clock::now() + kShownAfterDrawing;
        }
    }
    if (!frames_.extended) return;
    XSyncValue odd, even;
    XSyncIntToValue(&odd, 1);
    XSyncIntToValue(&even, 2);
    XSyncSetCounter(display, frames_.extended, odd);
    XSyncSetCounter(display, frames_.extended, even);
    WaitForSync(
        [&](const XEvent& event) {
            return event.type == ClientMessage && event.xclient.window == window_.Get() &&
                   event.xclient.message_type == frames_.drawn && event.xclient.data.l[0] == 2;
        },
        deadline);
}

// The counter a window names for its frames (the extended one, odd while it draws a frame); 0
// where it names none or the server has no Sync extension.
unsigned long X11WindowSystem::FrameCounter(Window window) {
    if (!window || frames_.events < 0) return 0;
    auto counters = Property32(display_.get(), window, frames_.counters, XA_CARDINAL);
    return counters.size() >= 2 ? counters[1] : 0;
}

// Sleeps until an event done accepts, the deadline, a close request or an end request (kept for
// the loop; returns true). What else the main window is told is kept for after the wait.
bool X11WindowSystem::WaitForSync(const std::function<bool(const XEvent&)>& done,
                                  std::chrono::steady_clock::time_point deadline) {
    Display* display = display_.get();
    XFlush(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (done(event)) return false;
            if (MainWindowDestroyed(event) ||
                (window_ && event.xany.window == window_.Get() && IsDeleteRequest(event))) {
                closePending_ = true;
                return true;
            }
            if (window_ && event.xany.window == window_.Get() && !IsInput(event.type) &&
                event.type != ClientMessage)
                heldEvents_.push_back(event);
        }
        if (TakeSignal()) {
            closePending_ = true;
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fds[] = {{ConnectionNumber(display), POLLIN, 0}, {events_.Fd(), POLLIN, 0}};
        poll(fds, 2, int(left.count()) + 1);
    }
}

// What a shown window says of the wait: none of the session's; the session's and drawn (or
// drawing it cannot be watched: no Damage, or not a top-level made during the wait), so up; or
// the session's but not drawn yet, so held until it is.
X11WindowSystem::StartSign X11WindowSystem::ShownSign(Window window, pid_t session) {
    if (!ShowsWindowOf(window, session)) return StartSign::None;
    auto watched = damages_.find(window);
    upWindow_ = window;
    if (watched == damages_.end() || watched->second.drawn) return StartSign::WindowUp;
    watched->second.awaited = true;
    return StartSign::Mapped;
}

void X11WindowSystem::WatchDrawing(Window window) {
    if (!watchDrawing_ || damages_.count(window)) return;
    // A window that is already mapped by now (a window manager can frame and map a new one
    // quickly) is reported whole at once, drawn or not: that report is cleared and put aside by
    // its serial. After it, one event at the first drawing (the window's background, painted as
    // it is mapped, included), and none after: nothing is subtracted again. A window drawn before
    // its watch began and never again is held the full bound after its map.
    Display* display = display_.get();
    unsigned long damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    damages_[window] = {damage, NextRequest(display)};
    XDamageSubtract(display, damage, kNoResource, kNoResource);
}

// Whether the window was put up by a process of the session: the process it names in
// _NET_WM_PID, else the one the server knows as its owner (toolkits that set no _NET_WM_PID,
// such as Xt's). Each window is asked once: a window manager lists its clients again at every
// change.
bool X11WindowSystem::ShowsWindowOf(Window window, pid_t session) {
    if (!askedWindows_.insert(window).second) return false;
    auto pid = Property32(display_.get(), window, atoms_.netWmPid, XA_CARDINAL);
    return InSession(pid.empty() ? OwnerOf(window) : pid[0], session);
}

// The process of the client that made the window, as the X Resource extension (1.2) tells it;
// 0 where the server cannot say (no such extension, or a client over the network).
pid_t X11WindowSystem::OwnerOf(Window window) {
    pid_t owner = 0;
    ClientProcesses(window, [&](pid_t pid) { return (owner = pid) > 0; });
    return std::max(owner, pid_t(0));
}

// Whether a process of the session is connected to this X server; false where it cannot say.
bool X11WindowSystem::SessionHasClient(pid_t session) {
    return ClientProcesses(0, [&](pid_t pid) { return pid > 0 && InSession(pid, session); });
}

// Calls found with the process of the client that made window (every client's, for 0), as the X
// Resource extension (1.2) tells them, until it returns true; returns whether it did.
bool X11WindowSystem::ClientProcesses(Window window, const std::function<bool(pid_t)>& found) {
    Display* display = display_.get();
    if (!ownersKnown_) {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        ownersKnown_ = XResQueryExtension(display, &eventBase, &errorBase) &&
                       XResQueryVersion(display, &major, &minor) && major * 100 + minor >= 102;
    }
    if (!*ownersKnown_) return false;
    XResClientIdSpec asked{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    bool done = false;
    if (XResQueryClientIds(display, 1, &asked, &count, &ids) == Success)
        for (long i = 0; i < count && !done; ++i) done = found(XResGetClientPid(ids + i));
    if (ids) XResClientIdsDestroy(count, ids);
    return done;
}

// The child of the root window that holds window (a frame may nest a client a level deeper).
Window X11WindowSystem::TopLevelOf(Window window) {
    Display* display = display_.get();
    Window root = RootWindow(display, screen_);
    for (int depth = 0; depth < 8; ++depth) {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        window = parent;
    }
    return window;
}

}  // namespace vcl::x11
