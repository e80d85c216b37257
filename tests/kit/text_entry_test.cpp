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
#include "kit/textentry/text_entry_set.h"
#include "support/screenless_sdl.h"

namespace {

using Event = kit::TextInputEvent;
using Key = Event::Key;
using State = kit::TextEntry::State;

const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // two three-byte characters
const std::string kSmile = "\xF0\x9F\x98\x80";          // one four-byte character

// Builds count copies of the three-byte sequence that malformed input becomes in the expected
// texts.
std::string Replacements(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xEF\xBF\xBD";
    return text;
}

// The helpers fill the event in its field order: kind, text, composition cursor, key.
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
    // Cursors are byte offsets while the limit counts characters: kNihon plus "x" is three
    // characters but cursor 7.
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
        {"malformed bytes from the system become replacement characters",
         10,
         false,
         "",
         {Typed("a\x80\xE3\x81"), Typed("\xC0\xAF"), Press(Key::kLeft), Typed("b")},
         "a" + Replacements(4) + "b" + Replacements(1),
         14,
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
        // Every case starts from a fresh entry, so no state carries over from one case to the
        // next.
        kit::TextEntry entry(c.max, c.cancellable, c.initial);
        for (const Event& e : c.events) entry.Apply(e);
        EXPECT_EQ(entry.Text(), c.text);
        EXPECT_EQ(entry.Cursor(), c.cursor);
        EXPECT_EQ(entry.GetState(), c.state);
    }
}

TEST(TextEntry, TheCompositionIsShownUntilItIsCommitted) {
    kit::TextEntry entry(10, false, "");
    // Editing text is kept apart from the committed text until a Typed event replaces it.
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
    // Typed before text input starts, so the backend drops it.
    backend.TypeText(Typed("lost"));
    backend.SetTextInput(true);
    backend.TypeText(Typed("kept"));
    const std::vector<Event> taken = backend.TakeTextInput();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, "kept");
    // TakeTextInput empties the queue; a second call finds nothing.
    EXPECT_TRUE(backend.TakeTextInput().empty());
}

TEST(TextEntry, HeadlessKeysEditTheTextWhileTextInputRuns) {
    // A key pressed by a script edits the text as a real keyboard's would; other keys do not.
    kit::HeadlessBackend backend;
    backend.SetKey(SDL_SCANCODE_BACKSPACE, true);  // text input not running yet
    backend.SetKey(SDL_SCANCODE_BACKSPACE, false);
    backend.SetTextInput(true);
    backend.SetKey(SDL_SCANCODE_BACKSPACE, true);
    // A key already down gives no second event; only the change to pressed counts.
    backend.SetKey(SDL_SCANCODE_BACKSPACE, true);  // still held: no second press
    // A is no editing key, so it adds no event here.
    backend.SetKey(SDL_SCANCODE_A, true);
    kit::ScriptedInput input;
    input.keys.down[SDL_SCANCODE_ESCAPE] = 1;
    // A scripted Escape for frame 0, delivered by PumpEvents and turned into Cancel.
    backend.ScheduleInput(0, input);
    backend.PumpEvents();
    const std::vector<Event> taken = backend.TakeTextInput();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].key, Key::kBackspace);
    EXPECT_EQ(taken[1].key, Key::kCancel);
}

TEST(TextEntrySet, HandlesAndTheActiveEntry) {
    kit::TextEntrySet set;
    const int first = set.Create(5, false, "a");
    const int second = set.Create(5, true, "b");
    EXPECT_GE(first, 1);
    EXPECT_NE(first, second);
    EXPECT_FALSE(set.SetActive(99));
    EXPECT_TRUE(set.SetActive(second));
    // Only the active, cancellable second entry takes the text and the cancel.
    set.Feed({Typed("c"), Press(Key::kCancel)});
    EXPECT_EQ(set.Text(first), "a");
    EXPECT_EQ(set.Text(second), "bc");
    EXPECT_EQ(set.Status(first), kit::kEntryTyping);
    EXPECT_EQ(set.Status(second), kit::kEntryCancelled);
    EXPECT_EQ(set.Status(99), kit::kEntryUnknown);
    EXPECT_EQ(set.Text(99), "");
    EXPECT_TRUE(set.Delete(second));
    EXPECT_FALSE(set.Delete(second));
    // Deleting the active entry leaves none active, so the next Feed is dropped.
    EXPECT_EQ(set.Active(), 0);
    // Typing without an active entry goes nowhere.
    set.Feed({Typed("x")});
    EXPECT_EQ(set.Text(first), "a");
}

TEST(TextEntrySet, TheBackendTypesExactlyWhileAnEntryIsActive) {
    kit::HeadlessBackend backend;
    backend.SetTextInput(true);  // left running by someone before the set
    kit::TextEntrySet set;
    // TakeInput turns the backend's text input off when no entry is active, even if someone else
    // turned it on.
    set.TakeInput(backend);
    EXPECT_FALSE(backend.IsTextInputOn());

    const int handle = set.Create(10, false, "");
    set.SetActive(handle);
    set.TakeInput(backend);
    EXPECT_TRUE(backend.IsTextInputOn());
    backend.TypeText(Typed("ab"));
    backend.TypeText(Editing("ab", 1));
    // Committed text is converted; the composition is shown as it comes.
    set.TakeInput(backend, [](const std::string& typed) { return "<" + typed + ">"; });
    EXPECT_EQ(set.Text(handle), "<ab>");
    EXPECT_EQ(set.Find(handle)->Composition(), "ab");

    set.Delete(handle);
    // With its only entry deleted, the set switches text input off again.
    set.TakeInput(backend);
    EXPECT_FALSE(backend.IsTextInputOn());
}

void PushText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event was zeroed, and one byte is left for the terminator, so a text longer than SDL's
    // buffer is cut, not left unended.
    std::strncpy(event.text.text, text.c_str(), sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
}
void PushEditing(const std::string& text, int start, int length = 0) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    std::strncpy(event.edit.text, text.c_str(), sizeof(event.edit.text) - 1);
    event.edit.start = start;
    event.edit.length = length;
    SDL_PushEvent(&event);
}
// A composition too long for the plain editing event, as SDL reports it when asked to.
void PushLongEditing(const std::string& text, int start, int length) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING_EXT;
    // This event carries a pointer instead of a fixed buffer, so the text is copied onto SDL's
    // heap.
    event.editExt.text = SDL_strdup(text.c_str());
    event.editExt.start = start;
    event.editExt.length = length;
    SDL_PushEvent(&event);
}
void PushKey(SDL_Scancode code) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = code;
    // Pushes a press and then a release of the same key, so the backend sees the key go down and
    // up again.
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    SDL_PushEvent(&event);
}

TEST(TextEntry, SdlTextEventsReachTheEntry) {
    auto backend = test_support::StartScreenlessSdl();
    // Needs SDL's screenless driver and a window; without either the test is skipped, not failed.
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
    // "ab" then Backspace leaves "a", and the editing event opens a composition beside it.
    for (const Event& e : backend->TakeTextInput()) entry.Apply(e);
    EXPECT_EQ(entry.Text(), "a");
    EXPECT_EQ(entry.Composition(), "\xE3\x81\xAB");

    // The input method commits three characters; only two more fit.
    PushText(kNihon + "\xE3\x81\xAB");
    // Only the text event carries A's character, so the key adds nothing; Return then decides the
    // entry.
    PushKey(SDL_SCANCODE_A);  // not an editing key: the text event carries it
    PushKey(SDL_SCANCODE_RETURN);
    backend->PumpEvents();
    for (const Event& e : backend->TakeTextInput()) entry.Apply(e);
    EXPECT_EQ(entry.Composition(), "");
    // The limit of 3 leaves room for two of the three committed characters, so the third is cut.
    EXPECT_EQ(entry.Text(), "a" + kNihon);
    EXPECT_EQ(entry.GetState(), State::kDecided);

    // The input method's selection, and a composition longer than SDL's fixed buffer.
    kit::TextEntry composing(40, false, "");
    std::string long_text;
    for (int i = 0; i < 12; ++i) long_text += kNihon;  // 72 bytes
    // The editing event's start becomes the composition cursor and its length the selection.
    PushEditing(kNihon, 1, 1);
    backend->PumpEvents();
    for (const Event& e : backend->TakeTextInput()) composing.Apply(e);
    EXPECT_EQ(composing.CompositionCursor(), 1);
    EXPECT_EQ(composing.CompositionSelection(), 1);
    PushLongEditing(long_text, 3, 2);
    backend->PumpEvents();
    // Set between pumping and taking, to show that it leaves events already queued as they were.
    backend->SetTextInputArea(2, 2, 1, 4);
    for (const Event& e : backend->TakeTextInput()) composing.Apply(e);
    EXPECT_EQ(composing.Composition(), long_text);
    EXPECT_EQ(composing.CompositionSelection(), 2);

    backend->SetTextInput(false);
    // With text input off, typing pumped in is dropped again, as at the start.
    PushText("late");
    backend->PumpEvents();
    EXPECT_TRUE(backend->TakeTextInput().empty());
    backend->CloseWindow();
}

}  // namespace
