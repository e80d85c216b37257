// Messages and choices played through the whole runtime under scripted keys: which branch the
// event takes, the frame in which it goes on, and the values the windows leave behind.
//
// Timeline of a message followed by choices (60 frames a second, speed 120, open delay 1):
// frame 1 the command runs and the message window opens; frame 2 the open delay passes; frames
// 3 and 4 reveal the six bytes of "Which?"; frame 5 the list opens (open delay 1 after a
// message); frame 6 the delay passes; from frame 7 the list takes input. A list on its own opens
// in frame 1 with a delay of 4 and takes input from frame 6.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "interpreter/interpreter_script_support.h"
#include "presentation/windows/choice_window.h"
#include "presentation/windows/message_window.h"
#include "support/frame_driver.h"

namespace {

using nlohmann::json;

// SDL scan codes of the keys the default configuration reads.
constexpr int kZ = 29;  // decide
constexpr int kX = 27;  // cancel
constexpr int kRight = 79;
constexpr int kLeft = 80;
constexpr int kDown = 81;
constexpr int kUp = 82;

constexpr int32_t kResultVariable = 15'000'000 + 10;  // self variable 10 of common event 0

using script::Cmd;
json SetSelf(int32_t n, int32_t value, int indent) {
    return Cmd(CommandCode::kVariableOperation, {1'600'000 + n, value, 0, 4}, indent);
}

// Choices "Yes", "No", "Maybe" with the cancel case and key flags; each case head writes its
// own mark into self variable 10: cases 2, 3, 4 (the choices) write 1, 2, 3; case 5 (cancel)
// 9; case 100 (left) 40; case 101 (right) 60; case 102 (forced close) 77.
json ChoiceScript(bool with_message, int32_t cancel_case, int32_t key_flags,
                  std::vector<std::string> choices = {"Yes", "No", "Maybe"}) {
    json commands = json::array();
    if (with_message) commands.push_back(Cmd(CommandCode::kShowMessage, {}, 0, {"Which?"}));
    commands.push_back(Cmd(CommandCode::kShowChoices, {3 | (cancel_case << 4) | (key_flags << 8)},
                           0, std::move(choices)));
    const std::pair<int32_t, int32_t> cases[] = {{2, 1},    {3, 2},    {4, 3},   {5, 9},
                                                 {100, 40}, {101, 60}, {102, 77}};
    for (const auto& [head, mark] : cases) {
        commands.push_back(Cmd(CommandCode::kBranchCase, {head}, 0));
        commands.push_back(SetSelf(10, mark, 1));
    }
    commands.push_back(Cmd(CommandCode::kBranchEnd, {}, 0));
    commands.push_back(SetSelf(99, 1, 0));
    json event = {{"trigger", 0x21},
                  {"condition_variable", 1'600'099},
                  {"condition_value", 0},
                  {"commands", commands}};
    return {{"common_events", {{"events", json::array({event})}}}};
}

struct PlayResult {
    int resumed_frame = 0;  // first frame after which the branch mark was set; 0 never
    int32_t mark = 0;
    // System value 20 and the window-open byte as each frame's interpreters see them: the
    // windows' values of the frame before.
    std::vector<int32_t> cursor_values;
    std::vector<int> window_open;
    std::vector<std::string> message_texts;  // the text of the last message command
};

// Plays `frames` frames; `keys[f]` are held during frame f's input update (a key held over
// several frames is pressed newly only in the first).
PlayResult Play(const json& game_json, int frames, const std::map<int, std::set<int>>& keys,
                const std::function<void()>& setup = {}) {
    test_support::FrameDriver game(game_json);
    PlayResult run;
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [&](int frame) {
        if (frame == 1 && setup) setup();
        // The next input update belongs to the next frame.
        const auto held = keys.find(frame + 1);
        for (int code : {kZ, kX, kRight, kLeft, kDown, kUp}) {
            game.Backend().SetKey(code, held != keys.end() && held->second.count(code) != 0);
        }
    };
    callbacks.after_frame = [&](int frame) {
        const int32_t mark = game.Variable(kResultVariable);
        if (mark != 0 && run.resumed_frame == 0) run.resumed_frame = frame;
        run.cursor_values.push_back(Game().control.Windows.ChoiceResult);
        run.window_open.push_back(Game().control.Windows.WindowOpen);
        run.message_texts.push_back(Game().control.Windows.LastMessageText);
    };
    EXPECT_EQ(game.Run(frames, callbacks), 0);
    run.mark = game.Variable(kResultVariable);
    EXPECT_TRUE(game.Errors().empty()) << game.Errors().front().line1;
    return run;
}

struct ScenarioCase {
    std::string name;
    bool with_message;
    int32_t cancel_case;  // 1 = no cancel
    int32_t key_flags;
    std::map<int, std::set<int>> keys;
    int32_t mark;
    int resumed_frame;
    int32_t last_cursor_value;  // system value 20 in the frame of the decision
};

TEST(WindowScenario, MessageThenChoiceUnderScriptedKeys) {
    const std::vector<ScenarioCase> cases = {
        {"decide on the first frame that takes input", true, 5, 0, {{7, {kZ}}}, 1, 8, 0},
        {"decide during the open delay is not seen", true, 5, 0, {{6, {kZ}}}, 0, 0, 0},
        {"a key held from the delay into the open list is no new press",
         true,
         5,
         0,
         {{6, {kZ}}, {7, {kZ}}, {8, {kZ}}},
         0,
         0,
         0},
        {"down then decide", true, 5, 0, {{7, {kDown}}, {9, {kZ}}}, 2, 10, 1},
        {"up from the first wraps to the last", true, 5, 0, {{7, {kUp}}, {9, {kZ}}}, 3, 10, 2},
        {"cancel takes the cancel case", true, 5, 0, {{7, {kX}}}, 9, 8, 3},
        {"cancel without a cancel case does nothing", true, 1, 0, {{7, {kX}}, {9, {kZ}}}, 1, 10, 0},
        {"decide and cancel together deliver the choice", true, 5, 0, {{7, {kZ, kX}}}, 1, 8, 3},
        {"left with the left flag", true, 5, 1, {{7, {kLeft}}}, 40, 8, 98},
        {"right with the right flag", true, 5, 2, {{7, {kRight}}}, 60, 8, 99},
        {"left without the flag does nothing", true, 5, 2, {{7, {kLeft}}, {9, {kZ}}}, 1, 10, 0},
        {"a list on its own takes input after four frames", false, 5, 0, {{6, {kZ}}}, 1, 7, 0},
        {"a list on its own ignores the fifth frame's press", false, 5, 0, {{5, {kZ}}}, 0, 0, 0},
    };
    for (const ScenarioCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayResult run =
            Play(ChoiceScript(c.with_message, c.cancel_case, c.key_flags), 14, c.keys);
        EXPECT_EQ(run.mark, c.mark);
        EXPECT_EQ(run.resumed_frame, c.resumed_frame);
        if (c.resumed_frame > 1) {
            // The value of the deciding frame, and -1 once the list is gone.
            EXPECT_EQ(run.cursor_values[size_t(c.resumed_frame - 1)], c.last_cursor_value);
            EXPECT_EQ(run.cursor_values.back(), -1);
            EXPECT_EQ(run.window_open.back(), 0);
        } else {
            EXPECT_EQ(run.window_open.back(), 1);  // still waiting
        }
    }
}

TEST(WindowScenario, SystemValueTwentyFollowsTheCursorWhileTheListTakesInput) {
    const PlayResult run =
        Play(ChoiceScript(true, 5, 0), 13, {{7, {kDown}}, {8, {}}, {9, {kDown}}, {11, {kZ}}});
    // Windows of frames 1..6: no list takes input; 7: down to 1; 9: down to 2; 11: decided on
    // 2; 12: gone. Each is seen by the interpreters of the frame after.
    const std::vector<int32_t> expected = {-1, -1, -1, -1, -1, -1, -1, 1, 1, 2, 2, 2, -1};
    EXPECT_EQ(run.cursor_values, expected);
    EXPECT_EQ(run.mark, 3);
}

// Choices whose texts are all empty open no list: the branch takes the cancel case at once.
TEST(WindowScenario, AllEmptyChoicesTakeTheCancelCaseAtOnce) {
    const PlayResult run = Play(ChoiceScript(false, 5, 0, {"", "", ""}), 3, {});
    EXPECT_EQ(run.mark, 9);
    EXPECT_EQ(run.resumed_frame, 1);
    EXPECT_EQ(run.window_open, (std::vector<int>{0, 0, 0}));
}

// A message script: `commands`, then self variable 10 = 5 once the list goes on.
json MessageScript(json commands) {
    commands.push_back(SetSelf(10, 5, 0));
    json event = {{"trigger", 0x21},
                  {"condition_variable", 1'600'099},
                  {"condition_value", 0},
                  {"commands", commands}};
    return {{"common_events", {{"events", json::array({event})}}}};
}

// A message with an empty text still opens the window (with one space) and waits for a key.
TEST(WindowScenario, AnEmptyMessageShowsOneSpaceAndWaitsForAKey) {
    const PlayResult run =
        Play(MessageScript(json::array({Cmd(CommandCode::kShowMessage, {}, 0, {""})})), 12,
             {{10, {kZ}}});
    EXPECT_EQ(run.message_texts[0], " ");
    EXPECT_EQ(run.window_open[8], 1);
    EXPECT_EQ(run.resumed_frame, 11);  // the key closes the window in frame 10
}

// A forced close (105) given before a message does not close that message: the message command
// drops it, and the window waits for a key.
TEST(WindowScenario, AMessageDropsAForcedCloseGivenBeforeIt) {
    const PlayResult run =
        Play(MessageScript(json::array({Cmd(CommandCode::kForceCloseMessage),
                                        Cmd(CommandCode::kShowMessage, {}, 0, {"Hi"})})),
             12, {});
    EXPECT_EQ(run.mark, 0);
    EXPECT_EQ(run.window_open.back(), 1);
}

TEST(WindowScenario, TheNextCursorSettingChoosesTheFirstRowOnce) {
    const PlayResult run =
        Play(ChoiceScript(false, 5, 0), 8, {{6, {kZ}}}, [] { Game().state.NextChoiceCursor = 7; });
    EXPECT_EQ(run.mark, 3);  // 7 with three choices starts on the last
    EXPECT_EQ(Game().state.NextChoiceCursor, 0);
}

}  // namespace

namespace {

TEST(WindowScenario, AShownMessageGoesToTheClipboardOnlyWhenGameIniAsks) {
    for (int wanted : {0, 1}) {
        SCOPED_TRACE(wanted);
        json commands = json::array({Cmd(CommandCode::kShowMessage, {}, 0, {"Hello \\c[2]world"})});
        json event = {{"trigger", 0x21},
                      {"condition_variable", 1'600'099},
                      {"condition_value", 0},
                      {"commands", commands}};
        const json description = {{"common_events", {{"events", json::array({event})}}}};
        test_support::FrameDriver game(description);
        game.Backend().SetClipboardContent("before");
        test_support::FrameCallbacks callbacks;
        callbacks.before_frame = [&](int frame) {
            if (frame == 1) Game().ini.MainText_to_ClipBoard = wanted;
        };
        ASSERT_EQ(game.Run(2, callbacks), 0);
        EXPECT_EQ(game.Backend().GetClipboardText(), wanted ? "Hello world" : "before");
    }
}

}  // namespace
