// The modal message box on X11: the shared face (vcl/MessageBoxFace.h) in a dialog window of its
// own, run by its own loop until it is dismissed. The main window meanwhile takes no input but
// keeps its picture.
#include "vcl/x11/X11WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <string>

#include "vcl/MessageBoxFace.h"

namespace vcl::x11 {
namespace {

bool IsDismissKey(XKeyEvent& key) {
    KeySym sym = XLookupKeysym(&key, 0);
    return sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape || sym == XK_space;
}

}  // namespace

void X11WindowSystem::MessageBox(const std::string& caption, const std::string& text) {
    Display* display = display_.get();
    BoxLayout layout = LayoutBox(text);
    TBitmap face = PaintBoxFace(layout);
    Rect around = window_ ? bounds_ : PrimaryMonitor();
    Rect bounds{around.x + (around.w - layout.width) / 2, around.y + (around.h - layout.height) / 2,
                layout.width, layout.height};

    OwnedWindow box = CreateTopLevel(bounds, ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                                 PointerMotionMask | KeyPressMask | KeyReleaseMask |
                                                 StructureNotifyMask);
    ConfirmCreated(box, bounds);
    DescribeToWindowManager(box.Get(), caption, true, bounds);
    SetFrameHints(box.Get(), true);
    Atom dialog = atoms_.netWmWindowTypeDialog;
    XChangeProperty(display, box.Get(), atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    if (window_) XSetTransientForHint(display, box.Get(), window_.Get());
    XMapRaised(display, box.Get());
    RunBox(box, face, layout.button);
}

void X11WindowSystem::RunBox(OwnedWindow& ownedBox, TBitmap& face, const Rect& area) {
    Display* display = display_.get();
    Window box = ownedBox.Get();
    BoxButton button(area);
    for (;;) {
        if (!XPending(display)) {
            Sleep(-1);
            if (TakeSignal()) break;  // an end request: the box goes, the main loop closes
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (MainWindowDestroyed(event)) break;
        if (window_ && event.xany.window == window_.Get()) {
            // Input is dropped; the picture is kept; a close request ends the box and then all.
            if (event.type == kExposeType && lastFrame_) {
                const XExposeEvent& e = event.xexpose;
                PutImage(window_.Get(), *lastFrame_, {e.x, e.y, e.width, e.height});
            } else if (IsDeleteRequest(event)) {
                closePending_ = true;
                return;
            }
            continue;
        }
        if (event.xany.window != box) continue;
        switch (event.type) {
            case DestroyNotify:
                // Another client destroyed the box: as the main window's, its end is the end.
                ownedBox.Forget();
                closePending_ = true;
                return;
            case kExposeType: {
                const XExposeEvent& e = event.xexpose;
                PutImage(box, face, {e.x, e.y, e.width, e.height});
                continue;
            }
            case MapNotify:
                // Refused when a window manager has not shown it yet; it then gives focus itself.
                XSetInputFocus(display, box, RevertToParent, CurrentTime);
                continue;
            case KeyPress:
                if (!IsDismissKey(event.xkey)) continue;
                button.KeyDown(event.xkey.keycode);
                break;
            case KeyRelease:
                if (button.KeyUp(event.xkey.keycode)) return;
                continue;
            case ClientMessage:
                if (IsDeleteRequest(event)) return;
                continue;
            case ButtonPress:
                if (event.xbutton.button != 1) continue;
                button.Press({event.xbutton.x, event.xbutton.y});
                break;
            case MotionNotify:
                button.Move({event.xmotion.x, event.xmotion.y});
                break;
            case ButtonRelease:
                if (event.xbutton.button != 1) continue;
                if (button.Release({event.xbutton.x, event.xbutton.y})) return;
                break;
            default:
                continue;
        }
        if (button.Repaint(face)) PutImage(box, face, area);
    }
    closePending_ = true;
}

}  // namespace vcl::x11
