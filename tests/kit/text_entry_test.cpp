// The kit's text entry: typing, the cursor over multi-byte characters, the length limit cut on
// a character boundary, decide and cancel, the input method's composition; and the same typing
// arriving as SDL events through the SDL backend on its screenless driver.

#include "kit/textentry/text_entry.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/backend/sdl_backend.h"

namespace {

using Event = kit::TextInputEvent;
using Key = Event::Key;
using State = kit::TextEntry::State;

const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // two three-byte characters
const std::string kSmile = "\xF0\x9F\x98\x80";          // one four-byte character

Event Typed(const std::string& text) {
    return {Event::Kind::kTyped, text, 0, Key::kNone};
}
Event Editing(const std::string& text, int cursor) {
    return {Event::Kind::kEditing, text, cursor, Key::kNone};
}
Event Press(Key key) {
    return {Event::Kind::kKey, {}, 0, key};
}

TEST(TextEntry, TypingEditingAndEnding) {
    struct Case {
        const char* name;
        int max;
        bool cancellable;
        std::string initial;
        std::vector<Event> events;
        std::string text;
        size_t cursor;
        State state;
    };
    const Case cases[] = {
        {"typed ASCII then decide",
         10,
         false,
         "",
         {Typed("ab"), Typed("c"), Press(Key::kDecide)},
         "abc",
         3,
         State::kDecided},
        {"the initial text is kept and the cursor is at its end",
         10,
         false,
         "hi",
         {Typed("!")},
         "hi!",
         3,
         State::kTyping},
        {"the limit counts characters, not bytes",
         3,
         false,
         "",
         {Typed(kNihon + "x")},
         kNihon + "x",
         7,
         State::kTyping},
        {"a text over the limit is cut on a character boundary",
         2,
         false,
         "a",
         {Typed(kNihon)},
         "a\xE6\x97\xA5",
         4,
         State::kTyping},
        {"four-byte characters are never split",
         2,
         false,
         "",
         {Typed(kSmile + kSmile + kSmile)},
         kSmile + kSmile,
         8,
         State::kTyping},
        {"a full entry takes nothing more", 2, false, "ab", {Typed("c")}, "ab", 2, State::kTyping},
        {"an initial text over the limit is cut",
         1,
         false,
         kNihon,
         {},
         "\xE6\x97\xA5",
         3,
         State::kTyping},
        {"backspace takes a whole multi-byte character",
         10,
         false,
         "a" + kNihon,
         {Press(Key::kBackspace)},
         "a\xE6\x97\xA5",
         4,
         State::kTyping},
        {"left and right step over whole characters, typing goes in at the cursor",
         10,
         false,
         kNihon,
         {Press(Key::kLeft), Typed("x"), Press(Key::kRight), Press(Key::kRight)},
         "\xE6\x97\xA5x\xE6\x9C\xAC",
         7,
         State::kTyping},
        {"home, delete and end",
         10,
         false,
         kSmile + "b",
         {Press(Key::kHome), Press(Key::kDelete), Typed("a"), Press(Key::kEnd), Typed("c")},
         "abc",
         3,
         State::kTyping},
        {"backspace at the start and delete at the end change nothing",
         10,
         false,
         "a",
         {Press(Key::kDelete), Press(Key::kHome), Press(Key::kBackspace)},
         "a",
         0,
         State::kTyping},
        {"cancel ends a cancellable entry",
         10,
         true,
         "a",
         {Press(Key::kCancel), Typed("b")},
         "a",
         1,
         State::kCancelled},
        {"cancel does nothing when the input may not be cancelled",
         10,
         false,
         "a",
         {Press(Key::kCancel), Typed("b")},
         "ab",
         2,
         State::kTyping},
        {"keys while composing belong to the input method",
         10,
         true,
         "a",
         {Editing(kNihon, 1), Press(Key::kDecide), Press(Key::kBackspace), Press(Key::kCancel),
          Typed(kNihon), Press(Key::kDecide)},
         "a" + kNihon,
         7,
         State::kDecided},
        {"a composition given up hands the keys back to the text",
         10,
         false,
         "a",
         {Editing("k", 1), Editing("", 0), Press(Key::kBackspace)},
         "",
         0,
         State::kTyping},
        {"nothing changes once decided",
         10,
         false,
         "",
         {Press(Key::kDecide), Typed("x")},
         "",
         0,
         State::kDecided},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::TextEntry entry(c.max, c.cancellable, c.initial);
        for (const Event& e : c.events) entry.Apply(e);
        EXPECT_EQ(entry.Text(), c.text);
        EXPECT_EQ(entry.Cursor(), c.cursor);
        EXPECT_EQ(entry.GetState(), c.state);
    }
}

TEST(TextEntry, TheCompositionIsShownUntilItIsCommitted) {
    kit::TextEntry entry(10, false, "");
    entry.Apply(Editing("\xE3\x81\xAB", 1));
    EXPECT_EQ(entry.Composition(), "\xE3\x81\xAB");
    EXPECT_EQ(entry.CompositionCursor(), 1);
    EXPECT_EQ(entry.Text(), "");
    entry.Apply(Typed(kNihon));
    EXPECT_EQ(entry.Composition(), "");
    EXPECT_EQ(entry.Text(), kNihon);
}

TEST(TextEntry, TheHeadlessBackendKeepsTypingOnlyWhileTextInputRuns) {
    kit::HeadlessBackend backend;
    backend.TypeText(Typed("lost"));
    backend.SetTextInput(true);
    backend.TypeText(Typed("kept"));
    const std::vector<Event> taken = backend.TakeTextInput();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, "kept");
    EXPECT_TRUE(backend.TakeTextInput().empty());
}

std::unique_ptr<kit::SdlBackend> StartScreenless() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    for (const char* driver : {"dummy", "offscreen"}) {
        ::setenv("SDL_VIDEODRIVER", driver, 1);
        if (auto backend = kit::SdlBackend::Create(&error)) return backend;
    }
    return nullptr;
}

void PushText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text.c_str(), sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
}
void PushEditing(const std::string& text, int start) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    std::strncpy(event.edit.text, text.c_str(), sizeof(event.edit.text) - 1);
    event.edit.start = start;
    SDL_PushEvent(&event);
}
void PushKey(SDL_Scancode code) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = code;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    SDL_PushEvent(&event);
}

TEST(TextEntry, SdlTextEventsReachTheEntry) {
    auto backend = StartScreenless();
    if (!backend) GTEST_SKIP() << "SDL cannot start a screenless video driver here";
    kit::WindowSettings settings;
    settings.screen_width = 8;
    settings.screen_height = 8;
    if (!backend->OpenWindow(settings)) GTEST_SKIP() << "no window: " << SDL_GetError();

    // Typing before text input starts is not kept.
    PushText("x");
    backend->PumpEvents();
    backend->SetTextInput(true);
    EXPECT_TRUE(backend->TakeTextInput().empty());

    kit::TextEntry entry(3, true, "");
    PushText("ab");
    PushKey(SDL_SCANCODE_BACKSPACE);
    PushEditing("\xE3\x81\xAB", 1);
    backend->PumpEvents();
    for (const Event& e : backend->TakeTextInput()) entry.Apply(e);
    EXPECT_EQ(entry.Text(), "a");
    EXPECT_EQ(entry.Composition(), "\xE3\x81\xAB");

    // The input method commits three characters; only two more fit.
    PushText(kNihon + "\xE3\x81\xAB");
    PushKey(SDL_SCANCODE_A);  // not an editing key: the text event carries it
    PushKey(SDL_SCANCODE_RETURN);
    backend->PumpEvents();
    for (const Event& e : backend->TakeTextInput()) entry.Apply(e);
    EXPECT_EQ(entry.Composition(), "");
    EXPECT_EQ(entry.Text(), "a" + kNihon);
    EXPECT_EQ(entry.GetState(), State::kDecided);

    backend->SetTextInput(false);
    PushText("late");
    backend->PumpEvents();
    EXPECT_TRUE(backend->TakeTextInput().empty());
    backend->CloseWindow();
}

}  // namespace
