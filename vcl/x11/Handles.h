// Owners for what the X11 window system holds of the server's: the connection, server resources
// (windows, cursors, graphics contexts, pixmaps, colour maps), each released exactly once, and
// the replies and events XCB hands over.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "vcl/posix/PosixHandles.h"

namespace vcl::x11 {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, Disconnect>;

// Replies and events are malloc'ed by XCB and ours to free.
struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeMemory>;
using Event = std::unique_ptr<xcb_generic_event_t, FreeMemory>;

// A server resource freed through its connection; the connection must outlive it.
template <class Handle, void (*Free)(xcb_connection_t*, Handle)>
class XOwned {
public:
    XOwned() = default;
    XOwned(xcb_connection_t* connection, Handle handle)
        : connection_(connection), handle_(handle) {}
    XOwned(XOwned&& other) noexcept
        : connection_(other.connection_), handle_(std::exchange(other.handle_, Handle{})) {}
    XOwned& operator=(XOwned&& other) noexcept {
        if (this != &other) {
            Reset();
            connection_ = other.connection_;
            handle_ = std::exchange(other.handle_, Handle{});
        }
        return *this;
    }
    ~XOwned() { Reset(); }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Handle{}; }
    void Reset() {
        if (handle_ != Handle{}) Free(connection_, std::exchange(handle_, Handle{}));
    }
    // Lets go of a resource that is gone already (another client destroyed the window).
    void Forget() { handle_ = Handle{}; }

private:
    xcb_connection_t* connection_ = nullptr;
    Handle handle_{};
};

inline void DestroyWindow(xcb_connection_t* c, xcb_window_t window) {
    xcb_destroy_window(c, window);
}
inline void FreeCursor(xcb_connection_t* c, xcb_cursor_t cursor) {
    xcb_free_cursor(c, cursor);
}
inline void FreeGC(xcb_connection_t* c, xcb_gcontext_t gc) {
    xcb_free_gc(c, gc);
}
inline void FreePixmap(xcb_connection_t* c, xcb_pixmap_t pixmap) {
    xcb_free_pixmap(c, pixmap);
}
inline void FreeColormap(xcb_connection_t* c, xcb_colormap_t colormap) {
    xcb_free_colormap(c, colormap);
}

using OwnedWindow = XOwned<xcb_window_t, DestroyWindow>;
using OwnedCursor = XOwned<xcb_cursor_t, FreeCursor>;
using OwnedGC = XOwned<xcb_gcontext_t, FreeGC>;
using OwnedPixmap = XOwned<xcb_pixmap_t, FreePixmap>;
using OwnedColormap = XOwned<xcb_colormap_t, FreeColormap>;

}  // namespace vcl::x11
