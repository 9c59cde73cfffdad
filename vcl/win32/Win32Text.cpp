// Text on the canvas on Windows: drawn by GDI with the font created as Windows programs create
// it (height, character set, face), transparent, into a device-independent copy of the pixels
// under the text, which then go back into the frame. Where the face named is not installed, the
// launcher's carried face of the same design is registered for this process and used instead.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "vcl/Graphics.h"
#include "vcl/Resources.h"
#include "vcl/SysUtils.h"
#include "vcl/win32/Win32.h"

namespace vcl {
namespace {

// Song faces at small sizes are drawn from their bitmap strikes on Windows, sharp and in one
// colour; an outline face standing in for one is drawn the same way, not smoothed.
constexpr BYTE kQuality = NONANTIALIASED_QUALITY;

struct CarriedFace {
    const char* resource;  // RCDATA name
    const wchar_t* family;
};

// The faces the launcher carries, for the Windows faces they stand in for.
const CarriedFace* CarriedFor(std::wstring_view face) {
    static constexpr CarriedFace kSong{"FONT_SONG", L"Noto Serif CJK SC"};
    if (face == L"宋体" || face == L"SimSun" || face == L"新宋体" || face == L"NSimSun")
        return &kSong;
    return nullptr;
}

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool Installed(HDC dc, const std::wstring& face, BYTE charset) {
    LOGFONTW query{};
    query.lfCharSet = charset;
    face.copy(query.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(dc, &query, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The face to ask GDI for: the one named when installed, else the carried one if the program
// has it (registered once, for this process only), else the name, for GDI's own mapping.
std::wstring FaceToUse(HDC dc, const std::wstring& face, BYTE charset) {
    if (Installed(dc, face, charset)) return face;
    const CarriedFace* carried = CarriedFor(face);
    if (!carried) return face;
    static std::map<std::string, bool> registered;
    auto [it, first] = registered.try_emplace(carried->resource, false);
    if (first) {
        std::span<const std::uint8_t> data = FindResource(carried->resource);
        DWORD count = 0;
        it->second =
            !data.empty() && AddFontMemResourceEx(const_cast<std::uint8_t*>(data.data()),
                                                  DWORD(data.size()), nullptr, &count) != nullptr;
    }
    return it->second ? carried->family : face;
}

// Every font used in the process, created on first use and kept until exit, and the memory
// device context they are measured and drawn with. Painting happens on one thread only.
class Fonts {
public:
    static Fonts& Instance() {
        static Fonts fonts;
        return fonts;
    }

    // The device context with font selected, its colour set and its background transparent.
    HDC Select(const TFont& font) {
        HFONT& handle = fonts_[{font.Name, font.Height, font.Charset}];
        if (!handle) {
            std::wstring face = FaceToUse(dc_, win32::Widen(font.Name), font.Charset);
            handle = CreateFontW(font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, font.Charset,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, kQuality,
                                 DEFAULT_PITCH | FF_DONTCARE, face.c_str());
            if (!handle) throw Exception("Cannot create the font \"" + font.Name + "\"");
        }
        SelectObject(dc_, handle);
        Rgb c = ColorToRgb(font.Color);
        SetTextColor(dc_, RGB(c.r, c.g, c.b));
        SetBkMode(dc_, TRANSPARENT);
        return dc_;
    }

private:
    Fonts() : dc_(CreateCompatibleDC(nullptr)) {
        if (!dc_) throw EOutOfResources("Cannot create a device context for text");
    }

    HDC dc_;
    std::map<std::tuple<std::string, int, TFontCharset>, HFONT> fonts_;
};

// A 32-bit top-down device-independent bitmap that GDI draws into and we read.
class Surface {
public:
    Surface(HDC dc, int width, int height) : dc_(dc) {
        BITMAPINFO info = win32::TopDownBitmapInfo(width, height);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap_) throw EOutOfResources("Cannot create a bitmap for text");
        pixels_ = static_cast<std::uint32_t*>(bits);
        previous_ = SelectObject(dc, bitmap_);
    }
    ~Surface() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    std::uint32_t* Pixels() { return pixels_; }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    std::uint32_t* pixels_ = nullptr;
};

}  // namespace

// GDI comes with every Windows program: there is nothing to load ahead of the first text.
void PrepareTextDrawing() {}

void TCanvas::TextOut(int x, int y, std::string_view utf8) {
    std::wstring text = win32::Widen(utf8);
    if (text.empty()) return;
    HDC dc = Fonts::Instance().Select(Font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    // Glyphs may reach past their cell (overhangs): take a margin of half the height around it.
    int margin = int(size.cy) / 2 + 1;
    Rect cell{x - margin, y - margin, int(size.cx) + 2 * margin, int(size.cy) + 2 * margin};
    Rect area = Intersect(cell, Intersect(clip_, {0, 0, target_.Width(), target_.Height()}));
    if (area.Empty()) return;
    Surface surface(dc, area.w, area.h);
    std::uint32_t* out = surface.Pixels();
    for (int row = area.y; row < area.y + area.h; ++row, out += area.w)
        std::copy_n(target_.ScanLine(row) + area.x, area.w, out);
    ::TextOutW(dc, x - area.x, y - area.y, text.c_str(), int(text.size()));
    GdiFlush();
    const std::uint32_t* in = surface.Pixels();
    // GDI leaves the top byte of what it draws at 0: the frame's pixels stay opaque.
    for (int row = area.y; row < area.y + area.h; ++row) {
        TPixel* p = target_.ScanLine(row) + area.x;
        for (int i = 0; i < area.w; ++i) *p++ = 0xFF000000u | *in++;
    }
}

Point TCanvas::TextExtent(std::string_view utf8) {
    std::wstring text = win32::Widen(utf8);
    HDC dc = Fonts::Instance().Select(Font);
    SIZE size{};
    if (text.empty()) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        return {0, int(metrics.tmHeight)};
    }
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return {int(size.cx), int(size.cy)};
}

}  // namespace vcl
