// Linked into a test-only build of the launcher (autorun.cpp as it is) in place of the platform's
// own window system: the same X11 one, with a start wait of 1.5 s, so the test of the time limit
// need not wait the real 30 s. The shipped launcher has no way to change its limit.
#include "vcl/x11/X11WindowSystem.h"

namespace vcl {

std::unique_ptr<WindowSystem> CreatePlatformWindowSystem() {
    auto platform = std::make_unique<x11::X11WindowSystem>();
    platform->SetStartWaitLimit(std::chrono::milliseconds(1500));
    return platform;
}

}  // namespace vcl
