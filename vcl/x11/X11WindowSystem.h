// The window system on X11 (XCB alone): one top-level window shown from bitmaps, its events,
// timers and requests to end the process read through one poll, and a modal message box.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "vcl/WindowSystem.h"
#include "vcl/posix/SessionWatch.h"
#include "vcl/posix/SignalsAndTimers.h"
#include "vcl/x11/Handles.h"

struct xcb_cursor_context_t;

namespace vcl::x11 {

// The window an event is about, as its receiver sees it: the one whose mask selected it (for
// structure events, the parent watching its children), or the one it was sent to. None for
// extension events.
xcb_window_t EventWindow(const xcb_generic_event_t& event);

// Ends the program, saying why: the connection to the server is gone, and with it the window.
[[noreturn]] void LostConnection();

// An event's type, whether the server made it or another client sent it.
inline int EventType(const xcb_generic_event_t& event) {
    return event.response_type & 0x7F;
}

class X11WindowSystem : public WindowSystem {
public:
    // Opens the display DISPLAY names; throws EOutOfResources when there is none.
    X11WindowSystem();
    ~X11WindowSystem() override;

    Rect PrimaryMonitor() override;
    void CreateWindow(const WindowSettings& settings) override;
    void ShowWindow(ShowCommand command, const Rect& bounds) override;
    void Present(const TBitmap& frame, const Rect& area) override;
    void SetCursor(CursorShape shape) override;
    int StartTimer(unsigned intervalMs) override;
    void StopTimer(int id) override;
    WindowEvent WaitEvent(int timeoutMs) override;
    void MessageBox(const std::string& caption, const std::string& text) override;
    unsigned StartProgram(const std::string& commandLine, unsigned showCommand) override;

    // Only for tests of the time limit, which cannot wait for the real one; the launcher never
    // calls it.
    void SetStartWaitLimit(std::chrono::milliseconds limit) { startWaitLimit_ = limit; }

private:
    struct Atoms {
        xcb_atom_t wmProtocols, wmDeleteWindow, wmChangeState, motifWmHints, netWmName, utf8String,
            netWmIcon, netWmPid, netWmState, netWmStateMaximizedVert, netWmStateMaximizedHorz,
            netWmWindowType, netWmWindowTypeDialog, netClientList, netActiveWindow,
            netStartupInfoBegin, netStartupInfo;
    };
    Atoms InternAtoms();
    void InternAtoms(std::span<const char* const> names, std::span<xcb_atom_t> atoms);
    // The visual the windows are made with, from the connection's set-up.
    void ChooseVisual(const xcb_screen_t& screen);

    // Creation, not yet confirmed, and the wait for the server's word on it, which throws
    // EOutOfResources and lets the window go if it was refused. Then the properties window
    // managers read.
    OwnedWindow CreateTopLevel(const Rect& bounds, std::uint32_t events);
    void ConfirmCreated(OwnedWindow& window, const Rect& bounds);
    // Name, class, machine, size and place hints, and the close protocol.
    void DescribeToWindowManager(xcb_window_t window, const std::string& title, bool fixedSize,
                                 const Rect& bounds);
    // No frame at all, or the frame of a dialog: a title and a close box, never a resize.
    void SetFrameHints(xcb_window_t window, bool dialog);
    void SetIcon(xcb_window_t window, const WindowSettings& settings);
    void SetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format,
                     std::size_t count, const void* data);
    void SetText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const std::string& text);
    // A window's property of 32-bit items (CARDINAL, WINDOW or ATOM lists); empty when it has
    // none.
    std::vector<std::uint32_t> Property32(xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type);
    void SelectInput(xcb_window_t window, std::uint32_t events);
    bool IsDeleteRequest(const xcb_generic_event_t& event) const;
    // Whether the event says another client destroyed the main window, which is then let go.
    bool MainWindowDestroyed(const xcb_generic_event_t& event);
    xcb_cursor_t HandCursor();
    // The keysym a key's code gives without modifiers, from the keyboard mapping (asked for
    // once, when first needed).
    std::uint32_t Keysym(xcb_keycode_t code);

    // The connection: what was sent goes out; the next event, those kept back first; a lost
    // connection ends the program.
    void Flush();
    Event NextEvent();
    // A reply that did not come is a refusal, unless the connection is gone.
    template <class T>
    Reply<T> Checked(T* reply) {
        if (!reply && xcb_connection_has_error(c_)) LostConnection();
        return Reply<T>(reply);
    }
    // Events and what sleeps for them.
    std::optional<WindowEvent> Translate(const xcb_generic_event_t& event);
    // Reads what the signals brought: timer ticks are queued, an end request returns true.
    bool TakeSignal() { return events_.Take(); }
    void Sleep(int timeoutMs);

    // Around a start: what is watched while the started program comes up, and the wait itself
    // (X11StartWait.cpp says what counts as up).
    void WatchStart(bool on);
    void WaitForStartedProgram(pid_t session, const std::string& startupId);
    // What an event says of the started program: a window of its session is up and drawn (or the
    // wait must end now: a close request, our window gone), one is mapped but not drawn yet, or it
    // reported itself up without one yet.
    enum class StartSign { None, WindowUp, Mapped, Reported };
    StartSign ReadStartSign(Event& owned, pid_t session, const std::string& startupId);
    bool ServedByXWayland();
    void WatchFrames(bool on);
    void WaitUntilComposited(std::uint32_t theirs, std::chrono::steady_clock::time_point limit);
    std::uint32_t FrameCounter(xcb_window_t window);
    bool WaitForSync(const std::function<bool(const xcb_generic_event_t&)>& done,
                     std::chrono::steady_clock::time_point deadline);
    bool IsClient(xcb_window_t window);
    StartSign KeyboardToNoWindow(pid_t session);
    StartSign FocusSign(xcb_window_t focus, pid_t session);
    StartSign ShownSign(xcb_window_t window, pid_t session);
    bool ShowsWindowOf(xcb_window_t window, pid_t session);
    // Drawing into new top-levels, watched from their creation (the Damage extension).
    void WatchDrawing(xcb_window_t window);
    pid_t OwnerOf(xcb_window_t window);
    bool SessionHasClient(pid_t session);
    bool ClientProcesses(xcb_window_t window, const std::function<bool(pid_t)>& found);
    xcb_window_t TopLevelOf(xcb_window_t window);

    // Bitmaps to the screen, in the visual's pixels.
    void PutImage(xcb_window_t target, const TBitmap& bitmap, const Rect& area);
    bool PutInOneRequest(xcb_window_t target, const TBitmap& bitmap, const Rect& part);
    void PutConverted(xcb_drawable_t target, const TBitmap& bitmap, const Rect& part, int x, int y);

    // The message box's loop; returns when it is dismissed.
    void RunBox(OwnedWindow& box, TBitmap& face, const Rect& button);

    ConnectionPtr connection_;  // first in, last out: everything below is freed through it
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;  // in the connection's set-up
    int screenNumber_ = 0;
    xcb_window_t root_ = 0;
    // The pixels of the windows: the visual's masks, and how the server lays them out in images.
    xcb_visualid_t visual_ = 0;
    int depth_ = 0;
    std::uint32_t redMask_ = 0, greenMask_ = 0, blueMask_ = 0;
    int bitsPerPixel_ = 0, scanlinePad_ = 32;
    bool serverLsbFirst_ = true;  // the server's byte order in images
    std::uint32_t opaque_ = 0;    // set in every pixel: the visual's alpha bits, where it has them
    Atoms atoms_{};
    OwnedColormap colormap_;  // only for a visual other than the default one
    OwnedGC gc_;
    std::unique_ptr<xcb_cursor_context_t, void (*)(xcb_cursor_context_t*)> cursorTheme_{nullptr,
                                                                                        nullptr};
    OwnedCursor hand_;
    SignalsAndTimers events_;
    std::deque<Event> pending_;  // read from the server and not handled yet, handled first
    // The first error since a request that must succeed, for ConfirmCreated: a window that could
    // not be made draws errors on every later request for it.
    std::uint32_t checkedSince_ = 0;
    std::vector<std::uint32_t> keysyms_;  // the keyboard mapping, once asked for
    int keysymsPerCode_ = 0;

    OwnedWindow window_;
    std::uint32_t windowEvents_ = 0;  // what the main window is told
    bool unconfirmed_ = false;        // made, and not yet known to the server to be there
    Rect created_;                    // the size it was made with, for the refusal
    std::string windowClass_;
    Rect bounds_;
    bool fixedSize_ = false;
    CursorShape cursor_ = CursorShape::Arrow;
    const TBitmap* lastFrame_ = nullptr;  // repaints the main window while a box is up
    bool closePending_ = false;           // an end request that came while a box or a start was up
    std::uint32_t lastInputTime_ = 0;     // server time of the last click, for start-up ids
    std::chrono::milliseconds startWaitLimit_ = kStartWaitLimit;
    int starts_ = 0;
    std::map<xcb_window_t, std::string> startupTexts_;  // start-up messages still arriving
    std::vector<Event> heldEvents_;  // the main window's, kept for after the wait
    std::map<xcb_window_t, xcb_window_t> framedClients_;  // a window manager's frame: its client
    std::set<xcb_window_t> askedWindows_;                 // whose _NET_WM_PID was read in this wait
    bool watchDrawing_ = false;      // a compositing manager shows new windows only once drawn
    std::optional<bool> inWayland_;  // the server is a Wayland compositor's XWayland (asked once)
    xcb_window_t upWindow_ = 0;      // the session's window that ended the wait, if any
    // Under a Wayland compositor, the frames of our window the compositor tells us it has drawn
    // (_NET_WM_SYNC_REQUEST_COUNTER, extended; _NET_WM_FRAME_DRAWN). Set up for a start's wait.
    struct FrameSync {
        int events = -1;                        // the SYNC extension's first event; -1: none
        std::uint32_t basic = 0, extended = 0;  // our counters
        xcb_atom_t counters = 0, drawn = 0;
    } frames_;
    std::optional<int> damageEvents_;  // the Damage extension's first event; -1: none (asked once)
    struct WatchedDrawing {
        std::uint32_t damage;  // the Damage extension's object
        std::uint32_t since;   // the first request after which its reports are drawing
        bool drawn = false;
        bool awaited = false;  // the session's, shown but not yet drawn: its drawing ends the wait
    };
    std::map<xcb_window_t, WatchedDrawing> damages_;  // new top-levels whose drawing is watched
    std::optional<bool> ownersKnown_;  // the server tells a window's process (asked once)

    PixelBuffer pixels_;  // pixels gathered or converted on their way, kept between presents
};

}  // namespace vcl::x11
