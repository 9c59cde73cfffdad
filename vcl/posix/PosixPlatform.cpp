// The window system of this platform: Wayland where the session is a Wayland one and its
// compositor answers, X11 otherwise, or the one AUTORUN_WINDOW_SYSTEM (x11 or wayland) names for
// a compositor that misbehaves. On its own so that a test-only build of the launcher can bring
// one of its own, set up differently, in its place.
#include <cstdlib>
#include <string_view>

#include "vcl/SysUtils.h"
#include "vcl/wayland/WaylandWindowSystem.h"
#include "vcl/x11/X11WindowSystem.h"

namespace vcl {

std::unique_ptr<WindowSystem> CreatePlatformWindowSystem() {
    const char* forced = std::getenv("AUTORUN_WINDOW_SYSTEM");
    std::string_view choice = forced ? forced : "";
    if (choice == "x11") return std::make_unique<x11::X11WindowSystem>();
    if (choice == "wayland") return std::make_unique<wayland::WaylandWindowSystem>();
    if (!choice.empty())
        throw EOutOfResources("AUTORUN_WINDOW_SYSTEM is \"" + std::string(choice) +
                              "\": it names x11 or wayland");
    const char* session = std::getenv("WAYLAND_DISPLAY");
    if (!session || !*session) return std::make_unique<x11::X11WindowSystem>();
    // A compositor that does not answer, or lacks what the window needs, leaves X11 (XWayland,
    // or a display of its own) to try; where that fails too, both reasons are given.
    std::string waylandFailure;
    try {
        return std::make_unique<wayland::WaylandWindowSystem>();
    } catch (const EOutOfResources& e) {
        waylandFailure = e.Message();
    }
    try {
        return std::make_unique<x11::X11WindowSystem>();
    } catch (const EOutOfResources& e) {
        throw EOutOfResources(waylandFailure + "; and " + e.Message());
    }
}

}  // namespace vcl
