// The X11 window system: the connection, the main window and the hints window managers read,
// cursors, timers, and the one loop that sleeps in poll() until the server, a timer or a request
// to end the process has something to say.
#include "vcl/x11/X11WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/randr.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "vcl/SysUtils.h"
#include "vcl/posix/PosixExec.h"
#include "vcl/x11/Monitors.h"

namespace vcl {
namespace x11 {
namespace {

constexpr long kMainWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                   PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                                   StructureNotifyMask;

// Protocol errors arrive late and are mostly harmless here (focus given to a window that was
// just unmapped, say). The first one since a request that must succeed is kept, so that request
// can be checked: a window that could not be made draws errors on every later request for it.
struct {
    unsigned long since = ~0ul;  // the serial of the request being checked
    XErrorEvent first{};
} refusal;

int RecordError(Display*, XErrorEvent* error) {
    if (error->serial >= refusal.since && refusal.first.error_code == Success)
        refusal.first = *error;
    return 0;
}

// Xlib may not return from this handler: the connection is gone and with it the window.
[[noreturn]] int LostConnection(Display* display) {
    std::fprintf(stderr, "%s: lost the connection to X display \"%s\"\n",
                 program_invocation_short_name, DisplayString(display));
    _exit(1);
}

// Xlib writes a server's refusal (its reason: most often that our authorisation is missing
// or wrong) to stderr by itself. It is caught here, so that the user reads one line saying
// what happened, not a second one guessing that no server runs.
Display* OpenDisplay(std::string& refusal) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return XOpenDisplay(nullptr);
    std::fflush(stderr);
    int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    dup2(ends[1], STDERR_FILENO);
    Display* display = XOpenDisplay(nullptr);
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    close(ends[1]);
    char text[512];
    ssize_t n = read(ends[0], text, sizeof text - 1);
    close(ends[0]);
    for (char c : std::string_view(text, std::size_t(std::max<ssize_t>(n, 0)))) {
        bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (space && (refusal.empty() || refusal.back() == ' ')) continue;
        refusal += space ? ' ' : c;
    }
    while (!refusal.empty() && refusal.back() == ' ') refusal.pop_back();
    return display;
}

std::string OpenFailure(const std::string& refusal) {
    std::string name = XDisplayName(nullptr);
    if (name.empty())
        return "cannot open an X display: DISPLAY is not set (xvfb-run starts a virtual one)";
    if (!refusal.empty()) return "X display \"" + name + "\" refused the connection: " + refusal;
    return "cannot open X display \"" + name +
           "\" (is an X server running there? xvfb-run starts a virtual one)";
}

const char* VisualClassName(int visualClass) {
    static const char* const names[] = {"StaticGray",  "GrayScale", "StaticColor",
                                        "PseudoColor", "TrueColor", "DirectColor"};
    return visualClass >= 0 && visualClass < 6 ? names[visualClass] : "unknown";
}

// Bits of a pixel that no colour channel uses: an alpha channel where the visual is deeper than
// its colours (32-bit ARGB).
unsigned long SpareBits(const XVisualInfo& visual) {
    unsigned long all = visual.depth >= 32 ? 0xFFFFFFFFul : (1ul << visual.depth) - 1;
    return all & ~(visual.red_mask | visual.green_mask | visual.blue_mask);
}

// The default visual when it is true colour; otherwise a true-colour visual of the screen
// (servers that default to a colour map often offer several beside it): one without alpha
// first, which a compositing manager would otherwise blend, 24 bits deep where there is one,
// else the deepest.
XVisualInfo ChooseVisual(Display* display, int screen) {
    XVisualInfo wanted{};
    wanted.screen = screen;
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
    int count = 0;
    std::unique_ptr<XVisualInfo, int (*)(void*)> standard(
        XGetVisualInfo(display, VisualScreenMask | VisualIDMask, &wanted, &count), XFree);
    if (standard && count > 0 && standard->c_class == TrueColor) return *standard;
    wanted.c_class = TrueColor;
    std::unique_ptr<XVisualInfo, int (*)(void*)> visuals(
        XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count), XFree);
    if (!visuals || count == 0)
        throw EOutOfResources("X display \"" + std::string(DisplayString(display)) +
                              "\" offers no TrueColor visual (its default is " +
                              std::to_string(DefaultDepth(display, screen)) + "-bit " +
                              VisualClassName(DefaultVisual(display, screen)->c_class) +
                              "): the launcher needs a TrueColor visual, best 24 bits deep");
    auto rank = [](const XVisualInfo& v) {
        return std::tuple(SpareBits(v) == 0, v.depth == 24, v.depth);
    };
    const XVisualInfo* best = visuals.get();
    for (int i = 1; i < count; ++i)
        if (rank(visuals.get()[i]) > rank(*best)) best = visuals.get() + i;
    return *best;
}

// ICCCM's strings (the class hint among them) are Latin-1: each character beyond it becomes a
// question mark rather than bytes that would show as something else.
std::string Latin1(std::string_view utf8) {
    std::string text;
    for (std::size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (length == 2 && lead >= 0xC2 && lead <= 0xC3 && i + 1 < utf8.size())
            text += char(((lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        else
            text += length == 1 ? char(lead) : '?';
        i += std::size_t(length);
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
    return text;
}

std::string ErrorText(Display* display, int code) {
    char text[128] = "";
    XGetErrorText(display, code, text, sizeof text);
    return text;
}

WindowEvent PointerEvent(WindowEvent::Kind kind, int x, int y, int button = 0) {
    WindowEvent event = MakeEvent(kind);
    event.pos = {x, y};
    event.button = button;
    return event;
}

XSizeHints SizeHints(const Rect& bounds, bool fixedSize) {
    XSizeHints hints{};
    // The program chose the place (centred): window managers should keep it.
    hints.flags = PPosition | USPosition | PSize;
    hints.x = bounds.x;
    hints.y = bounds.y;
    hints.width = bounds.w;
    hints.height = bounds.h;
    if (fixedSize) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = bounds.w;
        hints.min_height = hints.max_height = bounds.h;
    }
    return hints;
}

}  // namespace

X11WindowSystem::X11WindowSystem() {
    std::string refusal;
    display_.reset(OpenDisplay(refusal));
    if (!display_) throw EOutOfResources(OpenFailure(refusal));
    XSetErrorHandler(RecordError);
    XSetIOErrorHandler(LostConnection);
    Display* display = display_.get();
    // The connection must not be inherited by the programs we start.
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    // Asked now, answered while the atoms below are: PrimaryMonitor need not wait for it.
    xcb_prefetch_extension_data(XGetXCBConnection(display), &xcb_randr_id);
    screen_ = DefaultScreen(display);
    XVisualInfo visual = ChooseVisual(display, screen_);
    visual_ = visual.visual;
    depth_ = visual.depth;
    opaque_ = SpareBits(visual);
    Window root = RootWindow(display, screen_);
    if (visual_ != DefaultVisual(display, screen_))
        colormap_ = OwnedColormap(display, XCreateColormap(display, root, visual_, AllocNone));
    atoms_ = InternAtoms(display);
    // A drawing context for windows of our depth, which need not be the root window's; no
    // exposure events for copies, which come from a pixmap with every pixel defined.
    XGCValues values{};
    values.graphics_exposures = False;
    Pixmap sample = XCreatePixmap(display, root, 1, 1, unsigned(depth_));
    gc_ = OwnedGC(display, XCreateGC(display, sample, GCGraphicsExposures, &values));
    XFreePixmap(display, sample);
}

X11WindowSystem::~X11WindowSystem() = default;

X11WindowSystem::Atoms X11WindowSystem::InternAtoms(Display* display) {
    static const char* const names[] = {
        "WM_PROTOCOLS",
        "WM_DELETE_WINDOW",
        "_MOTIF_WM_HINTS",
        "_NET_WM_NAME",
        "UTF8_STRING",
        "_NET_WM_ICON",
        "_NET_WM_PID",
        "_NET_WM_STATE",
        "_NET_WM_STATE_MAXIMIZED_VERT",
        "_NET_WM_STATE_MAXIMIZED_HORZ",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_CLIENT_LIST",
        "_NET_ACTIVE_WINDOW",
        "_NET_STARTUP_INFO_BEGIN",
        "_NET_STARTUP_INFO",
    };
    static_assert(std::size(names) * sizeof(Atom) == sizeof(Atoms), "one name for each atom");
    Atom a[std::size(names)];
    XInternAtoms(display, const_cast<char**>(names), int(std::size(names)), False, a);
    return {a[0], a[1], a[2],  a[3],  a[4],  a[5],  a[6],  a[7],
            a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15]};
}

// The primary monitor as RandR names it (else the first one); the whole screen where the server
// has no RandR monitors (before RandR 1.5). The version and the monitors are asked together:
// one wait for the server, not one for each question.
Rect X11WindowSystem::PrimaryMonitor() {
    Display* display = display_.get();
    Rect screen{0, 0, DisplayWidth(display, screen_), DisplayHeight(display, screen_)};
    xcb_connection_t* connection = XGetXCBConnection(display);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present) return screen;
    auto versionAsked = xcb_randr_query_version(connection, 1, 5);
    auto monitorsAsked = xcb_randr_get_monitors(connection, RootWindow(display, screen_), 1);
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<xcb_randr_query_version_reply_t, decltype(&std::free)> version(
        xcb_randr_query_version_reply(connection, versionAsked, &error), std::free);
    std::free(error);
    error = nullptr;
    // An older server refuses the second question: that refusal is the answer, not an error.
    std::unique_ptr<xcb_randr_get_monitors_reply_t, decltype(&std::free)> monitors(
        xcb_randr_get_monitors_reply(connection, monitorsAsked, &error), std::free);
    std::free(error);
    if (!version || !monitors || version->major_version * 100 + version->minor_version < 105)
        return screen;
    return PrimaryMonitorOf(*monitors, screen);
}

// ---- windows ------------------------------------------------------------------------------

OwnedWindow X11WindowSystem::CreateTopLevel(const Rect& bounds, long events) {
    Display* display = display_.get();
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = kNoResource;  // every pixel is ours to paint: no flash of a fill
    attributes.event_mask = events;
    unsigned long mask = CWBackPixmap | CWEventMask;
    if (colormap_) {
        // A visual other than the root's needs its own colour map and border pixel.
        attributes.colormap = colormap_.Get();
        attributes.border_pixel = 0;
        mask |= CWColormap | CWBorderPixel;
    }
    refusal = {NextRequest(display), {}};
    Window window =
        XCreateWindow(display, RootWindow(display, screen_), bounds.x, bounds.y, unsigned(bounds.w),
                      unsigned(bounds.h), 0, depth_, InputOutput, visual_, mask, &attributes);
    return OwnedWindow(display, window);
}

// The refusal of a window, if any, comes back as an error: waited for here, once the requests
// that follow its creation are on their way too.
void X11WindowSystem::ConfirmCreated(OwnedWindow& window, const Rect& bounds) {
    Display* display = display_.get();
    XSync(display, False);
    XErrorEvent error = refusal.first;
    refusal = {};
    if (error.error_code == Success) return;
    window = {};
    throw EOutOfResources("cannot create a window of " + std::to_string(bounds.w) + " x " +
                          std::to_string(bounds.h) +
                          " pixels: " + ErrorText(display, error.error_code));
}

void X11WindowSystem::DescribeToWindowManager(Window window, const std::string& title,
                                              bool fixedSize, const Rect& bounds) {
    XSizeHints size = SizeHints(bounds, fixedSize);
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = NormalState;
    // The class names the program to window managers: (title, title with a capital).
    std::string name = Latin1(title), className = Latin1(windowClass_);
    XClassHint classHint{name.data(), className.data()};
    // Set one by one: Xlib's all-in-one call loads its locale machinery first, which costs
    // more than the rest of start-up's window set-up together.
    Display* display = display_.get();
    XSetWMNormalHints(display, window, &size);
    XSetWMHints(display, window, &wm);
    XSetClassHint(display, window, &classHint);
    // The old names as plain text when the title is ASCII, else as UTF-8 like the new one,
    // which window managers and taskbars read first.
    bool ascii = std::all_of(title.begin(), title.end(), [](char c) { return c > 0; });
    Atom oldType = ascii ? XA_STRING : atoms_.utf8String;
    for (Atom property : {Atom(XA_WM_NAME), Atom(XA_WM_ICON_NAME)})
        SetText(window, property, oldType, title);
    SetText(window, atoms_.netWmName, atoms_.utf8String, title);
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0)
        SetText(window, XA_WM_CLIENT_MACHINE, XA_STRING, host);
    XSetWMProtocols(display_.get(), window, &atoms_.wmDeleteWindow, 1);
}

void X11WindowSystem::SetText(Window window, Atom property, Atom type, const std::string& text) {
    XChangeProperty(display_.get(), window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

void X11WindowSystem::SetFrameHints(Window window, bool dialog) {
    // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
    constexpr long kFunctionsGiven = 1, kDecorationsGiven = 2;
    constexpr long kMove = 4, kMinimize = 8, kClose = 32;
    constexpr long kBorder = 2, kTitle = 8, kMenu = 16;
    long functions = dialog ? kMove | kClose : kMove | kMinimize | kClose;
    long decorations = dialog ? kBorder | kTitle | kMenu : 0;
    long hints[5] = {kFunctionsGiven | kDecorationsGiven, functions, decorations, 0, 0};
    XChangeProperty(display_.get(), window, atoms_.motifWmHints, atoms_.motifWmHints, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

void X11WindowSystem::SetIcon(Window window, const WindowSettings& settings) {
    std::size_t count = std::size_t(settings.iconWidth) * std::size_t(settings.iconHeight);
    if (count == 0 || settings.iconArgb.size() != count) return;
    // CARDINAL[]: width, height, then ARGB pixels; Xlib takes format-32 items as longs.
    std::vector<unsigned long> data{static_cast<unsigned long>(settings.iconWidth),
                                    static_cast<unsigned long>(settings.iconHeight)};
    data.insert(data.end(), settings.iconArgb.begin(), settings.iconArgb.end());
    XChangeProperty(display_.get(), window, atoms_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
}

void X11WindowSystem::CreateWindow(const WindowSettings& settings) {
    window_ = CreateTopLevel(settings.bounds, kMainWindowEvents);
    unconfirmed_ = true;  // checked as it is first shown, with no wait of its own
    created_ = settings.bounds;
    Window window = window_.Get();
    bounds_ = settings.bounds;
    fixedSize_ = settings.borderless;
    cursor_ = CursorShape::Arrow;
    windowClass_ = settings.title;
    if (!windowClass_.empty() && windowClass_[0] >= 'a' && windowClass_[0] <= 'z')
        windowClass_[0] = char(windowClass_[0] - 'a' + 'A');
    DescribeToWindowManager(window, settings.title, fixedSize_, bounds_);
    if (settings.borderless) SetFrameHints(window, false);
    SetIcon(window, settings);
    long pid = getpid();
    XChangeProperty(display_.get(), window, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
}

void X11WindowSystem::ShowWindow(ShowCommand command, const Rect& bounds) {
    if (!window_) return;
    Display* display = display_.get();
    Window window = window_.Get();
    bounds_ = bounds;
    XSizeHints size = SizeHints(bounds, fixedSize_);
    XSetWMNormalHints(display, window, &size);
    XMoveResizeWindow(display, window, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
    if (command == ShowCommand::Maximized) {
        // Set before mapping, so it is the state the window starts in.
        Atom states[] = {atoms_.netWmStateMaximizedVert, atoms_.netWmStateMaximizedHorz};
        XChangeProperty(display, window, atoms_.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states), 2);
    }
    XMapWindow(display, window);
    if (command == ShowCommand::Minimized) XIconifyWindow(display, window, screen_);
    if (!unconfirmed_) {
        XFlush(display);
        return;
    }
    // The window's first look is asked for with the same wait: the server answers the check
    // after it has handled the map, so its first expose is in by then.
    unconfirmed_ = false;
    ConfirmCreated(window_, created_);
}

Cursor X11WindowSystem::HandCursor() {
    // With libXcursor present, Xlib takes it from the cursor theme.
    if (!hand_) hand_ = OwnedCursor(display_.get(), XCreateFontCursor(display_.get(), XC_hand2));
    return hand_.Get();
}

// The arrow is the desktop's own pointer, which the window shows while it defines none. The hand
// is made the first time it is wanted: making it loads the cursor theme's library, reads its
// files and asks the server several times, which a start that never reaches a hot area (and its
// first look above all) does without.
void X11WindowSystem::SetCursor(CursorShape shape) {
    if (!window_ || shape == cursor_) return;
    cursor_ = shape;
    if (shape == CursorShape::Arrow)
        XUndefineCursor(display_.get(), window_.Get());
    else
        XDefineCursor(display_.get(), window_.Get(), HandCursor());
}

void X11WindowSystem::Present(const TBitmap& frame, const Rect& area) {
    if (!window_) return;
    lastFrame_ = &frame;
    PutImage(window_.Get(), frame, area);
    // On its way before the next event is handled: a tick must not overtake a painted look.
    XFlush(display_.get());
}

// ---- timers -------------------------------------------------------------------------------

int X11WindowSystem::StartTimer(unsigned intervalMs) {
    return events_.Start(intervalMs);
}

void X11WindowSystem::StopTimer(int id) {
    events_.Stop(id);
}

// ---- events -------------------------------------------------------------------------------

bool X11WindowSystem::IsDeleteRequest(const XEvent& event) const {
    return event.type == ClientMessage && event.xclient.message_type == atoms_.wmProtocols &&
           Atom(event.xclient.data.l[0]) == atoms_.wmDeleteWindow;
}

// Any client may destroy any window (a session manager, a kiosk script): the window is gone
// for good, and the program ends with it.
bool X11WindowSystem::MainWindowDestroyed(const XEvent& event) {
    if (event.type != DestroyNotify || !window_ || event.xdestroywindow.window != window_.Get())
        return false;
    window_.Forget();
    return true;
}

void X11WindowSystem::Sleep(int timeoutMs) {
    pollfd fds[] = {{ConnectionNumber(display_.get()), POLLIN, 0}, {events_.Fd(), POLLIN, 0}};
    // Interrupted or not, the caller looks at every source again.
    poll(fds, 2, timeoutMs);
}

std::optional<WindowEvent> X11WindowSystem::Translate(const XEvent& event) {
    using Kind = WindowEvent::Kind;
    if (MainWindowDestroyed(event)) return MakeEvent(Kind::Close);
    if (event.xany.window != window_.Get()) return std::nullopt;
    switch (event.type) {
        case kExposeType: {
            const XExposeEvent& e = event.xexpose;
            return MakeEvent(Kind::Expose, {e.x, e.y, e.width, e.height});
        }
        case ConfigureNotify: {
            const XConfigureEvent& e = event.xconfigure;
            if (e.width == bounds_.w && e.height == bounds_.h) return std::nullopt;
            bounds_.w = e.width;
            bounds_.h = e.height;
            return MakeEvent(Kind::Resize, {0, 0, e.width, e.height});
        }
        case MotionNotify:
            return PointerEvent(Kind::MouseMove, event.xmotion.x, event.xmotion.y);
        case EnterNotify:
        case LeaveNotify:
            // The pointer crossing the edge is a move too: the cursor under it may change.
            return PointerEvent(Kind::MouseMove, event.xcrossing.x, event.xcrossing.y);
        case ButtonPress:
        case ButtonRelease: {
            const XButtonEvent& e = event.xbutton;
            if (e.button >= 4 && e.button <= 7) return std::nullopt;  // the wheel, not a button
            lastInputTime_ = e.time;
            return PointerEvent(event.type == ButtonPress ? Kind::ButtonDown : Kind::ButtonUp, e.x,
                                e.y, int(e.button));
        }
        case ClientMessage:
            if (IsDeleteRequest(event)) return MakeEvent(Kind::Close);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

WindowEvent X11WindowSystem::WaitEvent(int timeoutMs) {
    WaitDeadline deadline(timeoutMs);
    Display* display = display_.get();
    for (;;) {
        if (closePending_) {
            closePending_ = false;
            return MakeEvent(WindowEvent::Kind::Close);
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (auto translated = Translate(event)) return *translated;
        }
        if (auto signalled = events_.NextEvent()) return *signalled;
        std::optional<int> left = deadline.Left();
        if (!left) return {};
        Sleep(*left);
    }
}

}  // namespace x11
}  // namespace vcl
