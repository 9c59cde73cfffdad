// The layer's Windows parts that need no window: the resources windres built in, the title from
// a Windows file name, and notice text drawn by GDI.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Resources.h"
#include "vcl/win32/Win32.h"

namespace vcl {
namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Win32Resources, HoldTheResourceFilesAsTheyAre) {
    const std::string dir = AUTORUN_SOURCE_DIR "/resources/";
    struct Entry {
        const char* name;
        const char* file;
    };
    const Entry entries[] = {{"TFORM1", "Unit1.dfm"},
                             {"background.jpg", "background.jpg"},
                             {"install-pressed.jpg", "install-pressed.jpg"},
                             {"FONT_SONG", "fonts/song.otf"}};
    for (const Entry& e : entries) {
        std::span<const std::uint8_t> data = FindResource(e.name);
        EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.end()), FileBytes(dir + e.file))
            << e.name;
    }
    std::vector<std::string> names;
    for (const ResourceEntry& entry : ProgramResources()) names.emplace_back(entry.name);
    for (const char* name : {"TFORM1", "BACKGROUND.JPG", "INSTALL-PRESSED.JPG", "FONT_SONG"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // The icon is the system's icon group only; the sans face is not carried here.
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"), nullptr);
    EXPECT_TRUE(FindResource("MAINICON").empty());
    EXPECT_TRUE(FindResource("FONT_SANS").empty());
    EXPECT_TRUE(FindResource("Unit1.dfm").empty());
}

TEST(Title, ComesFromAWindowsFileName) {
    struct Case {
        const char* path;
        const char* title;
    };
    const Case cases[] = {
        {"D:\\AUTORUN.EXE", "Autorun"},
        {"C:\\Medium\\Setup.Helper\\Start.exe", "Start"},
        {"E:/mixed\\dirs/Launch.exe", "Launch"},
        {"\\\\server\\share\\安装程序.exe", "安装程序"},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleFromFileName(c.path), c.title) << c.path;
}

TEST(GdiText, InksOnlyInsideTheMeasuredCellAndTheClip) {
    constexpr TColor kPaper = 0x1EC80A;
    const Rgb paper = ColorToRgb(kPaper);
    TBitmap bitmap(200, 40);
    TCanvas canvas(bitmap);
    canvas.Font.Name = "宋体";
    canvas.Font.Height = -13;
    canvas.Font.Charset = GB2312_CHARSET;
    canvas.Font.Color = clRed;
    const char* notice = "正在读取文件请稍候...";
    Point extent = canvas.TextExtent(notice);
    EXPECT_GT(extent.x, 100);
    EXPECT_GE(extent.y, 13);
    struct Case {
        const char* name;
        Rect clip;
    };
    const Case cases[] = {{"whole bitmap", {0, 0, 200, 40}}, {"left half", {0, 0, 70, 40}}};
    for (const Case& c : cases) {
        canvas.SetClipRect({0, 0, 200, 40});
        canvas.FillRect({0, 0, 200, 40}, kPaper);
        canvas.SetClipRect(c.clip);
        canvas.TextOut(10, 5, notice);
        Rect allowed = Intersect({10, 5, extent.x, extent.y}, c.clip);
        int reddish = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x) {
                Rgb p = bitmap.Pixel(x, y);
                if (p == paper) continue;
                EXPECT_TRUE(allowed.Contains({x, y})) << c.name << ": ink at " << x << "," << y;
                if (p.r > 200 && p.g < 150) ++reddish;
            }
        EXPECT_GT(reddish, 40) << c.name;
    }
}

}  // namespace
}  // namespace vcl
