// Text on the canvas: each font's face is chosen by the rule of Fonts.h when text is first
// measured or drawn, and its glyphs are rendered sharp (ink or nothing) by FreeType in the font
// colour. A character the face lacks comes from the other carried face, or shows as a box.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "vcl/Fonts.h"
#include "vcl/Graphics.h"
#include "vcl/Resources.h"
#include "vcl/SysUtils.h"
#include "vcl/TextLibraries.h"

namespace vcl {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
// Height 0 asks for the default size: 9 points at 96 dots per inch.
constexpr int kDefaultEmPixels = 12;

// ---- UTF-8 ----

// Each ill-formed sequence (its longest well-formed start) becomes one U+FFFD, so a broken caption
// still shows where it broke and nothing past the end is read.
}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string text;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char lead = static_cast<unsigned char>(s[i++]);
        if (lead < 0x80) {
            text += char32_t(lead);
            continue;
        }
        int more = 0;
        char32_t c = 0;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the next byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            c = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            c = lead & 0x07;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
        } else {
            text += kReplacementCharacter;
            continue;
        }
        for (; more > 0 && i < s.size(); --more, ++i) {
            unsigned char next = static_cast<unsigned char>(s[i]);
            if (next < low || next > high) break;
            c = (c << 6) | (next & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        text += more == 0 ? c : kReplacementCharacter;
    }
    return text;
}

namespace {

// ---- Library handles ----

std::string FreeTypeMessage(FT_Error error) {
    const char* message = Libraries().FT_Error_String(error);
    return message ? message : "FreeType error " + std::to_string(error);
}

struct LibraryDeleter {
    void operator()(FT_Library library) const { Libraries().FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { Libraries().FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

LibraryPtr StartFreeType() {
    FT_Library library = nullptr;
    if (FT_Error error = Libraries().FT_Init_FreeType(&library))
        throw Exception("FreeType could not start: " + FreeTypeMessage(error));
    return LibraryPtr(library);
}

// A carried face is read straight from the program's own bytes, which live as long as it.
FacePtr OpenMemoryFace(FT_Library library, std::span<const std::uint8_t> data,
                       std::string_view what) {
    FT_Face face = nullptr;
    if (data.empty()) throw Exception("There is no " + std::string(what));
    if (FT_Error error =
            Libraries().FT_New_Memory_Face(library, data.data(), FT_Long(data.size()), 0, &face))
        throw Exception("Cannot open " + std::string(what) + ": " + FreeTypeMessage(error));
    return FacePtr(face);
}

FacePtr OpenFace(FT_Library library, const FaceSource& source) {
    if (!source.resource.empty())
        return OpenMemoryFace(library, FindResource(source.resource),
                              "the carried face " + std::string(source.resource));
    FT_Face face = nullptr;
    if (FT_Error error = Libraries().FT_New_Face(library, source.file.c_str(), source.index, &face))
        throw Exception("Cannot open the font file " + source.file + ": " + FreeTypeMessage(error));
    return FacePtr(face);
}

// A glyph bitmap converted to eight bits a pixel.
struct GrayBitmap {
    explicit GrayBitmap(FT_Library owner) : library(owner) { Libraries().FT_Bitmap_Init(&bitmap); }
    ~GrayBitmap() { Libraries().FT_Bitmap_Done(library, &bitmap); }
    GrayBitmap(const GrayBitmap&) = delete;
    GrayBitmap& operator=(const GrayBitmap&) = delete;

    FT_Library library;
    FT_Bitmap bitmap;
};

// ---- Glyphs and faces ----

// A rendered glyph: one byte a pixel, non-zero where it is inked.
struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<std::uint8_t> ink;

    bool Inked() const { return std::find(ink.begin(), ink.end(), 1) != ink.end(); }
};

int RoundPixels(FT_Pos value) {
    return int((value + 32) >> 6);
}

// Whatever the face stores (one bit, gray levels, colour), a pixel is inked when at least half
// covered: the text stays in one colour, as the classic screen fonts draw it.
FT_Error CopyInk(FT_GlyphSlot slot, Glyph& glyph) {
    GrayBitmap gray(slot->library);
    if (FT_Error error =
            Libraries().FT_Bitmap_Convert(slot->library, &slot->bitmap, &gray.bitmap, 1))
        return error;
    const FT_Bitmap& b = gray.bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(b.width);
    glyph.rows = int(b.rows);
    glyph.ink.resize(std::size_t(b.width) * b.rows);
    for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < b.width; ++x)
            glyph.ink[std::size_t(y) * b.width + x] = b.buffer[y * b.pitch + x] * 2 >= b.num_grays;
    return 0;
}

// A glyph the face cannot render fails the whole text: the report names it, and the text is
// left out rather than shown with holes.
Glyph RenderGlyph(FT_Face face, FT_UInt index, char32_t c) {
    Glyph glyph;
    FT_Error error = Libraries().FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO);
    FT_GlyphSlot slot = face->glyph;
    if (!error && slot->format != FT_GLYPH_FORMAT_BITMAP)
        error = Libraries().FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
    if (!error) error = CopyInk(slot, glyph);
    if (error) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
        throw Exception("Cannot render " + std::string(code) + " in the font \"" +
                        face->family_name + "\": " + FreeTypeMessage(error));
    }
    glyph.advance = RoundPixels(slot->advance.x);
    return glyph;
}

// A hollow box a little narrower than the em, standing on the baseline: what a character looks
// like that no face can draw and whose face draws nothing for it either.
Glyph HollowBox(int em) {
    Glyph box;
    box.width = std::max(3, em / 2);
    box.rows = std::max(3, em * 3 / 4);
    box.left = 1;
    box.top = box.rows;
    box.advance = box.width + 2;
    box.ink.assign(std::size_t(box.width) * box.rows, 0);
    for (int y = 0; y < box.rows; ++y)
        for (int x = 0; x < box.width; ++x)
            if (y == 0 || y == box.rows - 1 || x == 0 || x == box.width - 1)
                box.ink[std::size_t(y) * box.width + x] = 1;
    return box;
}

// Negative heights ask for the em size, positive ones for the whole cell (ascent + descent).
int EmPixels(FT_Face face, int height) {
    if (height < 0) return -height;
    if (height == 0) return kDefaultEmPixels;
    FT_Long cell = face->ascender - face->descender;
    if (!FT_IS_SCALABLE(face) || cell <= 0) return height;
    // Rounded half up in whole numbers: the one rounding here is not worth loading libm for.
    std::int64_t units = std::int64_t(height) * face->units_per_EM;
    return std::max(1, int((2 * units + cell) / (2 * std::int64_t(cell))));
}

// A strike drawn for exactly this size beats any rendering of the outlines; a face that has
// only strikes gets its nearest one rather than nothing.
void SetSize(FT_Face face, int em) {
    int nearest = -1, nearestPpem = 0;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& strike = face->available_sizes[i];
        int ppem = strike.y_ppem ? RoundPixels(strike.y_ppem) : strike.height;
        if (nearest < 0 || std::abs(ppem - em) < std::abs(nearestPpem - em)) {
            nearest = i;
            nearestPpem = ppem;
        }
    }
    FT_Error error = FT_Err_Invalid_Pixel_Size;
    if (nearest >= 0 && (nearestPpem == em || !FT_IS_SCALABLE(face)))
        error = Libraries().FT_Select_Size(face, nearest);
    else if (FT_IS_SCALABLE(face))
        error = Libraries().FT_Set_Pixel_Sizes(face, 0, FT_UInt(em));
    if (error)
        throw Exception("Cannot size the font \"" + std::string(face->family_name) + "\" to " +
                        std::to_string(em) + " pixels: " + FreeTypeMessage(error));
}

// One face opened at one size, with the glyphs drawn so far.
class SizedFace {
public:
    SizedFace(FacePtr face, int height) : face_(std::move(face)) {
        em_ = EmPixels(face_.get(), height);
        SetSize(face_.get(), em_);
        ascent_ = RoundPixels(face_->size->metrics.ascender);
        descent_ = RoundPixels(-face_->size->metrics.descender);
    }

    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    bool Has(char32_t c) const { return Libraries().FT_Get_Char_Index(face_.get(), c) != 0; }

    // The character's glyph; for one the face lacks, its own missing-glyph box when it draws
    // one, else a hollow box of ours: never nothing.
    const Glyph& GlyphFor(char32_t c) {
        auto found = glyphs_.find(c);
        if (found != glyphs_.end()) return found->second;
        FT_UInt index = Libraries().FT_Get_Char_Index(face_.get(), c);
        Glyph glyph = RenderGlyph(face_.get(), index, c);
        if (index == 0 && !glyph.Inked()) glyph = HollowBox(em_);
        return glyphs_.emplace(c, std::move(glyph)).first->second;
    }

private:
    FacePtr face_;
    int em_ = 0, ascent_ = 0, descent_ = 0;
    std::map<char32_t, Glyph> glyphs_;
};

// Every face used in the process, kept until exit. Created on first use so that a window
// without text never starts fontconfig or FreeType. Painting happens on one thread only.
class FontCache {
public:
    static FontCache& Instance() {
        static FontCache cache;
        return cache;
    }

    // The faces that draw a font, best first: its own face, then the carried ones it lacks,
    // each opened only when a character needs it.
    struct Faces {
        std::vector<FaceSource> sources;
        int height;
    };

    const Faces& FacesFor(const TFont& font) {
        auto key = std::tuple(font.Name, font.Height, font.Charset);
        auto found = fonts_.find(key);
        if (found != fonts_.end()) return found->second;
        Faces faces{{ChooseFace(font, Installed())}, font.Height};
        for (std::string_view carried : {CarriedFaceFor(font), kSongResource, kSansResource}) {
            FaceSource source{{}, 0, carried};
            if (std::find(faces.sources.begin(), faces.sources.end(), source) ==
                faces.sources.end())
                faces.sources.push_back(source);
        }
        return fonts_.emplace(key, std::move(faces)).first->second;
    }

    SizedFace& Open(const FaceSource& source, int height) {
        std::unique_ptr<SizedFace>& face =
            faces_[{source.file, source.index, source.resource, height}];
        if (!face) face = std::make_unique<SizedFace>(OpenFace(library_.get(), source), height);
        return *face;
    }

    void UseFolders(std::optional<std::vector<std::string>> folders) {
        fonts_.clear();
        faces_.clear();
        installed_.reset();
        if (folders) installed_ = std::make_unique<InstalledFonts>(*folders);
    }

private:
    FontCache() : library_(StartFreeType()) {}
    ~FontCache() {
        fonts_.clear();
        faces_.clear();
        installed_.reset();
        // fontconfig otherwise leaves a few blocks of its caches unreachable at exit, which
        // the leak check reports.
        Libraries().FcFini();
    }

    // Without the installed faces' list the carried faces still draw everything.
    const InstalledFonts& Installed() {
        if (!installed_) {
            try {
                installed_ = std::make_unique<InstalledFonts>();
            } catch (const Exception& e) {
                ReportOnce(e.Message() + "; text is drawn with the carried faces");
                installed_ = std::make_unique<InstalledFonts>(std::vector<std::string>{});
            }
        }
        return *installed_;
    }

    LibraryPtr library_;
    std::unique_ptr<InstalledFonts> installed_;
    std::map<std::tuple<std::string, int, std::string_view, int>, std::unique_ptr<SizedFace>>
        faces_;
    std::map<std::tuple<std::string, int, TFontCharset>, Faces> fonts_;
};

// One text laid out: the face that gives the line its ascent and descent, and each
// character's glyph from the first face that has it.
struct Line {
    SizedFace* face = nullptr;
    std::vector<const Glyph*> glyphs;
};

Line LayOut(const TFont& font, const std::u32string& text) {
    FontCache& cache = FontCache::Instance();
    const FontCache::Faces& faces = cache.FacesFor(font);
    Line line;
    line.face = &cache.Open(faces.sources.front(), faces.height);
    for (char32_t c : text) {
        SizedFace* drawer = line.face;
        for (std::size_t i = 1; !drawer->Has(c) && i < faces.sources.size(); ++i) {
            SizedFace& next = cache.Open(faces.sources[i], faces.height);
            if (next.Has(c)) drawer = &next;
        }
        line.glyphs.push_back(&(drawer->Has(c) ? drawer : line.face)->GlyphFor(c));
    }
    return line;
}

void PaintGlyph(TBitmap& target, const Rect& clip, int left, int top, const Glyph& glyph,
                Rgb colour) {
    Rect area = Intersect({left, top, glyph.width, glyph.rows}, clip);
    for (int y = area.y; y < area.y + area.h; ++y) {
        const std::uint8_t* ink = glyph.ink.data() + std::size_t(y - top) * glyph.width;
        TPixel* row = target.ScanLine(y);
        const TPixel pixel = PackPixel(colour);
        for (int x = area.x; x < area.x + area.w; ++x)
            if (ink[x - left]) row[x] = pixel;
    }
}

}  // namespace

void TCanvas::TextOut(int x, int y, std::string_view utf8) {
    std::u32string text = DecodeUtf8(utf8);
    if (text.empty()) return;
    Line line = LayOut(Font, text);
    Rect clip = Intersect(clip_, {0, 0, target_.Width(), target_.Height()});
    Rgb colour = ColorToRgb(Font.Color);
    int baseline = y + line.face->Ascent();
    for (const Glyph* glyph : line.glyphs) {
        PaintGlyph(target_, clip, x + glyph->left, baseline - glyph->top, *glyph, colour);
        x += glyph->advance;
    }
}

Point TCanvas::TextExtent(std::string_view utf8) {
    Line line = LayOut(Font, DecodeUtf8(utf8));
    int width = 0;
    for (const Glyph* glyph : line.glyphs) width += glyph->advance;
    return {width, line.face->Ascent() + line.face->Descent()};
}

void UseFontFolders(std::optional<std::vector<std::string>> folders) {
    FontCache::Instance().UseFolders(std::move(folders));
}

std::u32string MissingCharacters(std::span<const std::uint8_t> fontData, std::u32string_view text) {
    LibraryPtr library = StartFreeType();
    FacePtr face = OpenMemoryFace(library.get(), fontData, "the face");
    std::u32string missing;
    for (char32_t c : text)
        if (Libraries().FT_Get_Char_Index(face.get(), c) == 0 &&
            missing.find(c) == std::u32string::npos)
            missing += c;
    return missing;
}

}  // namespace vcl
