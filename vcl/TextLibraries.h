// FreeType and fontconfig, loaded when text is first measured or drawn, or once the pointer is on
// something that takes clicks (PrepareTextDrawing). The first look has no text, so the window
// does not wait while they and the libraries they bring (several shared objects) are mapped and
// relocated, and a start that shows no text never loads them. Calls go through the functions
// found here.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <fontconfig/fontconfig.h>

namespace vcl {

struct TextLibraries {
    decltype(&::FT_Init_FreeType) FT_Init_FreeType;
    decltype(&::FT_Done_FreeType) FT_Done_FreeType;
    decltype(&::FT_New_Face) FT_New_Face;
    decltype(&::FT_New_Memory_Face) FT_New_Memory_Face;
    decltype(&::FT_Done_Face) FT_Done_Face;
    decltype(&::FT_Select_Size) FT_Select_Size;
    decltype(&::FT_Set_Pixel_Sizes) FT_Set_Pixel_Sizes;
    decltype(&::FT_Get_Char_Index) FT_Get_Char_Index;
    decltype(&::FT_Load_Glyph) FT_Load_Glyph;
    decltype(&::FT_Render_Glyph) FT_Render_Glyph;
    decltype(&::FT_Bitmap_Init) FT_Bitmap_Init;
    decltype(&::FT_Bitmap_Convert) FT_Bitmap_Convert;
    decltype(&::FT_Bitmap_Done) FT_Bitmap_Done;
    decltype(&::FT_Error_String) FT_Error_String;

    decltype(&::FcConfigCreate) FcConfigCreate;
    decltype(&::FcConfigDestroy) FcConfigDestroy;
    decltype(&::FcConfigParseAndLoadFromMemory) FcConfigParseAndLoadFromMemory;
    decltype(&::FcConfigSetCurrent) FcConfigSetCurrent;
    decltype(&::FcConfigBuildFonts) FcConfigBuildFonts;
    decltype(&::FcConfigAppFontAddDir) FcConfigAppFontAddDir;
    decltype(&::FcConfigSubstitute) FcConfigSubstitute;
    decltype(&::FcDefaultSubstitute) FcDefaultSubstitute;
    decltype(&::FcFini) FcFini;
    decltype(&::FcFontSort) FcFontSort;
    decltype(&::FcFontList) FcFontList;
    decltype(&::FcFontSetDestroy) FcFontSetDestroy;
    decltype(&::FcObjectSetBuild) FcObjectSetBuild;
    decltype(&::FcObjectSetDestroy) FcObjectSetDestroy;
    decltype(&::FcPatternCreate) FcPatternCreate;
    decltype(&::FcPatternDestroy) FcPatternDestroy;
    decltype(&::FcPatternAddString) FcPatternAddString;
    decltype(&::FcPatternAddDouble) FcPatternAddDouble;
    decltype(&::FcPatternGetString) FcPatternGetString;
    decltype(&::FcPatternGetInteger) FcPatternGetInteger;
    decltype(&::FcPatternGetCharSet) FcPatternGetCharSet;
    decltype(&::FcCharSetHasChar) FcCharSetHasChar;
};

// The two libraries, loaded on the first call and kept for the life of the process; throws
// Exception naming what could not be loaded.
const TextLibraries& Libraries();

}  // namespace vcl
