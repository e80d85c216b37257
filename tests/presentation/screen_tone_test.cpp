// The screen tone and the flash: their counters frame by frame, what they do to the drawing
// (one pass over the drawn map scene, the fading flash box), arguments out
// of range, and the screen-colour command (151) played through the frame driver.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "commands/screen_color_command.h"
#include "core/game_state.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/gfx/graphics.h"
#include "presentation/effects/screen_effects.h"
#include "support/frame_driver.h"

namespace {

class ScreenToneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::ResetGfx(64, 48);
        SystemState& s = Game().state;
        s.Tone = {};
        s.ToneFramesLeft = s.ToneFramesTotal = -1;
        s.FlashColour = {255, 255, 255};
        s.FlashFramesLeft = s.FlashFramesTotal = -1;
        Game().globals.TicksPerFrame = 1;
    }
    void TearDown() override {
        Game().globals.TicksPerFrame = 1;
        kit::ResetGfx(640, 480);
    }
    static std::array<int16_t, 3> Current() {
        const auto& t = Game().state.Tone;
        return {t[0], t[1], t[2]};
    }
    static uint32_t Pixel(int x, int y) {
        const kit::PixelRows rows = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
        return rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)] & 0xFFFFFFu;
    }
};

TEST_F(ScreenToneTest, AChangeOverNineFramesMovesFromTheStartToTheTargetThenStops) {
    StartScreenTone(-255, 100, 0, 9);
    EXPECT_EQ(Game().state.ToneFramesTotal, 10);
    // Red after each update: target + (start - target) x left / 10, truncating toward zero.
    const std::vector<int16_t> red = {0, -26, -51, -77, -102, -128, -153, -179, -204, -230, -255};
    const std::vector<int16_t> left = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1};
    for (size_t i = 0; i < red.size(); ++i) {
        UpdateScreenEffects();
        EXPECT_EQ(Current()[0], red[i]) << "update " << i + 1;
        EXPECT_EQ(Game().state.ToneFramesLeft, left[i]) << "update " << i + 1;
    }
    EXPECT_EQ(Current(), (std::array<int16_t, 3>{-255, 100, 0}));
    // The twelfth update changes nothing; a new change starts from the tone reached.
    Game().state.Tone[3] = 77;  // a stale target no longer moves the tone
    UpdateScreenEffects();
    EXPECT_EQ(Current()[0], -255);
    StartScreenTone(0, 0, 0, 0);
    UpdateScreenEffects();
    EXPECT_EQ(Current()[0], -255);  // the first update gives the start tone
    UpdateScreenEffects();
    EXPECT_EQ(Current(), (std::array<int16_t, 3>{0, 0, 0}));
}

TEST_F(ScreenToneTest, TwoTicksPerFrameRunToneAndFlashInHalfTheFrames) {
    Game().globals.TicksPerFrame = 2;
    StartScreenTone(100, 0, 0, 9);
    StartScreenFlash(0, 0, 0, 9);
    const std::vector<int16_t> tone_left = {8, 6, 4, 2, 0, -1};
    const std::vector<int16_t> flash_left = {8, 6, 4, 2, 0, 0};
    for (size_t i = 0; i < tone_left.size(); ++i) {
        UpdateScreenEffects();
        EXPECT_EQ(Game().state.ToneFramesLeft, tone_left[i]) << "update " << i + 1;
        EXPECT_EQ(Game().state.FlashFramesLeft, flash_left[i]) << "update " << i + 1;
    }
    EXPECT_EQ(Current()[0], 100);
}

TEST_F(ScreenToneTest, ArgumentsOutOfRangeAreClampedAndNoTotalIsZero) {
    struct Case {
        int32_t r, g, b, frames;
        std::array<int16_t, 3> target;
        int16_t total;
    };
    const Case cases[] = {
        {999, -999, 5, 40000, {255, -255, 5}, 32767},
        {0, 0, 0, -5, {0, 0, 0}, 1},
        {-255, 255, 0, 32766, {-255, 255, 0}, 32767},
    };
    for (const Case& c : cases) {
        StartScreenTone(c.r, c.g, c.b, c.frames);
        const auto& t = Game().state.Tone;
        EXPECT_EQ((std::array<int16_t, 3>{t[3], t[4], t[5]}), c.target);
        EXPECT_EQ(Game().state.ToneFramesTotal, c.total);
        UpdateScreenEffects();  // must not divide by zero
    }
    StartScreenFlash(300, -300, 100, -1);
    EXPECT_EQ(Game().state.FlashColour, (std::array<int16_t, 3>{510, 0, 355}));
    EXPECT_EQ(Game().state.FlashFramesTotal, 1);
}

TEST_F(ScreenToneTest, NegativeComponentsDarkenAndPositiveOnesAddOverTheDrawnScene) {
    kit::Graphics& gfx = kit::Gfx();
    struct Case {
        std::array<int16_t, 3> tone;
        std::array<int, 3> brightness;  // during the map scene: the scene is drawn as it is
        uint32_t pixel;                 // a grey (50, 50, 50) map after the tone
    };
    const Case cases[] = {
        {{-255, 0, 0}, {255, 255, 255}, 0x003232},
        {{100, 0, 0}, {255, 255, 255}, 0x963232},
        {{100, -55, 20}, {255, 255, 255}, 0x962746},
        {{10, 20, 30}, {255, 255, 255}, 0x3C4650},
    };
    for (const Case& c : cases) {
        Game().state.Tone = {c.tone[0], c.tone[1], c.tone[2], 0, 0, 0, 0, 0, 0};
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        ApplyScreenTone(false, true);
        ApplyScreenTone(false, false);
        const kit::DrawState& st = gfx.State();
        EXPECT_EQ((std::array<int, 3>{st.bright_r, st.bright_g, st.bright_b}), c.brightness);
        gfx.DrawBox(0, 0, 64, 48, kit::MakeColour(50, 50, 50), true);  // the map scene
        ApplyScreenTone(true, false);
        ApplyScreenTone(false, true);
        EXPECT_EQ(Pixel(10, 10), c.pixel) << c.tone[0] << " " << c.tone[1] << " " << c.tone[2];
        EXPECT_EQ(gfx.State().blend, kit::BlendMode::kAdd);
        EXPECT_TRUE(gfx.State().FullBrightness());
    }
}

TEST_F(ScreenToneTest, TheFlashBoxFadesFromItsFirstDrawnFrame) {
    kit::Graphics& gfx = kit::Gfx();
    struct Case {
        int32_t r, g, b;
        uint32_t first;  // over black after one update: alpha 30 x 255 / 31 = 246
    };
    const Case cases[] = {
        {0, 0, 0, 0xF6F6F6},
        {-255, -255, -255, 0x000000},
        {100, -255, 0, 0xF600F6},
    };
    for (const Case& c : cases) {
        StartScreenFlash(c.r, c.g, c.b, 30);
        UpdateScreenEffects();
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawBox(0, 0, 64, 48, 0, true);
        DrawScreenFlash();
        EXPECT_EQ(Pixel(63, 47), c.first);
    }
    // Half-way (15 ticks left of 31): alpha 123; at 0 nothing is drawn.
    StartScreenFlash(0, 0, 0, 30);
    for (int i = 0; i < 16; ++i) UpdateScreenEffects();
    EXPECT_EQ(Game().state.FlashFramesLeft, 15);
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.DrawBox(0, 0, 64, 48, 0, true);
    DrawScreenFlash();
    EXPECT_EQ(Pixel(0, 0), 0x7B7B7Bu);
    for (int i = 0; i < 15; ++i) UpdateScreenEffects();
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.DrawBox(0, 0, 64, 48, 0, true);
    DrawScreenFlash();
    EXPECT_EQ(Pixel(0, 0), 0u);
}

TEST(ScreenColorCommand, StoredColoursBecomeSignedComponents) {
    const std::pair<int32_t, int32_t> cases[] = {{0, -255},  {100, 0},  {150, 127},
                                                 {200, 255}, {1, -252}, {199, 252}};
    for (auto [stored, component] : cases) EXPECT_EQ(ScreenColourComponent(stored), component);
}

TEST(ScreenColorCommand, StartsToneAndFlashInBothArgumentForms) {
    using namespace script;
    // The packed form: red 200, green 100, blue 0 in the bytes of the word, 0 frames; then the
    // operand form with the flash bit: frames 30, colours 150, 100, 0.
    const json commands = json::array({Cmd(CommandCode::kScreenColor, {200 | (100 << 8), 0}),
                                       Cmd(CommandCode::kScreenColor, {1 << 24, 30, 150, 100, 0})});
    test_support::FrameDriver game(Game(json::array({RunOnce(commands)})));
    ASSERT_EQ(game.Run(3), 0);
    EXPECT_TRUE(game.Errors().empty());
    const SystemState& s = ::Game().state;
    EXPECT_EQ((std::array<int16_t, 3>{s.Tone[0], s.Tone[1], s.Tone[2]}),
              (std::array<int16_t, 3>{255, 0, -255}));
    EXPECT_EQ(s.FlashColour, (std::array<int16_t, 3>{382, 255, 0}));
    EXPECT_EQ(s.FlashFramesTotal, 31);
    EXPECT_GT(s.FlashFramesLeft, 0);
    // In the drawn frame the tone saturates red and removes blue from the map scene; the flash
    // over it has full red and no blue, so both stay.
    for (auto [x, y] : {std::pair{5, 5}, std::pair{320, 240}, std::pair{630, 470}}) {
        const uint32_t pixel = game.Backend().LastFramePixel(x, y);
        EXPECT_EQ(pixel >> 16 & 0xFF, 255u) << x << "," << y;
        EXPECT_EQ(pixel & 0xFF, 0u) << x << "," << y;
    }
}

}  // namespace
