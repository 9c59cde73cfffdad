// The modal message box on Wayland: the shared face (vcl/MessageBoxFace.h) in a toplevel of its
// own, a child of the main window, run by its own loop until it is dismissed. The main window
// meanwhile takes no input; the compositor keeps its picture.
#include <linux/input-event-codes.h>

#include <utility>

#include "vcl/MessageBoxFace.h"
#include "vcl/wayland/WaylandClient.h"
#include "vcl/wayland/WaylandWindowSystem.h"

namespace vcl::wayland {
namespace {

bool IsDismissKey(unsigned key) {
    return key == KEY_ENTER || key == KEY_KPENTER || key == KEY_ESC || key == KEY_SPACE;
}

}  // namespace

void WaylandWindowSystem::MessageBox(const std::string& caption, const std::string& text) {
    BoxLayout layout = LayoutBox(text);
    TBitmap face = PaintBoxFace(layout);
    std::unique_ptr<Toplevel> box = MakeToplevel(caption, layout.width, layout.height, true);
    if (window_) xdg_toplevel_set_parent(box->toplevel, window_->toplevel);
    // A title and a close box where the compositor draws frames, as a dialog has them elsewhere.
    if (decorations_) {
        box->decoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(decorations_, box->toplevel);
        zxdg_toplevel_decoration_v1_set_mode(box->decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    box_ = box.get();
    WaitConfigured(*box);
    Paint(*box, face, {0, 0, layout.width, layout.height});
    RunBox(*box, face, layout.button);
    box_ = nullptr;
    boxInput_ = {};  // (the listeners route input to it only while the box is up)
    DropQueuedInput();
}

void WaylandWindowSystem::RunBox(Toplevel& box, TBitmap& face, const Rect& area) {
    BoxButton button(area);
    for (;;) {
        DispatchPending();
        // The main window closed: the box goes, and the loop closes.
        if (closePending_ || box.closeRequested) return;
        bool dismissed = false;
        for (; !boxInput_.pointer.empty() && !dismissed; boxInput_.pointer.pop_front()) {
            const WindowEvent& event = boxInput_.pointer.front();
            if (event.kind == WindowEvent::Kind::MouseMove) button.Move(event.pos);
            if (event.button != 1) continue;
            if (event.kind == WindowEvent::Kind::ButtonDown) button.Press(event.pos);
            if (event.kind == WindowEvent::Kind::ButtonUp) dismissed = button.Release(event.pos);
        }
        for (; !boxInput_.keys.empty() && !dismissed; boxInput_.keys.pop_front()) {
            auto [key, pressed] = boxInput_.keys.front();
            if (!IsDismissKey(key)) continue;
            if (pressed)
                button.KeyDown(key);
            else
                dismissed = button.KeyUp(key);
        }
        if (dismissed) return;
        if (std::exchange(boxInput_.mainWindowPressed, false)) {
            // A click on the window while the box is up brings the box forward, as a modal box
            // stays before its window elsewhere.
            std::string token = ActivationToken(window_->surface);
            if (!token.empty()) xdg_activation_v1_activate(activation_, token.c_str(), box.surface);
        }
        if (button.Repaint(face)) Paint(box, face, area);
        if (events_.Take()) break;  // an end request: the box goes, the main loop closes
        Sleep(-1);
    }
    closePending_ = true;
}

}  // namespace vcl::wayland
