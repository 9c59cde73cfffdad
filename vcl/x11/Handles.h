// Owners for what the X11 window system holds of the server's: the display connection and server
// resources (windows, cursors, graphics contexts), each released exactly once.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <utility>

#include "vcl/posix/PosixHandles.h"

namespace vcl::x11 {

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

// A server resource freed through its display; the display must outlive it.
template <class Handle, auto Free>
class XOwned {
public:
    XOwned() = default;
    XOwned(Display* display, Handle handle) : display_(display), handle_(handle) {}
    XOwned(XOwned&& other) noexcept
        : display_(other.display_), handle_(std::exchange(other.handle_, Handle{})) {}
    XOwned& operator=(XOwned&& other) noexcept {
        if (this != &other) {
            Reset();
            display_ = other.display_;
            handle_ = std::exchange(other.handle_, Handle{});
        }
        return *this;
    }
    ~XOwned() { Reset(); }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Handle{}; }
    void Reset() {
        if (handle_ != Handle{}) Free(display_, std::exchange(handle_, Handle{}));
    }
    // Lets go of a resource that is gone already (another client destroyed the window).
    void Forget() { handle_ = Handle{}; }

private:
    Display* display_ = nullptr;
    Handle handle_{};
};

using OwnedWindow = XOwned<Window, XDestroyWindow>;
using OwnedCursor = XOwned<Cursor, XFreeCursor>;
using OwnedGC = XOwned<GC, XFreeGC>;
using OwnedPixmap = XOwned<Pixmap, XFreePixmap>;
using OwnedColormap = XOwned<Colormap, XFreeColormap>;

}  // namespace vcl::x11
