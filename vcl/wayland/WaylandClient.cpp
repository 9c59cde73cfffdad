// Loads the Wayland client libraries by their stable names and finds each function used; the
// handles are kept until the process ends.
#include "vcl/wayland/WaylandClient.h"

#include <dlfcn.h>

namespace vcl::wayland {

// Zero until LoadClientLibrary succeeds, so a non-null display_connect is the sign that every
// entry was found.
ClientLibrary client{};
CursorLibrary cursor{};

namespace {

// Each entry of a table found in library by its name; false when one is missing.
template <class Table>
bool FindAll(void* library, Table& table, const char* prefix,
             std::initializer_list<std::pair<void*, const char*>> entries, std::string& why) {
    // Each slot is the address of one function-pointer field of table, written through a void**
    // cast; the full symbol name is prefix plus entry name, e.g. "wl_" + "display_flush".
    for (auto [slot, name] : entries) {
        void* function = dlsym(library, (std::string(prefix) + name).c_str());
        if (!function) {
            why = std::string("it has no ") + prefix + name;
            // A missing symbol clears the whole table, so a partly filled one never looks loaded
            // to the display_connect check.
            table = {};
            return false;
        }
        *static_cast<void**>(slot) = function;
    }
    return true;
}

}  // namespace

bool LoadClientLibrary(std::string& why) {
    // Later calls return at once without calling dlopen again, because the table is only left
    // filled when every symbol was found.
    if (client.display_connect) return true;
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        // dlerror can return null, so a fixed reason takes its place.
        why = std::string("cannot load libwayland-client.so.0: ") + (error ? error : "not found");
        return false;
    }
    ClientLibrary& c = client;
    bool found = FindAll(library, client, "wl_",
                         {{&c.display_connect, "display_connect"},
                          {&c.display_disconnect, "display_disconnect"},
                          {&c.display_get_fd, "display_get_fd"},
                          {&c.display_dispatch_pending, "display_dispatch_pending"},
                          {&c.display_flush, "display_flush"},
                          {&c.display_roundtrip, "display_roundtrip"},
                          {&c.display_prepare_read, "display_prepare_read"},
                          {&c.display_read_events, "display_read_events"},
                          {&c.display_cancel_read, "display_cancel_read"},
                          {&c.display_get_error, "display_get_error"},
                          {&c.proxy_marshal_flags, "proxy_marshal_flags"},
                          {&c.proxy_add_listener, "proxy_add_listener"},
                          {&c.proxy_destroy, "proxy_destroy"},
                          {&c.proxy_get_version, "proxy_get_version"},
                          {&c.proxy_set_user_data, "proxy_set_user_data"},
                          {&c.proxy_get_user_data, "proxy_get_user_data"}},
                         why);
    // For example, a library without wl_display_get_error gives "libwayland-client.so.0 is too
    // old: it has no wl_display_get_error".
    if (!found) why = "libwayland-client.so.0 is too old: " + why;
    return found;
}

bool LoadCursorLibrary() {
    // The lambda runs on the first call only, and the language makes that first run thread-safe.
    // Every later call gets the same answer, a failure included, and the reason for a failure is
    // dropped.
    static const bool loaded = [] {
        void* library = dlopen("libwayland-cursor.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!library) return false;
        std::string why;
        CursorLibrary& c = cursor;
        return FindAll(library, cursor, "wl_cursor_",
                       {{&c.theme_load, "theme_load"},
                        {&c.theme_destroy, "theme_destroy"},
                        {&c.theme_get_cursor, "theme_get_cursor"},
                        {&c.image_get_buffer, "image_get_buffer"}},
                       why);
    }();
    return loaded;
}

}  // namespace vcl::wayland
