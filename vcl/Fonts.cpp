// The face rule: an installed face only under the very name the font asks for, found through
// fontconfig's list of the font folders; otherwise the face the program carries.
#include "vcl/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "vcl/SysUtils.h"
#include "vcl/TextLibraries.h"

namespace vcl {
namespace {

// The system's font folders, read through their caches.
constexpr char kFontFolders[] = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
</fontconfig>
)";

// Windows faces by both of their names: the one a definition written in Chinese uses, and the
// Latin one the same face is installed under elsewhere.
constexpr std::pair<std::string_view, std::string_view> kOtherNames[] = {
    {"宋体", "SimSun"},
    {"新宋体", "NSimSun"},
};

constexpr std::string_view kSongNames[] = {"宋体", "SimSun", "新宋体", "NSimSun"};

// Face names are told apart without regard to the case of Latin letters, as Windows does.
bool SameName(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsCjkCharset(TFontCharset charset) {
    constexpr TFontCharset kShiftJis = 128, kHangeul = 129, kChineseBig5 = 136;
    return charset == kShiftJis || charset == kHangeul || charset == GB2312_CHARSET ||
           charset == kChineseBig5;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { Libraries().FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { Libraries().FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { Libraries().FcFontSetDestroy(s); }
};

}  // namespace

struct InstalledFonts::Config {
    explicit Config(FcConfig* c) : config(c) {
        if (!config) throw Exception("fontconfig could not start");
    }
    ~Config() { Libraries().FcConfigDestroy(config); }
    FcConfig* config;
};

InstalledFonts::InstalledFonts() : config_(std::make_unique<Config>(Libraries().FcConfigCreate())) {
    FcConfig* config = config_->config;
    if (!Libraries().FcConfigParseAndLoadFromMemory(
            config, reinterpret_cast<const FcChar8*>(kFontFolders), FcTrue) ||
        !Libraries().FcConfigBuildFonts(config))
        throw Exception("fontconfig could not read the font folders");
}

InstalledFonts::InstalledFonts(const std::vector<std::string>& folders)
    : config_(std::make_unique<Config>(Libraries().FcConfigCreate())) {
    // Their caches go beside the first of them, never among the system's.
    if (!folders.empty()) {
        std::string cache =
            "<fontconfig><cachedir>" + folders.front() + "/.fontconfig</cachedir></fontconfig>";
        Libraries().FcConfigParseAndLoadFromMemory(
            config_->config, reinterpret_cast<const FcChar8*>(cache.c_str()), FcTrue);
    }
    for (const std::string& folder : folders)
        if (!Libraries().FcConfigAppFontAddDir(config_->config,
                                               reinterpret_cast<const FcChar8*>(folder.c_str())))
            throw Exception("fontconfig could not read the font folder " + folder);
}

InstalledFonts::~InstalledFonts() = default;

std::optional<FaceSource> InstalledFonts::Find(std::string_view family) const {
    std::string name(family);
    if (name.empty()) return {};
    std::unique_ptr<FcPattern, PatternDeleter> pattern(Libraries().FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        Libraries().FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr));
    if (!pattern || !objects) throw Exception("Out of memory looking up the font \"" + name + "\"");
    Libraries().FcPatternAddString(pattern.get(), FC_FAMILY,
                                   reinterpret_cast<const FcChar8*>(name.c_str()));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
        Libraries().FcFontList(config_->config, pattern.get(), objects.get()));
    std::optional<FaceSource> best;
    std::tuple<int, int, std::string, int> bestRank;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (Libraries().FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        Libraries().FcPatternGetInteger(font, FC_INDEX, 0, &index);
        Libraries().FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        Libraries().FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        // Upright before slanted, then the weight nearest regular; the file name settles ties
        // so that the same folders always give the same face.
        std::tuple rank{slant != FC_SLANT_ROMAN, std::abs(weight - FC_WEIGHT_REGULAR),
                        std::string(reinterpret_cast<char*>(file)), index};
        if (best && rank >= bestRank) continue;
        bestRank = rank;
        best = FaceSource{std::get<2>(rank), index, {}};
    }
    return best;
}

std::string_view CarriedFaceFor(const TFont& font) {
    for (std::string_view song : kSongNames)
        if (SameName(font.Name, song)) return kSongResource;
    return IsCjkCharset(font.Charset) ? kSongResource : kSansResource;
}

FaceSource ChooseFace(const TFont& font, const InstalledFonts& installed) {
    if (auto face = installed.Find(font.Name)) return *face;
    for (auto [name, other] : kOtherNames) {
        std::string_view also = SameName(font.Name, name)    ? other
                                : SameName(font.Name, other) ? name
                                                             : "";
        if (also.empty()) continue;
        if (auto face = installed.Find(also)) return *face;
    }
    return FaceSource{{}, 0, CarriedFaceFor(font)};
}

}  // namespace vcl
