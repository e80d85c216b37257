// The screen filters: their values frame by frame from the effect command's codes, the
// drawing stages through the effect screen, the pixel filters themselves, and tone, flash and
// filters carried through a save and back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/pixel.h"
#include "presentation/effects/effects_state.h"
#include "presentation/effects/pixel_filters.h"
#include "presentation/effects/screen_effects.h"
#include "presentation/effects/screen_filter_state.h"
#include "presentation/effects/screen_filter_values.h"
#include "support/system_state_section.h"

namespace {

class ScreenFiltersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::ResetGfx(64, 48);
        Game().ReplacePart<EffectsState>();
        StartScreenFilter(-1, 0, 0, 0, 0);
        Game().globals.TicksPerFrame = 1;
    }
    void TearDown() override {
        StartScreenFilter(-1, 0, 0, 0, 0);
        Game().ReplacePart<EffectsState>();
        kit::ResetGfx(640, 480);
    }
    static ScreenFilterSlots Map() { return FilterSlots(Game().state, FilterSet::kMap); }
    static ScreenFilterSlots Screen() { return FilterSlots(Game().state, FilterSet::kScreen); }
    static uint32_t Pixel(int handle, int x, int y) {
        const kit::PixelRows rows = kit::Gfx().Pixels(handle);
        return rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)];
    }
};

TEST_F(ScreenFiltersTest, HueIsBroughtIntoRangeByWholeTurns) {
    struct Case {
        int type, hue, applied;
    };
    const Case cases[] = {{0, 200, -160},  {0, 181, -179}, {0, -181, 179}, {0, 180, 180},
                          {0, -180, -180}, {0, 725, 5},    {1, -90, 270},  {1, -1, 359},
                          {1, 361, 1},     {1, 360, 360},  {1, 0, 0},      {1, -725, 355}};
    for (const Case& c : cases) EXPECT_EQ(HueInRange(c.type, c.hue), c.applied) << c.hue;
}

TEST_F(ScreenFiltersTest, HsbValuesFrameByFrame) {
    // Relative hue 200 at once: applied as -160 from the first frame.
    StartScreenFilter(1, 200, 10, -20, 0);
    ScreenFilterSlots first = Map();
    std::optional<HsbValues> hsb = HsbInEffect(first);
    ASSERT_TRUE(hsb);
    EXPECT_EQ(hsb->hue, -160);
    EXPECT_EQ(hsb->type, 0);
    // Absolute hue -90 on the whole screen: 270.
    StartScreenFilter(7, -90, 0, 0, 0);
    ScreenFilterSlots screen = Screen();
    hsb = HsbInEffect(screen);
    ASSERT_TRUE(hsb);
    EXPECT_EQ(hsb->type, 1);
    EXPECT_EQ(hsb->hue, 270);
    // A relative change over 4 frames from the 200 in effect to 0: nothing in the frame it
    // starts, then the way back frame by frame, and the end (targets all 0) applies nothing.
    StartScreenFilter(1, 0, 0, 0, 4);
    ScreenFilterSlots map = Map();
    EXPECT_EQ(map.HsbStart(0), 200);
    EXPECT_FALSE(HsbInEffect(map));
    const std::vector<int> hue = {150, 100, 50};  // 200 x left / 4 for left 3, 2, 1
    for (int h : hue) {
        UpdateScreenEffects();
        hsb = HsbInEffect(map);
        ASSERT_TRUE(hsb);
        EXPECT_EQ(hsb->hue, h);
    }
    UpdateScreenEffects();
    hsb = HsbInEffect(map);  // left 0, total 4: still the formula, giving the target 0
    ASSERT_TRUE(hsb);
    EXPECT_EQ(hsb->hue, 0);
    // Counters stop at 0.
    UpdateScreenEffects();
    EXPECT_EQ(map.HsbLeft(), 0);
    // Filters count frames, not ticks.
    Game().globals.TicksPerFrame = 2;
    StartScreenFilter(3, 5, 0, 0, 4);
    UpdateScreenEffects();
    EXPECT_EQ(map.BlurLeft(), 3);
}

TEST_F(ScreenFiltersTest, BlurStrengthFrameByFrame) {
    StartScreenFilter(3, 20, 0, 0, 10);
    ScreenFilterSlots map = Map();
    EXPECT_FALSE(BlurInEffect(map));  // left equals total and is above 0
    std::vector<int> strengths;
    for (int i = 0; i < 10; ++i) {
        UpdateScreenEffects();
        const std::optional<BlurValues> blur = BlurInEffect(map);
        strengths.push_back(blur ? blur->strength : -1);
    }
    // 2000 - 2000 x left / 10, at most 1600.
    EXPECT_EQ(strengths,
              (std::vector<int>{200, 400, 600, 800, 1000, 1200, 1400, 1600, 1600, 1600}));
    EXPECT_EQ(BlurInEffect(map)->pixel_width, 16);
    // At once: 2000 without the limit.
    StartScreenFilter(8, 20, 0, 0, 0);
    ScreenFilterSlots screen = Screen();
    ASSERT_TRUE(BlurInEffect(screen));
    EXPECT_EQ(BlurInEffect(screen)->strength, 2000);
    StartScreenFilter(8, 5, 0, 0, 0);
    EXPECT_EQ(BlurInEffect(screen)->pixel_width, 8);
}

TEST_F(ScreenFiltersTest, OtherCodesOnlyRouteTheFrameAndClearingKeepsTheScreen) {
    EXPECT_EQ(LiveEffects().EffectScreen, -1);
    StartScreenFilter(4, 50, 50, 50, 3);
    EXPECT_EQ(FiltersActive(Game().state), 1);
    const int screen = LiveEffects().EffectScreen;
    EXPECT_NE(screen, -1);
    EXPECT_EQ(Game().state.FilterV, (std::array<std::array<int32_t, 3>, 2>{}));
    ApplyScreenFilters(0);
    EXPECT_EQ(kit::Gfx().DrawTarget(), screen);
    ApplyScreenFilters(2);
    EXPECT_EQ(kit::Gfx().DrawTarget(), kit::Gfx().BackBuffer());
    StartScreenFilter(-1, 0, 0, 0, 0);
    EXPECT_EQ(FiltersActive(Game().state), 0);
    EXPECT_EQ(LiveEffects().EffectScreen, screen);
    ApplyScreenFilters(0);
    EXPECT_EQ(kit::Gfx().DrawTarget(), kit::Gfx().BackBuffer());
}

TEST_F(ScreenFiltersTest, TheMapSetFiltersTheMapAndTheScreenSetEverything) {
    kit::Graphics& gfx = kit::Gfx();
    StartScreenFilter(1, 0, -100, 0, 0);  // the map loses its colour
    StartScreenFilter(6, 0, 0, -50, 0);   // the whole screen is halved
    ApplyScreenFilters(0);
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.DrawBox(0, 0, 64, 48, kit::MakeColour(200, 0, 0), true);  // the map scene
    ApplyScreenFilters(1);
    gfx.DrawBox(0, 0, 8, 8, kit::MakeColour(0, 0, 200), true);  // a picture over the map
    ApplyScreenFilters(2);
    const int back = gfx.BackBuffer();
    const uint32_t map = Pixel(back, 30, 30) & 0xFFFFFF, picture = Pixel(back, 2, 2) & 0xFFFFFF;
    // Red without its saturation is the grey of its brightness (200), then halved; the picture
    // keeps its hue.
    EXPECT_EQ(map, 0x646464u);
    EXPECT_EQ(picture, 0x000064u);
}

kit::WritablePixelRows Rows(std::vector<uint32_t>& pixels, int w, int h) {
    return {pixels.data(), w, h, w * 4, true};
}

TEST(PixelFilters, ColourFiltersOnKnownColours) {
    struct Case {
        const char* what;
        uint32_t in;
        void (*filter)(const kit::WritablePixelRows&);
        uint32_t out;
    };
    const Case cases[] = {
        {"invert", 0xFF102030, [](auto& r) { FilterInvert(r); }, 0xFFEFDFCF},
        {"invert keeps premultiplied", 0x80402000, [](auto& r) { FilterInvert(r); }, 0x80406080},
        {"levels -20..300 pass", 0xFF7F3A01, [](auto& r) { FilterLevels(r, -20, 300, 0, 255); },
         0xFF7F3A01},
        {"levels stretch", 0xFF408000, [](auto& r) { FilterLevels(r, 64, 192, 0, 255); },
         0xFF008000},
        {"levels output range", 0xFF00FF00, [](auto& r) { FilterLevels(r, 0, 255, 50, 100); },
         0xFF326432},
        {"hsb neutral", 0xFF7F3A01, [](auto& r) { FilterHsb(r, HueType::kRelative, 0, 0, 0); },
         0xFF7F3A01},
        {"brightness -100", 0xFF7F3A01,
         [](auto& r) { FilterHsb(r, HueType::kRelative, 0, 0, -100); }, 0xFF000000},
        {"brightness 100", 0xFF7F3A01, [](auto& r) { FilterHsb(r, HueType::kRelative, 0, 0, 100); },
         0xFFFFFFFF},
        {"transparent untouched", 0x00000000,
         [](auto& r) { FilterHsb(r, HueType::kRelative, 90, 50, 50); }, 0x00000000},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> px{c.in};
        c.filter(Rows(px, 1, 1));
        EXPECT_EQ(px[0], c.out) << c.what;
    }
}

// Hue, saturation and brightness in the HSB (HSV) model: a hue turn keeps each pixel's largest
// and smallest channel (its brightness and saturation) and moves the third along the circle
// red, yellow, green, cyan, blue, magenta; a turn of 180 maps each channel c to max + min - c.
TEST(PixelFilters, HueSaturationAndBrightnessOnATableOfColours) {
    struct Case {
        std::array<int, 3> in;
        HueType type;
        int hue, saturation, brightness;
        std::array<int, 3> out;
    };
    constexpr HueType kTurn = HueType::kRelative, kSet = HueType::kAbsolute;
    const Case cases[] = {
        // Turns of 180: the colour opposite on the circle.
        {{255, 0, 0}, kTurn, 180, 0, 0, {0, 255, 255}},
        {{0, 255, 0}, kTurn, 180, 0, 0, {255, 0, 255}},
        {{200, 40, 40}, kTurn, 180, 0, 0, {40, 200, 200}},
        {{200, 150, 175}, kTurn, -180, 0, 0, {150, 200, 175}},
        // Other turns, whole sectors and between them.
        {{255, 0, 0}, kTurn, 60, 0, 0, {255, 255, 0}},
        {{255, 0, 0}, kTurn, 120, 0, 0, {0, 255, 0}},
        {{255, 0, 0}, kTurn, -90, 0, 0, {128, 0, 255}},
        {{255, 0, 0}, kTurn, 359, 0, 0, {255, 0, 4}},
        {{255, 0, 0}, kTurn, 1, 0, 0, {255, 4, 0}},
        {{200, 40, 40}, kTurn, 60, 0, 0, {200, 200, 40}},
        {{200, 40, 40}, kTurn, -90, 0, 0, {120, 40, 200}},
        {{10, 200, 90}, kTurn, 120, 0, 0, {90, 10, 200}},
        {{10, 200, 90}, kTurn, 45, 0, 0, {10, 167, 200}},
        // A grey has no hue: no turn, no absolute hue and no saturation changes it.
        {{128, 128, 128}, kTurn, 77, 50, 0, {128, 128, 128}},
        {{128, 128, 128}, kSet, 240, 0, 0, {128, 128, 128}},
        // An absolute hue: every pixel takes it, keeping its brightness and saturation.
        {{10, 200, 90}, kSet, 0, 0, 0, {200, 10, 10}},
        {{200, 40, 40}, kSet, 240, 0, 0, {40, 40, 200}},
        {{200, 40, 40}, kSet, 30, 0, 0, {200, 120, 40}},
        {{200, 40, 40}, kSet, 270, 0, 0, {120, 40, 200}},
        // Saturation scales the spread below the brightness, keeping the hue.
        {{200, 40, 40}, kTurn, 0, -50, 0, {200, 120, 120}},
        {{200, 40, 40}, kTurn, 0, -100, 0, {200, 200, 200}},
        {{200, 100, 100}, kTurn, 0, 100, 0, {200, 0, 0}},
        {{200, 150, 175}, kTurn, 0, 100, 0, {200, 100, 150}},
        {{200, 150, 175}, kTurn, 0, 1000000, 0, {200, 0, 100}},
        // Brightness after the turn, toward black or white.
        {{200, 40, 40}, kTurn, 180, 0, -50, {20, 100, 100}},
        {{200, 40, 40}, kTurn, 180, 0, 50, {147, 227, 227}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> px{0xFF000000u | uint32_t(c.in[0]) << 16 | uint32_t(c.in[1]) << 8 |
                                 uint32_t(c.in[2])};
        FilterHsb(Rows(px, 1, 1), c.type, c.hue, c.saturation, c.brightness);
        const std::array<int, 3> out = {int(px[0] >> 16 & 0xFF), int(px[0] >> 8 & 0xFF),
                                        int(px[0] & 0xFF)};
        EXPECT_EQ(out, c.out) << c.in[0] << "," << c.in[1] << "," << c.in[2] << " hue " << c.hue
                              << (c.type == kSet ? " (absolute)" : "") << " saturation "
                              << c.saturation << " brightness " << c.brightness;
    }
}

// The HSV hue of a colour in degrees, and the colour of an HSV hue, by the textbook formulas in
// floating point: the reference the filter's whole-number arithmetic is held to.
double ReferenceHue(double r, double g, double b) {
    const double top = std::max({r, g, b}), d = top - std::min({r, g, b});
    double h = top == r   ? std::fmod((g - b) / d + 6, 6)
               : top == g ? (b - r) / d + 2
                          : (r - g) / d + 4;
    return h * 60;
}

std::array<double, 3> ReferenceColour(double hue, double top, double low) {
    const double h = std::fmod(hue / 60 + 6, 6), f = h - std::floor(h), d = top - low;
    switch (int(h)) {
        case 0:
            return {top, low + d * f, low};
        case 1:
            return {top - d * f, top, low};
        case 2:
            return {low, top, low + d * f};
        case 3:
            return {low, top - d * f, top};
        case 4:
            return {low + d * f, low, top};
        default:
            return {top, low, top - d * f};
    }
}

TEST(PixelFilters, HueTurnsAgreeWithTheHsbModelOnRandomColours) {
    std::mt19937 random(7);
    const int turns[] = {180, -180, 60, 120, -90, 359, 1, 45, 17, -133};
    for (int i = 0; i < 4000; ++i) {
        const uint32_t v = uint32_t(random());
        const int r = int(v >> 16 & 0xFF), g = int(v >> 8 & 0xFF), b = int(v & 0xFF);
        const int top = std::max({r, g, b}), low = std::min({r, g, b});
        const uint32_t in = 0xFF000000u | (v & 0xFFFFFF);
        for (int turn : turns) {
            std::vector<uint32_t> px{in};
            FilterHsb(Rows(px, 1, 1), HueType::kRelative, turn, 0, 0);
            const int nr = int(px[0] >> 16 & 0xFF), ng = int(px[0] >> 8 & 0xFF),
                      nb = int(px[0] & 0xFF);
            ASSERT_EQ(std::max({nr, ng, nb}), top) << std::hex << in << std::dec << " " << turn;
            ASSERT_EQ(std::min({nr, ng, nb}), low) << std::hex << in << std::dec << " " << turn;
            if (turn == 180 || turn == -180) {
                ASSERT_EQ(nr, top + low - r) << std::hex << in;
                ASSERT_EQ(ng, top + low - g) << std::hex << in;
                ASSERT_EQ(nb, top + low - b) << std::hex << in;
                // Turned again by 180, the colour comes back.
                FilterHsb(Rows(px, 1, 1), HueType::kRelative, 180, 0, 0);
                ASSERT_EQ(px[0], in);
            }
            if (top == low) {
                ASSERT_EQ(px[0], in);
                continue;
            }
            const std::array<double, 3> expected =
                ReferenceColour(ReferenceHue(r, g, b) + turn, top, low);
            ASSERT_NEAR(nr, expected[0], 0.5 + 1e-9) << std::hex << in << std::dec << " " << turn;
            ASSERT_NEAR(ng, expected[1], 0.5 + 1e-9) << std::hex << in << std::dec << " " << turn;
            ASSERT_NEAR(nb, expected[2], 0.5 + 1e-9) << std::hex << in << std::dec << " " << turn;
        }
    }
}

// A pixel with transparency turns its straight colour: the turn of 180 holds for it too.
TEST(PixelFilters, HueTurnsTheStraightColourOfTranslucentPixels) {
    std::vector<uint32_t> px{kit::PremultipliedPixel(200, 40, 40, 128)};
    FilterHsb(Rows(px, 1, 1), HueType::kRelative, 180, 0, 0);
    EXPECT_EQ(px[0], kit::PremultipliedPixel(40, 200, 200, 128));
}

TEST(PixelFilters, BlurSpreadsAPointKeepsAFlatFieldAndStrengthZeroChangesNothing) {
    const int w = 41, h = 41;
    std::vector<uint32_t> flat(size_t(w * h), 0xFF336699);
    FilterGaussianBlur(Rows(flat, w, h), 16, 1600);
    for (uint32_t p : flat) ASSERT_EQ(p, 0xFF336699u);
    std::vector<uint32_t> dot(size_t(w * h), 0xFF000000);
    dot[size_t(20 * w + 20)] = 0xFFFFFFFF;
    std::vector<uint32_t> untouched = dot;
    FilterGaussianBlur(Rows(untouched, w, h), 8, 0);
    EXPECT_EQ(untouched, dot);
    FilterGaussianBlur(Rows(dot, w, h), 8, 200);
    // Symmetric, falling off from the centre, light kept (within rounding).
    int sum = 0;
    for (uint32_t p : dot) sum += int(p & 0xFF);
    EXPECT_NEAR(sum, 255, 40);
    EXPECT_EQ(dot[size_t(20 * w + 17)], dot[size_t(20 * w + 23)]);
    EXPECT_EQ(dot[size_t(17 * w + 20)], dot[size_t(23 * w + 20)]);
    EXPECT_GT(dot[size_t(20 * w + 20)] & 0xFF, dot[size_t(20 * w + 22)] & 0xFF);
    EXPECT_GT(dot[size_t(20 * w + 22)] & 0xFF, 0u);
    EXPECT_EQ(dot[size_t(0)] & 0xFF, 0u);
    // A wider strength reaches further.
    std::vector<uint32_t> wide(size_t(w * h), 0xFF000000);
    wide[size_t(20 * w + 20)] = 0xFFFFFFFF;
    FilterGaussianBlur(Rows(wide, w, h), 32, 3360);
    EXPECT_EQ(wide[size_t(20 * w + 30)] >> 24, 0xFFu);
}

TEST_F(ScreenFiltersTest, ToneFlashAndFiltersComeBackFromASave) {
    StartScreenTone(-100, 50, 200, 20);
    StartScreenFlash(10, 20, 30, 40);
    StartScreenFilter(2, 120, -30, 10, 8);
    StartScreenFilter(3, 6, 0, 0, 5);
    StartScreenFilter(6, -45, 20, 0, 0);
    StartScreenFilter(8, 2, 0, 0, 9);
    for (int i = 0; i < 3; ++i) UpdateScreenEffects();
    const SystemState saved_state = Game().state;  // copy of what was saved
    const std::vector<uint8_t> bytes = test_support::SystemStateSection(Game().state);

    StartScreenTone(0, 0, 0, 0);
    StartScreenFilter(-1, 0, 0, 0, 0);
    Game().ReplacePart<EffectsState>();
    SaveStream in;
    in.BeginRead(bytes, 142, true);
    ASSERT_TRUE(Game().state.LoadSystemState(in));
    const SystemState& s = Game().state;
    EXPECT_EQ(s.Tone, saved_state.Tone);
    EXPECT_EQ(s.ToneFramesLeft, saved_state.ToneFramesLeft);
    EXPECT_EQ(s.ToneFramesTotal, saved_state.ToneFramesTotal);
    EXPECT_EQ(s.FlashColour, saved_state.FlashColour);
    EXPECT_EQ(s.FlashFramesLeft, saved_state.FlashFramesLeft);
    EXPECT_EQ(s.FilterValues, saved_state.FilterValues);
    EXPECT_EQ(s.FilterV, saved_state.FilterV);
    EXPECT_EQ(s.FilterW, saved_state.FilterW);
    EXPECT_EQ(s.FilterX, saved_state.FilterX);
    EXPECT_EQ(s.FilterY, saved_state.FilterY);
    // The meaning survives too: the map HSB change continues where it was.
    ScreenFilterSlots map = Map();
    EXPECT_EQ(map.HsbMode(), 1);
    EXPECT_EQ(map.HsbLeft(), 5);
    EXPECT_EQ(map.HsbTarget(0), 120);
    EXPECT_EQ(map.BlurTarget(), 6);
    EXPECT_EQ(Screen().BlurTotal(), 9);
}

}  // namespace
