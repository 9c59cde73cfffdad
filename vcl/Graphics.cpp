// Colours, the bitmap, the picture-class registry and the canvas's drawing (text lives in
// Text.cpp, beside FreeType).
#include "vcl/Graphics.h"

#include <algorithm>

#include "vcl/Classes.h"
#include "vcl/SysUtils.h"

namespace vcl {

// The top bit marks a system colour: clWindowText resolves to black, clBtnFace and every other
// system colour to 0xF0 grey. Otherwise the bytes are read as 0x00BBGGRR, so clRed (0x0000FF)
// gives r = 0xFF, g = 0, b = 0.
Rgb ColorToRgb(TColor color) {
    if (color & 0x80000000u) {
        switch (color) {
            case clBtnFace:
                return {0xF0, 0xF0, 0xF0};
            case clWindowText:
                return {0x00, 0x00, 0x00};
            default:
                return {0xF0, 0xF0, 0xF0};
        }
    }
    return {std::uint8_t(color & 0xFF), std::uint8_t((color >> 8) & 0xFF),
            std::uint8_t((color >> 16) & 0xFF)};
}

TColor ColorValue(const TPropertyValue& value) {
    static constexpr std::pair<std::string_view, TColor> kNames[] = {
        {"clBlack", clBlack},           {"clRed", clRed},
        {"clWhite", clWhite},           {"clBtnFace", clBtnFace},
        {"clWindowText", clWindowText},
    };
    // A number must lie within 0 to 0xFFFFFF, so it can never reach a system colour; only the
    // named forms can.
    if (value.kind == TPropertyValue::Kind::Integer) {
        if (value.integer < 0 || value.integer > 0xFFFFFF) throw Exception("colour out of range");
        return TColor(value.integer);
    }
    const std::string& name = IdentifierValue(value);
    // The lookup is an exact, case-sensitive match against the five names above; any other name
    // throws.
    for (auto [n, c] : kNames)
        if (n == name) return c;
    throw Exception("unknown colour '" + name + "'");
}

// Returns false for a name it does not read, leaving it to the caller; a value that is read but
// not accepted throws instead.
bool TFont::ReadProperty(std::string_view name, const TPropertyValue& value) {
    static constexpr std::pair<std::string_view, TFontCharset> kCharsets[] = {
        {"ANSI_CHARSET", ANSI_CHARSET},
        {"DEFAULT_CHARSET", DEFAULT_CHARSET},
        {"GB2312_CHARSET", GB2312_CHARSET},
    };
    if (name == "Name") {
        Name = StringValue(value);
    } else if (name == "Height") {
        std::int64_t h = IntegerValue(value);
        // Zero is refused along with anything beyond ±1000.
        if (h < -1000 || h > 1000 || h == 0) throw Exception("font height out of range");
        Height = int(h);
    } else if (name == "Color") {
        Color = ColorValue(value);
    } else if (name == "Charset") {
        // Any number from 0 to 255 is taken as a charset, even one without a name; the early
        // return skips the name lookup below.
        if (value.kind == TPropertyValue::Kind::Integer) {
            if (value.integer < 0 || value.integer > 255) throw Exception("charset out of range");
            Charset = TFontCharset(value.integer);
            return true;
        }
        const std::string& charset = IdentifierValue(value);
        auto it = std::find_if(std::begin(kCharsets), std::end(kCharsets),
                               [&](auto& c) { return c.first == charset; });
        if (it == std::end(kCharsets)) throw Exception("unknown charset '" + charset + "'");
        Charset = it->second;
    } else if (name == "Style") {
        if (value.kind != TPropertyValue::Kind::Set) throw Exception("expected a set");
        // Style must still be a set, and only the empty one passes, since no style is drawn.
        if (!value.set.empty()) throw Exception("font styles are not supported");
    } else {
        return false;
    }
    return true;
}

// Negative sizes clamp to zero. The buffer is replaced, so earlier pixels are lost, and its size
// is computed in size_t so that 8192 × 8192 × 4 bytes cannot overflow int.
void TBitmap::SetSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_ = PixelBuffer(std::size_t(width_) * std::size_t(height_) * sizeof(TPixel));
}

namespace {
// A function-local static, so the registry exists on first use whatever order statics are
// initialised in.
std::vector<TPictureFormat>& Formats() {
    static std::vector<TPictureFormat> formats;
    return formats;
}
}  // namespace

void TPicture::RegisterFileFormat(std::string_view extension, std::string_view description,
                                  std::string_view className, TGraphicFactory create) {
    auto& formats = Formats();
    auto same = [&](const TPictureFormat& f) { return f.extension == extension; };
    // Registering an extension again replaces its earlier entry, so "jpg" registered twice leaves
    // one entry, now at the end.
    formats.erase(std::remove_if(formats.begin(), formats.end(), same), formats.end());
    formats.push_back(
        {std::string(extension), std::string(description), std::string(className), create});
}

const std::vector<TPictureFormat>& TPicture::FileFormats() {
    return Formats();
}

TGraphicFactory TPicture::FindGraphicClass(std::string_view className) {
    // The first match in registration order wins.
    for (const auto& format : Formats())
        if (format.className == className) return format.create;
    return nullptr;
}

void TCanvas::SetClipRect(const Rect& clip) {
    // Kept within the target, so every later fill and copy indexes only inside the bitmap.
    clip_ = Intersect(clip, {0, 0, target_.Width(), target_.Height()});
}

void TCanvas::FillRect(const Rect& area, TColor color) {
    Rect r = Intersect(area, clip_);
    TPixel pixel = PackPixel(ColorToRgb(color));
    for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(target_.ScanLine(y) + r.x, r.w, pixel);
}

// Source pixel for each destination pixel: floor(d * size / destSize), the platform's
// nearest-neighbour stretch. Neighbouring columns that sample neighbouring source columns are
// copied as one run, and a row that samples the same source row as the row above is a copy of
// it: near 1:1 (640 to 639 drops a column, 480 to 481 repeats a row) the picture moves in a few
// long copies.
void TCanvas::StretchDraw(const Rect& dest, const TBitmap& source) {
    if (dest.Empty() || source.Empty()) return;
    Rect r = Intersect(dest, clip_);
    if (r.Empty()) return;
    struct Run {
        int to, from, length;
    };
    std::vector<Run> runs;
    for (int x = 0; x < r.w; ++x) {
        // The offset is taken from dest's origin, not r's, so a clipped draw samples the same
        // source columns as an unclipped one; the product is 64-bit. For 640 to 639, columns 0–637
        // map to themselves and column 638 maps to 639 (408320 / 639), which starts a second run.
        int from = int(std::int64_t(r.x - dest.x + x) * source.Width() / dest.w);
        if (!runs.empty() && runs.back().from + runs.back().length == from)
            ++runs.back().length;
        else
            runs.push_back({x, from, 1});
    }
    // -1 matches no source row, so the first row is always sampled from source and never copied
    // from a row outside r.
    int previous = -1;
    for (int y = r.y; y < r.y + r.h; ++y) {
        int sy = int(std::int64_t(y - dest.y) * source.Height() / dest.h);
        TPixel* to = target_.ScanLine(y) + r.x;
        if (sy == previous) {
            std::copy_n(target_.ScanLine(y - 1) + r.x, r.w, to);
            continue;
        }
        previous = sy;
        const TPixel* row = source.ScanLine(sy);
        for (const Run& run : runs) std::copy_n(row + run.from, run.length, to + run.to);
    }
}

void TCanvas::Draw(int x, int y, const TBitmap& source) {
    // r.x - x and row - y are the offsets into source once the left or top edge has been clipped
    // away; there is no scaling.
    Rect r = Intersect({x, y, source.Width(), source.Height()}, clip_);
    for (int row = r.y; row < r.y + r.h; ++row)
        std::copy_n(source.ScanLine(row - y) + (r.x - x), r.w, target_.ScanLine(row) + r.x);
}

}  // namespace vcl
