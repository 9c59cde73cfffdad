// Which face draws a font's text: the face the font names, when it is installed under that very
// name, or else one of the two faces the program carries. Never a stand-in the system picks, so
// the packager sees on their own machine what the user will see.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Graphics.h"

namespace vcl {

// The carried faces, built in from resources/fonts/ (subsets made by resources/fonts/subset.py).
// FONT_SONG: family "Noto Serif CJK SC", style Regular (OpenType CFF), SIL Open Font License 1.1;
//            the Song (Ming) face of the notice and of every font with a CJK character set.
// FONT_SANS: family "DejaVu Sans", style Book (TrueType), Bitstream Vera licence; the face of
//            the failure box and of every other font.
inline constexpr std::string_view kSongResource = "FONT_SONG";
inline constexpr std::string_view kSansResource = "FONT_SANS";

// Where the face for a font comes from: an installed file, or a carried resource.
struct FaceSource {
    std::string file;  // installed: its file and its index in the file
    int index = 0;
    std::string_view resource;  // carried: its resource name

    friend bool operator==(const FaceSource&, const FaceSource&) = default;
};

// The installed faces, as fontconfig lists them from the font folders and their caches; the
// system's rule files are not read (parsing them would cost milliseconds on the click that
// shows the notice, and they only add substitutes, which are not wanted here).
class InstalledFonts {
public:
    // The system's font folders.
    InstalledFonts();
    // Only the faces in these folders, read afresh.
    explicit InstalledFonts(const std::vector<std::string>& folders);
    ~InstalledFonts();
    InstalledFonts(const InstalledFonts&) = delete;
    InstalledFonts& operator=(const InstalledFonts&) = delete;

    // The installed face whose family is exactly this one (letter case and spaces aside), the
    // regular upright style first; none when no such family is installed.
    std::optional<FaceSource> Find(std::string_view family) const;

private:
    struct Config;
    std::unique_ptr<Config> config_;
};

// The carried face for a font: the Song face for Song names and CJK character sets, else sans.
std::string_view CarriedFaceFor(const TFont& font);

// The rule: the font's face, or its usual other name ("宋体" and "SimSun"), when installed;
// otherwise the carried face.
FaceSource ChooseFace(const TFont& font, const InstalledFonts& installed);

// The text's characters; each ill-formed UTF-8 sequence becomes one U+FFFD.
std::u32string DecodeUtf8(std::string_view s);

// The characters of text (each once, in order) that the face in fontData has no glyph for.
// Throws Exception when the data is not a face.
std::u32string MissingCharacters(std::span<const std::uint8_t> fontData, std::u32string_view text);

// Text is drawn with the faces installed in these folders (and the carried ones) from now on,
// or in the system's font folders when none are given, as before any call; the faces opened so
// far are closed.
void UseFontFolders(std::optional<std::vector<std::string>> folders);

}  // namespace vcl
