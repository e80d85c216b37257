// Drawing: golden frames of a text with colours, sizes, an edge, a shadow, ruby and an icon;
// inline images with their cut, animation and division tags; missing images; culling and
// alignment.
//
// Golden frames live in tests/presentation/data/text. To write them afresh (and then look at
// them before committing): PELTA_UPDATE_GOLDENS=1 test_presentation --gtest_filter='TextDrawing*'

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kit/gfx/image_codec.h"
#include "support/error_screen_recorder.h"
#include "support/golden_image.h"
#include "support/temp_dir.h"
#include "text_fixture.h"

namespace {

using namespace text_test;

uint32_t Pixel(int x, int y) {
    kit::Graphics& gfx = kit::Gfx();
    kit::PixelRows rows = gfx.Pixels(gfx.BackBuffer());
    return rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)] & 0xFFFFFF;
}

int CountColour(uint32_t colour, int x1 = 0, int y1 = 0, int x2 = 100000, int y2 = 100000) {
    kit::Graphics& gfx = kit::Gfx();
    kit::PixelRows rows = gfx.Pixels(gfx.BackBuffer());
    int count = 0;
    for (int y = std::max(0, y1); y < std::min(rows.height, y2); ++y)
        for (int x = std::max(0, x1); x < std::min(rows.width, x2); ++x)
            if (Pixel(x, y) == colour) ++count;
    return count;
}

// Pixels of the ruby colour (yellow), anti-aliased edges included.
bool IsRubyPixel(uint32_t p) {
    return ((p >> 16) & 0xFF) >= 160 && ((p >> 8) & 0xFF) >= 160 && (p & 0xFF) <= 100;
}

int CountRuby() {
    kit::Graphics& gfx = kit::Gfx();
    kit::PixelRows rows = gfx.Pixels(gfx.BackBuffer());
    int count = 0;
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
            if (IsRubyPixel(Pixel(x, y))) ++count;
    return count;
}

class TextDrawingTest : public TextFixture {
  protected:
    void UseScreen(int width, int height) {
        ReleaseGraphCache();
        kit::ResetGfx(width, height);
        Game().globals.ScreenWidth = width;
        Game().globals.ScreenHeight = height;
        ClearFontCache();
        FontCacheState().IconHandles.clear();
    }

    // Compares the back buffer with a golden PNG exactly (or writes it when asked to).
    void ExpectGolden(const std::string& name) {
        test_support::ExpectFrameMatchesGolden(
            kit::Gfx().Pixels(kit::Gfx().BackBuffer()),
            std::string(PELTA_TEST_DATA_DIR) + "/text/" + name,
            std::string(PELTA_BINARY_DIR) + "/" + name + ".actual.png");
    }

    void SetIcon(int number, int handle) {
        FontCache& cache = FontCacheState();
        if (cache.IconHandles.size() <= size_t(number)) cache.IconHandles.resize(number + 1);
        cache.IconHandles[number].Reset(handle);
        int w = 0, h = 0;
        kit::Gfx().GetImageSize(handle, &w, &h);
        cache.IconWidths[number] = w;
        cache.IconHeights[number] = h;
    }

    void Show(const std::string& text, float x, float y) {
        TextRenderer renderer;
        renderer.SourceText = text;
        renderer.InstantReveal = true;
        renderer.OriginX = x;
        renderer.OriginY = y;
        DrawText(renderer, false);
        DrawText(renderer, true);
        last_ = renderer;
    }
    TextRenderer last_;
};

TEST_F(TextDrawingTest, GoldenColoursSizesEdgeShadowRubyAndIcon) {
    UseScreen(320, 96);
    SetIcon(3, MakeCheckerIcon(24));
    const std::string text = Colour(1) + "赤" + Colour(2) + "Green" + Size(28) + "大" + Size(20) +
                             Colour(0) + Three(33, 3 + 1, false) + kEdgeOn + "縁" + kEdgeOff +
                             Three(36, 4 + 1, false) + kShadowOn + "影\n" + Ruby("漢字", "かんじ") +
                             " " + Ruby("字", "むずかしい") + " " + Icon(3) + "!";
    Show(text, 8, 8);
    ExpectGolden("colours_sizes_edge_shadow_ruby_icon.png");
    // The picture shows what the codes ask for.
    EXPECT_GT(CountColour(RowColour(1)), 20);  // red text
    EXPECT_GT(CountColour(RowColour(2)), 20);  // green text
    EXPECT_GT(CountColour(RowColour(3)), 10);  // blue edge
    EXPECT_GT(CountColour(RowColour(4)), 10);  // the shadow's colour
    EXPECT_GT(CountRuby(), 20);                // ruby in colour 13
    EXPECT_GT(CountColour(0xFF8000), 50);      // the icon
}

TEST_F(TextDrawingTest, GoldenAlignmentAndScaledText) {
    UseScreen(200, 80);
    Show(Simple(20) + "中央\ncentre line\n" + Simple(21) + "右\n" + Simple(19) + "left", 4, 4);
    ExpectGolden("alignment.png");
    UseScreen(200, 80);
    TextRenderer scaled;
    scaled.SourceText = "Scaled 拡大";
    scaled.InstantReveal = true;
    scaled.OriginX = 2.5f;
    scaled.OriginY = 10;
    DrawText(scaled, false);
    DrawText(scaled, true, 0.0, 1.5, 2.0);
    ExpectGolden("scaled.png");
}

TEST_F(TextDrawingTest, RubyWiderThanItsBaseIsCentredAndANarrowerOneSpread) {
    UseScreen(200, 60);
    // Base "字" spans x 20..40 (origin 0, pen 20 after "A" and a space).
    Show("A " + Ruby("字", "むずかしい"), 0, 20);
    int left = 10000, right = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (IsRubyPixel(Pixel(x, y))) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, 0);
    EXPECT_LT(left, 20);  // wider than the base: it reaches past both ends
    EXPECT_GT(right, 40);
    EXPECT_NEAR((left + right) / 2.0, 30, 3);

    UseScreen(200, 60);
    Show("A " + Ruby("漢字漢字", "かん"), 0, 20);  // base 20..100, two readings spread over it
    int first = 10000, last = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (IsRubyPixel(Pixel(x, y))) first = std::min(first, x), last = std::max(last, x);
    EXPECT_GE(first, 30);  // each reading centred in its half of the base
    EXPECT_LE(last, 90);
    EXPECT_GT(last - first, 40);
}

TEST_F(TextDrawingTest, RubyWaitsForTheLastCharacterOfItsBase) {
    UseScreen(200, 60);
    TextRenderer r;
    r.RevealSpeed = 30;
    r.OriginY = 20;
    r.SourceText = Ruby("漢字", "かんじ");
    DrawText(r, false);
    int frames_without = 0;
    for (int frame = 0; frame < 12; ++frame) {
        kit::Gfx().ClearTarget();
        RunFrames(r, 1);
        if (CountRuby() == 0)
            ++frames_without;
        else
            break;
    }
    EXPECT_GE(frames_without, 2);
    EXPECT_GT(CountRuby(), 0);
    EXPECT_GT(CountColour(RowColour(0)), 0);
}

TEST_F(TextDrawingTest, AShadowIsDrawnAtTheSystemOffsetAndTheGlyphOverIt) {
    UseScreen(64, 40);
    Game().state.TextShadow = 3;
    Show(Three(36, 2 + 1, false) + "■", 4, 4);
    // The glyph covers the middle; the shadow shows below and right of it, 3 pixels on.
    EXPECT_EQ(Pixel(12, 12), RowColour(0));
    int bottom_glyph = 0, bottom_shadow = 0;
    for (int y = 0; y < 40; ++y) {
        if (Pixel(12, y) == RowColour(0)) bottom_glyph = y;
        if (Pixel(12, y) == RowColour(2)) bottom_shadow = y;
    }
    EXPECT_EQ(bottom_shadow, bottom_glyph + 3);
    UseScreen(64, 40);
    Show(Simple(41) + "■", 4, 4);  // shadow off
    EXPECT_EQ(CountColour(RowColour(2)), 0);
}

TEST_F(TextDrawingTest, GlyphsOffTheScreenAreCulledButKeepTheLayout) {
    UseScreen(100, 40);
    Show(AbsoluteX(-200) + "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 0);
    EXPECT_EQ(last_.PenX, -200 + 260);
    EXPECT_GT(CountColour(RowColour(0)), 0);  // the letters that reach the screen are drawn
    UseScreen(100, 40);
    Show("far below", 0, 5000);
    EXPECT_EQ(CountColour(RowColour(0)), 0);
}

class TextImageTest : public TextDrawingTest {
  protected:
    void SetUp() override {
        TextDrawingTest::SetUp();
        Game().globals.DataFolderPath = dir_.path().string() + "/Data/";
        // 16 x 16, four 8 x 8 cells: red, green / blue, white.
        std::vector<uint32_t> pixels(256);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels[y * 16 + x] =
                    y < 8 ? (x < 8 ? 0xFFFF0000 : 0xFF00FF00) : (x < 8 ? 0xFF0000FF : 0xFFFFFFFF);
        kit::PixelRows rows{pixels.data(), 16, 16, 64, true};
        std::vector<uint8_t> png = kit::EncodePng(rows);
        dir_.Write("Data/cells.png", std::string(png.begin(), png.end()));
        UseScreen(64, 64);
    }
    test_support::TempDir dir_;
};

TEST_F(TextImageTest, TagsChooseTheRectangleOfTheImage) {
    struct Case {
        std::string name;
        int frame_counter;
        uint32_t colour;
        int width;
    } cases[] = {
        {"cells.png", 0, 0xFF0000, 16},
        {"<CUT/X8-16/Y0-8>cells.png", 0, 0x00FF00, 8},
        {"<CUT/X0-99/Y8-99>cells.png", 0, 0x0000FF, 16},  // limited to the image
        {"<DIV/X2/Y2/0>cells.png", 0, 0xFF0000, 8},
        {"<DIV/X2/Y2/3>cells.png", 0, 0xFFFFFF, 8},
        {"<DIV/X2/Y2/9>cells.png", 0, 0xFFFFFF, 8},     // beyond the last cell: the last
        {"<ANIME/X2/Y2/5>cells.png", 10, 0x0000FF, 8},  // cell (10 / 5) mod 4 = 2
        {"<ANIME/X2/Y2/0>cells.png", 3, 0xFFFFFF, 8},   // a wait of 0 steps every frame
        {"<ANIME/X2/Y2/3>cells.png", 10, 0xFFFFFF, 8},  // cell (10 / 3) mod 4 = 3
        {"<ANIME/X2/Y2/3>cells.png", 14, 0xFF0000, 8},  // cell (14 / 3) mod 4 = 0
    };
    for (const Case& c : cases) {
        UseScreen(64, 64);
        Game().state.FrameCounter = c.frame_counter;
        Show(Image(c.name), 0, 0);
        EXPECT_EQ(Pixel(2, 2), c.colour) << c.name;
        EXPECT_EQ(last_.PenX, c.width) << c.name;
    }
    // The cached image and its one cell; cut images are deleted after drawing.
    EXPECT_EQ(kit::Gfx().ImageCount(), 2);
}

TEST_F(TextImageTest, ScaledAndNearestImages) {
    Show(IconScale(200) + Image("cells.png"), 0, 0);
    EXPECT_EQ(last_.PenX, 32);
    EXPECT_EQ(Pixel(12, 12), 0xFF0000u);
    EXPECT_EQ(Pixel(20, 20), 0xFFFFFFu);
    UseScreen(64, 64);
    Game().globals.DrawFilterMode = 1;
    kit::Gfx().SetSampling(kit::Sampling::kBilinear);
    Show(Simple(34) + "cells.png]", 0, 0);
    EXPECT_EQ(Pixel(7, 7), 0xFF0000u);
    EXPECT_EQ(kit::Gfx().State().sampling, kit::Sampling::kBilinear);  // put back afterwards
}

TEST_F(TextImageTest, AMissingImageIsReportedOnceAndSkipped) {
    // The data folder holds cells.png alone: the two names below are loaded from it and found
    // missing, and every such load is reported on the error screen with the name it tried.
    test_support::ErrorScreenRecorder errors;
    const auto names = [&] {
        std::vector<std::string> tried;
        for (const auto& report : errors.reports) tried.push_back(report.line2);
        return tried;
    };
    TextRenderer r;
    r.InstantReveal = true;
    r.SourceText = "A" + Image("nothing.png") + "B" + Image("<CUT/X1>a.png");
    DrawText(r, false);
    for (int frame = 0; frame < 5; ++frame) DrawText(r, true);
    EXPECT_EQ(r.PenX, 20);  // the images take no room
    EXPECT_EQ(r.FailedImages.size(), 2u);
    EXPECT_EQ(errors.reports.size(), 2u);
    // A name shorter than its tag is loaded under its whole text.
    EXPECT_EQ(names(), (std::vector<std::string>{"nothing.png", "<CUT/X1>a.png"}));
    r.PreparedText.clear();  // a restart tries again
    DrawText(r, true);
    EXPECT_EQ(errors.reports.size(), 4u);
}

}  // namespace
