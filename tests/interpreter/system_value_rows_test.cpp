// Every system value and every system string of a started game: what it reads after a fresh
// start, what it reads after a write, and what the write does besides, one row per number.
// The game: 640 x 480 at magnification 1, tiles of 32 pixels, a start map of 30 x 20 tiles
// without loop, no music, no download, no pad.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/system_value_table.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter_script_support.h"
#include "kit/backend/headless_backend.h"
#include "map/current_map/game_current_map.h"
#include "map/layers/backdrop_layer.h"
#include "map/player/game_player.h"
#include "map/scene/map_scene.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"
#include "presentation/fonts/font_cache.h"
#include "sound/manager/sound_manager.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

constexpr int32_t kValueBase = 9'000'000;
constexpr int32_t kStringBase = 9'900'000;
// A value that follows the clock, the machine or the run rather than the game.
constexpr int32_t kAny = std::numeric_limits<int32_t>::min();

nlohmann::json TableGame() {
    nlohmann::json map = {{"file", test_support::kStartMapFile},
                          {"name", "Start"},
                          {"width", 30},
                          {"height", 20},
                          {"tileset", 0}};
    return test_support::CompleteGame({{"maps", nlohmann::json::array({map})}});
}

// What a write reaches beyond the store, read from the subsystems themselves: the playing music
// of the sound manager, the font cache, the map scene's fog and panorama. Before each row the
// test leaves a mark in each (a font in the cache, a number the fog and panorama layers have
// already taken, which no row writes); a row that reaches one changes its mark, every other row
// leaves it.
enum Reach : unsigned { kNothing = 0, kMusic = 1, kFonts = 2, kFog = 4, kPanorama = 8 };

constexpr int32_t kSeenMark = 7;

struct Reached {
    std::vector<int32_t> music;  // BGM and BGS: level, level faded from, fade counter, pitch
    bool font_cached = false;
    int32_t fog_seen = 0;
    int32_t panorama_seen = 0;
};

void LeaveMarks() {
    GetFont(0, 16, 5, 0, 1);
    CurrentMapScene()->Fog->SettingSeen = kSeenMark;
    CurrentMapScene()->Panorama->SettingSeen = kSeenMark;
}

Reached ReadReached() {
    Reached r;
    for (const MusicChannel* channel : {&TheSoundManager().Bgm, &TheSoundManager().Bgs})
        r.music.insert(r.music.end(), {channel->Level, channel->FadeFromLevel, channel->FadeCounter,
                                       channel->PitchPercent});
    r.font_cached = CachedFontHandle(0, 16, 0, 1) != 0;
    r.fog_seen = CurrentMapScene()->Fog->SettingSeen;
    r.panorama_seen = CurrentMapScene()->Panorama->SettingSeen;
    return r;
}

struct ValueRow {
    int32_t x;
    int32_t fresh;      // read after the start (kAny: not fixed by the game)
    int32_t written;    // the value written
    int32_t read_back;  // read right after the write (kAny: not fixed by the game)
    // What the write did besides, checked right after it.
    std::function<void()> effect = {};
    // The subsystems the write reaches (see Reach).
    unsigned reaches = kNothing;
};

TEST(SystemValueRows, EveryValueFreshAfterAWriteAndWithItsEffect) {
    test_support::FrameDriver game(TableGame());
    kit::HeadlessBackend& backend = game.Backend();
    const GameState& g = Game();
    const ValueRow rows[] = {
        {0, 0, 7, 7},
        // -1 gives the window positions their defaults for a tile size of 32.
        {1, 16, -1, 16},
        {2, 304, -1, 304},
        {3, 320, -1, 320},
        {4, 170, -1, 170},
        {5, 320, 70000, 4464},  // 16 bits: 70000 - 65536
        {6, 137, -70000, -4464},
        {7, 0, 2, 2},
        {8, 22, 30, 30},
        {9, 120, 60, 60},
        {10, 1, 5, 5},
        {11, 1000000, 50, 50},
        {12, 0, 1, 0},
        {13, 0, 1, 0},
        {14, 1, 300, 44},  // 8 bits
        {15, 16, 0, 1},
        {16, 5, -9, 1},
        {17, -1, 3, 3},
        {18, -1, 4, 4},
        {19, -1, 5, 5},
        {20, -1, 3, -1},
        {21, 0, 2, 2},
        {22, 0, 5, 3},
        {23, 10, -3, 0},
        {24, 0, 1, 0},
        {25, -1, 4, 4},
        {26, 14, 9, 9},
        {27, 14, 11, 11},
        {28, kAny, 500, 500},
        {29, 0, 77, 77},
        {30, kAny, 321, kAny, [&] { EXPECT_EQ(g.state.PlayTimeRemainderMs, 321); }},
        {31, kAny, 5, kAny},
        {32, kAny, 5, kAny},
        {33, 0, 2, 2, [&] { EXPECT_FLOAT_EQ(g.state.GetFrameSkipFactor(), 0.25f); }},
        {34, -1, 5, -1},
        {35, 0, 1, 0},
        {36, 0, -2, -2},
        {37, 2, 3, 3},
        {38, -1, 5, -1},
        {39, 0, 1, 0},
        {40, 150, 10, 10},
        {41, 400, 20, 20},
        {42, 1, 9, 3},
        {43, 0, 5, 0},
        {44, 0, 5, 0},
        {45, 0, 5, 0},
        {46, 0, 5, 0},
        {47, 0, 5, 0},
        // -1 cancels a running download (with none running it does nothing): shown where a
        // download runs, in the download command's tests.
        {48, -1, -1, -1},
        {49, 0, 4, 4},
        {50, 0, 1, 1},
        {51, 0, 5, 0},
        // Keys: a key another slot holds moves to it, swapping; codes outside the tables are
        // refused.
        {52, 144, 150, 150},
        {53, 145, 150, 150, [&] { EXPECT_EQ(game.Variable(kValueBase + 52), 145); }},
        {54, 146, 99, 146},
        {55, 301, 305, 305},
        {56, 302, 305, 305, [&] { EXPECT_EQ(game.Variable(kValueBase + 55), 302); }},
        {57, 303, 400, 303},
        {58, -1, 5, -1},
        {59, 0, 1, 1},
        {60, 0, 1, 1},
        // The scene's fog and panorama take their number again at once.
        {61, -1, -1, -1, {}, kFog},
        {62, 0, 2, 2},
        {63, 0, 3, 3},
        {64, 0, 1, 1},
        {65, 255, 128, 128},
        {66, -1, -1, -1, {}, kPanorama},
        {67, 0, 4, 4},
        {68, 0, 5, 5},
        // The game asks for the confinement and the player's switch is on: the pointer is kept
        // in the window, and the title says so.
        {69, 0, 1, 1,
         [&] {
             EXPECT_TRUE(backend.MouseConfinement().has_value());
             EXPECT_EQ(g.control.TitleInfoMode, -10);
         }},
        {70, 1, 0, 0, [&] { EXPECT_FALSE(backend.MouseConfinement().has_value()); }},
        {71, kAny, 100, 100,
         [&] {
             EXPECT_EQ(backend.Mouse().x, 100);
             EXPECT_EQ(Input().PreviousMouseX, 100);
         }},
        {72, kAny, 60, 60,
         [&] {
             EXPECT_EQ(backend.Mouse().y, 60);
             EXPECT_EQ(Input().PreviousMouseY, 60);
         }},
        {73, 0, 1, 1},
        {74, 1, 5, 1},
        {75, 0, 1, 1},
        {76, kAny, 5, kAny},
        {77, kAny, 5, kAny},
        {78, kAny, 5, kAny},
        {79, kAny, 5, kAny},
        {80, kAny, 5, kAny},
        {81, kAny, 5, kAny},
        {82, kAny, 5, kAny},
        {83, 0, 60, 60},
        {84, 1, 5, 1},
        {85, 1, 0, 1},
        {86, -1, 5, -1},
        {87, -1, 3, 3},
        {88, -1, 4, 4},
        {89, -1, 5, 5},
        {90, -1, 6, 6},
        {91, -1, 7, 7},
        {92, -1, 5, -1},
        {93, -1, 5, -1},
        {94, -1, 5, -1},
        // The playing music's values reach the sound manager at once: the volume by the master
        // volume (100), the pitch as it is.
        {95, 0, 80, 80, [] { EXPECT_EQ(TheSoundManager().Bgm.Level, 80); }, kMusic},
        {96, 100, 120, 120, [] { EXPECT_EQ(TheSoundManager().Bgm.PitchPercent, 120); }, kMusic},
        {97, 0, 70, 70, [] { EXPECT_EQ(TheSoundManager().Bgs.Level, 70); }, kMusic},
        {98, 100, 90, 90, [] { EXPECT_EQ(TheSoundManager().Bgs.PitchPercent, 90); }, kMusic},
        {99, -1, 5, -1},
        // A master volume applies to the volume written above as it is written, before it is
        // raised to 0: -5 x 80 / 100 and 40 x 70 / 100.
        {100, 100, -5, 0, [] { EXPECT_EQ(TheSoundManager().Bgm.Level, -4); }, kMusic},
        {101, 100, 40, 40, [] { EXPECT_EQ(TheSoundManager().Bgs.Level, 28); }, kMusic},
        {102, 100, -5, -5},
        {103, -1, 5, -1},
        // The view of a 30 x 20 map without loop stops one screen before its edges.
        {104, 0, 10000, 320, [] { EXPECT_EQ(CurrentMap().MapScrollX, 1280); }},
        {105, 0, 10000, 161, [] { EXPECT_EQ(CurrentMap().MapScrollY, 644); }},
        {106, -1, 5, -1},
        {107, -1, 5, -1},
        {108, kAny, 5, kAny},
        {109, -1, 5, -1},
        {110, kAny, 12345, 12345},
        {111, 1, 0, 1},
        {112, 0, 1, 0},
        {113, 0, 5, 0},
        {114, 0, 5, 0},
        {115, 320, 5, 320},
        {116, 640, 5, 640},
        {117, 480, 5, 480},
        {118, 32, 5, 32},
        {119, 1, 5, 1},
        {120, 0, 5, 2, [&] { EXPECT_EQ(g.globals.ResetHistory, 2); }},
        {121, 0, 1, 1},
        {122, 0, 4, 1},
        {123, 0, -4, 0},
        {124, -1, 5, -1},
        // Fonts of another weight are made afresh: the cache is emptied.
        {125, 5, 99, 10, {}, kFonts},
        {126, -1, 5, -1},
        {127, 0, 3, 1},
        {128, -1, 5, -1},
        {129, 100, 20000, 10000},
        {130, 100, -5, 0},
        {131, 0, -200000, -99999},
        {132, 0, 200000, 99999},
        {133, -1, 5, -1},
        {134, 1, -5, 0},
        {135, 1, 0, 0},
        {136, -1, 5, -1},
        // The window's magnification is at least 25 percent.
        {137, 100, 10, 25, [&] { EXPECT_DOUBLE_EQ(backend.Settings().window_scale, 0.25); }},
        // A new screen mode makes every font afresh.
        {138, 0, 2, 2,
         [&] {
             EXPECT_TRUE(backend.Settings().fullscreen);
             EXPECT_EQ(g.globals.WindowMode, 0);
         },
         kFonts},
        {139, 1, 7, 1},
        {140, -1, 5, -1},
        {141, kAny, 5, 1, [] { EXPECT_EQ(MessageLanguage(), 1); }},
        {142, -1, 5, -1},
        {143, 1, 5, 1},
        {144, -1, 5, -1},
        {145, -1, 5, -1},
        {146, 1, 3, 1},
        {147, -1, 5, -1},
        {200, -1, 5, -1},
    };
    // The table names every row of the system values.
    std::set<int32_t> named;
    for (const ValueRow& row : rows) named.insert(row.x);
    for (const SystemValueRow& row : SystemValueRows()) EXPECT_TRUE(named.count(row.x)) << row.x;

    const int result = game.Run(1, [&](int) {
        std::vector<int32_t> fresh;
        for (const ValueRow& row : rows) fresh.push_back(game.Variable(kValueBase + row.x));
        for (size_t i = 0; i < std::size(rows); ++i) {
            if (rows[i].fresh != kAny) {
                EXPECT_EQ(fresh[i], rows[i].fresh) << "fresh " << rows[i].x;
            }
        }
        VariableStore& store = GameVariables();
        for (const ValueRow& row : rows) {
            SCOPED_TRACE(testing::Message() << "value " << row.x);
            LeaveMarks();
            const Reached before = ReadReached();
            store.StoreVariable(kValueBase + row.x, row.written);
            if (row.read_back != kAny) {
                EXPECT_EQ(store.ReadVariable(kValueBase + row.x), row.read_back);
            }
            if (row.effect) row.effect();
            // Only the rows that change the music, the fonts, the fog or the panorama reach them.
            const Reached after = ReadReached();
            if ((row.reaches & kMusic) == 0) {
                EXPECT_EQ(after.music, before.music);
            }
            EXPECT_EQ(after.font_cached, (row.reaches & kFonts) == 0);
            EXPECT_EQ(after.fog_seen, (row.reaches & kFog) != 0 ? -1 : kSeenMark);
            EXPECT_EQ(after.panorama_seen, (row.reaches & kPanorama) != 0 ? -1 : kSeenMark);
        }
    });
    ASSERT_EQ(result, 0);
}

}  // namespace

namespace {

struct StringRow {
    int32_t x;
    std::string fresh;
    std::string written;
    std::string read_back;
    std::function<void()> effect = {};
};

TEST(SystemValueRows, EveryStringFreshAfterAWriteAndWithItsEffect) {
    nlohmann::json description = TableGame();
    description["settings"]["set_texts"] = {{"0", "Quest"}, {"8", "+"}};
    test_support::FrameDriver game(description);
    kit::HeadlessBackend& backend = game.Backend();
    backend.SetClipboardContent("held at start");
    const GameState& g = Game();
    const std::string not_found = "<<NotFound>>";
    const std::string folder_token("\x01\x02\x01", 3);

    const int result = game.Run(1, [&](int) {
        const StringRow rows[] = {
            {0, "", "x", ""},
            // The configured keys by name: Z, X and C; pad buttons 1, 2 and 3.
            {1, "Z", "x", "Z"},
            {2, "X", "x", "X"},
            {3, "C", "x", "C"},
            {4, LookupMessageText("ボタン1"), "x", LookupMessageText("ボタン1")},
            {5, LookupMessageText("ボタン2"), "x", LookupMessageText("ボタン2")},
            {6, LookupMessageText("ボタン3"), "x", LookupMessageText("ボタン3")},
            {7, "", "x", ""},
            // Encoded backslashes become folder separators, doubled slashes one.
            {10, "", "chara" + folder_token + "hero//a.png", "chara/hero/a.png"},
            {11, "", "f.png", "f.png"},
            {15, "", "f.png", "f.png"},
            {20, "", "proxy.example", "proxy.example",
             [&] { EXPECT_EQ(g.ini.Proxy, "proxy.example"); }},
            {21, "", "8080", "8080", [&] { EXPECT_EQ(g.ini.ProxyPort, "8080"); }},
            {25, "", "x", ""},
            {26, "", "<", "<"},
            {27, "", ">", ">"},
            {30, "", "pan.png", "pan.png", [&] { EXPECT_EQ(g.control.PanoramaMark, 1); }},
            {31, "", "fog.png", "fog.png", [&] { EXPECT_EQ(g.control.FogMark, 1); }},
            {33, "", "x", ""},
            {34, "", "x", ""},
            {40, "", "x", ""},
            {49, "", "x", ""},
            {51, "", "free", "free"},
            {52, game.GameFolder().string() + "/Data/", "x", game.GameFolder().string() + "/Data/"},
            {54, "", "x", ""},
            {55, "", "x", ""},
            // The clipboard's text from before the start is not handed out; the game's own is,
            // and it reaches the system's clipboard.
            {57, "<<StartClipBoard>>", "mine", "mine",
             [&] { EXPECT_EQ(backend.GetClipboardText(), "mine"); }},
            {60, "", "<TITLE><TITLE_PLUS><SOFT>!", "Quest+!",
             [&] { EXPECT_EQ(g.control.TitleInfoMode, -10); }},
            {62, not_found, "Arial", "Arial"},
            {63, not_found, "No Such Face", not_found},
            {64, not_found, "Arial", "Arial"},
            {65, not_found, "Arial", "Arial"},
            {66, "", "Arial", ""},
            {67, not_found, "Arial", "Arial"},
            {70, "", "x", ""},
            {71, "", "x", ""},
            {72, "", "x", ""},
        };
        std::vector<std::string> fresh;
        for (const StringRow& row : rows) fresh.push_back(game.StringVariable(kStringBase + row.x));
        for (size_t i = 0; i < std::size(rows); ++i)
            EXPECT_EQ(fresh[i], rows[i].fresh) << "fresh " << rows[i].x;
        VariableStore& store = GameVariables();
        for (const StringRow& row : rows) {
            SCOPED_TRACE(testing::Message() << "string " << row.x);
            store.StoreStringVariable(kStringBase + row.x, nullptr, row.written);
            EXPECT_EQ(store.ReadStringVariable(kStringBase + row.x), row.read_back);
            if (row.effect) row.effect();
        }
        // The player was asked once before the game read the clipboard.
        ASSERT_EQ(backend.MessageBoxes().size(), 1u);
        EXPECT_EQ(backend.MessageBoxes()[0].caption, LookupMessageText("確認"));
    });
    ASSERT_EQ(result, 0);
}

// The texts of strings 26 and 27 go before and after every message shown.
TEST(SystemValueRows, MessagesTakeTheTextsBeforeAndAfter) {
    nlohmann::json description = TableGame();
    description["common_events"] = {
        {"events", {script::RunOnce({script::Cmd(CommandCode::kShowMessage, {}, 0, {"hi"})})}}};
    test_support::FrameDriver game(description);
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [](int frame) {
        if (frame != 1) return;
        GameVariables().StoreStringVariable(kStringBase + 26, nullptr, "<");
        GameVariables().StoreStringVariable(kStringBase + 27, nullptr, ">");
    };
    ASSERT_EQ(game.Run(3, callbacks), 0);
    EXPECT_EQ(Game().control.Windows.LastMessageText, "<hi>");
    EXPECT_EQ(game.StringVariable(kStringBase + 25), "<hi>");
}

// The clock values read UTC with value 75 at 1, after adding value 83's seconds. The headless
// clock starts at 2024-01-01 00:00:00 UTC.
TEST(SystemValueRows, TheClockTakesItsModeAndOffset) {
    test_support::FrameDriver game(TableGame());
    ASSERT_EQ(game.Run(1,
                       [&](int) {
                           VariableStore& store = GameVariables();
                           store.StoreVariable(kValueBase + 75, 1);
                           store.StoreVariable(kValueBase + 83,
                                               (31 + 28) * 86400 + 5 * 3600 + 7 * 60);
                           std::vector<int32_t> parts;
                           for (int32_t x = 77; x <= 81; ++x)
                               parts.push_back(store.ReadVariable(kValueBase + x));
                           EXPECT_EQ(parts, (std::vector<int32_t>{2024, 2, 29, 5, 7}));
                           const int32_t second = store.ReadVariable(kValueBase + 82);
                           EXPECT_TRUE(second >= 0 && second < 60) << second;
                           const int32_t ms = store.ReadVariable(kValueBase + 30);
                           EXPECT_TRUE(ms >= 0 && ms <= 1999) << ms;
                       }),
              0);
}

// The window: magnification between 25 percent and what the display holds (1920 x 1080 for a
// 640 x 480 screen: 225 percent), and the three screen modes.
TEST(SystemValueRows, WindowMagnificationAndScreenModes) {
    test_support::FrameDriver game(TableGame());
    kit::HeadlessBackend& backend = game.Backend();
    struct Step {
        int32_t x;
        int32_t written;
        int32_t magnification;  // value 137 afterwards
        int32_t mode;           // value 138 afterwards
        bool fullscreen;
        bool maximised;
    };
    const Step steps[] = {
        {137, 150, 150, 0, false, false}, {137, 1000, 225, 0, false, false},
        {138, 1, 225, 1, false, true},    {138, 0, 100, 0, false, false},
        {138, 2, 100, 2, true, false},    {138, 7, 100, 2, true, false},
        {138, 0, 100, 0, false, false},   {137, 10, 25, 0, false, false},
    };
    ASSERT_EQ(game.Run(1,
                       [&](int) {
                           VariableStore& store = GameVariables();
                           for (const Step& s : steps) {
                               SCOPED_TRACE(testing::Message() << s.x << " = " << s.written);
                               store.StoreVariable(kValueBase + s.x, s.written);
                               EXPECT_EQ(store.ReadVariable(kValueBase + 137), s.magnification);
                               EXPECT_EQ(store.ReadVariable(kValueBase + 138), s.mode);
                               EXPECT_EQ(backend.Settings().fullscreen, s.fullscreen);
                               EXPECT_EQ(backend.IsWindowMaximized(), s.maximised);
                           }
                       }),
              0);
}

}  // namespace

namespace {

// A started game on a start map of this size and loop mode (1 across, 2 down, 3 both), with
// tile data the player can walk on; `check` runs after each of its frames.
void PlayOnMap(int32_t width, int32_t height, int32_t loop,
               const std::function<void(int frame)>& check, int frames = 1) {
    const nlohmann::json map = {
        {"file", test_support::kStartMapFile},
        {"name", "Start"},
        {"width", width},
        {"height", height},
        {"tileset", 0},
        {"loop", loop},
        {"tiles", nlohmann::json::array({{{"layer", 0}, {"x", 0}, {"y", 0}, {"code", 0}}})}};
    const nlohmann::json tileset = {
        {"name", "Tiles"}, {"flags", std::vector<int>(48, 0)}, {"tags", std::vector<int>(48, 0)}};
    test_support::FrameDriver game(test_support::CompleteGame(
        {{"maps", nlohmann::json::array({map})},
         {"tilesets", {{"tilesets", nlohmann::json::array({tileset})}}}}));
    ASSERT_EQ(game.Run(frames, check), 0);
}

// The map view's scroll, written and read in pixels, kept in quarter pixels. A looping map's
// view reads within one turn of the map.
TEST(SystemValueRows, TheMapViewScrollFollowsTheMapsSizeAndLoop) {
    struct Case {
        const char* name;
        int32_t width, height, loop;  // the map, its view starting at its corner
        int32_t x;                    // 104 or 105
        int32_t written;
        int32_t scroll;  // MapScrollX or MapScrollY afterwards
        int32_t read;
    };
    const Case cases[] = {
        {"30 wide, to the right edge", 30, 20, 0, 104, 10000, 1280, 320},
        {"30 wide, left of 0", 30, 20, 0, 104, -5, 0, 0},
        {"narrower than a screen", 15, 20, 0, 104, 10000, 0, 0},
        {"20 high, to the bottom", 30, 20, 0, 105, 10000, 644, 161},
        {"looping across, far left", 30, 20, 1, 104, -1000, -1276, -319},
        {"looping across, far right", 30, 20, 1, 104, 700, 2560, 640},
        {"looping down, far up", 30, 20, 2, 105, -1000, -964, -241},
        // The bottom limit lies past the last row the read keeps: it reads one turn up.
        {"looping down, far down", 30, 20, 2, 105, 500, 1604, -239},
    };
    // One game for each map; its cases in turn.
    std::map<std::array<int32_t, 3>, std::vector<const Case*>> by_map;
    for (const Case& c : cases) by_map[{c.width, c.height, c.loop}].push_back(&c);
    for (const auto& shape_cases : by_map) {
        const std::array<int32_t, 3>& shape = shape_cases.first;
        PlayOnMap(shape[0], shape[1], shape[2], [&](int) {
            Game_CurrentMap& map = CurrentMap();
            for (const Case* c : shape_cases.second) {
                SCOPED_TRACE(c->name);
                map.MapScrollX = map.MapScrollY = 0;
                VariableStore store;
                store.StoreVariable(kValueBase + c->x, c->written);
                EXPECT_EQ(c->x == 104 ? map.MapScrollX : map.MapScrollY, c->scroll);
                EXPECT_EQ(c->x == 104 ? map.MapScrollY : map.MapScrollX, 0);
                EXPECT_EQ(store.ReadVariable(kValueBase + c->x), c->read);
            }
        });
    }
}

TEST(SystemValueRows, ALoopingViewReadsWithinOneTurn) {
    struct Case {
        int32_t scroll_x;  // quarter pixels, on a 30 x 20 map looping both ways
        int32_t read;
    };
    const Case cases[] = {{4 * 1060, 100}, {4 * 900, -60}, {4 * 640, 640}, {-4 * 100, -100}};
    PlayOnMap(30, 20, 3, [&](int) {
        for (const Case& c : cases) {
            CurrentMap().MapScrollX = c.scroll_x;
            VariableStore store;
            EXPECT_EQ(store.ReadVariable(kValueBase + 104), c.read) << c.scroll_x;
        }
    });
}

// Value 35 reads whether the player is stepping from one tile to the next: from the frame after
// a step starts.
TEST(SystemValueRows, ThePlayersStepReadsAsMoving) {
    std::vector<int32_t> moving;
    PlayOnMap(
        30, 20, 0,
        [&](int frame) {
            moving.push_back(GameVariables().ReadVariable(kValueBase + 35));
            if (frame == 1) {
                ASSERT_TRUE(Player().MoveStraight(2, false));
            }
        },
        2);
    EXPECT_EQ(moving, (std::vector<int32_t>{0, 1}));
}

// A save snapshot's store reads and writes the snapshot's fields for the rows kept in the
// state, and the live game's for the live rows; the view does not move through it.
TEST(SystemValueRows, ASnapshotStoreKeepsToItsOwnState) {
    PlayOnMap(30, 20, 0, [](int) {
        SystemState snapshot;
        VariableStore live;
        VariableStore copy(&LiveVariableHost(), &snapshot);
        for (const SystemValueRow& row : SystemValueRows()) {
            if (row.write != SystemWrite::kStore || row.x == 33) continue;
            SCOPED_TRACE(testing::Message() << "value " << row.x);
            const int32_t live_before = live.ReadVariable(kValueBase + row.x);
            const int32_t value = live_before == 1 ? 0 : 1;
            copy.StoreVariable(kValueBase + row.x, value);
            EXPECT_EQ(copy.ReadVariable(kValueBase + row.x), value);
            if (row.kind == SystemValueKind::kState)
                EXPECT_EQ(live.ReadVariable(kValueBase + row.x), live_before);
            else
                EXPECT_EQ(live.ReadVariable(kValueBase + row.x), value);
        }
        Game_CurrentMap& map = CurrentMap();
        map.MapScrollX = map.MapScrollY = 0;
        copy.StoreVariable(kValueBase + 104, 100);
        EXPECT_EQ(map.MapScrollX, 0);
        live.StoreVariable(kValueBase + 104, 100);
        EXPECT_EQ(map.MapScrollX, 400);
    });
}

}  // namespace

namespace {

class SystemValueRowsAlone : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        auto backend = std::make_unique<kit::HeadlessBackend>();
        backend_ = backend.get();
        kit::SetBackend(std::move(backend));
    }
    void TearDown() override {
        kit::SetBackend(std::make_unique<kit::HeadlessBackend>());
        Game().ResetAll();
    }
    kit::HeadlessBackend* backend_ = nullptr;
};

// Reading the clipboard: the player is asked once (outside test play); a refusal holds for the
// run; with the clipboard switched off in "Game.ini" the game reads back only its own text.
TEST_F(SystemValueRowsAlone, TheClipboardAsksThePlayerOnce) {
    struct Case {
        const char* name;
        int32_t use;  // "Game.ini" ClipBoard_Use
        int32_t test_play;
        std::vector<kit::MessageBoxAnswer> answers;
        std::string written;  // by the game first, when not empty
        std::vector<std::string> reads;
        size_t boxes;
    };
    const std::string denied = "<<AccessDenied>>";
    const Case cases[] = {
        {"agreed",
         1,
         0,
         {kit::MessageBoxAnswer::kYes},
         "",
         {"<<StartClipBoard>>", "<<StartClipBoard>>"},
         1},
        {"refused", 1, 0, {kit::MessageBoxAnswer::kNo}, "", {denied, denied}, 1},
        {"test play", 1, 1, {}, "", {"<<StartClipBoard>>"}, 0},
        {"written by the game", 1, 1, {}, "mine", {"mine"}, 0},
        {"switched off", 0, 0, {}, "mine", {"mine"}, 0},
        {"switched off, nothing written", 0, 0, {}, "", {""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game().ResetAll();
        auto backend = std::make_unique<kit::HeadlessBackend>();
        kit::HeadlessBackend& box = *backend;
        kit::SetBackend(std::move(backend));
        box.SetClipboardContent("held at start");
        for (kit::MessageBoxAnswer answer : c.answers) box.QueueMessageBoxAnswer(answer);
        Game().globals.StartupClipboardText = "held at start";
        Game().ini.ClipBoard_Use = c.use;
        Game().globals.TestPlayFlag = c.test_play;
        VariableStore store;
        if (!c.written.empty()) store.StoreStringVariable(kStringBase + 57, nullptr, c.written);
        for (const std::string& read : c.reads)
            EXPECT_EQ(store.ReadStringVariable(kStringBase + 57), read);
        EXPECT_EQ(box.MessageBoxes().size(), c.boxes);
        EXPECT_EQ(box.GetClipboardText(),
                  c.use >= 1 && !c.written.empty() ? c.written : "held at start");
    }
}

// The clipboard changed since the start: its text is handed out from then on.
TEST_F(SystemValueRowsAlone, AChangedClipboardIsHandedOut) {
    Game().globals.StartupClipboardText = "held at start";
    backend_->SetClipboardContent("copied later");
    VariableStore store;
    EXPECT_EQ(store.ReadStringVariable(kStringBase + 57), "copied later");
    backend_->SetClipboardContent("held at start");
    EXPECT_EQ(store.ReadStringVariable(kStringBase + 57), "held at start");
}

// The first pad's name and kind.
TEST_F(SystemValueRowsAlone, ThePadsNameAndKind) {
    struct Case {
        int type;  // the platform's controller type
        const char* kind;
    };
    const Case cases[] = {
        {0, "UNKNOWN"},         {1, "XBOX_360"},          {2, "XBOX_ONE"},
        {3, "PS_DUAL_SHOCK_3"}, {4, "PS_DUAL_SHOCK_4"},   {5, "SWITCH_PRO_CON"},
        {7, "PS_DUAL_SENSE"},   {11, "SWITCH_JOY_CON_L"}, {12, "SWITCH_JOY_CON_R"},
        {13, "SWITCH_PRO_CON"}, {10, "UNKNOWN"},          {99, "?????"},
    };
    VariableStore store;
    EXPECT_EQ(store.ReadStringVariable(kStringBase + 70), "");
    EXPECT_EQ(store.ReadStringVariable(kStringBase + 71), "");
    for (const Case& c : cases) {
        kit::PadState pad;
        pad.connected = true;
        pad.name = "Pad One";
        pad.type = c.type;
        backend_->SetPad(0, pad);
        EXPECT_EQ(store.ReadStringVariable(kStringBase + 70), "Pad One");
        EXPECT_EQ(store.ReadStringVariable(kStringBase + 71), c.kind) << c.type;
    }
}

}  // namespace

namespace {

// Read by a running event: the main interpreter runs a list (13) and has counted commands
// (108); the same values read 0 between frames (see the table above).
TEST(SystemValueRows, ValuesReadByARunningEvent) {
    nlohmann::json description = TableGame();
    description["common_events"] = script::Game(nlohmann::json::array({script::RunOnce(
        {script::Calc(script::Self(10), kValueBase + 13, 0, 0),
         script::Calc(script::Self(11), kValueBase + 108, 0, 0)})}))["common_events"];
    test_support::FrameDriver game(description);
    ASSERT_EQ(game.Run(2), 0);
    EXPECT_EQ(game.Variable(script::SelfOf(0, 10)), 1);
    EXPECT_GE(game.Variable(script::SelfOf(0, 11)), 2);
}

}  // namespace
