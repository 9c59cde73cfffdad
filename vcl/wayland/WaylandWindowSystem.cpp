// The Wayland window system: the connection and the globals the launcher uses, the main toplevel
// and its buffers, the pointer and its cursor, the keyboard's focus, and the one loop that sleeps
// in poll() until the compositor, a timer or a request to end the process has something to say.
// Each listener below turns protocol events into our own events or marks.
#include "vcl/wayland/WaylandWindowSystem.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "vcl/SysUtils.h"
#include "vcl/wayland/WaylandClient.h"

namespace vcl::wayland {
namespace {

using Self = WaylandWindowSystem;
using Toplevel = WaylandWindowSystem::Toplevel;
using Buffer = WaylandWindowSystem::Buffer;

std::string DisplayName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

WindowEvent PointerEvent(WindowEvent::Kind kind, int x, int y, int button = 0) {
    WindowEvent event = MakeEvent(kind);
    event.pos = {x, y};
    event.button = button;
    return event;
}

int ButtonNumber(std::uint32_t code) {
    switch (code) {
        case BTN_LEFT:
            return 1;
        case BTN_MIDDLE:
            return 2;
        case BTN_RIGHT:
            return 3;
        default:
            return 0;  // side buttons and the like: not one the launcher knows
    }
}

template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(
        wl_registry_bind(registry, name, interface, std::min(offered, std::uint32_t(wanted))));
}

// ---- listeners ----------------------------------------------------------------------------

const wl_registry_listener kRegistry = {
    .global =
        [](void* self, wl_registry* registry, std::uint32_t name, const char* interface,
           std::uint32_t version) {
            static_cast<Self*>(self)->OnGlobal(registry, name, interface, version);
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

const wl_shm_listener kShm = {
    .format =
        [](void* self, wl_shm*, std::uint32_t format) {
            if (format == WL_SHM_FORMAT_XRGB8888) static_cast<Self*>(self)->hasXrgb = true;
        },
};

const xdg_wm_base_listener kWmBase = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_output_listener kOutput = {
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, const char*, const char*, std::int32_t) {},
    .mode =
        [](void* self, wl_output* output, std::uint32_t flags, std::int32_t width,
           std::int32_t height, std::int32_t) {
            auto* system = static_cast<Self*>(self);
            if ((flags & WL_OUTPUT_MODE_CURRENT) && output == system->outputs.front())
                system->outputMode = {0, 0, width, height};
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, std::int32_t) {},
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const wl_seat_listener kSeat = {
    .capabilities =
        [](void* self, wl_seat*, std::uint32_t capabilities) {
            static_cast<Self*>(self)->OnSeatCapabilities(capabilities);
        },
    .name = [](void*, wl_seat*, const char*) {},
};

// XCURSOR_SIZE's pixels; 24, the themes' usual size, when it is unset or not a size.
int CursorSize(const char* text) {
    long size = 0;
    return text && ReadDecimal(text, 1023, size) && *text == '\0' && size > 0 ? int(size) : 24;
}

int Coordinate(wl_fixed_t value) {
    return wl_fixed_to_int(value);
}

// Built field by field: the pointer's listener grows with each release of the library (the
// events of pointer versions above the one bound, never sent, stay empty).
const wl_pointer_listener kPointer = [] {
    wl_pointer_listener listener{};
    listener.enter = [](void* self, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                        wl_fixed_t x, wl_fixed_t y) {
        static_cast<Self*>(self)->OnPointerEnter(serial, surface, Coordinate(x), Coordinate(y));
    };
    listener.leave = [](void* self, wl_pointer*, std::uint32_t, wl_surface* surface) {
        static_cast<Self*>(self)->OnPointerLeave(surface);
    };
    listener.motion = [](void* self, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        static_cast<Self*>(self)->OnPointerMotion(Coordinate(x), Coordinate(y));
    };
    listener.button = [](void* self, wl_pointer*, std::uint32_t serial, std::uint32_t,
                         std::uint32_t button, std::uint32_t state) {
        static_cast<Self*>(self)->OnPointerButton(serial, button,
                                                  state == WL_POINTER_BUTTON_STATE_PRESSED);
    };
    listener.axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {};
    listener.frame = [](void*, wl_pointer*) {};
    listener.axis_source = [](void*, wl_pointer*, std::uint32_t) {};
    listener.axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {};
    listener.axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {};
    return listener;
}();

const wl_keyboard_listener kKeyboard = {
    // The key map is not needed (the box knows its keys by their codes), only closed.
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    .enter = [](void* self, wl_keyboard*, std::uint32_t, wl_surface* surface,
                wl_array*) { static_cast<Self*>(self)->OnKeyboardFocus(surface, true); },
    .leave = [](void* self, wl_keyboard*, std::uint32_t,
                wl_surface* surface) { static_cast<Self*>(self)->OnKeyboardFocus(surface, false); },
    .key =
        [](void* self, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
           std::uint32_t state) {
            static_cast<Self*>(self)->OnKey(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
        },
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const xdg_surface_listener kXdgSurface = {
    .configure =
        [](void* window, xdg_surface*, std::uint32_t serial) {
            auto* toplevel = static_cast<Toplevel*>(window);
            toplevel->owner->OnConfigured(*toplevel, serial);
        },
};

bool HasState(const wl_array* states, std::uint32_t wanted) {
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    return std::find(state, state + states->size / sizeof *state, wanted) !=
           state + states->size / sizeof *state;
}

const xdg_toplevel_listener kToplevel = {
    .configure =
        [](void* window, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
            auto* toplevel = static_cast<Toplevel*>(window);
            toplevel->offeredWidth = width;
            toplevel->offeredHeight = height;
            toplevel->activatedNext = HasState(states, XDG_TOPLEVEL_STATE_ACTIVATED);
        },
    .close = [](void* window,
                xdg_toplevel*) { static_cast<Toplevel*>(window)->closeRequested = true; },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const wl_callback_listener kFrameDone = {
    .done =
        [](void* window, wl_callback*, std::uint32_t) {
            auto* toplevel = static_cast<Toplevel*>(window);
            toplevel->owner->OnFrameDone(*toplevel);
        },
};

// The buffer is free again; a paint waiting for one is committed after the dispatch (PaintDue).
const wl_buffer_listener kBufferRelease = {
    .release = [](void* buffer, wl_buffer*) { static_cast<Buffer*>(buffer)->busy = false; },
};

}  // namespace

// ---- the connection -----------------------------------------------------------------------

WaylandWindowSystem::WaylandWindowSystem() {
    std::string why;
    if (!LoadClientLibrary(why))
        throw EOutOfResources("cannot use Wayland display \"" + DisplayName() + "\": " + why);
    display_ = wl_display_connect(nullptr);
    if (!display_)
        throw EOutOfResources("cannot open Wayland display \"" + DisplayName() +
                              "\": " + std::strerror(errno));
    // (libwayland opens its socket close-on-exec: the programs we start do not inherit it.)
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistry, this);
    // One wait for the globals. What binding them tells (the pixel formats, the outputs) comes
    // with the window's first configure: no second wait.
    if (wl_display_roundtrip(display_) < 0)
        throw EOutOfResources("Wayland display \"" + DisplayName() + "\" broke the connection");
    std::string missing = !compositor_ ? "wl_compositor"
                          : !wmBase_   ? "xdg_wm_base (xdg-shell)"
                          : !shm_      ? "wl_shm"
                                       : "";
    if (!missing.empty())
        throw EOutOfResources("Wayland display \"" + DisplayName() + "\" lacks " + missing +
                              ", which the launcher needs");
}

WaylandWindowSystem::~WaylandWindowSystem() {
    window_.reset();
    if (cursorSurface_) wl_surface_destroy(cursorSurface_);
    if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    if (pointer_) wl_pointer_destroy(pointer_);
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (seat_) wl_seat_destroy(seat_);
    for (wl_output* output : outputs) wl_output_destroy(output);
    if (activation_) xdg_activation_v1_destroy(activation_);
    if (decorations_) zxdg_decoration_manager_v1_destroy(decorations_);
    if (wmBase_) xdg_wm_base_destroy(wmBase_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

void WaylandWindowSystem::OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                                   std::uint32_t version) {
    std::string_view is = interface;
    if (is == wl_compositor_interface.name) {
        compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (is == wl_shm_interface.name) {
        shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
        wl_shm_add_listener(shm_, &kShm, this);
    } else if (is == xdg_wm_base_interface.name) {
        // Version 5 at most, whatever the protocol files say: its events are the ones the
        // listeners below answer.
        wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version,
                                    std::min(5, xdg_wm_base_interface.version));
        xdg_wm_base_add_listener(wmBase_, &kWmBase, this);
    } else if (is == zxdg_decoration_manager_v1_interface.name) {
        decorations_ = Bind<zxdg_decoration_manager_v1>(
            registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (is == xdg_activation_v1_interface.name) {
        activation_ =
            Bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, 1);
    } else if (is == wl_seat_interface.name && !seat_) {
        seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        wl_seat_add_listener(seat_, &kSeat, this);
    } else if (is == wl_output_interface.name) {
        outputs.push_back(Bind<wl_output>(registry, name, &wl_output_interface, version, 2));
        wl_output_add_listener(outputs.back(), &kOutput, this);
    }
}

void WaylandWindowSystem::OnSeatCapabilities(std::uint32_t capabilities) {
    bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointer, this);
    } else if (!pointer && pointer_) {
        wl_pointer_destroy(std::exchange(pointer_, nullptr));
        pointerOn_ = nullptr;
    }
    if (keyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboard, this);
    } else if (!keyboard && keyboard_) {
        wl_keyboard_destroy(std::exchange(keyboard_, nullptr));
    }
}

void WaylandWindowSystem::LostCompositor() {
    int error = wl_display_get_error(display_);
    std::fprintf(stderr, "%s: lost the connection to Wayland display \"%s\"%s%s\n",
                 program_invocation_short_name, DisplayName().c_str(), error ? ": " : "",
                 error ? std::strerror(error) : "");
    _exit(1);
}

// Everything asked for is on its way before the loop sleeps: a tick must not overtake a look.
void WaylandWindowSystem::Flush() {
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) LostCompositor();
        pollfd out{wl_display_get_fd(display_), POLLOUT, 0};
        poll(&out, 1, -1);
    }
}

bool WaylandWindowSystem::Sleep(int timeoutMs, int extra) {
    // Events read already (by a round trip) are the caller's to look at first: no sleep then.
    if (wl_display_prepare_read(display_) != 0) {
        DispatchPending();
        return false;
    }
    Flush();
    pollfd fds[] = {
        {wl_display_get_fd(display_), POLLIN, 0}, {events_.Fd(), POLLIN, 0}, {extra, POLLIN, 0}};
    int ready = poll(fds, extra >= 0 ? 3 : 2, timeoutMs);
    if (ready > 0 && fds[0].revents) {
        if (wl_display_read_events(display_) < 0) LostCompositor();
    } else {
        wl_display_cancel_read(display_);
    }
    DispatchPending();
    return extra >= 0 && ready > 0 && fds[2].revents;
}

// ---- windows ------------------------------------------------------------------------------

Buffer::~Buffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (pixels) munmap(pixels, bytes);
}

Toplevel::~Toplevel() {
    if (frameCallback) wl_callback_destroy(frameCallback);
    for (auto& buffer : buffers) buffer.reset();
    if (decoration) zxdg_toplevel_decoration_v1_destroy(decoration);
    if (toplevel) xdg_toplevel_destroy(toplevel);
    if (xdgSurface) xdg_surface_destroy(xdgSurface);
    if (surface) wl_surface_destroy(surface);
}

std::unique_ptr<Toplevel> WaylandWindowSystem::MakeToplevel(const std::string& title, int width,
                                                            int height, bool fixedSize) {
    auto window = std::make_unique<Toplevel>();
    window->owner = this;
    window->width = width;
    window->height = height;
    window->surface = wl_compositor_create_surface(compositor_);
    window->xdgSurface = xdg_wm_base_get_xdg_surface(wmBase_, window->surface);
    xdg_surface_add_listener(window->xdgSurface, &kXdgSurface, window.get());
    window->toplevel = xdg_surface_get_toplevel(window->xdgSurface);
    xdg_toplevel_add_listener(window->toplevel, &kToplevel, window.get());
    xdg_toplevel_set_title(window->toplevel, title.c_str());
    xdg_toplevel_set_app_id(window->toplevel, appId_.c_str());
    if (fixedSize) {
        xdg_toplevel_set_min_size(window->toplevel, width, height);
        xdg_toplevel_set_max_size(window->toplevel, width, height);
    }
    return window;
}

// The title and the class the X11 path gives: the title names the window, the title with a
// capital names the program (its app id).
void WaylandWindowSystem::CreateWindow(const WindowSettings& settings) {
    title_ = settings.title;
    appId_ = settings.title;
    if (!appId_.empty() && appId_[0] >= 'a' && appId_[0] <= 'z')
        appId_[0] = char(appId_[0] - 'a' + 'A');
    fixedSize_ = settings.borderless;
    window_ = MakeToplevel(title_, settings.bounds.w, settings.bounds.h, fixedSize_);
    // No frame: where the compositor offers to draw one, it is asked not to; none is drawn by us.
    if (decorations_ && settings.borderless) {
        window_->decoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(decorations_, window_->toplevel);
        zxdg_toplevel_decoration_v1_set_mode(window_->decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
}

void WaylandWindowSystem::WaitConfigured(Toplevel& window) {
    wl_surface_commit(window.surface);
    while (!window.configured) Sleep(-1);
    CheckPixelFormat();
}

// The compositor places the window; only its size is the program's. A maximised start asks the
// compositor for it and takes the size it offers. The first look is painted (its picture
// decoded) while the compositor answers the window's first commit, and goes to it once the
// window is configured.
void WaylandWindowSystem::ShowWindow(ShowCommand command, const Rect& bounds) {
    if (!window_) return;
    window_->width = bounds.w;
    window_->height = bounds.h;
    if (command == ShowCommand::Maximized) {
        fixedSize_ = false;
        xdg_toplevel_set_min_size(window_->toplevel, 0, 0);
        xdg_toplevel_set_max_size(window_->toplevel, 0, 0);
        xdg_toplevel_set_maximized(window_->toplevel);
    }
    if (command == ShowCommand::Minimized) xdg_toplevel_set_minimized(window_->toplevel);
    wl_surface_commit(window_->surface);
    Flush();
    // The first buffer's pages are had now, while the compositor answers, not after.
    FreeBuffer(*window_, bounds.w, bounds.h);
    Queue(MakeEvent(WindowEvent::Kind::Expose, {0, 0, bounds.w, bounds.h}));
}

// Every renderer takes XRGB8888, the protocol says; one that does not is said so clearly. The
// formats come with the first configure.
void WaylandWindowSystem::CheckPixelFormat() {
    if (!hasXrgb)
        throw EOutOfResources("Wayland display \"" + DisplayName() +
                              "\" lacks wl_shm in XRGB8888, which the launcher needs");
}

void WaylandWindowSystem::OnConfigured(Toplevel& window, std::uint32_t serial) {
    xdg_surface_ack_configure(window.xdgSurface, serial);
    bool wasActivated = window.activated;
    window.activated = window.activatedNext;
    bool first = !window.configured;
    window.configured = true;
    // The acknowledgement takes effect with the next commit: a paint, or a bare one.
    window.ackToCommit = !first;
    if (&window != window_.get()) return;
    if (watchingFocus_ && wasActivated && !window.activated) focusLost_ = true;
    bool resized = !fixedSize_ && window.offeredWidth > 0 && window.offeredHeight > 0 &&
                   (window.offeredWidth != window.width || window.offeredHeight != window.height);
    if (resized) {
        window.width = window.offeredWidth;
        window.height = window.offeredHeight;
        Queue(MakeEvent(WindowEvent::Kind::Resize, {0, 0, window.width, window.height}));
    }
}

// What the listeners marked, done outside them: a commit may fail, and no failure may unwind
// through the library's C code.
void WaylandWindowSystem::PaintDue(Toplevel& window) {
    if (!window.configured || window.frameCallback) return;
    if (!window.unpainted.Empty()) {
        Commit(window);
    } else if (window.ackToCommit) {
        window.ackToCommit = false;
        wl_surface_commit(window.surface);
    }
}

// ---- paint --------------------------------------------------------------------------------

// A buffer the compositor does not hold, of the frame's size: the one it released, or a new
// second one while it still holds the first. None while it holds both.
Buffer* WaylandWindowSystem::FreeBuffer(Toplevel& window, int width, int height) {
    for (auto& slot : window.buffers)
        if (slot && (slot->width != width || slot->height != height)) slot.reset();
    for (auto& slot : window.buffers)
        if (slot && !slot->busy) return slot.get();
    for (auto& slot : window.buffers) {
        if (slot) continue;
        auto buffer = std::make_unique<Buffer>();
        std::size_t stride = std::size_t(width) * 4;
        buffer->bytes = stride * std::size_t(height);
        Fd memory(memfd_create("autorun-frame", MFD_CLOEXEC));
        if (!memory || ftruncate(memory.Get(), off_t(buffer->bytes)) != 0)
            throw EOutOfResources(std::string("cannot make a frame buffer: ") + strerror(errno));
        // Its pages asked for at once: one call instead of a fault at each 4 KB page's first touch.
        void* pixels = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_POPULATE, memory.Get(), 0);
        if (pixels == MAP_FAILED)
            throw EOutOfResources(std::string("cannot map a frame buffer: ") + strerror(errno));
        buffer->pixels = static_cast<std::uint32_t*>(pixels);
        wl_shm_pool* pool = wl_shm_create_pool(shm_, memory.Get(), std::int32_t(buffer->bytes));
        buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, std::int32_t(stride),
                                                   WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        wl_buffer_add_listener(buffer->buffer, &kBufferRelease, buffer.get());
        buffer->width = width;
        buffer->height = height;
        buffer->stale = {0, 0, width, height};
        slot = std::move(buffer);
        return slot.get();
    }
    return nullptr;
}

void WaylandWindowSystem::Present(const TBitmap& frame, const Rect& area) {
    if (window_) Paint(*window_, frame, area);
}

void WaylandWindowSystem::Paint(Toplevel& window, const TBitmap& source, const Rect& area) {
    window.source = &source;
    window.unpainted = Union(window.unpainted, area);
    if (window.configured && !window.frameCallback) Commit(window);
}

// The whole of what is unpainted in one commit. The bitmap's pixels are the buffer's
// (XRGB8888, 0xFFRRGGBB in the machine's order): rows are copied as they lie.
void WaylandWindowSystem::Commit(Toplevel& window) {
    if (window.unpainted.Empty() || !window.source || !window.configured) return;
    const TBitmap& source = *window.source;
    Buffer* buffer = FreeBuffer(window, source.Width(), source.Height());
    if (!buffer) return;  // painted once the compositor gives one back
    Rect area = Intersect(window.unpainted, {0, 0, source.Width(), source.Height()});
    window.unpainted = {};
    for (auto& slot : window.buffers)
        if (slot) slot->stale = Union(slot->stale, area);
    const Rect& copy = buffer->stale;
    for (int y = copy.y; y < copy.y + copy.h; ++y)
        std::memcpy(buffer->pixels + std::size_t(y) * std::size_t(buffer->width) + copy.x,
                    source.ScanLine(y) + copy.x, std::size_t(copy.w) * sizeof(TPixel));
    buffer->stale = {};
    wl_surface_attach(window.surface, buffer->buffer, 0, 0);
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(window.surface)) >= 4)
        wl_surface_damage_buffer(window.surface, area.x, area.y, area.w, area.h);
    else
        wl_surface_damage(window.surface, area.x, area.y, area.w, area.h);
    if (window.frameCallback) wl_callback_destroy(window.frameCallback);
    window.frameCallback = wl_surface_frame(window.surface);
    wl_callback_add_listener(window.frameCallback, &kFrameDone, &window);
    wl_surface_commit(window.surface);
    window.ackToCommit = false;
    buffer->busy = true;
    Flush();
}

void WaylandWindowSystem::OnFrameDone(Toplevel& window) {
    if (window.frameCallback) wl_callback_destroy(std::exchange(window.frameCallback, nullptr));
}

// ---- the pointer --------------------------------------------------------------------------

void WaylandWindowSystem::OnPointerEnter(std::uint32_t serial, wl_surface* surface, int x, int y) {
    pointerOn_ = surface;
    enterSerial_ = serial;
    ShowCursor();
    OnPointerMotion(x, y);
}

void WaylandWindowSystem::OnPointerLeave(wl_surface* surface) {
    if (surface != pointerOn_) return;
    pointerOn_ = nullptr;
    // Gone from the window: nothing of it is under the pointer any more.
    if (window_ && surface == window_->surface)
        Queue(PointerEvent(WindowEvent::Kind::MouseMove, -1, -1));
}

void WaylandWindowSystem::OnPointerMotion(int x, int y) {
    if (box_ && pointerOn_ == box_->surface)
        boxInput_.pointer.push_back(PointerEvent(WindowEvent::Kind::MouseMove, x, y));
    else if (window_ && pointerOn_ == window_->surface)
        Queue(PointerEvent(WindowEvent::Kind::MouseMove, x, y));
    if (pointerOn_) pointerAt_ = {x, y};
}

void WaylandWindowSystem::OnPointerButton(std::uint32_t serial, std::uint32_t code, bool pressed) {
    int button = ButtonNumber(code);
    if (button == 0 || !pointerOn_) return;
    if (pressed) pressSerial_ = serial;
    WindowEvent event =
        PointerEvent(pressed ? WindowEvent::Kind::ButtonDown : WindowEvent::Kind::ButtonUp,
                     pointerAt_.x, pointerAt_.y, button);
    if (box_ && pointerOn_ == box_->surface)
        boxInput_.pointer.push_back(event);
    else if (box_ && pressed)
        boxInput_.mainWindowPressed = true;
    else if (window_ && pointerOn_ == window_->surface)
        Queue(event);
}

// The arrow and the hand from the user's cursor theme (libwayland-cursor, loaded once the pointer
// first comes over one of our windows). A Wayland client must show some cursor over its surfaces;
// without the library the compositor's stays.
void WaylandWindowSystem::ShowCursor() {
    if (!pointer_ || !pointerOn_) return;
    CursorShape shape = window_ && pointerOn_ == window_->surface ? cursor_ : CursorShape::Arrow;
    if (!cursorsTried_) {
        cursorsTried_ = true;
        if (LoadCursorLibrary()) {
            int pixels = CursorSize(std::getenv("XCURSOR_SIZE"));
            cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), pixels, shm_);
            if (cursorTheme_) cursorSurface_ = wl_compositor_create_surface(compositor_);
        }
    }
    if (!cursorTheme_) return;
    // The names themes give the two, newest first.
    static const char* const kArrow[] = {"default", "left_ptr"};
    static const char* const kHand[] = {"pointer", "hand2", "hand1"};
    wl_cursor* found = nullptr;
    using Names = std::span<const char* const>;
    for (const char* name : shape == CursorShape::HandPoint ? Names(kHand) : Names(kArrow))
        if ((found = wl_cursor_theme_get_cursor(cursorTheme_, name))) break;
    if (!found || found->image_count == 0) return;
    wl_cursor_image* image = found->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, std::int32_t(image->width),
                      std::int32_t(image->height));
    wl_surface_commit(cursorSurface_);
    wl_pointer_set_cursor(pointer_, enterSerial_, cursorSurface_, std::int32_t(image->hotspot_x),
                          std::int32_t(image->hotspot_y));
    Flush();
}

void WaylandWindowSystem::SetCursor(CursorShape shape) {
    if (shape == cursor_) return;
    cursor_ = shape;
    if (window_ && pointerOn_ == window_->surface) ShowCursor();
}

// ---- the keyboard -------------------------------------------------------------------------

void WaylandWindowSystem::OnKeyboardFocus(wl_surface* surface, bool entered) {
    keyboardOn_ = entered ? surface : nullptr;
    if (!entered && window_ && surface == window_->surface && watchingFocus_) focusLost_ = true;
}

void WaylandWindowSystem::OnKey(std::uint32_t key, bool pressed) {
    if (box_ && keyboardOn_ == box_->surface) boxInput_.keys.emplace_back(key, pressed);
}

// ---- timers and events --------------------------------------------------------------------

Rect WaylandWindowSystem::PrimaryMonitor() {
    // Only the size matters here (a maximised start): the compositor places the window.
    return outputMode.Empty() ? Rect{0, 0, 1024, 768} : outputMode;
}

int WaylandWindowSystem::StartTimer(unsigned intervalMs) {
    return events_.Start(intervalMs);
}

void WaylandWindowSystem::StopTimer(int id) {
    events_.Stop(id);
}

void WaylandWindowSystem::DispatchPending() {
    if (wl_display_dispatch_pending(display_) < 0) LostCompositor();
    if (window_) {
        if (window_->configured && !pixelFormatChecked_) {
            pixelFormatChecked_ = true;
            CheckPixelFormat();
        }
        PaintDue(*window_);
    }
    if (box_) PaintDue(*box_);
    if (window_ && window_->closeRequested) {
        window_->closeRequested = false;
        closePending_ = true;
    }
}

WindowEvent WaylandWindowSystem::WaitEvent(int timeoutMs) {
    WaitDeadline deadline(timeoutMs);
    for (;;) {
        DispatchPending();
        if (closePending_) {
            closePending_ = false;
            return MakeEvent(WindowEvent::Kind::Close);
        }
        if (!queued_.empty()) {
            WindowEvent event = queued_.front();
            queued_.pop_front();
            return event;
        }
        if (auto signalled = events_.NextEvent()) {
            // What was painted is on its way before a tick: even a frame the compositor has not
            // asked for yet.
            if (signalled->kind == WindowEvent::Kind::Timer) PaintNow();
            return *signalled;
        }
        std::optional<int> left = deadline.Left();
        if (!left) return {};
        Sleep(*left);
    }
}

void WaylandWindowSystem::PaintNow() {
    if (!window_ || window_->unpainted.Empty()) return;
    if (window_->frameCallback) wl_callback_destroy(std::exchange(window_->frameCallback, nullptr));
    Commit(*window_);
}

// Input that came while a box or a start held the loop is dropped, as clicks on a busy window
// are; the rest (a new size, a close) is the loop's again.
void WaylandWindowSystem::DropQueuedInput() {
    std::erase_if(queued_, [](const WindowEvent& event) {
        return event.kind == WindowEvent::Kind::MouseMove ||
               event.kind == WindowEvent::Kind::ButtonDown ||
               event.kind == WindowEvent::Kind::ButtonUp;
    });
}

}  // namespace vcl::wayland
