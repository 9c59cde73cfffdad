// What the window shows, checked pixel by pixel against what the pictures and the layout say
// it must show, computed here from the decoded pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tests/LauncherFixture.h"
#include "vcl/Jpeg.h"
#include "vcl/Resources.h"

namespace {

// The background as a nearest-neighbour stretch onto the client rectangle would show it.
Rgb Stretched(const TBitmap& picture, int x, int y, int width, int height) {
    return picture.Pixel(int(std::int64_t(x) * picture.Width() / width),
                         int(std::int64_t(y) * picture.Height() / height));
}

// Counts the pixels that differ from the stretched background, outside the given rectangles.
int BackgroundMismatches(const TBitmap& screen, TBitmap const& background,
                         std::initializer_list<Rect> except = {}) {
    int mismatches = 0;
    for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < screen.Width(); ++x) {
            bool skipped = false;
            for (const Rect& r : except) skipped |= r.Contains({x, y});
            if (!skipped && !(screen.Pixel(x, y) ==
                              Stretched(background, x, y, screen.Width(), screen.Height())))
                ++mismatches;
        }
    return mismatches;
}

using PaintTest = Launcher;

TEST_F(PaintTest, ReadyLookIsTheStretchedBackgroundEverywhere) {
    const TBitmap& screen = ws->Screen();
    ASSERT_EQ(screen.Width(), 639);
    ASSERT_EQ(screen.Height(), 481);
    const TBitmap& background = Form1->Image1->Picture()->Graphic()->Bitmap();
    ASSERT_EQ(background.Width(), 640);
    ASSERT_EQ(background.Height(), 480);
    EXPECT_EQ(BackgroundMismatches(screen, background), 0);

    // Corners and the seams where the stretch drops a column and doubles a row.
    struct Case {
        Point at;
        Point source;
    } cases[] = {
        {{0, 0}, {0, 0}},         {{638, 0}, {638, 0}},     {{0, 480}, {0, 479}},
        {{638, 480}, {638, 479}}, {{319, 240}, {319, 239}}, {{320, 241}, {320, 240}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen.Pixel(c.at.x, c.at.y), background.Pixel(c.source.x, c.source.y))
            << "at " << c.at.x << "," << c.at.y;
}

TEST_F(PaintTest, PendingLookAddsThePressedButtonAndARedNoticeOnly) {
    ClickAt(kInstall);
    const TBitmap& screen = ws->Screen();
    const TBitmap& background = Form1->Image1->Picture()->Graphic()->Bitmap();
    const TBitmap& pressed = Form1->Image4->Picture()->Graphic()->Bitmap();
    const Rect button{122, 345, 135, 57};
    ASSERT_EQ(Form1->Image4->BoundsRect(), button);

    for (int y = 0; y < button.h; ++y)
        for (int x = 0; x < button.w; ++x)
            ASSERT_EQ(screen.Pixel(button.x + x, button.y + y), pressed.Pixel(x, y))
                << "button pixel " << x << "," << y;

    // The notice draws only red glyph pixels, all inside the label, on the background.
    const Rect label = Form1->Label1->BoundsRect();
    int red = 0;
    for (int y = label.y; y < label.y + label.h; ++y)
        for (int x = label.x; x < label.x + label.w; ++x) {
            Rgb p = screen.Pixel(x, y);
            if (p == Rgb{255, 0, 0})
                ++red;
            else
                ASSERT_EQ(p, Stretched(background, x, y, 639, 481))
                    << "notice pixel " << x << "," << y;
        }
    EXPECT_GT(red, 150) << "the notice should be legible";
    EXPECT_EQ(BackgroundMismatches(screen, background, {button, label}), 0);
}

TEST_F(PaintTest, NoticeIsSizedToItsTextOnItsFirstPaint) {
    EXPECT_EQ(Form1->Label1->BoundsRect(), (Rect{248, 440, 138, 13})) << "as defined, before";
    ClickAt(kInstall);
    const Rect label = Form1->Label1->BoundsRect();
    EXPECT_EQ(label.x, 248);
    EXPECT_EQ(label.y, 440);
    EXPECT_GT(label.w, 100);
    EXPECT_LT(label.w, 180);
    // The em of 13 pixels and the face's ascent and descent above and below it: 19 with the
    // carried face, as the Windows metrics of the same face make it there.
    EXPECT_GE(label.h, 13);
    EXPECT_LE(label.h, 20);
}

TEST_F(PaintTest, MaximisedOnlyTheBackgroundGrows) {
    Start({0, 0, 1280, 1024}, ShowCommand::Maximized);
    EXPECT_EQ(ws->ShownBounds(), (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(Form1->Image1->BoundsRect(), (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(Form1->Image2->BoundsRect(), (Rect{128, 344, 129, 57}));
    EXPECT_EQ(Form1->Image3->BoundsRect(), (Rect{384, 344, 121, 57}));
    EXPECT_EQ(Form1->Image4->BoundsRect(), (Rect{122, 345, 135, 57}));
    const TBitmap& background = Form1->Image1->Picture()->Graphic()->Bitmap();
    EXPECT_EQ(BackgroundMismatches(ws->Screen(), background), 0);
}

TEST_F(PaintTest, UncoveredAreasArePaintedAgainFromTheKeptPictures) {
    struct Case {
        const char* name;
        bool pending;
        Rect area;
    } cases[] = {
        {"inside the background", false, {100, 100, 50, 50}},
        {"one pixel at the far corner", false, {638, 480, 1, 1}},
        {"a band across Install and Exit", false, {0, 340, 639, 70}},
        {"half the pressed button and notice", true, {190, 330, 120, 130}},
        {"the whole window, pending", true, {0, 0, 639, 481}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        if (c.pending) ClickAt(kInstall);
        const TBitmap before = ws->Screen();
        ws->Uncover(c.area);
        app->ProcessMessages();
        int differing = 0;
        for (int y = 0; y < 481; ++y)
            for (int x = 0; x < 639; ++x)
                differing += !(ws->Screen().Pixel(x, y) == before.Pixel(x, y));
        EXPECT_EQ(differing, 0);
    }
}

// The background picture covers the window, so nothing is painted beneath it; when it cannot be
// decoded, the form's colour takes its place as if the picture were not there.
TEST_F(PaintTest, ABackgroundThatCannotBeDecodedLeavesTheFormsColour) {
    auto repaintAll = [&] {
        ws->Uncover({0, 0, 639, 481});
        ::testing::internal::CaptureStderr();
        app->ProcessMessages();
        return ::testing::internal::GetCapturedStderr();
    };
    Start();
    Form1->Image1->SetVisible(false);
    repaintAll();
    const TBitmap without = ws->Screen();

    Start();
    std::span<const std::uint8_t> jpeg = FindResource("background.jpg");
    auto cut = std::make_unique<TJPEGImage>();
    cut->LoadFromBytes(jpeg.first(jpeg.size() / 2));
    Form1->Image1->Picture()->SetGraphic(std::move(cut));
    EXPECT_NE(repaintAll().find("Image1 is not shown: "), std::string::npos);
    int differing = 0;
    for (int y = 0; y < 481; ++y)
        for (int x = 0; x < 639; ++x)
            differing += !(ws->Screen().Pixel(x, y) == without.Pixel(x, y));
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(ws->Screen().Pixel(320, 100), ColorToRgb(clBtnFace));
}

// A picture whose every pixel names its own place: R = x & 0xFF, G = x >> 8 | (y >> 8) << 4,
// B = y & 0xFF.
class CoordinatePicture : public TGraphic {
public:
    CoordinatePicture(int width, int height) : bitmap_(width, height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap_.ScanLine(y)[x] =
                    PackPixel({std::uint8_t(x & 0xFF), std::uint8_t(x >> 8 | (y >> 8) << 4),
                               std::uint8_t(y & 0xFF)});
    }
    void LoadFromBytes(std::span<const std::uint8_t>) override {}
    int Width() const override { return bitmap_.Width(); }
    int Height() const override { return bitmap_.Height(); }
    const TBitmap& Bitmap() override { return bitmap_; }

private:
    TBitmap bitmap_;
};

Point SourceOf(Rgb p) {
    return {p.r | (p.g & 0x0F) << 8, p.b | (p.g >> 4) << 8};
}

// The source row each screen row shows and the source column each screen column shows; a row
// or column that mixes source lines counts as -1.
struct SourceLines {
    std::vector<int> rows, columns;
};

SourceLines SourceLinesOf(const TBitmap& screen) {
    SourceLines lines{std::vector<int>(std::size_t(screen.Height())),
                      std::vector<int>(std::size_t(screen.Width()))};
    for (int y = 0; y < screen.Height(); ++y)
        lines.rows[std::size_t(y)] = SourceOf(screen.Pixel(0, y)).y;
    for (int x = 0; x < screen.Width(); ++x)
        lines.columns[std::size_t(x)] = SourceOf(screen.Pixel(x, 0)).x;
    for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < screen.Width(); ++x) {
            Point source = SourceOf(screen.Pixel(x, y));
            if (source.y != lines.rows[std::size_t(y)]) lines.rows[std::size_t(y)] = -1;
            if (source.x != lines.columns[std::size_t(x)]) lines.columns[std::size_t(x)] = -1;
        }
    return lines;
}

TEST_F(PaintTest, StretchShowsEachSourceLineWhereNearestNeighbourScalingPutsIt) {
    Form1->Image1->Picture()->SetGraphic(std::make_unique<CoordinatePicture>(640, 480));
    ws->Uncover({0, 0, 639, 481});
    app->ProcessMessages();
    SourceLines lines = SourceLinesOf(ws->Screen());

    // Worked out by hand from source = floor(d * size / destSize). 480 rows onto 481: screen row
    // d shows source row d - 1, except row 0, so source row 0 shows twice. 640 columns onto 639:
    // screen column d shows source column d, so source column 639 never shows.
    struct Line {
        const char* what;
        int at, source;
    } rows[] =
        {
            {"first row", 0, 0},         {"the doubled row", 1, 0},   {"after it", 2, 1},
            {"middle, above", 240, 239}, {"middle, below", 241, 240}, {"last row", 480, 479},
        },
      columns[] = {
          {"first column", 0, 0},     {"second column", 1, 1},
          {"middle, left", 319, 319}, {"middle, right", 320, 320},
          {"last but one", 637, 637}, {"last column, 639 dropped", 638, 638},
      };
    for (const Line& row : rows)
        EXPECT_EQ(lines.rows[std::size_t(row.at)], row.source)
            << "screen row " << row.at << ", " << row.what;
    for (const Line& column : columns)
        EXPECT_EQ(lines.columns[std::size_t(column.at)], column.source)
            << "screen column " << column.at << ", " << column.what;

    // Over the whole window, in order: each source row once but row 0 twice, each source column
    // once but column 639 never.
    EXPECT_TRUE(std::is_sorted(lines.rows.begin(), lines.rows.end()));
    EXPECT_TRUE(std::is_sorted(lines.columns.begin(), lines.columns.end()));
    for (int source = 0; source < 480; ++source)
        EXPECT_EQ(std::count(lines.rows.begin(), lines.rows.end(), source), source == 0 ? 2 : 1)
            << "source row " << source;
    for (int source = 0; source < 640; ++source)
        EXPECT_EQ(std::count(lines.columns.begin(), lines.columns.end(), source),
                  source == 639 ? 0 : 1)
            << "source column " << source;
}

}  // namespace
