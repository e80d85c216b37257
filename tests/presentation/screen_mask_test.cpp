// The screen mask: its log (fills restart it, drawings append to it, mode 2 and a mask that was
// never made log nothing), where images land (scaled, centred, held at the left edge), the
// message for a missing image once per name, the rebuild after a device reset, and drawing
// through it (closed, open and graded levels; the switch only works once the game made it).

#include "presentation/effects/screen_mask.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/errors/error_box.h"
#include "messages/message_dictionary.h"
#include "picture_fixture.h"

namespace {

using namespace picture_test;
using Op = std::array<int32_t, 3>;

class ScreenMaskTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        UseScreen(64, 48);
        Game().globals.WindowScale = 1;
        Game().control.RunState = 1;
        TheScreenMask() = ScreenMask{};
        ErrorBox().Draw = [this](const std::string& l1, const std::string& l2,
                                 const std::string& l3) {
            errors_.push_back({l1, l2, l3});
        };
        ErrorBox().Wait = [] {};  // the player confirms at once
        // A 10 x 6 image: white left half, black right half.
        WriteImage("Mask/half.png", 10, 6,
                   [](int x, int) { return x < 5 ? Rgba(255, 255, 255) : Rgba(0, 0, 0); });
    }
    void TearDown() override {
        TheScreenMask() = ScreenMask{};
        Game().globals.WindowScale = 1;
        ResetErrorBox();
        PictureFixture::TearDown();
    }
    static uint8_t Level(int x, int y) {
        const MaskPixels& m = TheScreenMask().Pixels;
        return m.levels[size_t(y) * size_t(m.width) + size_t(x)];
    }
    static uint32_t Pixel(int x, int y) {
        const kit::PixelRows rows = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
        return rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)] & 0xFFFFFF;
    }
    std::vector<std::array<std::string, 3>> errors_;
};

TEST_F(ScreenMaskTest, TheLogKeepsWhatWasDoneSinceTheLastFill) {
    ScreenMask& mask = TheScreenMask();
    ClearScreenMask();  // before the mask was made: nothing
    EXPECT_TRUE(mask.MaskOpLog.empty());
    FillScreenMask(1);
    DrawMaskImage(3, 4, 0, 0, "Mask/half.png");
    DrawMaskImage(5, 6, 1, 0, "Mask/half.png");
    DrawMaskImage(5, 6, 2, 0, "Mask/half.png");  // mode 2: loaded, neither drawn nor logged
    EXPECT_EQ(mask.MaskOpLog, (std::vector<Op>{{-9999, -1, 1}, {3, 4, 0}, {5, 6, 1}}));
    EXPECT_EQ(mask.MaskOpNames, (std::vector<std::string>{"", "Mask/half.png", "Mask/half.png"}));
    FillScreenMask(0);
    EXPECT_EQ(mask.MaskOpLog, (std::vector<Op>{{-9999, -1, 0}}));
    DrawMaskImage(1, 1, 0, 0, "Mask/half.png");
    ClearScreenMask();
    EXPECT_EQ(mask.MaskOpLog, (std::vector<Op>{{-9999, -1, 0}}));
    EXPECT_TRUE(mask.MaskImages.empty());
    EXPECT_EQ(Level(1, 1), 0);
}

TEST_F(ScreenMaskTest, ImagesLandScaledCentredAndNeverLeftOfTheEdgeMark) {
    struct Case {
        int scale, x, y, centre;
        Op logged;
    };
    const Case cases[] = {
        {1, 7, 8, 0, {7, 8, 0}},
        {2, 7, 8, 0, {14, 16, 0}},
        {2, 7, 8, 1, {9, 13, 0}},  // 14 - 10 / 2, 16 - 6 / 2
        {1, -20000, 3, 0, {-9998, 3, 0}},
    };
    for (const Case& c : cases) {
        TheScreenMask() = ScreenMask{};
        Game().globals.WindowScale = c.scale;
        DrawMaskImage(c.x, c.y, 0, c.centre, "Mask/half.png");
        ASSERT_EQ(TheScreenMask().MaskOpLog.size(), 2u);
        EXPECT_EQ(TheScreenMask().MaskOpLog[1], c.logged) << c.scale << " " << c.x;
    }
    // The stamp: white opens (0), black closes (255); mode 1 leaves white pixels out.
    TheScreenMask() = ScreenMask{};
    Game().globals.WindowScale = 1;
    FillScreenMask(1);
    DrawMaskImage(10, 10, 0, 0, "Mask/half.png");
    EXPECT_EQ(Level(10, 10), 0);
    EXPECT_EQ(Level(15, 10), 255);
    EXPECT_EQ(Level(9, 10), 255);
    FillScreenMask(0);
    DrawMaskImage(10, 10, 1, 0, "Mask/half.png");
    EXPECT_EQ(Level(10, 10), 0);  // white: left as it was
    EXPECT_EQ(Level(15, 10), 255);
}

TEST_F(ScreenMaskTest, AMissingImageIsReportedOnceAndStillLogged) {
    DrawMaskImage(0, 0, 0, 0, "Mask/none.png");
    DrawMaskImage(4, 4, 1, 0, "Mask/none.png");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0][0],
              LookupMessageText("■LoadGraphic error:以下のファイルが見つかりません"));
    EXPECT_EQ(errors_[0][1], "Mask/none.png");
    EXPECT_EQ(errors_[0][2],
              LookupMessageText(
                  "ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
    EXPECT_EQ(TheScreenMask().MaskOpLog.size(), 3u);
    EXPECT_EQ(TheScreenMask().MaskImages.at("Mask/none.png"), -1);
}

TEST_F(ScreenMaskTest, ARebuildMakesTheSameMaskFromItsLog) {
    Game().globals.WindowScale = 2;
    FillScreenMask(1);
    DrawMaskImage(10, 8, 0, 1, "Mask/half.png");
    DrawMaskImage(2, 2, 1, 0, "Mask/half.png");
    const std::vector<uint8_t> before = TheScreenMask().Pixels.levels;
    const std::vector<Op> log = TheScreenMask().MaskOpLog;
    // A device reset loses every image of the renderer; the mask comes back from its log.
    UseScreen(64, 48);
    RebuildScreenMask();
    EXPECT_EQ(TheScreenMask().Pixels.levels, before);
    EXPECT_EQ(TheScreenMask().MaskOpLog, log);
    EXPECT_EQ(TheScreenMask().MaskLogging, 1);
    EXPECT_EQ(TheScreenMask().MaskScreenMade, 1);
}

TEST_F(ScreenMaskTest, DrawingThroughTheMask) {
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetDrawTarget(gfx.BackBuffer());
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    const auto paint = [&](kit::Colour colour) { gfx.DrawBox(0, 0, 64, 48, colour, true); };
    // Before the game's first mask operation the switch does nothing.
    CreateMaskScreen();
    paint(kit::MakeColour(0, 0, 200));
    SetMaskEnabled(1);
    EXPECT_FALSE(TheScreenMask().Enabled);
    // Closed everywhere but the image's white half; one grey column halfway.
    FillScreenMask(1);
    DrawMaskImage(10, 10, 0, 0, "Mask/half.png");
    TheScreenMask().Pixels.levels[size_t(30) * 64 + 40] = 128;
    TheScreenMask().Pixels.UpdateRows(30, 31);
    SetMaskEnabled(2);  // not a switch value
    EXPECT_FALSE(TheScreenMask().Enabled);
    SetMaskEnabled(1);
    paint(kit::MakeColour(200, 0, 0));
    SetMaskEnabled(-1);
    EXPECT_EQ(Pixel(11, 11), 0xC80000u);  // open
    EXPECT_EQ(Pixel(16, 11), 0x0000C8u);  // closed
    EXPECT_EQ(Pixel(40, 30), 0x640064u);  // half: (200 x 127 + 0 x 128) / 255 rounded, and back
    // Off again: draws reach everywhere.
    paint(kit::MakeColour(0, 200, 0));
    EXPECT_EQ(Pixel(16, 11), 0x00C800u);
}

}  // namespace
