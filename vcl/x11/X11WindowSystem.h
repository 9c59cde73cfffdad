// The window system on X11 (plain Xlib): one top-level window shown from bitmaps, its events,
// timers and requests to end the process read through one poll, and a modal message box.
// Include it before any other X header: it puts away Xlib macros that would hide our names.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vcl/WindowSystem.h"
#include "vcl/posix/SessionWatch.h"
#include "vcl/posix/SignalsAndTimers.h"
#include "vcl/x11/Handles.h"

namespace vcl::x11 {
// X.h defines Expose, None and CursorShape as macros, which would hide those names of ours; the
// two X values used here are kept under names of their own and the macros go.
inline constexpr int kExposeType = Expose;
inline constexpr unsigned long kNoResource = None;
}  // namespace vcl::x11
#undef Expose
#undef None
#undef CursorShape

namespace vcl::x11 {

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
        Atom wmProtocols, wmDeleteWindow, motifWmHints, netWmName, utf8String, netWmIcon, netWmPid,
            netWmState, netWmStateMaximizedVert, netWmStateMaximizedHorz, netWmWindowType,
            netWmWindowTypeDialog, netClientList, netActiveWindow, netStartupInfoBegin,
            netStartupInfo;
    };
    static Atoms InternAtoms(Display* display);

    // Creation, not yet confirmed, and the wait for the server's word on it, which throws
    // EOutOfResources and lets the window go if it was refused. Then the properties window
    // managers read.
    OwnedWindow CreateTopLevel(const Rect& bounds, long events);
    void ConfirmCreated(OwnedWindow& window, const Rect& bounds);
    // Name, class, machine, size and place hints, and the close protocol.
    void DescribeToWindowManager(Window window, const std::string& title, bool fixedSize,
                                 const Rect& bounds);
    // No frame at all, or the frame of a dialog: a title and a close box, never a resize.
    void SetFrameHints(Window window, bool dialog);
    void SetIcon(Window window, const WindowSettings& settings);
    bool IsDeleteRequest(const XEvent& event) const;
    // Whether the event says another client destroyed the main window, which is then let go.
    bool MainWindowDestroyed(const XEvent& event);
    void SetText(Window window, Atom property, Atom type, const std::string& text);
    Cursor HandCursor();

    // Events and what sleeps for them.
    std::optional<WindowEvent> Translate(const XEvent& event);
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
    StartSign ReadStartSign(const XEvent& event, pid_t session, const std::string& startupId);
    bool ServedByXWayland();
    void WatchFrames(bool on);
    void WaitUntilComposited(Window shown, std::chrono::steady_clock::time_point limit);
    unsigned long FrameCounter(Window window);
    bool WaitForSync(const std::function<bool(const XEvent&)>& done,
                     std::chrono::steady_clock::time_point deadline);
    bool IsClient(Window window);
    StartSign KeyboardToNoWindow(pid_t session);
    StartSign ShownSign(Window window, pid_t session);
    bool ShowsWindowOf(Window window, pid_t session);
    // Drawing into new top-levels, watched from their creation (the Damage extension).
    void WatchDrawing(Window window);
    pid_t OwnerOf(Window window);
    bool SessionHasClient(pid_t session);
    bool ClientProcesses(Window window, const std::function<bool(pid_t)>& found);
    Window TopLevelOf(Window window);

    // Bitmaps to the screen, in the visual's pixels.
    void PutImage(Window target, const TBitmap& bitmap, const Rect& area);
    bool PutInOneRequest(Window target, const TBitmap& bitmap, const Rect& part);
    void PutConverted(Drawable target, const TBitmap& bitmap, const Rect& part, int x, int y);

    // The message box's loop; returns when it is dismissed.
    void RunBox(OwnedWindow& box, TBitmap& face, const Rect& button);

    DisplayPtr display_;  // first in, last out: everything below is freed through it
    int screen_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    unsigned long opaque_ = 0;  // set in every pixel: the visual's alpha bits, where it has them
    Atoms atoms_{};
    OwnedColormap colormap_;  // only for a visual other than the default one
    OwnedGC gc_;
    OwnedCursor hand_;
    SignalsAndTimers events_;

    OwnedWindow window_;
    bool unconfirmed_ = false;  // made, and not yet known to the server to be there
    Rect created_;              // the size it was made with, for the refusal
    std::string windowClass_;
    Rect bounds_;
    bool fixedSize_ = false;
    CursorShape cursor_ = CursorShape::Arrow;
    const TBitmap* lastFrame_ = nullptr;  // repaints the main window while a box is up
    bool closePending_ = false;           // an end request that came while a box or a start was up
    unsigned long lastInputTime_ = 0;     // server time of the last click, for start-up ids
    std::chrono::milliseconds startWaitLimit_ = kStartWaitLimit;
    int starts_ = 0;
    long watchedEvents_ = 0;                      // the main window's events before a start
    std::map<Window, std::string> startupTexts_;  // start-up messages still arriving, by sender
    std::vector<XEvent> heldEvents_;              // the main window's, kept for after the wait
    std::map<Window, Window> framedClients_;      // a window manager's frame: the client in it
    std::set<Window> askedWindows_;               // whose _NET_WM_PID was read in this wait
    bool watchDrawing_ = false;      // a compositing manager shows new windows only once drawn
    std::optional<bool> inWayland_;  // the server is a Wayland compositor's XWayland (asked once)
    Window upWindow_ = 0;            // the session's window that ended the wait, if any
    // Under a Wayland compositor, the frames of our window the compositor tells us it has drawn
    // (_NET_WM_SYNC_REQUEST_COUNTER, extended; _NET_WM_FRAME_DRAWN). Set up for a start's wait.
    struct FrameSync {
        int events = -1;                        // the SYNC extension's first event; -1: none
        unsigned long basic = 0, extended = 0;  // our counters
        Atom counters = 0, drawn = 0;
    } frames_;
    std::optional<int> damageEvents_;  // the Damage extension's first event; -1: none (asked once)
    struct WatchedDrawing {
        unsigned long damage;  // the Damage extension's object
        unsigned long since;   // the first request after which its reports are drawing
        bool drawn = false;
        bool awaited = false;  // the session's, shown but not yet drawn: its drawing ends the wait
    };
    std::map<Window, WatchedDrawing> damages_;  // new top-levels whose drawing is watched
    std::optional<bool> ownersKnown_;           // the server tells a window's process (asked once)

    PixelBuffer pixels_;  // pixels gathered or converted on their way, kept between presents
};

}  // namespace vcl::x11
