// The modal message box on X11: the shared face (vcl/MessageBoxFace.h) in a dialog window of its
// own, run by its own loop until it is dismissed. The main window meanwhile takes no input but
// keeps its picture.
#include <string>

#include "vcl/MessageBoxFace.h"
#include "vcl/x11/X11WindowSystem.h"

namespace vcl::x11 {
namespace {

constexpr std::uint32_t kBoxEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                     XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                     XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                     XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// Return, the keypad's Enter, Escape and the space bar.
bool IsDismissKey(std::uint32_t keysym) {
    return keysym == 0xFF0D || keysym == 0xFF8D || keysym == 0xFF1B || keysym == 0x20;
}

}  // namespace

// The mapping is asked for once, for every key, when the first key comes: a box dismissed by the
// pointer never asks.
std::uint32_t X11WindowSystem::Keysym(xcb_keycode_t code) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    if (keysyms_.empty()) {
        auto mapping = Checked(xcb_get_keyboard_mapping_reply(
            c_,
            xcb_get_keyboard_mapping(c_, setup->min_keycode,
                                     std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr));
        if (!mapping) return 0;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        keysyms_.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
        keysymsPerCode_ = mapping->keysyms_per_keycode;
    }
    std::size_t at = std::size_t(code - setup->min_keycode) * std::size_t(keysymsPerCode_);
    return code >= setup->min_keycode && at < keysyms_.size() ? keysyms_[at] : 0;
}

void X11WindowSystem::MessageBox(const std::string& caption, const std::string& text) {
    BoxLayout layout = LayoutBox(text);
    TBitmap face = PaintBoxFace(layout);
    Rect around = window_ ? bounds_ : PrimaryMonitor();
    Rect bounds{around.x + (around.w - layout.width) / 2, around.y + (around.h - layout.height) / 2,
                layout.width, layout.height};

    OwnedWindow box = CreateTopLevel(bounds, kBoxEvents);
    ConfirmCreated(box, bounds);
    DescribeToWindowManager(box.Get(), caption, true, bounds);
    SetFrameHints(box.Get(), true);
    SetProperty(box.Get(), atoms_.netWmWindowType, XCB_ATOM_ATOM, 32, 1,
                &atoms_.netWmWindowTypeDialog);
    if (window_) {
        xcb_window_t owner = window_.Get();
        SetProperty(box.Get(), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
    }
    std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, box.Get(), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_map_window(c_, box.Get());
    RunBox(box, face, layout.button);
}

void X11WindowSystem::RunBox(OwnedWindow& ownedBox, TBitmap& face, const Rect& area) {
    xcb_window_t box = ownedBox.Get();
    BoxButton button(area);
    for (;;) {
        Event next = NextEvent();
        if (!next) {
            Sleep(-1);
            if (TakeSignal()) break;  // an end request: the box goes, the main loop closes
            continue;
        }
        const xcb_generic_event_t& event = *next;
        if (MainWindowDestroyed(event)) break;
        if (window_ && EventWindow(event) == window_.Get()) {
            // Input is dropped; the picture is kept; a close request ends the box and then all.
            if (EventType(event) == XCB_EXPOSE && lastFrame_) {
                const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
                PutImage(window_.Get(), *lastFrame_, {e.x, e.y, e.width, e.height});
            } else if (IsDeleteRequest(event)) {
                closePending_ = true;
                return;
            }
            continue;
        }
        if (EventWindow(event) != box) continue;
        const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
        const auto& pointer = reinterpret_cast<const xcb_button_press_event_t&>(event);
        switch (EventType(event)) {
            case XCB_DESTROY_NOTIFY:
                // Another client destroyed the box: as the main window's, its end is the end.
                ownedBox.Forget();
                closePending_ = true;
                return;
            case XCB_EXPOSE: {
                const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
                PutImage(box, face, {e.x, e.y, e.width, e.height});
                continue;
            }
            case XCB_MAP_NOTIFY:
                // Refused when a window manager has not shown it yet; it then gives focus itself.
                xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, box, XCB_CURRENT_TIME);
                continue;
            case XCB_KEY_PRESS:
                if (!IsDismissKey(Keysym(key.detail))) continue;
                button.KeyDown(key.detail);
                break;
            case XCB_KEY_RELEASE:
                if (button.KeyUp(key.detail)) return;
                continue;
            case XCB_CLIENT_MESSAGE:
                if (IsDeleteRequest(event)) return;
                continue;
            case XCB_BUTTON_PRESS:
                if (pointer.detail != 1) continue;
                button.Press({pointer.event_x, pointer.event_y});
                break;
            case XCB_MOTION_NOTIFY:
                button.Move({pointer.event_x, pointer.event_y});
                break;
            case XCB_BUTTON_RELEASE:
                if (pointer.detail != 1) continue;
                if (button.Release({pointer.event_x, pointer.event_y})) return;
                break;
            default:
                continue;
        }
        if (button.Repaint(face)) PutImage(box, face, area);
    }
    closePending_ = true;
}

}  // namespace vcl::x11
