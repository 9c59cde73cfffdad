// The window system on Wayland: one xdg-shell toplevel shown from wl_shm buffers in the
// launcher's own pixel layout, the pointer's input, timers and end requests read through one
// poll, a modal message box of its own toplevel, and the start of a program handed the
// compositor's activation token. The compositor, not the client, places windows.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "vcl/WindowSystem.h"
#include "vcl/posix/SessionWatch.h"
#include "vcl/posix/SignalsAndTimers.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_output;
struct wl_surface;
struct wl_buffer;
struct wl_callback;
struct wl_cursor_theme;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_activation_v1;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;

namespace vcl::wayland {

class WaylandWindowSystem : public WindowSystem {
public:
    // Connects to the compositor WAYLAND_DISPLAY names; throws EOutOfResources when there is
    // none, or when it lacks what the launcher needs (xdg-shell, wl_shm). That wl_shm takes
    // XRGB8888 is known only with the first configure, and checked then.
    WaylandWindowSystem();
    ~WaylandWindowSystem() override;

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

    // A buffer in shared memory the compositor reads the window's pixels from. It is written only
    // while the compositor does not hold it (busy from attach to release).
    struct Buffer {
        wl_buffer* buffer = nullptr;
        std::uint32_t* pixels = nullptr;
        std::size_t bytes = 0;
        int width = 0, height = 0;
        bool busy = false;
        Rect stale;  // what changed in the frame since this buffer last took it
        ~Buffer();
    };

    // A toplevel with its surface, its two buffers and what the compositor last said of it.
    struct Toplevel {
        WaylandWindowSystem* owner = nullptr;
        wl_surface* surface = nullptr;
        xdg_surface* xdgSurface = nullptr;
        xdg_toplevel* toplevel = nullptr;
        zxdg_toplevel_decoration_v1* decoration = nullptr;
        std::unique_ptr<Buffer> buffers[2];
        wl_callback* frameCallback = nullptr;  // a frame is on its way: the next paint waits
        const TBitmap* source = nullptr;       // the bitmap it shows
        Rect unpainted;                        // asked for while a frame was on its way
        bool configured = false;
        bool activated = false;      // the compositor's latest word: it has the keyboard focus
        bool activatedNext = false;  // said with a configure, taken once it is complete
        bool closeRequested = false;
        bool ackToCommit = false;                 // a configure acknowledged, not yet committed
        int width = 0, height = 0;                // its size now
        int offeredWidth = 0, offeredHeight = 0;  // the size the compositor last offered
        ~Toplevel();
    };

    // Called from the protocol listeners (WaylandWindowSystem.cpp).
    void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t version);
    void OnSeatCapabilities(std::uint32_t capabilities);
    void OnPointerEnter(std::uint32_t serial, wl_surface* surface, int x, int y);
    void OnPointerLeave(wl_surface* surface);
    void OnPointerMotion(int x, int y);
    void OnPointerButton(std::uint32_t serial, std::uint32_t button, bool pressed);
    void OnKeyboardFocus(wl_surface* surface, bool entered);
    void OnKey(std::uint32_t key, bool pressed);
    void OnConfigured(Toplevel& window, std::uint32_t serial);
    void OnFrameDone(Toplevel& window);
    void Queue(const WindowEvent& event) { queued_.push_back(event); }

    bool hasXrgb = false;  // the compositor's wl_shm takes our pixel layout
    std::vector<wl_output*> outputs;
    Rect outputMode;  // the first output's current mode

private:
    // Sends what is queued and sleeps until the compositor, a signal or extra (when >= 0) has
    // something to say, or timeoutMs passes; then reads and dispatches what came. Returns whether
    // extra was readable.
    bool Sleep(int timeoutMs, int extra = -1);
    void DispatchPending();
    void Flush();
    [[noreturn]] void LostCompositor();

    std::unique_ptr<Toplevel> MakeToplevel(const std::string& title, int width, int height,
                                           bool fixedSize);
    void WaitConfigured(Toplevel& window);
    void CheckPixelFormat();
    // A paint or an acknowledgement the listeners left for after the dispatch.
    void PaintDue(Toplevel& window);
    // Commits what source shows in area: now, or once the frame on its way has been shown.
    void Paint(Toplevel& window, const TBitmap& source, const Rect& area);
    void Commit(Toplevel& window);
    // The main window's unpainted part committed now, even before the compositor asks for it.
    void PaintNow();
    void DropQueuedInput();
    Buffer* FreeBuffer(Toplevel& window, int width, int height);
    void ShowCursor();

    // The compositor's token for the last press, on the surface it was made on.
    std::string ActivationToken(wl_surface* surface);
    void WaitForStartedProgram(pid_t session, bool heldFocus);
    void WaitForNextFrame();
    void RunBox(Toplevel& box, TBitmap& face, const Rect& button);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    SignalsAndTimers events_;

    std::unique_ptr<Toplevel> window_;
    Toplevel* box_ = nullptr;  // the message box while it is up
    std::string title_, appId_;
    bool fixedSize_ = true;
    std::deque<WindowEvent> queued_;
    bool closePending_ = false;  // an end request that came while a box or a start was up
    bool pixelFormatChecked_ = false;

    // The pointer: where it is, and the cursor it shows there.
    wl_surface* pointerOn_ = nullptr;
    Point pointerAt_;
    std::uint32_t enterSerial_ = 0;
    std::uint32_t pressSerial_ = 0;  // the last press: the click an activation token stands for
    CursorShape cursor_ = CursorShape::Arrow;
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    bool cursorsTried_ = false;

    // The box's input, routed to it by the listeners.
    struct BoxInput {
        std::deque<WindowEvent> pointer;  // ButtonDown/Up and MouseMove on the box
        std::deque<std::pair<unsigned, bool>> keys;
        bool mainWindowPressed = false;  // the box is to come forward again
    } boxInput_;

    wl_surface* keyboardOn_ = nullptr;
    bool focusLost_ = false;  // set during a start: the keyboard or the activation left us
    bool watchingFocus_ = false;
};

}  // namespace vcl::wayland
