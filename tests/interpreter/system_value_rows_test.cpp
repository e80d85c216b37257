// Every system value and every system string of a started game: what it reads after a fresh
// start, what it reads after a write, and what the write does besides, one row per number.
// The game: 640 x 480 at magnification 1, tiles of 32 pixels, a start map of 30 x 20 tiles
// without loop, no music, no download, no pad.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/startup/subsystem_hooks.h"
#include "interpreter/interpreter/interpreter_links.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/system_value_links.h"
#include "interpreter/variables/system_value_table.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter_script_support.h"
#include "kit/backend/headless_backend.h"
#include "map/current_map/game_current_map.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"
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

// What the writes set off, counted by wrapping the wired services.
struct Calls {
    int cancel_download = 0;
    int fog_rebuilt = 0;
    int panorama_rebuilt = 0;
    int font_cache_cleared = 0;
    std::vector<std::pair<int32_t, int32_t>> music;  // (value number, value)
};

void CountCalls(Calls& calls) {
    SubsystemHooks& hooks = Hooks();
    hooks.CancelDownload = [&, real = hooks.CancelDownload] {
        ++calls.cancel_download;
        real();
    };
    hooks.WriteSoundValue = [&, real = hooks.WriteSoundValue](int32_t x, int32_t v, bool live) {
        calls.music.push_back({x, v});
        real(x, v, live);
    };
    SystemValueLinks& links = SystemValueHooks();
    links.SetFogByNumber = [&, real = links.SetFogByNumber] {
        ++calls.fog_rebuilt;
        real();
    };
    links.SetPanoramaByNumber = [&, real = links.SetPanoramaByNumber] {
        ++calls.panorama_rebuilt;
        real();
    };
    links.ClearFontCache = [&, real = links.ClearFontCache] {
        ++calls.font_cache_cleared;
        real();
    };
}

struct ValueRow {
    int32_t x;
    int32_t fresh;      // read after the start (kAny: not fixed by the game)
    int32_t written;    // the value written
    int32_t read_back;  // read right after the write (kAny: not fixed by the game)
    // What the write did besides, checked right after it.
    std::function<void(const Calls&)> effect = {};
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
        {30, kAny, 321, kAny,
         [&](const Calls&) { EXPECT_EQ(g.state.PlayTimeRemainderMs, 321); }},
        {31, kAny, 5, kAny},
        {32, kAny, 5, kAny},
        {33, 0, 2, 2, [&](const Calls&) { EXPECT_FLOAT_EQ(g.state.GetFrameSkipFactor(), 0.25f); }},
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
        {48, -1, -1, -1, [](const Calls& c) { EXPECT_EQ(c.cancel_download, 1); }},
        {49, 0, 4, 4},
        {50, 0, 1, 1},
        {51, 0, 5, 0},
        // Keys: a key another slot holds moves to it, swapping; codes outside the tables are
        // refused.
        {52, 144, 150, 150},
        {53, 145, 150, 150,
         [&](const Calls&) { EXPECT_EQ(game.Variable(kValueBase + 52), 145); }},
        {54, 146, 99, 146},
        {55, 301, 305, 305},
        {56, 302, 305, 305,
         [&](const Calls&) { EXPECT_EQ(game.Variable(kValueBase + 55), 302); }},
        {57, 303, 400, 303},
        {58, -1, 5, -1},
        {59, 0, 1, 1},
        {60, 0, 1, 1},
        {61, -1, -1, -1, [](const Calls& c) { EXPECT_EQ(c.fog_rebuilt, 1); }},
        {62, 0, 2, 2},
        {63, 0, 3, 3},
        {64, 0, 1, 1},
        {65, 255, 128, 128},
        {66, -1, -1, -1, [](const Calls& c) { EXPECT_EQ(c.panorama_rebuilt, 1); }},
        {67, 0, 4, 4},
        {68, 0, 5, 5},
        // The game asks for the confinement and the player's switch is on: the pointer is kept
        // in the window, and the title says so.
        {69, 0, 1, 1,
         [&](const Calls&) {
             EXPECT_TRUE(backend.MouseConfinement().has_value());
             EXPECT_EQ(g.control.TitleInfoMode, -10);
         }},
        {70, 1, 0, 0, [&](const Calls&) { EXPECT_FALSE(backend.MouseConfinement().has_value()); }},
        {71, kAny, 100, 100,
         [&](const Calls&) {
             EXPECT_EQ(backend.Mouse().x, 100);
             EXPECT_EQ(Input().previous_mouse_x, 100);
         }},
        {72, kAny, 60, 60,
         [&](const Calls&) {
             EXPECT_EQ(backend.Mouse().y, 60);
             EXPECT_EQ(Input().previous_mouse_y, 60);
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
        // The playing music's values reach the sound manager at once.
        {95, 0, 80, 80,
         [](const Calls& c) { EXPECT_EQ(c.music.back(), std::make_pair(95, 80)); }},
        {96, 100, 120, 120,
         [](const Calls& c) { EXPECT_EQ(c.music.back(), std::make_pair(96, 120)); }},
        {97, 0, 70, 70,
         [](const Calls& c) { EXPECT_EQ(c.music.back(), std::make_pair(97, 70)); }},
        {98, 100, 90, 90,
         [](const Calls& c) { EXPECT_EQ(c.music.back(), std::make_pair(98, 90)); }},
        {99, -1, 5, -1},
        {100, 100, -5, 0,
         [](const Calls& c) { EXPECT_EQ(c.music.back(), std::make_pair(100, -5)); }},
        {101, 100, 40, 40,
         [](const Calls& c) { EXPECT_EQ(c.music.back(), std::make_pair(101, 40)); }},
        {102, 100, -5, -5},
        {103, -1, 5, -1},
        // The view of a 30 x 20 map without loop stops one screen before its edges.
        {104, 0, 10000, 320, [](const Calls&) { EXPECT_EQ(CurrentMap().MapScrollX, 1280); }},
        {105, 0, 10000, 161, [](const Calls&) { EXPECT_EQ(CurrentMap().MapScrollY, 644); }},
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
        {120, 0, 5, 2, [&](const Calls&) { EXPECT_EQ(g.globals.ResetHistory, 2); }},
        {121, 0, 1, 1},
        {122, 0, 4, 1},
        {123, 0, -4, 0},
        {124, -1, 5, -1},
        {125, 5, 99, 10, [](const Calls& c) { EXPECT_EQ(c.font_cache_cleared, 1); }},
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
        {137, 100, 10, 25,
         [&](const Calls&) { EXPECT_DOUBLE_EQ(backend.Settings().window_scale, 0.25); }},
        {138, 0, 2, 2,
         [&](const Calls&) {
             EXPECT_TRUE(backend.Settings().fullscreen);
             EXPECT_EQ(g.globals.WindowMode, 0);
         }},
        {139, 1, 7, 1},
        {140, -1, 5, -1},
        {141, kAny, 5, 1, [](const Calls&) { EXPECT_EQ(MessageLanguage(), 1); }},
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

    Calls calls;
    const int result = game.Run(1, [&](int) {
        std::vector<int32_t> fresh;
        for (const ValueRow& row : rows) fresh.push_back(game.Variable(kValueBase + row.x));
        for (size_t i = 0; i < std::size(rows); ++i) {
            if (rows[i].fresh != kAny) {
                EXPECT_EQ(fresh[i], rows[i].fresh) << "fresh " << rows[i].x;
            }
        }
        CountCalls(calls);
        VariableStore& store = GameVariables();
        for (const ValueRow& row : rows) {
            SCOPED_TRACE(testing::Message() << "value " << row.x);
            store.StoreVariable(kValueBase + row.x, row.written);
            if (row.read_back != kAny) {
                EXPECT_EQ(store.ReadVariable(kValueBase + row.x), row.read_back);
            }
            if (row.effect) row.effect(calls);
        }
        // Only the rows that change the music or the fonts reached them.
        EXPECT_EQ(calls.music.size(), 6u);
        EXPECT_EQ(calls.font_cache_cleared, 1);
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

class SystemValueRowsAlone : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        ResetSystemValueHooks();
        ResetLinks();
        auto backend = std::make_unique<kit::HeadlessBackend>();
        backend_ = backend.get();
        kit::SetBackend(std::move(backend));
    }
    void TearDown() override {
        ResetSystemValueHooks();
        ResetLinks();
        kit::SetBackend(std::make_unique<kit::HeadlessBackend>());
        Game().ResetAll();
    }
    kit::HeadlessBackend* backend_ = nullptr;
};

// The map view's scroll, written and read in pixels, kept in quarter pixels. A looping map's
// view reads within one turn of the map.
TEST_F(SystemValueRowsAlone, TheMapViewScrollFollowsTheMapsSizeAndLoop) {
    struct Case {
        const char* name;
        MapViewExtent map;  // scroll, size in tiles, loop
        int32_t x;          // 104 or 105
        int32_t written;
        int32_t scroll;  // MapScrollX or MapScrollY afterwards
        int32_t read;
    };
    const Case cases[] = {
        {"30 wide, to the right edge", {0, 0, 30, 20}, 104, 10000, 1280, 320},
        {"30 wide, left of 0", {0, 0, 30, 20}, 104, -5, 0, 0},
        {"narrower than a screen", {0, 0, 15, 20}, 104, 10000, 0, 0},
        {"20 high, to the bottom", {0, 0, 30, 20}, 105, 10000, 644, 161},
        {"looping across, far left", {0, 0, 30, 20, true}, 104, -1000, -1276, -319},
        {"looping across, far right", {0, 0, 30, 20, true}, 104, 700, 2560, 640},
        {"looping down, far up", {0, 0, 30, 20, false, true}, 105, -1000, -964, -241},
        // The bottom limit lies past the last row the read keeps: it reads one turn up.
        {"looping down, far down", {0, 0, 30, 20, false, true}, 105, 500, 1604, -239},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapViewExtent map = c.map;
        SystemValueHooks().MapView = [&](MapViewExtent& view) {
            view = map;
            return true;
        };
        SystemValueHooks().SetMapScroll = [&](int32_t x, int32_t y) {
            map.scroll_x = x;
            map.scroll_y = y;
        };
        VariableStore store;
        store.StoreVariable(kValueBase + c.x, c.written);
        EXPECT_EQ(c.x == 104 ? map.scroll_x : map.scroll_y, c.scroll);
        EXPECT_EQ(store.ReadVariable(kValueBase + c.x), c.read);
    }
}

TEST_F(SystemValueRowsAlone, ALoopingViewReadsWithinOneTurn) {
    struct Case {
        int32_t scroll_x;  // quarter pixels, on a looping 30 x 20 map
        int32_t read;
    };
    const Case cases[] = {{4 * 1060, 100}, {4 * 900, -60}, {4 * 640, 640}, {-4 * 100, -100}};
    for (const Case& c : cases) {
        SystemValueHooks().MapView = [&](MapViewExtent& view) {
            view = {c.scroll_x, 0, 30, 20, true, true};
            return true;
        };
        VariableStore store;
        EXPECT_EQ(store.ReadVariable(kValueBase + 104), c.read) << c.scroll_x;
    }
}

// A save snapshot's store reads and writes the snapshot's fields for the rows kept in the
// state, and the live game's for the live rows; the view does not move through it.
TEST_F(SystemValueRowsAlone, ASnapshotStoreKeepsToItsOwnState) {
    Game().globals.DataVersion = 230;
    SystemState snapshot;
    VariableStore live;
    VariableStore copy(&LiveVariableHost(), &snapshot);
    int moved = 0;
    SystemValueHooks().MapView = [](MapViewExtent& view) {
        view = {0, 0, 30, 20};
        return true;
    };
    SystemValueHooks().SetMapScroll = [&](int32_t, int32_t) { ++moved; };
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
    copy.StoreVariable(kValueBase + 104, 100);
    EXPECT_EQ(moved, 0);
    live.StoreVariable(kValueBase + 104, 100);
    EXPECT_EQ(moved, 1);
}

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
