// The Wayland client library, loaded when the Wayland path is taken rather than linked: the
// launcher must start on a desktop that has no Wayland libraries at all. Every call the protocol
// code makes goes through the table below, filled from libwayland-client (and, once a cursor is
// wanted, libwayland-cursor) by LoadClientLibrary. Include this header, not the library's, for the
// protocol headers that follow rely on its names.
#pragma once

#include <wayland-client-core.h>
#include <wayland-cursor.h>

#include <string>

namespace vcl::wayland {

struct ClientLibrary {
    decltype(&::wl_display_connect) display_connect;
    decltype(&::wl_display_disconnect) display_disconnect;
    decltype(&::wl_display_get_fd) display_get_fd;
    decltype(&::wl_display_dispatch_pending) display_dispatch_pending;
    decltype(&::wl_display_flush) display_flush;
    decltype(&::wl_display_roundtrip) display_roundtrip;
    decltype(&::wl_display_prepare_read) display_prepare_read;
    decltype(&::wl_display_read_events) display_read_events;
    decltype(&::wl_display_cancel_read) display_cancel_read;
    decltype(&::wl_display_get_error) display_get_error;
    decltype(&::wl_proxy_marshal_flags) proxy_marshal_flags;
    decltype(&::wl_proxy_add_listener) proxy_add_listener;
    decltype(&::wl_proxy_destroy) proxy_destroy;
    decltype(&::wl_proxy_get_version) proxy_get_version;
    decltype(&::wl_proxy_set_user_data) proxy_set_user_data;
    decltype(&::wl_proxy_get_user_data) proxy_get_user_data;
};

struct CursorLibrary {
    decltype(&::wl_cursor_theme_load) theme_load;
    decltype(&::wl_cursor_theme_destroy) theme_destroy;
    decltype(&::wl_cursor_theme_get_cursor) theme_get_cursor;
    decltype(&::wl_cursor_image_get_buffer) image_get_buffer;
};

extern ClientLibrary client;
extern CursorLibrary cursor;

// Loads libwayland-client; false, with why, when this system has none.
bool LoadClientLibrary(std::string& why);
// Loads libwayland-cursor, once; false when this system has none (the compositor's own pointer
// then stays).
bool LoadCursorLibrary();

}  // namespace vcl::wayland

#define wl_display_connect (::vcl::wayland::client.display_connect)
#define wl_display_disconnect (::vcl::wayland::client.display_disconnect)
#define wl_display_get_fd (::vcl::wayland::client.display_get_fd)
#define wl_display_dispatch_pending (::vcl::wayland::client.display_dispatch_pending)
#define wl_display_flush (::vcl::wayland::client.display_flush)
#define wl_display_roundtrip (::vcl::wayland::client.display_roundtrip)
#define wl_display_prepare_read (::vcl::wayland::client.display_prepare_read)
#define wl_display_read_events (::vcl::wayland::client.display_read_events)
#define wl_display_cancel_read (::vcl::wayland::client.display_cancel_read)
#define wl_display_get_error (::vcl::wayland::client.display_get_error)
#define wl_proxy_marshal_flags (::vcl::wayland::client.proxy_marshal_flags)
#define wl_proxy_add_listener (::vcl::wayland::client.proxy_add_listener)
#define wl_proxy_destroy (::vcl::wayland::client.proxy_destroy)
#define wl_proxy_get_version (::vcl::wayland::client.proxy_get_version)
#define wl_proxy_set_user_data (::vcl::wayland::client.proxy_set_user_data)
#define wl_proxy_get_user_data (::vcl::wayland::client.proxy_get_user_data)
#define wl_cursor_theme_load (::vcl::wayland::cursor.theme_load)
#define wl_cursor_theme_destroy (::vcl::wayland::cursor.theme_destroy)
#define wl_cursor_theme_get_cursor (::vcl::wayland::cursor.theme_get_cursor)
#define wl_cursor_image_get_buffer (::vcl::wayland::cursor.image_get_buffer)

// The protocols, their code generated at build time from the XML the system's packages carry.
#include <wayland-client-protocol.h>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
