// The failure box's face and button, the same on every Linux window system: its layout for a
// text, its picture (the error sign, the text, the OK button), and what the pointer and the keys
// do to the button. The window system only shows the face and feeds it input.
#pragma once

#include <string>
#include <vector>

#include "vcl/Graphics.h"
#include "vcl/Types.h"

namespace vcl {

struct BoxLayout {
    std::vector<std::string> lines;
    int lineHeight = 0;
    Point sign, text;  // top-left corners
    Rect button;
    int width = 0, height = 0;
};

BoxLayout LayoutBox(const std::string& text);
TBitmap PaintBoxFace(const BoxLayout& layout);
void PaintBoxButton(TBitmap& face, const Rect& button, bool pressed);

// The OK button as the user works it: a left press and release over it, or a dismissing key
// (Enter, Space, Escape) pressed and released while the box is up. Each call says whether the box
// is dismissed; Repaint says when the button's look changed and must be shown again.
class BoxButton {
public:
    explicit BoxButton(const Rect& area) : area_(area) {}

    void Press(Point at);
    bool Release(Point at);
    void Move(Point at);
    void KeyDown(unsigned key);
    bool KeyUp(unsigned key);
    // The button's look after the last input; true when it changed (and face has it painted).
    bool Repaint(TBitmap& face);
    const Rect& Area() const { return area_; }

private:
    Rect area_;
    bool pressed_ = false;  // the left button went down on OK and is still held
    bool over_ = false;     // the pointer is over OK
    unsigned heldKey_ = 0;  // a key that presses OK, down and not yet released
    bool shownPressed_ = false;
};

}  // namespace vcl
