// The key-input command (123) on the SDL backend under SDL's dummy video driver: synthetic
// keyboard and mouse events pass through the backend and the input update to a waiting 123 and
// end its wait in the frame they arrive in.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "data/common/common_event.h"
#include "data/events/command_code.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "kit/backend/headless_backend.h"
#include "kit/backend/sdl_backend.h"
#include "support/screenless_sdl.h"

namespace {

constexpr int32_t kTarget = 1'600'001;   // self variable 1 of the running common event
constexpr int32_t kStored = 15'000'001;  // the same, absolute, of common event 0
constexpr int32_t kWaitKeyboard = 1 << 8 | 1 << 7;
constexpr int32_t kWaitMouseButton = 3 << 8 | 1 << 7;
constexpr int32_t kWaitMouseWheel = 3 << 8 | 1 << 7 | 3;

EventCommand Command(CommandCode code, std::vector<int32_t> args) {
    EventCommand command;
    command.IntArgs = {ToInt(code)};
    for (int32_t a : args) command.IntArgs.push_back(a);
    return command;
}

class KeyInputOnSdl : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        if (!test_support::UseScreenlessSdlWindow("key input", &error)) GTEST_SKIP() << error;
        Game().ResetAll();
        Game().control.RunState = 1;
        UseCommandTable(WorldCommandTable());
        // One common event, whose self variables receive the answers.
        GameCommonEvents().Events.resize(1);
        GameVariables().InitVariableStore();
        test_support::PushSdlFocusGained();
    }
    void TearDown() override {
        Game().ResetAll();
        kit::UseHeadlessBackend();
    }

    static void Push(SDL_Event event) { test_support::PushSdlEvent(event); }
    static void Key(SDL_Scancode code, bool down) { test_support::PushSdlKey(code, down); }
    static void MouseButton(Uint8 button) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = button;
        event.button.state = SDL_PRESSED;
        event.button.windowID = 1;
        Push(event);
    }
    static void Wheel(int notches) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.windowID = 1;
        Push(event);
    }

    // Runs `list` one frame at a time (events pumped, input updated, the interpreter run) and
    // returns the stored value after each frame; `before` pushes the events of frame n (from 1).
    std::vector<int32_t> Run(const std::vector<EventCommand>& list, int frames,
                             const std::function<void(int frame)>& before) {
        interpreter.SetupInterpreter(&list, -1, 0);
        std::vector<int32_t> seen;
        for (int frame = 1; frame <= frames; ++frame) {
            before(frame);
            kit::CurrentBackend().PumpEvents();
            UpdateInput();
            Game().control.CommandCounter = 0;
            interpreter.RunInterpreter();
            seen.push_back(GameVariables().ReadVariable(kStored));
        }
        return seen;
    }

    Game_EventInterpreter interpreter;
};

TEST_F(KeyInputOnSdl, AKeyPressAnswersAWaitOnTheKeyboard) {
    const std::vector<EventCommand> list = {
        Command(CommandCode::kKeyInput, {kTarget, kWaitKeyboard}),
        Command(CommandCode::kEndOfList, {})};
    // The Z key is held when the wait begins: it answers nothing; A pressed in frame 4 does.
    const std::vector<int32_t> seen = Run(list, 5, [](int frame) {
        if (frame == 1) Key(SDL_SCANCODE_Z, true);
        if (frame == 4) Key(SDL_SCANCODE_A, true);
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 0, 130, 130}));
    EXPECT_EQ(interpreter.WaitingForKey, 0);
}

TEST_F(KeyInputOnSdl, TheMouseWheelAnswersAWaitOnTheWheel) {
    const std::vector<EventCommand> list = {
        Command(CommandCode::kKeyInput, {kTarget, kWaitMouseWheel}),
        Command(CommandCode::kEndOfList, {})};
    const std::vector<int32_t> seen = Run(list, 5, [](int frame) {
        if (frame == 4) Wheel(-3);
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 0, -3, -3}));
}

TEST_F(KeyInputOnSdl, AClickAnswersAWaitOnTheMouseButtonsWhereThePointerIsOnTheScreen) {
    const std::vector<EventCommand> list = {
        Command(CommandCode::kKeyInput, {kTarget, kWaitMouseButton}),
        Command(CommandCode::kEndOfList, {})};
    bool inside = false;
    const std::vector<int32_t> seen = Run(list, 4, [&](int frame) {
        if (frame == 3) MouseButton(SDL_BUTTON_RIGHT);
        const kit::MouseState mouse = kit::CurrentBackend().Mouse();
        inside = mouse.x >= 0 && mouse.y >= 0 && mouse.x <= Game().globals.ScreenWidth &&
                 mouse.y <= Game().globals.ScreenHeight;
    });
    // The dummy driver may leave the pointer off the window, where a press begun does not
    // count; over the screen the right button answers 21 in the frame of the click.
    if (inside) {
        EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 21, 21}));
    } else {
        EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 0, 0}));
    }
}

}  // namespace
