// Command 290 played through the frame driver, one sub-code per case: picture effects over a
// range taken in either order, the character effects with their packed colours, the map zoom,
// the screen filters, and the mask with the pictures and characters that draw through it.

#include "commands/effect_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "interpreter_script_support.h"
#include "kit/gfx/image_codec.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/player/game_player.h"
#include "presentation/effects/screen_mask.h"
#include "presentation/pictures/picture.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;

// Builds one game per case: a run-once common event sets self variable 10 to 30, shows the string
// pictures, then plays the case's 290 commands on a start map that holds map events 0 and 5. The
// frame driver runs one frame, and each case's check closure then reads what the effects left on
// pictures, characters, the current map, the filters and the screen mask. Errors fail a case
// unless it is marked as reporting one. Two plain tests follow: named graphics are loaded when
// their command runs, and picture watch lines are written only inside the range.
constexpr int32_t kVariable = 1'600'010;  // self variable 10 of the running common event: 30

// 290: target kind and effect number, frames, the range (or character), three values, a text.
json Effect(int32_t target, int32_t effect, int32_t frames, int32_t a3, int32_t a4, int32_t p5,
            int32_t p6, int32_t p7, const std::string& text = "") {
    // The target kind sits in the low four bits and the effect number above them, since << binds
    // tighter than |: target 3, effect 5 gives 3 | 80 = 83. An empty text adds no string argument
    // at all.
    return Cmd(CommandCode::kEffect, {target | effect << 4, frames, a3, a4, p5, p6, p7}, 0,
               text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text});
}

// String pictures 5 to 10, which every effect but the filters applies to.
json ShowStringPictures() {
    return Cmd(CommandCode::kPicture,
               {(1 << 24) | (2 << 4), 5, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 6579300, 0, 10}, 0,
               {"x"});
}

// The set and the pictures come before the case's commands, so every effect finds variable 30 and
// pictures 5 to 10 already in place.
json GameWith(json commands) {
    json all = json::array({Set(kVariable, 30), ShowStringPictures()});
    for (json& c : commands) all.push_back(std::move(c));
    // Characters 0 and 5 in the cases are these two map events; a number such as 77 names none of
    // them.
    json map = {{"file", test_support::kStartMapFile},
                {"name", "Start"},
                {"width", 20},
                {"height", 15},
                {"tileset", 0},
                {"events", json::array({json{{"id", 0},
                                             {"name", "a"},
                                             {"x", 1},
                                             {"y", 1},
                                             {"pages", json::array({json::object()})}},
                                        json{{"id", 5},
                                             {"name", "b"},
                                             {"x", 3},
                                             {"y", 3},
                                             {"pages", json::array({json::object()})}}})}};
    // Everything runs inside a single run-once common event, so "self variable 10" always means
    // that event's own variable.
    json game = Game(json::array({RunOnce(std::move(all))}));
    game["maps"] = json::array({std::move(map)});
    return game;
}

// Gives nullptr when no live picture has the number, and the checks dereference it directly, so
// they depend on pictures 5 to 10 being shown.
Picture* PictureNumbered(int32_t n) {
    for (Picture& p : LivePictures().Pictures)
        if (p.Number == n) return &p;
    return nullptr;
}

// Numbers come out in the order of LivePictures().Pictures, and the expected vectors are written
// in ascending order.
std::vector<int32_t> PicturesWith(const std::function<bool(const Picture&)>& test) {
    std::vector<int32_t> numbers;
    for (const Picture& p : LivePictures().Pictures)
        if (test(p)) numbers.push_back(p.Number);
    return numbers;
}

// A white square as PNG bytes.
std::string WhitePng(int size) {
    // size * size opaque white pixels with a stride of size * 4 bytes, so a 4-pixel image is 16
    // pixels and 64 bytes.
    std::vector<uint32_t> pixels(size_t(size) * size, 0xFFFFFFFFu);
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), size, size, size * 4, true});
    return std::string(png.begin(), png.end());
}

struct Case {
    const char* what;
    std::vector<json> commands;
    std::function<void()> check;
    // When false, the test turns every reported error into a failure that shows both of its lines.
    bool reports = false;  // the case shows an error
};

class EffectCommandTest : public testing::TestWithParam<Case> {};

TEST_P(EffectCommandTest, AfterOneFrame) {
    const Case& c = GetParam();
    test_support::FrameDriverOptions options;
    // Commands name "Mask/hole.png" and the driver serves it from Data/, so mask draws can load a
    // real 4 by 4 image.
    options.files = {{"Data/Mask/hole.png", WhitePng(4)}};
    test_support::FrameDriver game(GameWith(json(c.commands)), options);
    ASSERT_EQ(game.Run(1), 0);
    if (!c.reports)
        for (const auto& e : game.Errors()) ADD_FAILURE() << e.line1 << " / " << e.line2;
    c.check();
}

const Case kCases[] = {
    {"a picture flash over a range given backwards, frames from a variable",
     {Effect(0, 0, kVariable, 9, 6, 255, -255, 0)},
     [] {
         // The range 9 to 6 is taken in either order and covers 6 to 9, leaving 5 and 10
         // untouched; the 30 frames are read from the variable rather than written.
         EXPECT_EQ(PicturesWith([](const Picture& p) { return p.FlashFrames == 30; }),
                   (std::vector<int32_t>{6, 7, 8, 9}));
         // Each colour is clamped to -100..100, shifted by 100 and packed with red highest: 255
         // gives 200, -255 gives 0 and 0 gives 100, so 200 << 16 | 0 << 8 | 100 = 13107300.
         EXPECT_EQ(PictureNumbered(6)->FlashColor, 13107300);
         EXPECT_EQ(PictureNumbered(6)->FlashLeft, 29);  // the frame's step counted one
     }},
    {"a picture shake",
     {Effect(0, 3, 4, 5, 5, 7, 8, 2)},
     [] {
         const Picture& p = *PictureNumbered(5);
         EXPECT_EQ(p.ShakeAmplitudeX, 7);
         EXPECT_EQ(p.ShakeAmplitudeY, 8);
         EXPECT_EQ(p.ShakeCount, 2);
         // The command's frame count, 4, becomes the shake period.
         EXPECT_EQ(p.ShakePeriod, 4);
         EXPECT_EQ(p.ShakeCounter, 7);
     }},
    {"pictures enter and leave the mask",
     {Effect(3, 1, 0, 10, 7, 0, 0, 0), Effect(3, 2, 0, 8, 8, 0, 0, 0)},
     [] {
         // Pictures 7 to 10 enter the mask (given as 10 to 7), then the range 8 to 8 takes picture
         // 8 out again, leaving 7, 9 and 10.
         EXPECT_EQ(PicturesWith([](const Picture& p) { return p.UseMask == 1; }),
                   (std::vector<int32_t>{7, 9, 10}));
     }},
    {"mask effect 0 takes every picture out and clears the mask",
     {Effect(3, 1, 0, 5, 10, 0, 0, 0), Effect(3, 4, 0, 0, 0, 0, 0, 0),
      Effect(3, 0, 0, 0, 0, 0, 0, 0)},
     [] {
         EXPECT_TRUE(PicturesWith([](const Picture& p) { return p.UseMask == 1; }).empty());
         const ScreenMask& mask = TheScreenMask();
         // Effect 0 leaves a single entry ending in 0, so the fill logged by effect 4 before it
         // does not remain.
         ASSERT_EQ(mask.MaskOpLog.size(), 1u);
         EXPECT_EQ(mask.MaskOpLog[0], (std::array<int32_t, 3>{-9999, -1, 0}));
     }},
    {"fills and a mask image, centred, at a position from variables",
     {Effect(3, 4, 0, 0, 0, 0, 0, 0),
      Effect(3, 6, 0, 0, 0, kVariable, kVariable, 1, "Mask/hole.png"),
      Effect(3, 5, 0, 0, 0, 2, 3, 0, "Mask/hole.png"),
      Effect(3, 5, 0, 0, 0, 2, 3, 2, "Mask/hole.png")},
     [] {
         const ScreenMask& mask = TheScreenMask();
         ASSERT_EQ(mask.MaskOpLog.size(), 3u);
         EXPECT_EQ(mask.MaskOpLog[0], (std::array<int32_t, 3>{-9999, -1, 1}));
         // Both coordinates are read from the variable as 30, and centring the 4-pixel image
         // subtracts half its size: 30 - 2 = 28.
         EXPECT_EQ(mask.MaskOpLog[1], (std::array<int32_t, 3>{28, 28, 1}));
         EXPECT_EQ(mask.MaskOpLog[2], (std::array<int32_t, 3>{2, 3, 0}));
         EXPECT_EQ(mask.MaskOpNames[1], "Mask/hole.png");
         EXPECT_EQ(mask.MaskScreenMade, 1);
     }},
    {"a missing mask image is reported once",
     {Effect(3, 5, 0, 0, 0, 0, 0, 0, "Mask/none.png"),
      Effect(3, 5, 0, 0, 0, 0, 0, 0, "Mask/none.png")},
     [] {
         const ScreenMask& mask = TheScreenMask();
         // An image that cannot be read is stored as -1, so the second draw does not try it again
         // and report it a second time, yet both draws are still logged.
         EXPECT_EQ(mask.MaskImages.at("Mask/none.png"), -1);
         EXPECT_EQ(mask.MaskOpLog.size(), 3u);  // the fill of its making and both draws
     },
     true},
    {"characters by reference enter the mask: the player and map event 0",
     {Effect(3, 7, 0, 0, -2, 0, 0, 0), Effect(3, 8, 0, 0, 0, 0, 0, 0)},
     [] {
         // Effect 7 with -2 puts the player in the mask; after both commands, neither map event
         // draws through it.
         EXPECT_EQ(Player().MaskEnabled, 1);
         EXPECT_EQ(FindMapEvent(0)->MaskEnabled, 0);
         EXPECT_EQ(FindMapEvent(5)->MaskEnabled, 0);
     }},
    {"the tile map draws through the mask",
     {Effect(3, 9, 0, 0, 0, 0, 0, 0)},
     [] { EXPECT_EQ(Game().state.TileMapMasked, 1); }},
    {"and leaves it",
     {Effect(3, 9, 0, 0, 0, 0, 0, 0), Effect(3, 10, 0, 0, 0, 0, 0, 0)},
     [] { EXPECT_EQ(Game().state.TileMapMasked, 0); }},
    {"a character flash packs each colour from -100..100",
     {Effect(1, 0, 20, 5, 0, 255, -255, 0)},
     [] {
         EXPECT_EQ(FindMapEvent(5)->FlashColour, 13107300);
         EXPECT_EQ(FindMapEvent(5)->FlashTotal, 20);
     }},
    {"a character shake, loop animations, fade, cell and height",
     {Effect(1, 1, 6, -2, 0, 3, 4, 5), Effect(1, 3, 12, 5, 0, 50, 0, -50),
      Effect(1, 4, 8, 5, 0, -100, 0, 0), Effect(1, 5, 0, 5, 0, 7, 0, 0),
      Effect(1, 6, 0, 5, 0, 16, 0, 0)},
     [] {
         EXPECT_EQ(Player().ShakeAmplitudeX, 3);
         EXPECT_EQ(Player().ShakeAmplitudeY, 4);
         EXPECT_EQ(Player().ShakeCount, 5);
         EXPECT_EQ(Player().ShakePeriod, 6);
         const Game_Event& e = *FindMapEvent(5);
         // 50, 0 and -50 become 150, 100 and 50 by the same +100 shift used for flashes.
         EXPECT_EQ(e.LoopColour, 150 << 16 | 100 << 8 | 50);
         EXPECT_EQ(e.LoopKind, 1);
         EXPECT_EQ(e.LoopPeriod, 12);
         EXPECT_EQ(e.FadeTarget, -100);
         EXPECT_EQ(e.FadeTotal, 8);
         EXPECT_EQ(e.ForcedCell, 7);
         EXPECT_EQ(e.Height, 16);
     }},
    {"walk in place takes the written number, clamped, never a variable",
     {Effect(1, 8, 0, 5, 0, 7, 0, 0), Effect(1, 8, 0, 0, 0, kVariable, 0, 0)},
     [] {
         // The written 7 is clamped to 1, and for event 0 the variable number itself is taken as
         // written and clamped the same way instead of being read.
         EXPECT_EQ(FindMapEvent(5)->WalkInPlace, 1);
         EXPECT_EQ(FindMapEvent(0)->WalkInPlace, 1);
     }},
    {"a character that does not exist takes nothing",
     {Effect(1, 0, 20, 77, 0, 0, 0, 0)},
     [] { EXPECT_EQ(Player().FlashTotal, 1); }},
    {"a graphic with value codes expanded",
     {Effect(1, 50, 0, -2, 0, 0, 0, 0, "Chara\\cself[10].png")},
     [] { EXPECT_EQ(Player().GraphicFile, "Chara30.png"); },
     true},
    {"the map zoom with its percent at least 1",
     {Effect(2, 0, 10, 0, 0, 40, 50, 0)},
     [] {
         // A percent of 0 is raised to 1, while 40 and 50 become the target X and Y.
         EXPECT_EQ(CurrentMap().ZoomTargetPercent, 1);
         EXPECT_EQ(CurrentMap().ZoomTargetX, 40);
         EXPECT_EQ(CurrentMap().ZoomTargetY, 50);
     }},
    {"a map colour filter and a whole-screen blur",
     {Effect(2, 12, 10, 0, 0, 90, -20, 30), Effect(2, 18, 0, 0, 0, 4, 0, 0)},
     [] {
         const SystemState& s = Game().state;
         EXPECT_EQ(s.FilterValues[0], 1);
         EXPECT_EQ(s.FilterValues[1], 1);  // map hue type absolute
         EXPECT_EQ(s.FilterV[0], (std::array<int32_t, 3>{90, -20, 30}));
         EXPECT_EQ(s.FilterX[1][0], 4);
     }},
    {"effect 10 clears every filter",
     {Effect(2, 11, 10, 0, 0, 90, -20, 30), Effect(2, 10, 0, 0, 0, 0, 0, 0)},
     [] {
         // Effect 11 sets the first filter and effect 10 then resets both its flag and its three
         // values to zero.
         EXPECT_EQ(Game().state.FilterValues[0], 0);
         EXPECT_EQ(Game().state.FilterV[0], (std::array<int32_t, 3>{0, 0, 0}));
     }},
    {"unknown effects and target kinds do nothing",
     {Effect(2, 14, 10, 0, 0, 1, 1, 1), Effect(4, 0, 10, 5, 10, 1, 1, 1),
      Effect(3, 11, 0, 0, 0, 0, 0, 0)},
     [] {
         // Map effect 14, target kind 4 and mask effect 11 all leave the filters and the mask
         // untouched.
         EXPECT_EQ(Game().state.FilterValues[0], 0);
         EXPECT_EQ(TheScreenMask().MaskScreenMade, 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, EffectCommandTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Cases are named by index, because their descriptions are not valid
                             // test names.
                             return "Case" + std::to_string(info.index);
                         });

// A graphic the effect names is loaded at once: a sheet or an overlay that cannot be read is
// reported by its command even when a later command of the same frame names none.
TEST(EffectCommand, TheNamedGraphicIsLoadedAtOnce) {
    struct Row {
        const char* what;
        int32_t effect;
        int32_t character;
    };
    const Row rows[] = {
        {"the player's sheet", 50, -2},
        {"a map event's sheet", 50, 5},
        {"the player's overlay", 51, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The second command names no graphic, so an error mentioning Missing.png can only come
        // from the first command, when it ran.
        test_support::FrameDriver game(GameWith(
            json::array({Effect(1, row.effect, 0, row.character, 0, 1, 0, 0, "Missing.png"),
                         Effect(1, row.effect, 0, row.character, 0, 1, 0, 0)})));
        ASSERT_EQ(game.Run(1), 0);
        int reports = 0;
        for (const auto& e : game.Errors())
            if (e.line2.find("Missing.png") != std::string::npos) ++reports;
        // Exactly one report per row: the failed load is neither lost nor reported twice.
        EXPECT_EQ(reports, 1);
    }
}

TEST(EffectCommand, WatchLinesOnlyForWatchedPicturesInTheRange) {
    json commands = json::array();
    // Pictures 4, 6, 9 and 11 are watched; picture 5 is shown but not watched.
    for (int n : {4, 6, 9, 11})
        commands.push_back(
            Cmd(CommandCode::kDebugText, {}, 0, {"PictureWatch:ON=" + std::to_string(n)}));
    // A flash over 9 to 6 covers only 6 and 9 of the watched pictures, so 4 and 11 must write no
    // line.
    commands.push_back(Effect(0, 0, 5, 9, 6, 0, 0, 0));
    // The debug texts run in test play only; the lines are written while the debug window is
    // open.
    test_support::FrameDriverOptions options;
    options.arguments = {"Test_Of_Main", "Use_Debug_Window"};
    test_support::FrameDriver game(GameWith(commands), options);
    ASSERT_EQ(game.Run(1), 0);
    const std::string& log = Game().globals.DebugLogText;
    // Each line is followed directly by its origin line, indented under the entry.
    EXPECT_NE(log.find("# PictureWatch=> 6 <Effect>\r\n     -->["), std::string::npos) << log;
    EXPECT_NE(log.find("# PictureWatch=> 9 <Effect>"), std::string::npos);
    EXPECT_EQ(log.find("=> 4 <Effect>"), std::string::npos);
    EXPECT_EQ(log.find("=> 11 <Effect>"), std::string::npos);
}

}  // namespace
