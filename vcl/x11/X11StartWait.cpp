// Starting a program on X11, and waiting, as Windows' own call does, until it is up: one of its
// session's top-level windows is mapped and drawn, it reports its start-up complete, it takes the
// keyboard from the launcher, its whole session has ended, or kStartWaitLimit has passed. A
// report or the keyboard that comes before any window of the session is mapped holds the wait a
// little longer for the window, and a window mapped before it is drawn holds it a little longer
// for the drawing. Meanwhile the launcher handles no input and paints nothing, so its pending
// look stays on the screen; a close request or an end request ends the wait at once and is kept
// for the loop.
#include <poll.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/sync.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "vcl/posix/PosixExec.h"
#include "vcl/x11/StartupMessage.h"
#include "vcl/x11/X11WindowSystem.h"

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

bool InSession(std::uint32_t pid, pid_t session) {
    return pid > 0 && (pid_t(pid) == session || SessionOf(pid_t(pid)) == session);
}

// The keyboard went to another window, not within ours nor to a grab.
bool LostFocus(const xcb_focus_out_event_t& e) {
    return (e.mode == XCB_NOTIFY_MODE_NORMAL || e.mode == XCB_NOTIFY_MODE_WHILE_GRABBED) &&
           (e.detail == XCB_NOTIFY_DETAIL_NONLINEAR ||
            e.detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL);
}

bool IsInput(int type) {
    switch (type) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            return true;
        default:
            return false;
    }
}

// The serial an event carries: the last request the server had read when it made it.
std::uint32_t Serial(const xcb_generic_event_t& event) {
    return event.full_sequence;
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
    if (on) {
        // Without a compositing manager a window is on the screen as it is mapped; with one
        // (it owns this selection) only once it has been drawn.
        std::string manager = "_NET_WM_CM_S" + std::to_string(screenNumber_);
        auto managerAsked = xcb_intern_atom(c_, 0, std::uint16_t(manager.size()), manager.data());
        if (!damageEvents_) {
            const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c_, &xcb_damage_id);
            bool known = damage && damage->present &&
                         Checked(xcb_damage_query_version_reply(
                             c_, xcb_damage_query_version(c_, 1, 1), nullptr));
            damageEvents_ = known ? damage->first_event : -1;
        }
        auto managerAtom = Checked(xcb_intern_atom_reply(c_, managerAsked, nullptr));
        auto owner = managerAtom ? Checked(xcb_get_selection_owner_reply(
                                       c_, xcb_get_selection_owner(c_, managerAtom->atom), nullptr))
                                 : nullptr;
        watchDrawing_ = *damageEvents_ >= 0 && owner && owner->owner != XCB_WINDOW_NONE;
        if (!inWayland_) inWayland_ = ServedByXWayland();
        upWindow_ = 0;
        if (*inWayland_) WatchFrames(true);
        // New top-levels and their mapping, the window manager's lists, start-up messages.
        SelectInput(root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
        if (window_) SelectInput(window_.Get(), windowEvents_ | XCB_EVENT_MASK_FOCUS_CHANGE);
        Checked(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        return;
    }
    SelectInput(root_, XCB_EVENT_MASK_NO_EVENT);
    if (window_) SelectInput(window_.Get(), windowEvents_);
    WatchFrames(false);
    startupTexts_.clear();
    framedClients_.clear();
    askedWindows_.clear();
    // A window destroyed meanwhile took its damage object along: the error is passed over.
    for (const auto& [window, watched] : damages_) xcb_damage_destroy(c_, watched.damage);
    damages_.clear();
    // What the main window was told meanwhile (exposures, a new size) is its loop's again, first.
    for (auto event = heldEvents_.rbegin(); event != heldEvents_.rend(); ++event)
        pending_.push_front(std::move(*event));
    heldEvents_.clear();
    Flush();
}

void X11WindowSystem::WaitForStartedProgram(pid_t session, const std::string& startupId) {
    SessionWatch watch(session, startWaitLimit_);
    bool reported = false, mapped = false;
    for (;;) {
        while (Event event = NextEvent()) {
            StartSign sign = ReadStartSign(event, session, startupId);
            if (sign == StartSign::WindowUp) {
                if (inWayland_.value_or(false) && !closePending_)
                    WaitUntilComposited(FrameCounter(upWindow_), watch.Limit());
                return;
            }
            if (sign == StartSign::Mapped && !mapped) {
                mapped = true;
                // A window that tells of its frames says itself when it is drawn.
                if (std::uint32_t theirs =
                        inWayland_.value_or(false) ? FrameCounter(upWindow_) : 0) {
                    if (!closePending_) WaitUntilComposited(theirs, watch.Limit());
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
        Flush();
        pollfd fds[] = {{xcb_get_file_descriptor(c_), POLLIN, 0},
                        {events_.Fd(), POLLIN, 0},
                        {watch.Fd(), POLLIN, 0}};
        poll(fds, watch.Fd() >= 0 ? 3 : 2, watch.PollTimeout());
        watch.Polled(watch.Fd() >= 0 && fds[2].revents);
    }
}

// Where the keyboard went, other than to no window at all: a window of the session is shown (so
// up, or held for its drawing); a window that is no client is a Wayland window's stand-in; any
// other says the program is coming.
X11WindowSystem::StartSign X11WindowSystem::FocusSign(xcb_window_t focus, pid_t session) {
    StartSign sign = ShownSign(focus, session);
    if (sign == StartSign::None && !IsClient(focus)) return KeyboardToNoWindow(session);
    return sign == StartSign::None ? StartSign::Reported : sign;
}

// What the main window is told meanwhile, other than input, is taken from owned and kept for the
// loop after the wait.
X11WindowSystem::StartSign X11WindowSystem::ReadStartSign(Event& owned, pid_t session,
                                                          const std::string& startupId) {
    using enum StartSign;
    const xcb_generic_event_t& event = *owned;
    if (MainWindowDestroyed(event)) {
        closePending_ = true;
        return WindowUp;
    }
    const int type = EventType(event);
    if (window_ && EventWindow(event) == window_.Get()) {
        if (IsDeleteRequest(event)) {
            closePending_ = true;
            return WindowUp;
        }
        if (type == XCB_FOCUS_OUT) {
            if (!LostFocus(reinterpret_cast<const xcb_focus_out_event_t&>(event))) return None;
            // Gone to a window of the session: that one is mapped, as only a shown window
            // can take the keyboard.
            auto focus = Checked(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
            if (!focus || focus->focus == XCB_WINDOW_NONE ||
                focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
                return KeyboardToNoWindow(session);
            return FocusSign(focus->focus, session);
        }
        // Clicks and keys start nothing; the rest is the main loop's after the wait.
        if (!IsInput(type)) heldEvents_.push_back(std::move(owned));
        return None;
    }
    if (*damageEvents_ >= 0 && type == *damageEvents_ + XCB_DAMAGE_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
        auto watched = damages_.find(e.drawable);
        // The report of a window already mapped when its watch began says nothing of drawing.
        if (watched == damages_.end() || Serial(event) - watched->second.since >= 0x80000000u)
            return None;
        watched->second.drawn = true;
        if (!watched->second.awaited) return None;
        upWindow_ = e.drawable;
        return WindowUp;
    }
    switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            if (e.parent == root_) WatchDrawing(e.window);
            return None;
        }
        case XCB_DESTROY_NOTIFY:
            // The server freed its damage object with it.
            damages_.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            return None;
        case XCB_REPARENT_NOTIFY: {
            // A window manager takes a new top-level into its frame before it maps the frame.
            const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
            if (e.event == root_ && e.parent != root_)
                framedClients_[TopLevelOf(e.parent)] = e.window;
            return None;
        }
        case XCB_MAP_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (e.event != root_) return None;
            auto framed = framedClients_.find(e.window);
            return ShownSign(framed == framedClients_.end() ? e.window : framed->second, session);
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (e.window != root_ || e.state != XCB_PROPERTY_NEW_VALUE) return None;
            if (e.atom == atoms_.netActiveWindow) {
                // The keyboard given away by the window manager, as when we lose it.
                auto active = Property32(root_, e.atom, XCB_ATOM_WINDOW);
                if (!active.empty() && active[0] == 0) return KeyboardToNoWindow(session);
                if (active.empty() || active[0] == window_.Get()) return None;
                return FocusSign(active[0], session);
            }
            if (e.atom == atoms_.netClientList) {
                // Any of the session's drawn ends the wait; one not drawn yet holds it.
                StartSign sign = None;
                for (std::uint32_t client : Property32(root_, e.atom, XCB_ATOM_WINDOW)) {
                    StartSign shown = client == window_.Get() ? None : ShownSign(client, session);
                    if (shown == WindowUp) return WindowUp;
                    if (shown == Mapped) sign = Mapped;
                }
                return sign;
            }
            return None;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (e.format != 8 ||
                (e.type != atoms_.netStartupInfoBegin && e.type != atoms_.netStartupInfo))
                return None;
            std::string& text = startupTexts_[e.window];
            if (e.type == atoms_.netStartupInfoBegin) text.clear();
            const char* piece = reinterpret_cast<const char*>(e.data.data8);
            std::size_t length = strnlen(piece, sizeof e.data.data8);
            text.append(piece, length);
            if (length == sizeof e.data.data8 && text.size() < kLongestStartupText) return None;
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
// name, and all of them name their monitors after it ("XWAYLAND0"). Both asked at once.
bool X11WindowSystem::ServedByXWayland() {
    auto extensionAsked = xcb_query_extension(c_, 8, "XWAYLAND");
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c_, &xcb_randr_id);
    bool randrPresent = randr && randr->present;
    xcb_randr_get_monitors_cookie_t monitorsAsked{};
    if (randrPresent) monitorsAsked = xcb_randr_get_monitors(c_, root_, 1);
    auto extension = Checked(xcb_query_extension_reply(c_, extensionAsked, nullptr));
    Reply<xcb_randr_get_monitors_reply_t> monitors;
    if (randrPresent) monitors = Checked(xcb_randr_get_monitors_reply(c_, monitorsAsked, nullptr));
    if (extension && extension->present) return true;
    if (!monitors) return false;
    std::vector<xcb_get_atom_name_cookie_t> namesAsked;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it))
        namesAsked.push_back(xcb_get_atom_name(c_, it.data->name));
    bool xwayland = false;
    for (auto asked : namesAsked) {
        auto name = Checked(xcb_get_atom_name_reply(c_, asked, nullptr));
        if (name && xcb_get_atom_name_name_length(name.get()) >= 8 &&
            std::strncmp(xcb_get_atom_name_name(name.get()), "XWAYLAND", 8) == 0)
            xwayland = true;
    }
    return xwayland;
}

// Whether the window manager lists the window as a client: where the keyboard goes to one of its
// own windows instead (mutter 48 names its own as active when a Wayland window has the
// keyboard), no X program has it.
bool X11WindowSystem::IsClient(xcb_window_t window) {
    auto clients = Property32(root_, atoms_.netClientList, XCB_ATOM_WINDOW);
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
    if (!on) {
        if (frames_.extended) {
            if (window_) xcb_delete_property(c_, window_.Get(), frames_.counters);
            xcb_sync_destroy_counter(c_, frames_.basic);
            xcb_sync_destroy_counter(c_, frames_.extended);
            frames_.basic = frames_.extended = 0;
        }
        return;
    }
    if (!window_) return;
    if (frames_.events < 0) {
        const xcb_query_extension_reply_t* sync = xcb_get_extension_data(c_, &xcb_sync_id);
        if (!sync || !sync->present ||
            !Checked(xcb_sync_initialize_reply(c_, xcb_sync_initialize(c_, 3, 1), nullptr)))
            return;
        frames_.events = sync->first_event;
        const char* names[] = {"_NET_WM_SYNC_REQUEST_COUNTER", "_NET_WM_FRAME_DRAWN",
                               "_NET_SUPPORTED"};
        xcb_atom_t atoms[std::size(names)];
        InternAtoms(names, atoms);
        frames_.counters = atoms[0];
        auto supported = Property32(root_, atoms[2], XCB_ATOM_ATOM);
        frames_.drawn = std::find(supported.begin(), supported.end(), atoms[1]) != supported.end()
                            ? atoms[1]
                            : 0;
    }
    if (!frames_.drawn) return;
    frames_.basic = xcb_generate_id(c_);
    xcb_sync_create_counter(c_, frames_.basic, {0, 0});
    frames_.extended = xcb_generate_id(c_);
    xcb_sync_create_counter(c_, frames_.extended, {0, 0});
    std::uint32_t counters[] = {frames_.basic, frames_.extended};
    SetProperty(window_.Get(), frames_.counters, XCB_ATOM_CARDINAL, 32, 2, counters);
}

// Under a Wayland compositor a window drawn in X is on the screen only once the compositor has
// its picture and has drawn a frame with it; ending before that shows our window leaving first.
// So: the program's own first frame, where it tells of its frames as GTK does (theirs, its
// extended counter, odd while it draws; 0 where it has none), then frames of ours and the
// compositor's word that it has drawn them, kShownAfterDrawing at most. A first frame under way may
// take seconds on a busy machine (GTK 4 setting up its renderer): it holds the wait up to the
// limit, as its window is coming; the program's end destroys its counter, which ends the wait too.
// One not begun holds it for kShownAfterDrawing. The keyboard taken by a Wayland window has no X
// window.
void X11WindowSystem::WaitUntilComposited(std::uint32_t theirs,
                                          std::chrono::steady_clock::time_point limit) {
    auto deadline = std::chrono::steady_clock::now() + kShownAfterDrawing;
    auto value =
        theirs
            ? Checked(xcb_sync_query_counter_reply(c_, xcb_sync_query_counter(c_, theirs), nullptr))
            : nullptr;
    if (value) {
        // A frame finished leaves the counter even, and above the 0 it starts from.
        std::uint32_t low = value->counter_value.lo;
        std::int32_t high = value->counter_value.hi;
        bool framed = low % 2 == 0 && (low != 0 || high != 0);
        if (!framed) {
            xcb_sync_create_alarm_value_list_t trigger{};
            trigger.counter = theirs;
            trigger.valueType = XCB_SYNC_VALUETYPE_ABSOLUTE;
            trigger.value = {high, low + (low % 2 ? 1 : 2)};
            trigger.testType = XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
            trigger.events = 1;
            xcb_sync_alarm_t alarm = xcb_generate_id(c_);
            xcb_sync_create_alarm_aux(c_, alarm,
                                      XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE |
                                          XCB_SYNC_CA_VALUE | XCB_SYNC_CA_TEST_TYPE |
                                          XCB_SYNC_CA_EVENTS,
                                      &trigger);
            bool drawn = false;
            bool ended = WaitForSync(
                [&](const xcb_generic_event_t& event) {
                    return drawn = EventType(event) == frames_.events + XCB_SYNC_ALARM_NOTIFY &&
                                   reinterpret_cast<const xcb_sync_alarm_notify_event_t&>(event)
                                           .alarm == alarm;
                },
                low % 2 ? limit : deadline);
            xcb_sync_destroy_alarm(c_, alarm);
            if (ended) return;
            if (drawn) deadline = std::chrono::steady_clock::now() + kShownAfterDrawing;
        }
    }
    if (!frames_.extended) return;
    // Two frames of ours: the installer's picture travels from XWayland to the compositor on a
    // way of its own, and can miss the first frame drawn after its frame was done (mutter 48 with
    // GTK 4 drawing through GL, on a busy machine).
    for (std::uint32_t frame = 2; frame <= 4; frame += 2) {
        xcb_sync_set_counter(c_, frames_.extended, {0, frame - 1});
        xcb_sync_set_counter(c_, frames_.extended, {0, frame});
        bool ended = WaitForSync(
            [&](const xcb_generic_event_t& event) {
                const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
                return EventType(event) == XCB_CLIENT_MESSAGE && e.window == window_.Get() &&
                       e.type == frames_.drawn && e.data.data32[0] == frame;
            },
            deadline);
        if (ended) return;
    }
}

// The counter a window names for its frames (the extended one, odd while it draws a frame); 0
// where it names none or the server has no Sync extension.
std::uint32_t X11WindowSystem::FrameCounter(xcb_window_t window) {
    if (!window || frames_.events < 0) return 0;
    auto counters = Property32(window, frames_.counters, XCB_ATOM_CARDINAL);
    return counters.size() >= 2 ? counters[1] : 0;
}

// Sleeps until an event done accepts, the deadline, a close request or an end request (kept for
// the loop; returns true). What else the main window is told is kept for after the wait.
bool X11WindowSystem::WaitForSync(const std::function<bool(const xcb_generic_event_t&)>& done,
                                  std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        while (Event event = NextEvent()) {
            if (done(*event)) return false;
            bool ours = window_ && EventWindow(*event) == window_.Get();
            if (MainWindowDestroyed(*event) || (ours && IsDeleteRequest(*event))) {
                closePending_ = true;
                return true;
            }
            if (ours && !IsInput(EventType(*event)) && EventType(*event) != XCB_CLIENT_MESSAGE)
                heldEvents_.push_back(std::move(event));
        }
        if (TakeSignal()) {
            closePending_ = true;
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        Flush();
        pollfd fds[] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {events_.Fd(), POLLIN, 0}};
        poll(fds, 2, int(left.count()) + 1);
    }
}

// What a shown window says of the wait: none of the session's; the session's and drawn (or
// drawing it cannot be watched: no Damage, or not a top-level made during the wait), so up; or
// the session's but not drawn yet, so held until it is.
X11WindowSystem::StartSign X11WindowSystem::ShownSign(xcb_window_t window, pid_t session) {
    if (!ShowsWindowOf(window, session)) return StartSign::None;
    auto watched = damages_.find(window);
    upWindow_ = window;
    if (watched == damages_.end() || watched->second.drawn) return StartSign::WindowUp;
    watched->second.awaited = true;
    return StartSign::Mapped;
}

void X11WindowSystem::WatchDrawing(xcb_window_t window) {
    if (!watchDrawing_ || damages_.count(window)) return;
    // A window that is already mapped by now (a window manager can frame and map a new one
    // quickly) is reported whole at once, drawn or not: that report is cleared and put aside by
    // its serial. After it, one event at the first drawing (the window's background, painted as
    // it is mapped, included), and none after: nothing is subtracted again. A window drawn before
    // its watch began and never again is held the full bound after its map.
    xcb_damage_damage_t damage = xcb_generate_id(c_);
    auto created =
        xcb_damage_create(c_, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY).sequence;
    damages_[window] = {damage, created + 1};
    xcb_damage_subtract(c_, damage, XCB_XFIXES_REGION_NONE, XCB_XFIXES_REGION_NONE);
}

// Whether the window was put up by a process of the session: the process it names in
// _NET_WM_PID, else the one the server knows as its owner (toolkits that set no _NET_WM_PID,
// such as Xt's). Each window is asked once: a window manager lists its clients again at every
// change.
bool X11WindowSystem::ShowsWindowOf(xcb_window_t window, pid_t session) {
    if (!askedWindows_.insert(window).second) return false;
    auto pid = Property32(window, atoms_.netWmPid, XCB_ATOM_CARDINAL);
    return InSession(pid.empty() ? std::uint32_t(OwnerOf(window)) : pid[0], session);
}

// The process of the client that made the window, as the X Resource extension (1.2) tells it;
// 0 where the server cannot say (no such extension, or a client over the network).
pid_t X11WindowSystem::OwnerOf(xcb_window_t window) {
    pid_t owner = 0;
    ClientProcesses(window, [&](pid_t pid) { return (owner = pid) > 0; });
    return std::max(owner, pid_t(0));
}

// Whether a process of the session is connected to this X server; false where it cannot say.
bool X11WindowSystem::SessionHasClient(pid_t session) {
    return ClientProcesses(XCB_NONE, [&](pid_t pid) { return pid > 0 && InSession(pid, session); });
}

// Calls found with the process of the client that made window (every client's, for none), as
// the X Resource extension (1.2) tells them, until it returns true; returns whether it did.
bool X11WindowSystem::ClientProcesses(xcb_window_t window,
                                      const std::function<bool(pid_t)>& found) {
    if (!ownersKnown_) {
        const xcb_query_extension_reply_t* res = xcb_get_extension_data(c_, &xcb_res_id);
        auto version =
            res && res->present
                ? Checked(xcb_res_query_version_reply(c_, xcb_res_query_version(c_, 1, 2), nullptr))
                : nullptr;
        ownersKnown_ = version && version->server_major * 100 + version->server_minor >= 102;
    }
    if (!*ownersKnown_) return false;
    xcb_res_client_id_spec_t asked{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto ids = Checked(
        xcb_res_query_client_ids_reply(c_, xcb_res_query_client_ids(c_, 1, &asked), nullptr));
    if (!ids) return false;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        const auto& [id, bytes] = *it.data;  // a process id is one 4-byte value
        if ((id.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && bytes >= 4 &&
            found(pid_t(*xcb_res_client_id_value_value(it.data))))
            return true;
    }
    return false;
}

// The child of the root window that holds window (a frame may nest a client a level deeper).
xcb_window_t X11WindowSystem::TopLevelOf(xcb_window_t window) {
    for (int depth = 0; depth < 8; ++depth) {
        auto tree = Checked(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
        if (!tree || tree->parent == root_ || tree->parent == 0) break;
        window = tree->parent;
    }
    return window;
}

}  // namespace vcl::x11
