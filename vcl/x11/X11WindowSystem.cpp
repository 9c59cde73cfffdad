// The X11 window system: the connection, the main window and the hints window managers read,
// timers, and the one loop that sleeps in poll() until the server, a timer or a request
// to end the process has something to say.
#include "vcl/x11/X11WindowSystem.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/bigreq.h>
#include <xcb/randr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>

#include "vcl/SysUtils.h"
#include "vcl/posix/PosixExec.h"
#include "vcl/x11/Monitors.h"

namespace vcl {
namespace x11 {
namespace {

constexpr std::uint32_t kMainWindowEvents =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
    XCB_EVENT_MASK_STRUCTURE_NOTIFY;

std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

// XCB writes a server's refusal (its reason: most often that our authorisation is missing or
// wrong) to stderr by itself. It is caught here, so that the user reads one line saying what
// happened, not a second one guessing that no server runs.
xcb_connection_t* Connect(std::string& refusal, int& screen) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return xcb_connect(nullptr, &screen);
    std::fflush(stderr);
    int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    dup2(ends[1], STDERR_FILENO);
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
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
    return connection;
}

std::string OpenFailure(const std::string& refusal) {
    std::string name = DisplayName();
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
std::uint32_t SpareBits(const xcb_visualtype_t& visual, int depth) {
    std::uint32_t all = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
    return all & ~(visual.red_mask | visual.green_mask | visual.blue_mask);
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

// The core protocol's errors, named and explained in the words X programs have always used.
std::string ErrorText(int code) {
    static const char* const texts[] = {
        "BadRequest (invalid request code or no such operation)",
        "BadValue (integer parameter out of range for operation)",
        "BadWindow (invalid Window parameter)",
        "BadPixmap (invalid Pixmap parameter)",
        "BadAtom (invalid Atom parameter)",
        "BadCursor (invalid Cursor parameter)",
        "BadFont (invalid Font parameter)",
        "BadMatch (invalid parameter attributes)",
        "BadDrawable (invalid Pixmap or Window parameter)",
        "BadAccess (attempt to access private resource denied)",
        "BadAlloc (insufficient resources for operation)",
        "BadColor (invalid Colormap parameter)",
        "BadGC (invalid GC parameter)",
        "BadIDChoice (invalid resource ID chosen for this connection)",
        "BadName (named color or font does not exist)",
        "BadLength (poly request too large or internal Xlib length error)",
        "BadImplementation (server does not implement operation)",
    };
    if (code >= 1 && code <= int(std::size(texts))) return texts[code - 1];
    return "error " + std::to_string(code);
}

WindowEvent PointerEvent(WindowEvent::Kind kind, int x, int y, int button = 0) {
    WindowEvent event = MakeEvent(kind);
    event.pos = {x, y};
    event.button = button;
    return event;
}

// WM_NORMAL_HINTS (WM_SIZE_HINTS): flags, x, y, width, height, minimum and maximum size, size
// steps, aspects, base size, gravity.
std::array<std::uint32_t, 18> SizeHints(const Rect& bounds, bool fixedSize) {
    constexpr std::uint32_t kUSPosition = 1, kPPosition = 4, kPSize = 8, kPMinSize = 16,
                            kPMaxSize = 32;
    std::array<std::uint32_t, 18> hints{};
    // The program chose the place (centred): window managers should keep it.
    hints[0] = kPPosition | kUSPosition | kPSize;
    hints[1] = std::uint32_t(bounds.x);
    hints[2] = std::uint32_t(bounds.y);
    hints[3] = std::uint32_t(bounds.w);
    hints[4] = std::uint32_t(bounds.h);
    if (fixedSize) {
        hints[0] |= kPMinSize | kPMaxSize;
        hints[5] = hints[7] = std::uint32_t(bounds.w);
        hints[6] = hints[8] = std::uint32_t(bounds.h);
    }
    return hints;
}

}  // namespace

// The connection is gone and with it the window: nothing is left to do but say so.
void LostConnection() {
    std::fprintf(stderr, "%s: lost the connection to X display \"%s\"\n",
                 program_invocation_short_name, DisplayName().c_str());
    _exit(1);
}

// The window an event is about, as its receiver sees it: the one whose mask selected it (for
// structure events, the parent watching its children), or the one it was sent to. None for
// extension events.
xcb_window_t EventWindow(const xcb_generic_event_t& event) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&event);
    std::uint32_t window = 0;
    switch (event.response_type & 0x7F) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            std::memcpy(&window, bytes + 12, 4);
            return window;
        default:
            if ((event.response_type & 0x7F) < XCB_FOCUS_IN ||
                (event.response_type & 0x7F) > XCB_MAPPING_NOTIFY)
                return 0;
            std::memcpy(&window, bytes + 4, 4);
            return window;
    }
}

X11WindowSystem::X11WindowSystem() {
    std::string refusal;
    connection_.reset(Connect(refusal, screenNumber_));
    c_ = connection_.get();
    if (xcb_connection_has_error(c_)) throw EOutOfResources(OpenFailure(refusal));
    // The connection must not be inherited by the programs we start.
    fcntl(xcb_get_file_descriptor(c_), F_SETFD, FD_CLOEXEC);
    // Asked now, answered while the atoms below are: neither PrimaryMonitor nor the first image
    // need wait for them.
    xcb_prefetch_extension_data(c_, &xcb_randr_id);
    xcb_prefetch_extension_data(c_, &xcb_big_requests_id);
    auto atomsAsked = InternAtoms();
    const xcb_setup_t* setup = xcb_get_setup(c_);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber_ && screens.rem > 1; ++i) xcb_screen_next(&screens);
    screen_ = screens.data;
    root_ = screen_->root;
    serverLsbFirst_ = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    ChooseVisual(*screen_);
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format))
        if (format.data->depth == depth_) {
            bitsPerPixel_ = format.data->bits_per_pixel;
            scanlinePad_ = format.data->scanline_pad;
        }
    if (bitsPerPixel_ % 8 != 0)
        throw EOutOfResources("X display \"" + DisplayName() + "\" lays " + std::to_string(depth_) +
                              "-bit pixels out in " + std::to_string(bitsPerPixel_) +
                              " bits: not a whole byte");
    if (visual_ != screen_->root_visual) {
        xcb_colormap_t colormap = xcb_generate_id(c_);
        xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, colormap, root_, visual_);
        colormap_ = OwnedColormap(c_, colormap);
    }
    // A drawing context for windows of our depth, which need not be the root window's; no
    // exposure events for copies, which come from a pixmap with every pixel defined.
    xcb_pixmap_t sample = xcb_generate_id(c_);
    xcb_create_pixmap(c_, std::uint8_t(depth_), sample, root_, 1, 1);
    xcb_gcontext_t gc = xcb_generate_id(c_);
    std::uint32_t noExposures = 0;
    xcb_create_gc(c_, gc, sample, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    gc_ = OwnedGC(c_, gc);
    xcb_free_pixmap(c_, sample);
    atoms_ = atomsAsked;
    // The extension's answer is in with the atoms': turning big requests on waits for nothing
    // here, and its answer is in before the first image goes.
    xcb_prefetch_maximum_request_length(c_);
}

X11WindowSystem::~X11WindowSystem() = default;

// Each name's atom (none where the server gives none), all asked at once and then all answers
// read: one wait for the server.
void X11WindowSystem::InternAtoms(std::span<const char* const> names, std::span<xcb_atom_t> atoms) {
    std::vector<xcb_intern_atom_cookie_t> asked;
    asked.reserve(names.size());
    for (const char* name : names)
        asked.push_back(xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name));
    for (std::size_t i = 0; i < asked.size() && i < atoms.size(); ++i) {
        auto reply = Checked(xcb_intern_atom_reply(c_, asked[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
}

X11WindowSystem::Atoms X11WindowSystem::InternAtoms() {
    static const char* const names[] = {
        "WM_PROTOCOLS",
        "WM_DELETE_WINDOW",
        "WM_CHANGE_STATE",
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
    static_assert(std::size(names) * sizeof(xcb_atom_t) == sizeof(Atoms), "one name per atom");
    xcb_atom_t a[std::size(names)];
    InternAtoms(names, a);
    return {a[0], a[1],  a[2],  a[3],  a[4],  a[5],  a[6],  a[7], a[8],
            a[9], a[10], a[11], a[12], a[13], a[14], a[15], a[16]};
}

// The default visual when it is true colour; otherwise a true-colour visual of the screen
// (servers that default to a colour map often offer several beside it): one without alpha
// first, which a compositing manager would otherwise blend, 24 bits deep where there is one,
// else the deepest.
void X11WindowSystem::ChooseVisual(const xcb_screen_t& screen) {
    struct Candidate {
        const xcb_visualtype_t* visual;
        int depth;
    };
    auto rank = [](const Candidate& c) {
        return std::tuple(SpareBits(*c.visual, c.depth) == 0, c.depth == 24, c.depth);
    };
    std::optional<Candidate> standard, best;
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem;
         xcb_depth_next(&depths))
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v)) {
            Candidate candidate{v.data, depths.data->depth};
            if (v.data->visual_id == screen.root_visual) standard = candidate;
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                (!best || rank(candidate) > rank(*best)))
                best = candidate;
        }
    if (standard && standard->visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR) best = standard;
    if (!best)
        throw EOutOfResources("X display \"" + DisplayName() +
                              "\" offers no TrueColor visual (its default is " +
                              std::to_string(screen.root_depth) + "-bit " +
                              VisualClassName(standard ? standard->visual->_class : -1) +
                              "): the launcher needs a TrueColor visual, best 24 bits deep");
    visual_ = best->visual->visual_id;
    depth_ = best->depth;
    redMask_ = best->visual->red_mask;
    greenMask_ = best->visual->green_mask;
    blueMask_ = best->visual->blue_mask;
    opaque_ = SpareBits(*best->visual, best->depth);
}

// The primary monitor as RandR names it (else the first one); the whole screen where the server
// has no RandR monitors (before RandR 1.5). The version and the monitors are asked together:
// one wait for the server, not one for each question.
Rect X11WindowSystem::PrimaryMonitor() {
    Rect screen{0, 0, screen_->width_in_pixels, screen_->height_in_pixels};
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c_, &xcb_randr_id);
    if (!randr || !randr->present) return screen;
    auto versionAsked = xcb_randr_query_version(c_, 1, 5);
    auto monitorsAsked = xcb_randr_get_monitors(c_, root_, 1);
    xcb_generic_error_t* error = nullptr;
    auto version = Checked(xcb_randr_query_version_reply(c_, versionAsked, &error));
    std::free(error);
    error = nullptr;
    // An older server refuses the second question: that refusal is the answer, not an error.
    auto monitors = Checked(xcb_randr_get_monitors_reply(c_, monitorsAsked, &error));
    std::free(error);
    if (!version || !monitors || version->major_version * 100 + version->minor_version < 105)
        return screen;
    return PrimaryMonitorOf(*monitors, screen);
}

// ---- the connection -----------------------------------------------------------------------

void X11WindowSystem::Flush() {
    if (xcb_flush(c_) <= 0) LostConnection();
}

// Errors of requests whose failure is harmless here (focus given to a window that was just
// unmapped, say) are passed over; ConfirmCreated reads those that count before they come here.
Event X11WindowSystem::NextEvent() {
    for (;;) {
        Event event;
        if (!pending_.empty()) {
            event = std::move(pending_.front());
            pending_.pop_front();
        } else {
            event.reset(xcb_poll_for_event(c_));
        }
        if (!event) {
            if (xcb_connection_has_error(c_)) LostConnection();
            return nullptr;
        }
        if (event->response_type != 0) return event;
    }
}

// ---- windows ------------------------------------------------------------------------------

OwnedWindow X11WindowSystem::CreateTopLevel(const Rect& bounds, std::uint32_t events) {
    xcb_create_window_value_list_t values{};
    values.background_pixmap = XCB_BACK_PIXMAP_NONE;  // every pixel is ours: no flash of a fill
    values.event_mask = events;
    std::uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK;
    if (colormap_) {
        // A visual other than the root's needs its own colour map and border pixel.
        values.colormap = colormap_.Get();
        values.border_pixel = 0;
        mask |= XCB_CW_COLORMAP | XCB_CW_BORDER_PIXEL;
    }
    xcb_window_t window = xcb_generate_id(c_);
    checkedSince_ = xcb_create_window_aux(c_, std::uint8_t(depth_), window, root_,
                                          std::int16_t(bounds.x), std::int16_t(bounds.y),
                                          std::uint16_t(bounds.w), std::uint16_t(bounds.h), 0,
                                          XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_, mask, &values)
                        .sequence;
    return OwnedWindow(c_, window);
}

// The refusal of a window, if any, comes back as an error: waited for here, once the requests
// that follow its creation are on their way too. Events read meanwhile are kept for the loop.
void X11WindowSystem::ConfirmCreated(OwnedWindow& window, const Rect& bounds) {
    Checked(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    std::uint8_t refused = 0;
    while (xcb_generic_event_t* queued = xcb_poll_for_queued_event(c_)) {
        Event event(queued);
        if (event->response_type != 0) {
            pending_.push_back(std::move(event));
            continue;
        }
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(queued);
        if (!refused && error->full_sequence - checkedSince_ < 0x80000000u)
            refused = error->error_code;
    }
    if (!refused) return;
    window = {};
    throw EOutOfResources("cannot create a window of " + std::to_string(bounds.w) + " x " +
                          std::to_string(bounds.h) + " pixels: " + ErrorText(refused));
}

void X11WindowSystem::SetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                  int format, std::size_t count, const void* data) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, property, type, std::uint8_t(format),
                        std::uint32_t(count), data);
}

void X11WindowSystem::SetText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                              const std::string& text) {
    SetProperty(window, property, type, 8, text.size(), text.data());
}

void X11WindowSystem::DescribeToWindowManager(xcb_window_t window, const std::string& title,
                                              bool fixedSize, const Rect& bounds) {
    auto size = SizeHints(bounds, fixedSize);
    SetProperty(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, size.size(),
                size.data());
    // WM_HINTS: flags (input, state), input, initial state (normal), icon and group: none.
    constexpr std::uint32_t kInputHint = 1, kStateHint = 2, kNormalState = 1;
    std::uint32_t wm[9] = {kInputHint | kStateHint, 1, kNormalState};
    SetProperty(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, std::size(wm), wm);
    // The class names the program to window managers: (title, title with a capital), each
    // ended by a zero byte.
    std::string classHint = Latin1(title) + '\0' + Latin1(windowClass_) + '\0';
    SetText(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, classHint);
    // The old names as plain text when the title is ASCII, else as UTF-8 like the new one,
    // which window managers and taskbars read first.
    bool ascii = std::all_of(title.begin(), title.end(), [](char c) { return c > 0; });
    xcb_atom_t oldType = ascii ? xcb_atom_t(XCB_ATOM_STRING) : atoms_.utf8String;
    for (xcb_atom_t property : {XCB_ATOM_WM_NAME, XCB_ATOM_WM_ICON_NAME})
        SetText(window, property, oldType, title);
    SetText(window, atoms_.netWmName, atoms_.utf8String, title);
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0)
        SetText(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
    SetProperty(window, atoms_.wmProtocols, XCB_ATOM_ATOM, 32, 1, &atoms_.wmDeleteWindow);
}

void X11WindowSystem::SetFrameHints(xcb_window_t window, bool dialog) {
    // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
    constexpr std::uint32_t kFunctionsGiven = 1, kDecorationsGiven = 2;
    constexpr std::uint32_t kMove = 4, kMinimize = 8, kClose = 32;
    constexpr std::uint32_t kBorder = 2, kTitle = 8, kMenu = 16;
    std::uint32_t functions = dialog ? kMove | kClose : kMove | kMinimize | kClose;
    std::uint32_t decorations = dialog ? kBorder | kTitle | kMenu : 0;
    std::uint32_t hints[5] = {kFunctionsGiven | kDecorationsGiven, functions, decorations, 0, 0};
    SetProperty(window, atoms_.motifWmHints, atoms_.motifWmHints, 32, 5, hints);
}

void X11WindowSystem::SetIcon(xcb_window_t window, const WindowSettings& settings) {
    std::size_t count = std::size_t(settings.iconWidth) * std::size_t(settings.iconHeight);
    if (count == 0 || settings.iconArgb.size() != count) return;
    // CARDINAL[]: width, height, then ARGB pixels.
    std::vector<std::uint32_t> data{std::uint32_t(settings.iconWidth),
                                    std::uint32_t(settings.iconHeight)};
    data.insert(data.end(), settings.iconArgb.begin(), settings.iconArgb.end());
    SetProperty(window, atoms_.netWmIcon, XCB_ATOM_CARDINAL, 32, data.size(), data.data());
}

std::vector<std::uint32_t> X11WindowSystem::Property32(xcb_window_t window, xcb_atom_t property,
                                                       xcb_atom_t type) {
    auto reply = Checked(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, property, type, 0, 1 << 16), nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

void X11WindowSystem::SelectInput(xcb_window_t window, std::uint32_t events) {
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &events);
}

void X11WindowSystem::CreateWindow(const WindowSettings& settings) {
    window_ = CreateTopLevel(settings.bounds, kMainWindowEvents);
    windowEvents_ = kMainWindowEvents;
    unconfirmed_ = true;  // checked as it is first shown, with no wait of its own
    created_ = settings.bounds;
    xcb_window_t window = window_.Get();
    bounds_ = settings.bounds;
    fixedSize_ = settings.borderless;
    cursor_ = CursorShape::Arrow;
    windowClass_ = settings.title;
    if (!windowClass_.empty() && windowClass_[0] >= 'a' && windowClass_[0] <= 'z')
        windowClass_[0] = char(windowClass_[0] - 'a' + 'A');
    DescribeToWindowManager(window, settings.title, fixedSize_, bounds_);
    if (settings.borderless) SetFrameHints(window, false);
    SetIcon(window, settings);
    std::uint32_t pid = std::uint32_t(getpid());
    SetProperty(window, atoms_.netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
}

void X11WindowSystem::ShowWindow(ShowCommand command, const Rect& bounds) {
    if (!window_) return;
    xcb_window_t window = window_.Get();
    bounds_ = bounds;
    auto size = SizeHints(bounds, fixedSize_);
    SetProperty(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, size.size(),
                size.data());
    std::uint32_t place[] = {std::uint32_t(bounds.x), std::uint32_t(bounds.y),
                             std::uint32_t(bounds.w), std::uint32_t(bounds.h)};
    xcb_configure_window(c_, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         place);
    if (command == ShowCommand::Maximized) {
        // Set before mapping, so it is the state the window starts in.
        xcb_atom_t states[] = {atoms_.netWmStateMaximizedVert, atoms_.netWmStateMaximizedHorz};
        SetProperty(window, atoms_.netWmState, XCB_ATOM_ATOM, 32, 2, states);
    }
    xcb_map_window(c_, window);
    if (command == ShowCommand::Minimized) {
        // The window manager is asked to iconify it, as ICCCM says: WM_CHANGE_STATE, IconicState.
        xcb_client_message_event_t iconify{};
        iconify.response_type = XCB_CLIENT_MESSAGE;
        iconify.format = 32;
        iconify.window = window;
        iconify.type = atoms_.wmChangeState;
        iconify.data.data32[0] = 3;
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&iconify));
    }
    if (!unconfirmed_) {
        Flush();
        return;
    }
    // The window's first look is asked for with the same wait: the server answers the check
    // after it has handled the map, so its first expose is in by then.
    unconfirmed_ = false;
    ConfirmCreated(window_, created_);
}

void X11WindowSystem::Present(const TBitmap& frame, const Rect& area) {
    if (!window_) return;
    lastFrame_ = &frame;
    PutImage(window_.Get(), frame, area);
    // On its way before the next event is handled: a tick must not overtake a painted look.
    Flush();
}

// ---- timers -------------------------------------------------------------------------------

int X11WindowSystem::StartTimer(unsigned intervalMs) {
    return events_.Start(intervalMs);
}

void X11WindowSystem::StopTimer(int id) {
    events_.Stop(id);
}

// ---- events -------------------------------------------------------------------------------

bool X11WindowSystem::IsDeleteRequest(const xcb_generic_event_t& event) const {
    if ((event.response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
    return e.type == atoms_.wmProtocols && e.format == 32 &&
           e.data.data32[0] == atoms_.wmDeleteWindow;
}

// Any client may destroy any window (a session manager, a kiosk script): the window is gone
// for good, and the program ends with it.
bool X11WindowSystem::MainWindowDestroyed(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7F) != XCB_DESTROY_NOTIFY || !window_ ||
        reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window != window_.Get())
        return false;
    window_.Forget();
    return true;
}

void X11WindowSystem::Sleep(int timeoutMs) {
    Flush();
    pollfd fds[] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {events_.Fd(), POLLIN, 0}};
    // Interrupted or not, the caller looks at every source again.
    poll(fds, 2, timeoutMs);
}

std::optional<WindowEvent> X11WindowSystem::Translate(const xcb_generic_event_t& event) {
    using Kind = WindowEvent::Kind;
    if (MainWindowDestroyed(event)) return MakeEvent(Kind::Close);
    if (!window_ || EventWindow(event) != window_.Get()) return std::nullopt;
    switch (event.response_type & 0x7F) {
        case XCB_EXPOSE: {
            const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
            return MakeEvent(Kind::Expose, {e.x, e.y, e.width, e.height});
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            if (e.width == bounds_.w && e.height == bounds_.h) return std::nullopt;
            bounds_.w = e.width;
            bounds_.h = e.height;
            return MakeEvent(Kind::Resize, {0, 0, e.width, e.height});
        }
        case XCB_MOTION_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            return PointerEvent(Kind::MouseMove, e.event_x, e.event_y);
        }
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            // The pointer crossing the edge is a move too: the cursor under it may change.
            const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
            return PointerEvent(Kind::MouseMove, e.event_x, e.event_y);
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
            if (e.detail >= 4 && e.detail <= 7) return std::nullopt;  // the wheel, not a button
            lastInputTime_ = e.time;
            bool press = (event.response_type & 0x7F) == XCB_BUTTON_PRESS;
            return PointerEvent(press ? Kind::ButtonDown : Kind::ButtonUp, e.event_x, e.event_y,
                                int(e.detail));
        }
        case XCB_CLIENT_MESSAGE:
            if (IsDeleteRequest(event)) return MakeEvent(Kind::Close);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

WindowEvent X11WindowSystem::WaitEvent(int timeoutMs) {
    WaitDeadline deadline(timeoutMs);
    for (;;) {
        if (closePending_) {
            closePending_ = false;
            return MakeEvent(WindowEvent::Kind::Close);
        }
        while (Event event = NextEvent())
            if (auto translated = Translate(*event)) return *translated;
        if (auto signalled = events_.NextEvent()) return *signalled;
        std::optional<int> left = deadline.Left();
        if (!left) return {};
        Sleep(*left);
    }
}

}  // namespace x11
}  // namespace vcl
