// The failure box's face: a small fixed dialog with the error sign, the text and one OK button,
// painted into a bitmap like everything else; and its button's behaviour under the pointer and
// the keys.
#include "vcl/MessageBoxFace.h"

#include <algorithm>
#include <cmath>

namespace vcl {
namespace {

constexpr TColor FromRgb(unsigned r, unsigned g, unsigned b) {
    return r | g << 8 | b << 16;
}

constexpr int kPadding = 20;    // around the sign and the text
constexpr int kSign = 32;       // the error sign, at the top left as error boxes show it
constexpr int kSignGap = 12;    // between the sign and the text
constexpr int kButtonGap = 18;  // between the text and the button
constexpr int kBottom = 12;     // below the button
constexpr int kMinWidth = 180;
constexpr Rect kButtonSize{0, 0, 75, 23};
constexpr TColor kButtonFace = FromRgb(0xE1, 0xE1, 0xE1);
constexpr TColor kButtonEdge = FromRgb(0x00, 0x78, 0xD7);  // the default button's accent
constexpr TColor kPressedFace = FromRgb(0xCC, 0xE4, 0xF7);
constexpr TColor kPressedEdge = FromRgb(0x00, 0x54, 0x99);
constexpr TColor kSignRed = FromRgb(0xE8, 0x11, 0x23);

// The platform's dialog face by name: drawn by it where installed, else by the carried sans.
TFont BoxFont() {
    TFont font;
    font.Name = "MS Sans Serif";
    font.Height = -12;
    font.Color = clBlack;
    return font;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

BoxLayout LayoutBox(const std::string& text) {
    BoxLayout layout;
    layout.lines = Lines(text);
    TBitmap none;
    TCanvas measure(none);
    measure.Font = BoxFont();
    int textWidth = 0;
    for (const std::string& line : layout.lines) {
        Point extent = measure.TextExtent(line.empty() ? " " : line);
        textWidth = std::max(textWidth, extent.x);
        layout.lineHeight = std::max(layout.lineHeight, extent.y);
    }
    int textHeight = layout.lineHeight * int(layout.lines.size());
    // A short text stands centred beside the sign; a longer one starts level with its top.
    layout.sign = {kPadding, kPadding};
    layout.text = {kPadding + kSign + kSignGap, kPadding + std::max(0, (kSign - textHeight) / 2)};
    int contentHeight = std::max(kSign, textHeight);
    layout.width =
        std::max({layout.text.x + textWidth + kPadding, kButtonSize.w + 2 * kPadding, kMinWidth});
    layout.button = {(layout.width - kButtonSize.w) / 2, kPadding + contentHeight + kButtonGap,
                     kButtonSize.w, kButtonSize.h};
    layout.height = layout.button.y + layout.button.h + kBottom;
    return layout;
}

namespace {

void Frame(TCanvas& canvas, const Rect& r, TColor color) {
    canvas.FillRect({r.x, r.y, r.w, 1}, color);
    canvas.FillRect({r.x, r.y + r.h - 1, r.w, 1}, color);
    canvas.FillRect({r.x, r.y, 1, r.h}, color);
    canvas.FillRect({r.x + r.w - 1, r.y, 1, r.h}, color);
}

// The dotted rectangle that says the keyboard is here: Enter or Space presses this button.
void FocusRect(TCanvas& canvas, const Rect& r) {
    for (int x = r.x; x < r.x + r.w; x += 2) {
        canvas.FillRect({x, r.y, 1, 1}, clBlack);
        canvas.FillRect({x, r.y + r.h - 1, 1, 1}, clBlack);
    }
    for (int y = r.y; y < r.y + r.h; y += 2) {
        canvas.FillRect({r.x, y, 1, 1}, clBlack);
        canvas.FillRect({r.x + r.w - 1, y, 1, 1}, clBlack);
    }
}

}  // namespace

void PaintBoxButton(TBitmap& face, const Rect& button, bool pressed) {
    TCanvas canvas(face);
    canvas.Font = BoxFont();
    canvas.FillRect(button, pressed ? kPressedFace : kButtonFace);
    Frame(canvas, button, pressed ? kPressedEdge : kButtonEdge);
    FocusRect(canvas, {button.x + 3, button.y + 3, button.w - 6, button.h - 6});
    Point extent = canvas.TextExtent("OK");
    canvas.TextOut(button.x + (button.w - extent.x) / 2, button.y + (button.h - extent.y) / 2,
                   "OK");
}

namespace {

// A red disc with a white cross, 32 x 32: the sign that says this box reports a failure.
void PaintErrorSign(TCanvas& canvas, Point at) {
    constexpr double kCentre = kSign / 2.0, kRadius = kSign / 2.0;
    constexpr double kArm = 7.0, kStroke = 2.0;  // the cross's half-length and half-width
    for (int y = 0; y < kSign; ++y)
        for (int x = 0; x < kSign; ++x) {
            double dx = x + 0.5 - kCentre, dy = y + 0.5 - kCentre;
            if (dx * dx + dy * dy > kRadius * kRadius) continue;
            bool cross = std::abs(dx) <= kArm && std::abs(dy) <= kArm &&
                         (std::abs(dx - dy) <= kStroke || std::abs(dx + dy) <= kStroke);
            canvas.FillRect({at.x + x, at.y + y, 1, 1}, cross ? clWhite : kSignRed);
        }
}

}  // namespace

TBitmap PaintBoxFace(const BoxLayout& layout) {
    TBitmap face(layout.width, layout.height);
    TCanvas canvas(face);
    canvas.Font = BoxFont();
    canvas.FillRect({0, 0, layout.width, layout.height}, clBtnFace);
    PaintErrorSign(canvas, layout.sign);
    for (std::size_t i = 0; i < layout.lines.size(); ++i)
        canvas.TextOut(layout.text.x, layout.text.y + int(i) * layout.lineHeight, layout.lines[i]);
    PaintBoxButton(face, layout.button, false);
    return face;
}

void BoxButton::Press(Point at) {
    pressed_ = area_.Contains(at);
    over_ = pressed_;
}

// On the release, over the button it went down on, as a button does.
bool BoxButton::Release(Point at) {
    if (pressed_ && area_.Contains(at)) return true;
    pressed_ = false;
    return false;
}

void BoxButton::Move(Point at) {
    over_ = area_.Contains(at);
}

void BoxButton::KeyDown(unsigned key) {
    heldKey_ = key;
}

// On the release too: a key pressed before the box came up and released over it does not
// dismiss it.
bool BoxButton::KeyUp(unsigned key) {
    return heldKey_ != 0 && key == heldKey_;
}

// The button looks pressed while held down over it or by its key, as buttons do.
bool BoxButton::Repaint(TBitmap& face) {
    if (((pressed_ && over_) || heldKey_ != 0) == shownPressed_) return false;
    shownPressed_ = !shownPressed_;
    PaintBoxButton(face, area_, shownPressed_);
    return true;
}

}  // namespace vcl
