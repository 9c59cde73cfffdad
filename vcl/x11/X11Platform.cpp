// The window system of this platform. On its own so that a test-only build of the launcher can
// bring one of its own, set up differently, in its place.
#include "vcl/x11/X11WindowSystem.h"

namespace vcl {

std::unique_ptr<WindowSystem> CreatePlatformWindowSystem() {
    return std::make_unique<x11::X11WindowSystem>();
}

}  // namespace vcl
