// The string-input box on the SDL backend (SDL's dummy video driver): synthetic SDL text,
// composition and key events through the backend and the input update reach the box, and the
// decided text its target; the system's text input runs only while the box is open.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/string_input/string_input_box.h"
#include "kit/backend/headless_backend.h"
#include "kit/backend/sdl_backend.h"
#include "support/screenless_sdl.h"

namespace {

constexpr int32_t kTarget = 3'000'000;  // string variable 0

const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";                  // 日本
const std::string kNihonKana = "\xE3\x81\xAB\xE3\x81\xBB\xE3\x82\x93";  // にほん

class StringInputSdl : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        if (!test_support::UseScreenlessSdlWindow("box", &error)) GTEST_SKIP() << error;
        Game().ResetAll();
    }
    void TearDown() override {
        Game().ResetAll();
        kit::UseHeadlessBackend();
    }

    static void Push(SDL_Event event) { test_support::PushSdlEvent(event); }
    static void Text(const std::string& text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text.c_str(), sizeof(event.text.text));
        Push(event);
    }
    static void Composition(const std::string& text, int cursor) {
        SDL_Event event{};
        event.type = SDL_TEXTEDITING;
        SDL_strlcpy(event.edit.text, text.c_str(), sizeof(event.edit.text));
        event.edit.start = cursor;
        Push(event);
    }
    static void Key(SDL_Scancode code, bool down) { test_support::PushSdlKey(code, down); }
    // One frame's input: the events pumped, the input state updated, the box asked.
    static bool Frame(Game_EventInterpreter& in) {
        kit::CurrentBackend().PumpEvents();
        UpdateInput();
        return PollStringInput(in);
    }
    // Opens a box as the string command does.
    static void Open(Game_EventInterpreter& in, int32_t max_length, bool cancellable) {
        Game().control.StringInputOpen = 1;
        Game().state.StringInputState = 1;
        in.KeyInputHandle = OpenStringInput(max_length, cancellable, "", "");
        in.KeyInputNoCancel = cancellable ? 0 : 1;
        in.KeyInputTarget = kTarget;
    }
};

TEST_F(StringInputSdl, TypedAndComposedTextReachesTheTarget) {
    EXPECT_FALSE(SDL_IsTextInputActive());
    Text("lost");  // typed before the box opened
    kit::CurrentBackend().PumpEvents();
    Game_EventInterpreter in;
    Open(in, 4, false);
    EXPECT_TRUE(SDL_IsTextInputActive());

    Text("ab");
    Composition(kNihonKana, 3);
    Key(SDL_SCANCODE_RETURN, true);  // taken by the input method while it composes
    EXPECT_FALSE(Frame(in));
    Key(SDL_SCANCODE_RETURN, false);
    const kit::TextEntry* entry = StringInputEntries().Find(in.KeyInputHandle);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Text(), "ab");
    EXPECT_EQ(entry->Composition(), kNihonKana);

    // The commit brings three characters; two fit.
    Text(kNihon + "!");
    EXPECT_FALSE(Frame(in));
    Key(SDL_SCANCODE_RETURN, true);
    EXPECT_TRUE(Frame(in));
    EXPECT_EQ(GameVariables().ReadStringVariable(kTarget), "ab" + kNihon);
    EXPECT_EQ(Game().state.StringInputState, 0);
    EXPECT_EQ(Game().control.StringInputOpen, 0);
    EXPECT_EQ(in.KeyInputHandle, 0);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(StringInputSdl, EscapeCancelsABoxThatMayBeCancelled) {
    Game_EventInterpreter in;
    in.SetVariableString(kTarget, "emptied by the command");
    Open(in, 10, true);
    in.KeyInputText = "kept";
    Text("typed");
    EXPECT_FALSE(Frame(in));
    Key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_TRUE(Frame(in));
    EXPECT_EQ(GameVariables().ReadStringVariable(kTarget), "kept");
    EXPECT_EQ(Game().state.StringInputState, -1);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace
