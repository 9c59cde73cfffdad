// Which face draws: the named face when installed under that very name, else the carried one;
// a character the face lacks from the carried faces, or as a visible box; and the carried
// subsets hold what the program draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/FontFixtures.h"
#include "vcl/Fonts.h"
#include "vcl/Resources.h"
#include "vcl/SysUtils.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = AUTORUN_SOURCE_DIR;
const fs::path kSimSun = kSimSunFixture;
const fs::path kCarriedSans = kSource / "resources/fonts/sans.ttf";
constexpr TColor kPaper = clWhite;

TFont Font(const char* name, TFontCharset charset = DEFAULT_CHARSET) {
    TFont font;
    font.Name = name;
    font.Height = -13;
    font.Color = clRed;
    font.Charset = charset;
    return font;
}

class FontsTest : public ::testing::Test {
protected:
    void TearDown() override { UseFontFolders(std::nullopt); }

    // What the text looks like in that font: the ink, one string a row.
    std::vector<std::string> Drawn(const TFont& font, std::string_view text) {
        TBitmap bitmap(120, 30);
        TCanvas canvas(bitmap);
        canvas.FillRect({0, 0, 120, 30}, kPaper);
        canvas.Font = font;
        canvas.TextOut(2, 2, text);
        std::vector<std::string> rows;
        for (int y = 0; y < bitmap.Height(); ++y) {
            std::string row;
            for (int x = 0; x < bitmap.Width(); ++x)
                row += bitmap.Pixel(x, y) == Rgb{255, 255, 255} ? '.' : '#';
            rows.push_back(row);
        }
        return rows;
    }

    static int Ink(const std::vector<std::string>& rows) {
        int ink = 0;
        for (const std::string& row : rows) ink += int(std::count(row.begin(), row.end(), '#'));
        return ink;
    }
};

TEST_F(FontsTest, TheNamedFaceWhenInstalledUnderThatNameElseTheCarriedOne) {
    FontFolder folder({kSimSun, kCarriedSans});
    InstalledFonts installed(folder.List());
    InstalledFonts none(std::vector<std::string>{});
    const FaceSource simsun{(folder.Path() / "simsun.ttf").string(), 0, {}};
    const FaceSource dejavu{(folder.Path() / "sans.ttf").string(), 0, {}};
    const FaceSource song{{}, 0, kSongResource};
    const FaceSource sans{{}, 0, kSansResource};
    struct Case {
        const char* name;
        TFontCharset charset;
        FaceSource withFolder, withNothing;
    } cases[] = {
        {"宋体", GB2312_CHARSET, simsun, song},  // found under its Latin name
        {"SimSun", GB2312_CHARSET, simsun, song},
        {"simsun", ANSI_CHARSET, simsun, song},  // letter case aside, as Windows names faces
        {"新宋体", GB2312_CHARSET, song, song},  // NSimSun is not installed
        {"DejaVu Sans", ANSI_CHARSET, dejavu, sans},
        {"DejaVu", ANSI_CHARSET, sans, sans},  // a family that merely starts the same is not it
        {"MS Sans Serif", DEFAULT_CHARSET, sans, sans},
        {"Arial", GB2312_CHARSET, song, song},  // any font of a Chinese character set: Song
        {"", DEFAULT_CHARSET, sans, sans},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseFace(Font(c.name, c.charset), installed), c.withFolder);
        EXPECT_EQ(ChooseFace(Font(c.name, c.charset), none), c.withNothing);
    }
}

// The installed face draws what it has; what it lacks (here the ideographs) comes from the
// carried face, so the notice is drawn whole whichever face the machine has.
TEST_F(FontsTest, TheInstalledFaceDrawsAndTheCarriedOneFillsIn) {
    const TFont notice = Font("宋体", GB2312_CHARSET);
    UseFontFolders(std::vector<std::string>{});
    auto carriedLatin = Drawn(notice, "Install"), carriedIdeographs = Drawn(notice, "正在");
    FontFolder folder({kSimSun});
    UseFontFolders(folder.List());
    auto installedLatin = Drawn(notice, "Install"), installedIdeographs = Drawn(notice, "正在");
    EXPECT_GT(Ink(installedLatin), 20);
    EXPECT_NE(installedLatin, carriedLatin) << "the installed SimSun did not draw";
    EXPECT_GT(Ink(installedIdeographs), 20);
    EXPECT_EQ(CutToInk(installedIdeographs), CutToInk(carriedIdeographs));
}

// A character no face has shows as a box: the carried face's own, or one drawn for a face whose
// missing-glyph box is empty (the fixture's is).
TEST_F(FontsTest, ACharacterNoFaceHasIsAVisibleBox) {
    FontFolder folder({kSimSun});
    struct Case {
        const char* name;
        TFont font;
        bool installed;
    } cases[] = {
        {"carried Song", Font("宋体", GB2312_CHARSET), false},
        {"carried sans", Font("MS Sans Serif"), false},
        {"installed face with an empty box", Font("SimSun", GB2312_CHARSET), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.installed)
            UseFontFolders(folder.List());
        else
            UseFontFolders(std::vector<std::string>{});
        int box = Ink(Drawn(c.font, "\U000F0000"));
        EXPECT_GT(box, 8);
        EXPECT_GT(Ink(Drawn(c.font, "a\U000F0000b")), Ink(Drawn(c.font, "ab")));
        EXPECT_EQ(Ink(Drawn(c.font, "\U000F0001")), box) << "every such character the same box";
    }
}

// An installed face that cannot be opened fails the text (the painting of the control that
// draws it leaves just that control out); a later good face draws again.
TEST_F(FontsTest, AnInstalledFaceThatCannotBeOpenedFailsTheText) {
    FontFolder folder({kSimSun});
    UseFontFolders(folder.List());
    std::ofstream(folder.Path() / "simsun.ttf", std::ios::trunc) << "not a face any more";
    TBitmap bitmap(50, 20);
    TCanvas canvas(bitmap);
    canvas.Font = Font("宋体", GB2312_CHARSET);
    try {
        canvas.TextOut(0, 0, "正在");
        ADD_FAILURE() << "drew with a face that cannot be opened";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("simsun.ttf"), std::string::npos) << e.Message();
    }
    UseFontFolders(std::vector<std::string>{});
    canvas.TextOut(0, 0, "正在");
}

std::vector<std::uint8_t> Carried(std::string_view resource) {
    std::span<const std::uint8_t> bytes = FindResource(resource);
    return {bytes.begin(), bytes.end()};
}

TEST(CarriedFaces, HoldWhatTheProgramDrawsAndSayWhatTheyLack) {
    std::string ascii;
    for (char c = ' '; c <= '~'; ++c) ascii += c;
    struct Case {
        std::string_view face;
        std::string text;
        std::u32string missing;
    } cases[] = {
        {kSongResource, "正在读取文件请稍候...", U""},
        {kSansResource, ascii, U""},
        {kSansResource, "OK", U""},
        {kSansResource, "Not enough timers available.", U""},
        {kSongResource, "龘正A龘", U"龘A"},  // each once, in order
        {kSansResource, "Exit 退出", U"退出"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + ": " + c.text);
        EXPECT_EQ(MissingCharacters(Carried(c.face), DecodeUtf8(c.text)), c.missing);
    }
    std::vector<std::uint8_t> notAFace{'O', 'T', 'T', 'O', 0, 1};
    EXPECT_THROW(MissingCharacters(notAFace, U"a"), Exception);
}

}  // namespace
}  // namespace vcl
