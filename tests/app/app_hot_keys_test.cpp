// Hot keys and the window title in a whole game played through the player's wiring: the
// permissions come from "Game.dat" and "Game.ini" as the game folder holds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "map/player/game_player.h"
#include "messages/message_dictionary.h"
#include "runtime/hotkeys/hot_keys.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

constexpr int kSdlF12 = 69;
constexpr int kSdlPrintScreen = 70;
constexpr int kSdlEnter = 40;

// A game whose start position is (3, 4) on the start map and whose one parallel common event
// counts the frames since the start in its self variable 1.
json CountingGame(const json& set_bytes) {
    json description = Game(json::array({Event(json::array({Add(Self(1), 1)}), 0x03)}));
    json start = test_support::CompleteGame(json::object()).at("system_database");
    start["types"][7]["rows"][0]["cells"] = json::array({0, 3, 4});
    description["system_database"] = start;
    description["settings"] = json::object({{"set_bytes", set_bytes}});
    return description;
}

test_support::FrameDriverOptions WithIni(const std::string& ini) {
    test_support::FrameDriverOptions options;
    if (!ini.empty()) options.files["Game.ini"] = "[DEFAULT]\r\nStart=0\n" + ini;
    return options;
}

std::vector<std::string> Screenshots(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ScreenShot_", 0) == 0) names.push_back(name);
    }
    return names;
}

// Whether the drawing target holds a (near) white pixel in rows first..last near the middle.
bool WhiteInRows(int first, int last) {
    kit::Graphics& gfx = kit::Gfx();
    const kit::PixelRows rows = gfx.Pixels(gfx.DrawTarget());
    for (int y = first; y <= last && y < rows.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(rows.pixels) +
                                              static_cast<size_t>(y) * rows.stride_bytes);
        for (int x = 220; x < 420 && x < rows.width; ++x)
            if ((row[x] & 0xC0C0C0) == 0xC0C0C0) return true;  // anti-aliased, near white
    }
    return false;
}

// F12 in frame 5, after the player was moved away from the start in frame 2: a reset starts the
// game again at its start position with fresh variables.
TEST(HotKeysInAGame, F12RestartsTheGameAtItsStartPositionWhenAllowed) {
    struct Case {
        const char* what;
        json set_bytes;
        std::string ini;
        bool resets;
    };
    const Case cases[] = {
        {"allowed by default", json::object(), "", true},
        {"the game forbids it (byte slot 26)", json::object({{"26", 0}}), "", false},
        {"the player's settings forbid it", json::object(), "F12_Reset=0\n", false},
        {"another key's permission does not matter", json::object({{"22", 0}, {"27", 0}}), "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriver game(CountingGame(c.set_bytes), WithIni(c.ini));
        int32_t start_x = -1, start_y = -1;
        int32_t count_before_key = 0;
        ASSERT_EQ(game.Run(10,
                           [&](int frame) {
                               if (frame == 1) {
                                   start_x = Player().X;
                                   start_y = Player().Y;
                               }
                               if (frame == 2) Player().MoveTo(12, 14, 1);
                               if (frame == 4) count_before_key = game.Variable(SelfOf(0, 1));
                               game.Backend().SetKey(kSdlF12, frame == 4);
                           }),
                  0);
        EXPECT_EQ(start_x, 6);
        EXPECT_EQ(start_y, 8);
        EXPECT_GE(count_before_key, 4);
        const int32_t count = game.Variable(SelfOf(0, 1));
        if (c.resets) {
            EXPECT_EQ(Game().globals.ResetHistory, 1);
            EXPECT_EQ(Player().X, start_x);
            EXPECT_EQ(Player().Y, start_y);
            EXPECT_LT(count, count_before_key + 6);
        } else {
            EXPECT_EQ(Game().globals.ResetHistory, 0);
            EXPECT_EQ(Player().X, 12);
            EXPECT_EQ(Player().Y, 14);
            EXPECT_EQ(count, count_before_key + 6);
        }
    }
}

// The print key takes one screenshot of the frame just drawn, then waits for a key; the decide
// key ends the wait and the game goes on, F12 during the wait resets the game.
TEST(HotKeysInAGame, PrintKeyWritesTheDrawnFrameUnlessASettingForbidsIt) {
    struct Case {
        const char* what;
        json set_bytes;
        std::string ini;
        bool taken;
        int answer;  // the key pressed while the notice shows
        bool resets;
    };
    const Case cases[] = {
        {"allowed by default", json::object(), "", true, kSdlEnter, false},
        {"F12 during the wait resets", json::object(), "", true, kSdlF12, true},
        {"the game forbids it (byte slot 27)", json::object({{"27", 0}}), "", false, kSdlEnter,
         false},
        {"the player's settings forbid it", json::object(), "ScreenShotFlag=0\n", false, kSdlEnter,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriver game(CountingGame(c.set_bytes), WithIni(c.ini));
        test_support::FrameCallbacks callbacks;
        bool notice_text_white = false;
        bool answered = false;
        // When the notice is shown (the title says a screenshot is being taken) the player lets
        // go of the print key and presses the answering key.
        const std::string taking =
            LookupMessageText("スクリーンショット撮影中です、しばらくお待ち下さい");
        game.Backend().OnPresent([&](uint64_t) {
            if (answered || game.Backend().Settings().title != taking) return;
            answered = true;
            // The notice's lines are drawn in white, centred, in the band of the box.
            notice_text_white = WhiteInRows(228, 242);
            game.Backend().SetKey(kSdlPrintScreen, false);
            game.Backend().SetKey(c.answer, true);
        });
        callbacks.after_frame = [&](int frame) {
            if (frame == 3) game.Backend().SetKey(kSdlPrintScreen, true);
            game.Backend().SetKey(c.answer, false);
        };
        ASSERT_EQ(game.Run(6, callbacks), 0);
        EXPECT_EQ(Game().globals.ResetHistory, c.resets ? 1 : 0);
        const std::vector<std::string> names = Screenshots(game.GameFolder());
        if (!c.taken) {
            EXPECT_TRUE(names.empty());
            continue;
        }
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(notice_text_white);
        EXPECT_TRUE(std::regex_match(names[0],
                                     std::regex(R"(ScreenShot_\d{4}_\d{4}_\d\d_\d\d_\d\d\.png)")));
        std::ifstream file(game.GameFolder() / names[0], std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        const auto png = kit::DecodePng(bytes);
        ASSERT_TRUE(png.has_value());
        EXPECT_EQ(png->width, 640);
        EXPECT_EQ(png->height, 480);
        EXPECT_EQ(game.FramesRun(), 6);
    }
}

// The title a player sees: the game's title filled into the default template in normal play,
// the line with the frame timings in test play.
TEST(WindowTitleInAGame, GameTitleInNormalPlayAndTimingsInTestPlay) {
    const std::string hint_template =
        LookupMessageText("<TITLE><TITLE_PLUS>　 <SOFT>　 F4:画面変更 / F8:情報変更");
    const std::string test_line = LookupMessageText(
        "FPS[描画%d=%I64d.%I64dms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s");
    const std::string hint = hint_template.substr(hint_template.find("<SOFT>") + 6);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string title_start;  // what the title begins with
        std::string title_end;    // and ends with
    };
    const Case cases[] = {
        {"normal play", {}, "Quest　 ", hint},
        {"test play", {"Test_Of_Main"}, test_line.substr(0, test_line.find('%')), "ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json description = CountingGame(json::object());
        description["settings"]["set_texts"] = json::object({{"0", "Quest"}});
        test_support::FrameDriverOptions options;
        options.arguments = c.arguments;
        test_support::FrameDriver game(description, options);
        ASSERT_EQ(game.Run(12), 0);
        const std::string title = game.Backend().Settings().title;
        EXPECT_EQ(title.rfind(c.title_start, 0), 0u) << title;
        ASSERT_GE(title.size(), c.title_end.size());
        // The test-play line ends with the update time and its bar.
        const std::string end = c.arguments.empty()
                                    ? title.substr(title.size() - c.title_end.size())
                                    : title.substr(title.find('=') + 1);
        EXPECT_NE(end.find(c.title_end), std::string::npos) << title;
    }
}

// A box the game shows at its first frame stands under the game's title, in normal play and in
// test play, not under the start-up's progress line.
TEST(WindowTitleInAGame, ABoxAtTheFirstFrameStandsUnderTheGamesTitle) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"Test_Of_Main"}}) {
        SCOPED_TRACE(arguments.empty() ? "normal play" : "test play");
        json description = Game(
            json::array({RunOnce({Cmd(CommandCode::kDebugText, {}, 0, {"MessageBox:At once"})})}));
        description["settings"] = json::object({{"set_texts", json::object({{"0", "Quest"}})}});
        test_support::FrameDriverOptions options;
        options.arguments = arguments;
        test_support::FrameDriver game(description, options);
        ASSERT_EQ(game.Run(1), 0);
        const auto& boxes = game.Backend().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "At once");
        EXPECT_EQ(boxes[0].window_title.rfind("Quest　 ", 0), 0u) << boxes[0].window_title;
    }
}

// In test play F11 reads the game's files again: a common event changed on disk runs in its
// new form after the key, while the variables keep their values.
TEST(HotKeysInAGame, F11InTestPlayReloadsTheCommonEvents) {
    constexpr int kSdlF11 = 68;
    auto setting = [](int32_t value) {
        return Game(
            json::array({Event(json::array({Set(Self(1), value), Add(Self(2), 1)}), 0x03)}));
    };
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int32_t value;
    };
    const Case cases[] = {
        {"test play reloads", {"Test_Of_Main"}, 2},
        {"normal play changes the window instead", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriverOptions options;
        options.arguments = c.arguments;
        test_support::FrameDriver game(setting(1), options);
        ASSERT_EQ(game.Run(8,
                           [&](int frame) {
                               if (frame == 3) {
                                   gamebuild::WriteGame(test_support::CompleteGame(setting(2)),
                                                        game.GameFolder(), game.GameFolder());
                               }
                               game.Backend().SetKey(kSdlF11, frame == 4);
                           }),
                  0);
        EXPECT_EQ(game.Variable(SelfOf(0, 1)), c.value);
        EXPECT_GE(game.Variable(SelfOf(0, 2)), 7);
    }
}

// F11 drops the parallel common events and the main interpreter's calls while a message they
// showed is still open; the reset frame after it closes the message. The window must have
// forgotten the dropped interpreter by then, or closing would write into it. The events read
// again show no messages, so no new interpreter waits on the window.
TEST(HotKeysInAGame, F11LeavesNoWindowWaitingOnADroppedInterpreter) {
    constexpr int kSdlF11 = 68;
    struct Case {
        const char* what;
        std::function<json(json shown)> events;
    };
    const Case cases[] = {
        {"a parallel common event",
         [](json shown) { return json::array({Event(json::array({shown}), 0x03)}); }},
        {"a common event the main interpreter called",
         [](json shown) {
             return json::array({RunOnce({Cmd(CommandCode::kCallEvent, {500001, 0})}),
                                 Event(json::array({shown}))});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriverOptions options;
        options.arguments = {"Test_Of_Main"};
        test_support::FrameDriver game(
            Game(c.events(Cmd(CommandCode::kShowMessage, {}, 0, {"Hello"}))), options);
        // The frame drawn before the reload is shown after it, while the reset that closes the
        // windows waits for the next frame: no window may still wait on an interpreter then.
        std::vector<bool> closed_with_waiter;
        game.Backend().OnPresent([&](uint64_t) {
            if (Game().control.ResetFlag != 0)
                closed_with_waiter.push_back(Game().control.Windows.MessageWaiter != nullptr);
        });
        test_support::FrameCallbacks callbacks;
        callbacks.after_frame = [&](int frame) {
            if (frame == 3) {
                gamebuild::WriteGame(test_support::CompleteGame(Game(c.events(Add(Self(1), 1)))),
                                     game.GameFolder(), game.GameFolder());
            }
            game.Backend().SetKey(kSdlF11, frame == 3);
        };
        ASSERT_EQ(game.Run(6, callbacks), 0);
        ASSERT_FALSE(closed_with_waiter.empty());
        EXPECT_EQ(std::count(closed_with_waiter.begin(), closed_with_waiter.end(), true), 0);
    }
}

// F9 flips the player's mouse confinement while the game asks for it; the window's confinement
// follows at once.
TEST(HotKeysInAGame, F9FlipsTheMouseConfinementTheGameAsksFor) {
    constexpr int kSdlF9 = 66;
    test_support::FrameDriver game(CountingGame(json::object()));
    std::vector<bool> confined;
    ASSERT_EQ(game.Run(7,
                       [&](int frame) {
                           if (frame == 1) {
                               Game().globals.WindowMode = 1;
                               Game().control.MouseConfinementGame = 1;
                               Game().control.MouseConfinementPlayer = 1;
                           }
                           if (frame == 2 || frame == 4 || frame == 6)
                               confined.push_back(game.Backend().MouseConfinement().has_value());
                           game.Backend().SetKey(kSdlF9, frame == 2 || frame == 4);
                       }),
              0);
    EXPECT_EQ(confined, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Game().control.MouseConfinementPlayer, 1);
}

}  // namespace
