// Loads FreeType and fontconfig by their stable names (the ones their packages have carried for
// over a decade) and finds each function used; the handles are kept until the process ends.
#include "vcl/TextLibraries.h"

#include <dlfcn.h>

#include <string>

#include "vcl/Graphics.h"
#include "vcl/SysUtils.h"

namespace vcl {
namespace {

void* Open(const char* name) {
    void* library = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        throw Exception(std::string("Cannot load ") + name +
                        ", which draws text: " + (why ? why : "not found"));
    }
    return library;
}

void* Find(void* library, const char* libraryName, const char* name) {
    void* function = dlsym(library, name);
    if (!function)
        throw Exception(std::string("Cannot find ") + name + " in " + libraryName +
                        ", which draws text");
    return function;
}

TextLibraries Load() {
    TextLibraries l{};
    constexpr const char* kFreeType = "libfreetype.so.6";
    constexpr const char* kFontconfig = "libfontconfig.so.1";
    void* ft = Open(kFreeType);
    void* fc = Open(kFontconfig);
#define FROM_FREETYPE(function) \
    l.function = reinterpret_cast<decltype(l.function)>(Find(ft, kFreeType, #function))
#define FROM_FONTCONFIG(function) \
    l.function = reinterpret_cast<decltype(l.function)>(Find(fc, kFontconfig, #function))
    FROM_FREETYPE(FT_Init_FreeType);
    FROM_FREETYPE(FT_Done_FreeType);
    FROM_FREETYPE(FT_New_Face);
    FROM_FREETYPE(FT_New_Memory_Face);
    FROM_FREETYPE(FT_Done_Face);
    FROM_FREETYPE(FT_Select_Size);
    FROM_FREETYPE(FT_Set_Pixel_Sizes);
    FROM_FREETYPE(FT_Get_Char_Index);
    FROM_FREETYPE(FT_Load_Glyph);
    FROM_FREETYPE(FT_Render_Glyph);
    FROM_FREETYPE(FT_Bitmap_Init);
    FROM_FREETYPE(FT_Bitmap_Convert);
    FROM_FREETYPE(FT_Bitmap_Done);
    FROM_FREETYPE(FT_Error_String);
    FROM_FONTCONFIG(FcConfigCreate);
    FROM_FONTCONFIG(FcConfigDestroy);
    FROM_FONTCONFIG(FcConfigParseAndLoadFromMemory);
    FROM_FONTCONFIG(FcConfigSetCurrent);
    FROM_FONTCONFIG(FcConfigBuildFonts);
    FROM_FONTCONFIG(FcConfigAppFontAddDir);
    FROM_FONTCONFIG(FcConfigSubstitute);
    FROM_FONTCONFIG(FcDefaultSubstitute);
    FROM_FONTCONFIG(FcFini);
    FROM_FONTCONFIG(FcFontSort);
    FROM_FONTCONFIG(FcFontList);
    FROM_FONTCONFIG(FcFontSetDestroy);
    FROM_FONTCONFIG(FcObjectSetBuild);
    FROM_FONTCONFIG(FcObjectSetDestroy);
    FROM_FONTCONFIG(FcPatternCreate);
    FROM_FONTCONFIG(FcPatternDestroy);
    FROM_FONTCONFIG(FcPatternAddString);
    FROM_FONTCONFIG(FcPatternAddDouble);
    FROM_FONTCONFIG(FcPatternGetString);
    FROM_FONTCONFIG(FcPatternGetInteger);
    FROM_FONTCONFIG(FcPatternGetCharSet);
    FROM_FONTCONFIG(FcCharSetHasChar);
#undef FROM_FREETYPE
#undef FROM_FONTCONFIG
    return l;
}

}  // namespace

const TextLibraries& Libraries() {
    static const TextLibraries libraries = Load();
    return libraries;
}

void PrepareTextDrawing() {
    try {
        Libraries();
    } catch (const Exception&) {
        // Said when text is drawn, where the failure report belongs.
    }
}

}  // namespace vcl
