// The hand cursor over the hot areas: the user's cursor theme's, made by XCB's cursor library the
// first time it is wanted, else the core cursor font's.
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/render.h>
#include <xcb/xcb_cursor.h>
#include <xcb/xfixes.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "vcl/x11/X11WindowSystem.h"

namespace vcl::x11 {
namespace {

// Where the cursor library finds no hand in the resource's theme, it looks in the theme
// "default": for as long as this lives, that is a theme of ours, first on the library's path,
// which inherits from the named one (found on the path as the user had it).
class ThemeAsDefault {
public:
    explicit ThemeAsDefault(const std::string& theme) {
        const char* tmp = std::getenv("TMPDIR");
        folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/autorun-cursor-XXXXXX";
        if (!mkdtemp(folder_.data())) {
            folder_.clear();
            return;
        }
        std::string index = folder_ + "/default";
        std::FILE* file = nullptr;
        if (mkdir(index.c_str(), 0700) == 0)
            file = std::fopen((index + "/index.theme").c_str(), "w");
        if (!file) return;
        std::fprintf(file, "[Icon Theme]\nInherits=%s\n", theme.c_str());
        std::fclose(file);
        if (const char* path = std::getenv("XCURSOR_PATH")) path_ = path;
        // Where the user names no path, the one cursor themes are installed along.
        std::string searched =
            path_.value_or("~/.local/share/icons:~/.icons:/usr/share/icons:/usr/share/pixmaps");
        pathSet_ = setenv("XCURSOR_PATH", (folder_ + ":" + searched).c_str(), 1) == 0;
    }
    ~ThemeAsDefault() {
        if (folder_.empty()) return;
        if (pathSet_ && path_)
            setenv("XCURSOR_PATH", path_->c_str(), 1);
        else if (pathSet_)
            unsetenv("XCURSOR_PATH");
        unlink((folder_ + "/default/index.theme").c_str());
        rmdir((folder_ + "/default").c_str());
        rmdir(folder_.c_str());
    }
    ThemeAsDefault(const ThemeAsDefault&) = delete;
    ThemeAsDefault& operator=(const ThemeAsDefault&) = delete;

private:
    std::string folder_;
    std::optional<std::string> path_;  // the user's, put back
    bool pathSet_ = false;
};

bool themedCursorMade = false;  // since HandCursor last asked the cursor library

}  // namespace

// The cursor library makes a cursor from the theme's images through RENDER, and the core font's
// hand without it: the link wraps that call (CMakeLists.txt), which tells the two apart.
extern "C" xcb_void_cookie_t __real_xcb_render_create_cursor(xcb_connection_t* c,
                                                             xcb_cursor_t cursor,
                                                             xcb_render_picture_t source,
                                                             std::uint16_t x, std::uint16_t y);
extern "C" xcb_void_cookie_t __wrap_xcb_render_create_cursor(xcb_connection_t* c,
                                                             xcb_cursor_t cursor,
                                                             xcb_render_picture_t source,
                                                             std::uint16_t x, std::uint16_t y) {
    themedCursorMade = true;
    return __real_xcb_render_create_cursor(c, cursor, source, x, y);
}

// The hand from the user's cursor theme, else the core cursor font's hand.
xcb_cursor_t X11WindowSystem::HandCursor() {
    if (hand_) return hand_.Get();
    if (!cursorTheme_) {
        xcb_prefetch_extension_data(c_, &xcb_xfixes_id);  // answered while the context is made
        xcb_cursor_context_t* context = nullptr;
        if (xcb_cursor_context_new(c_, screen_, &context) < 0) return XCB_CURSOR_NONE;
        cursorTheme_ = {context, xcb_cursor_context_free};
    }
    // The library takes the theme from the Xcursor.theme resource and XCURSOR_SIZE, else the
    // Xcursor.size resource; a theme XCURSOR_THEME names is had through its second look, in the
    // theme "default".
    const char* named = std::getenv("XCURSOR_THEME");
    std::optional<ThemeAsDefault> theme;
    if (named && *named) theme.emplace(named);
    themedCursorMade = false;
    hand_ = OwnedCursor(c_, xcb_cursor_load_cursor(cursorTheme_.get(), "hand2"));
    // A hand from the theme carries its name, for whoever reads the cursor back (screen
    // recorders, remote desktops), as toolkits name theirs; the core font's has none.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
    if (hand_ && themedCursorMade && xfixes && xfixes->present) {
        xcb_discard_reply(c_, xcb_xfixes_query_version(c_, 2, 0).sequence);
        xcb_xfixes_set_cursor_name(c_, hand_.Get(), 5, "hand2");
    }
    return hand_.Get();
}

// The arrow is the desktop's own pointer, which the window shows while it defines none. The hand
// is made the first time it is wanted: making it reads the cursor theme's files and asks the
// server several times, which a start that never reaches a hot area (and its first look above
// all) does without.
void X11WindowSystem::SetCursor(CursorShape shape) {
    if (!window_ || shape == cursor_) return;
    cursor_ = shape;
    std::uint32_t cursor =
        shape == CursorShape::Arrow ? xcb_cursor_t(XCB_CURSOR_NONE) : HandCursor();
    xcb_change_window_attributes(c_, window_.Get(), XCB_CW_CURSOR, &cursor);
}

}  // namespace vcl::x11
