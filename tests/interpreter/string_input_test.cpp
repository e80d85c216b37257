// The string-input box through the whole runtime on the headless backend: the player's typing
// (typed text, the input method's composition, editing keys) reaches the string command's
// target, cut to the length limit on character boundaries, decided or cancelled; the box is
// drawn with the system database's colours at the system values' place, for the innermost
// interpreter of a chain, and for parallel common events too.

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/string_input/string_input_box.h"
#include "interpreter_script_support.h"
#include "kit/textentry/text_entry.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/golden_image.h"

namespace {

using namespace script;
using TextEvent = kit::TextInputEvent;

const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";                  // 日本
const std::string kNi = "\xE3\x81\xAB";                                 // に
const std::string kNihonKana = "\xE3\x81\xAB\xE3\x81\xBB\xE3\x82\x93";  // にほん
const std::string kAiueo =
    "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A";  // あいうえお

constexpr int32_t kCancellable = 1 << 12;
constexpr int32_t kStartsWithTarget = 1 << 13;
constexpr int32_t kInputState = 9'000'039;  // 1 typing, 0 decided, -1 cancelled

const int32_t kT5 = SelfOf(0, 5);
const int32_t kT6 = SelfOf(0, 6);
const int32_t kN1 = SelfOf(0, 1);

int32_t F(int32_t kind, int32_t op, int32_t bits = 0) {
    return kind | (op << 8) | bits;
}
json Str(int32_t target, int32_t flags, int32_t operand = 0, std::vector<std::string> texts = {}) {
    return Cmd(CommandCode::kStringOperation, {target, flags, operand}, 0, std::move(texts));
}
json SetText(int32_t n, const std::string& text) {
    return Str(Self(n), F(0, 0), 0, {text});
}
// Asks for text place n, then marks the end of the input in number place 1.
json Ask(int32_t n, int32_t op, int32_t bits, int32_t max_length) {
    return Str(Self(n), F(3, op, bits), max_length);
}

// One step of the player's, done before a frame's update.
using Step = std::function<void(kit::HeadlessBackend&)>;
Step Type(const std::string& text) {
    return [text](kit::HeadlessBackend& b) { b.TypeText({TextEvent::Kind::kTyped, text, 0, {}}); };
}
Step Compose(const std::string& text, int cursor, int selected = 0) {
    return [=](kit::HeadlessBackend& b) {
        b.TypeText({TextEvent::Kind::kEditing, text, cursor, {}, selected});
    };
}
// A key held for this frame (released before the next one).
Step Key(int scan_code) {
    return [scan_code](kit::HeadlessBackend& b) { b.SetKey(scan_code, true); };
}

// The game runs `commands` once from an auto-run common event; the frames after the first
// carry the steps, one list per frame.
struct Player {
    explicit Player(json commands, json settings = json::object())
        : game(Description(std::move(commands), std::move(settings))) {}

    static json Description(json commands, json settings) {
        json description =
            test_support::CompleteGame(Game(json::array({RunOnce(std::move(commands))})));
        for (const auto& [key, value] : settings.items()) description["settings"][key] = value;
        return description;
    }

    void Play(const std::vector<std::vector<Step>>& frames, int extra_frames = 2) {
        auto before = [this, &frames](int frame) {
            kit::HeadlessBackend& b = game.Backend();
            for (int code : {SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE,
                             SDL_SCANCODE_LEFT, SDL_SCANCODE_HOME}) {
                b.SetKey(code, false);
            }
            const size_t index = size_t(frame) - 2;  // the box opens in frame 1
            if (frame >= 2 && index < frames.size()) {
                for (const Step& step : frames[index]) step(b);
            }
        };
        ASSERT_EQ(game.Run(int(frames.size()) + 1 + extra_frames,
                           test_support::FrameCallbacks{before, {}}),
                  0);
    }

    test_support::FrameDriver game;
};

struct InputCase {
    const char* name;
    json commands;
    std::vector<std::vector<Step>> frames;
    std::string text;        // of text place 5 afterwards
    int32_t state;           // the input's result
    int32_t ended;           // 1 once the command after the input ran
    std::string text6 = "";  // of text place 6 afterwards
};

TEST(StringInputBox, TypingReachesTheTarget) {
    const std::string backslash_token = "\x01\x02\x01";
    const InputCase cases[] = {
        {"typed ASCII, decided with Return",
         {Ask(5, 0, 0, 10), Set(Self(1), 1)},
         {{Type("ab"), Type("c")}, {Key(SDL_SCANCODE_RETURN)}},
         "abc",
         0,
         1},
        {"composed Japanese: Return while composing only ends the composition",
         {Ask(5, 0, 0, 10), Set(Self(1), 1)},
         {{Compose(kNi, 1)},
          {Compose(kNihonKana, 3)},
          {Compose(kNihon, 0, 2), Key(SDL_SCANCODE_RETURN)},
          {Type(kNihon)},
          {Key(SDL_SCANCODE_RETURN)}},
         kNihon,
         0,
         1},
        {"still typing: nothing is stored and the list waits",
         {Ask(5, 0, 0, 10), Set(Self(1), 1)},
         {{Type("ab")}, {Compose(kNi, 1)}},
         "",
         1,
         0},
        {"typing over the limit is cut on a character boundary",
         {Ask(5, 0, 0, 4), Ask(6, 0, 0, 4), Set(Self(1), 1)},
         {{Type("abcdef")}, {Key(SDL_SCANCODE_RETURN)}, {Type(kAiueo)}, {Key(SDL_SCANCODE_RETURN)}},
         "abcd",
         0,
         1,
         kAiueo.substr(0, 12)},
        {"editing keys move over whole characters",
         {Ask(5, 0, 0, 10), Set(Self(1), 1)},
         {{Type("a" + kNihon)},
          {Key(SDL_SCANCODE_BACKSPACE)},
          {Key(SDL_SCANCODE_HOME)},
          {Type("x"), Key(SDL_SCANCODE_RETURN)}},
         "xa\xE6\x97\xA5",
         0,
         1},
        {"a typed backslash is kept as a literal backslash, never as a display code",
         {Ask(5, 0, 0, 10), Set(Self(1), 1)},
         {{Type("a\\c")}, {Key(SDL_SCANCODE_RETURN)}},
         "a" + backslash_token + "c",
         0,
         1},
        {"appending to the target's text",
         {SetText(5, "Name:"), Ask(5, 1, kCancellable, 10), Set(Self(1), 1)},
         {{Type("Al")}, {Key(SDL_SCANCODE_RETURN)}},
         "Name:Al",
         0,
         1},
        {"a cancel keeps the target's text alone",
         {SetText(5, "Name:"), Ask(5, 1, kCancellable, 10), Set(Self(1), 1)},
         {{Type("Al")}, {Key(SDL_SCANCODE_ESCAPE)}},
         "Name:",
         -1,
         1},
        {"a cancel of an assignment leaves the target empty",
         {SetText(5, "old"), Ask(5, 0, kCancellable, 10), Set(Self(1), 1)},
         {{Type("new")}, {Key(SDL_SCANCODE_ESCAPE)}},
         "",
         -1,
         1},
        {"Escape does not end an input that may not be cancelled",
         {Ask(5, 0, 0, 10), Set(Self(1), 1)},
         {{Type("a")}, {Key(SDL_SCANCODE_ESCAPE)}, {Type("b")}, {Key(SDL_SCANCODE_RETURN)}},
         "ab",
         0,
         1},
        {"the box starts with the target's text",
         {SetText(5, "hi"), Ask(5, 0, kStartsWithTarget, 10), Set(Self(1), 1)},
         {{Key(SDL_SCANCODE_BACKSPACE)}, {Type("o"), Key(SDL_SCANCODE_RETURN)}},
         "ho",
         0,
         1},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player run(c.commands);
        run.Play(c.frames);
        EXPECT_EQ(run.game.StringVariable(kT5), c.text);
        EXPECT_EQ(run.game.StringVariable(kT6), c.text6);
        EXPECT_EQ(run.game.Variable(kInputState), c.state);
        EXPECT_EQ(run.game.Variable(kN1), c.ended);
        EXPECT_TRUE(run.game.Errors().empty());
        // The system's text input runs exactly while an input is open.
        EXPECT_EQ(run.game.Backend().IsTextInputOn(), c.ended == 0);
    }
}

TEST(StringInputBox, ASecondInputTakesTheNextTyping) {
    Player run({Ask(5, 0, 0, 10), Ask(6, 0, 0, 10), Set(Self(1), 1)});
    run.Play(
        {{Type("one")}, {Key(SDL_SCANCODE_RETURN)}, {Type("two")}, {Key(SDL_SCANCODE_RETURN)}});
    EXPECT_EQ(run.game.StringVariable(kT5), "one");
    EXPECT_EQ(run.game.StringVariable(kT6), "two");
    EXPECT_EQ(run.game.Variable(kN1), 1);
}

TEST(StringInputBox, ASimulatedEnterDecidesWithTheTextTypedSoFar) {
    // A parallel common event simulates the Enter key (code 100 + its scan code) every frame.
    const json enter = Cmd(CommandCode::kSimulateInput, {1 << 28, 100 + 0x1C});
    json description = Player::Description({Ask(5, 0, 0, 10), Set(Self(1), 1)}, json::object());
    description["common_events"]["events"].push_back(script::Event({enter}, 3));
    test_support::FrameDriver game(description);
    auto before = [&](int frame) {
        if (frame == 2) game.Backend().TypeText({TextEvent::Kind::kTyped, "ab", 0, {}});
    };
    ASSERT_EQ(game.Run(3, test_support::FrameCallbacks{before, {}}), 0);
    EXPECT_EQ(game.StringVariable(kT5), "ab");
    EXPECT_EQ(game.Variable(kInputState), 0);
    EXPECT_EQ(game.Variable(kN1), 1);
}

TEST(StringInputBox, AReturnToTheTitleDropsTheOpenBox) {
    // F12 returns to the title under an open box; the game starts again and asks anew.
    Player run(json::array({Ask(5, 0, 0, 10), Set(Self(1), 1)}));
    size_t most_entries = 0;
    run.game.Run(
        12, test_support::FrameCallbacks{
                [&](int frame) {
                    kit::HeadlessBackend& b = run.game.Backend();
                    b.SetKey(SDL_SCANCODE_F12, frame == 3);
                    b.SetKey(SDL_SCANCODE_RETURN, frame == 10);
                    if (frame == 2) Type("old")(b);
                    if (frame == 8) Type("new")(b);
                },
                [&](int) { most_entries = std::max(most_entries, StringInputEntries().Count()); }});
    EXPECT_EQ(run.game.StringVariable(kT5), "new");
    EXPECT_EQ(run.game.Variable(kInputState), 0);
    EXPECT_EQ(most_entries, 1u);
    EXPECT_EQ(StringInputEntries().Count(), 0u);
    EXPECT_FALSE(run.game.Backend().IsTextInputOn());
}

TEST(StringInputBox, ABoxThatNoInputHoldsIsDroppedAtTheNextDrawnFrame) {
    // As a return to the title leaves it: the open flag cleared, the interpreter rebuilt.
    test_support::FrameDriver game(Player::Description({Ask(5, 0, 0, 10)}, json::object()));
    auto after = [](int frame) {
        if (frame != 2) return;
        Game().control.StringInputOpen = 0;
        MainInterpreter().KeyInputHandle = 0;
    };
    ASSERT_EQ(game.Run(4, after), 0);
    EXPECT_EQ(StringInputEntries().Count(), 0u);
    EXPECT_FALSE(game.Backend().IsTextInputOn());
}

TEST(StringInputBox, AGameInItsCodePageGetsWhatItsCodePageHolds) {
    // Hangul is no part of code page 932: it arrives as the code page's replacement. The
    // game's length 4 allows 6 characters.
    const std::string hangul = "\xED\x95\x9C";
    Player run({Ask(5, 0, 0, 4), Set(Self(1), 1)}, {{"utf8", false}});
    run.Play({{Type(kNihon + hangul + "abcdef")}, {Key(SDL_SCANCODE_RETURN)}});
    EXPECT_EQ(run.game.StringVariable(kT5), kNihon + "?abc");
}

// The system database's box colours: data 10 (text), 11 (composition background) and 12
// (underline), items red, green, blue.
json WithBoxColours(json description, const std::vector<std::vector<int32_t>>& colours) {
    json& types = description["system_database"]["types"];
    while (types.size() < 12) types.push_back({{"name", "Type" + std::to_string(types.size())}});
    json rows = json::array();
    for (int data = 0; data < 10; ++data) rows.push_back({{"cells", json::array({0, 0, 0})}});
    for (const std::vector<int32_t>& colour : colours) rows.push_back({{"cells", colour}});
    const json item = {{"kind", "int"}, {"name", "c"}};
    types.push_back({{"name", "Box"}, {"items", json::array({item, item, item})}, {"rows", rows}});
    return description;
}

TEST(StringInputBox, ColoursAndFontTypeComeFromTheGame) {
    json description = WithBoxColours(Player::Description({Ask(5, 0, 0, 10)}, json::object()),
                                      {{255, -1, 128}, {0, 0, 64}, {255, 255, 0}});
    test_support::FrameDriver game(description);
    std::vector<int> types;
    kit::KeyInputColours colours;
    auto after = [&](int frame) {
        // Font type 2 is drawn with an edge; 5 names no type and keeps the last one.
        if (frame == 2) Game().state.StringInputFontType = 2;
        if (frame == 3) Game().state.StringInputFontType = 5;
        if (frame >= 2) types.push_back(StringInputEntries().Font().type);
        colours = StringInputEntries().Colours();
    };
    ASSERT_EQ(game.Run(4, after), 0);
    // Each frame's drawing comes after its update: the type seen is the one drawn a frame ago.
    EXPECT_EQ(types,
              (std::vector<int>{kit::kFontAntiAliased, kit::kFontPlainEdge, kit::kFontPlainEdge}));
    EXPECT_EQ(colours.text, 0xFF0080u);  // a component of -1 counts as 0
    EXPECT_EQ(colours.cursor, 0xFF0080u);
    EXPECT_EQ(colours.selected_text, 0xFF0080u);
    EXPECT_EQ(colours.composition_background, 0x000040u);
    EXPECT_EQ(colours.composition_underline, 0xFFFF00u);
    EXPECT_EQ(colours.text_edge, 0x000000u);
}

TEST(StringInputBox, AGameWithoutBoxColoursGetsTheBoxsOwn) {
    struct Case {
        const char* name;
        json description;
        kit::Colour text, background, underline;
    };
    const json plain = Player::Description({Ask(5, 0, 0, 10)}, json::object());
    const Case cases[] = {
        {"no colour type", plain, 0xFFFFFF, 0x000000, 0xFFFFFF},
        {"no underline row", WithBoxColours(plain, {{255, 0, 0}, {0, 0, 64}}), 0xFF0000, 0x000040,
         0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FrameDriver game(c.description);
        kit::KeyInputColours colours;
        ASSERT_EQ(game.Run(3, [&](int) { colours = StringInputEntries().Colours(); }), 0);
        EXPECT_EQ(colours.text, c.text);
        EXPECT_EQ(colours.cursor, c.text);
        EXPECT_EQ(colours.composition_background, c.background);
        EXPECT_EQ(colours.composition_underline, c.underline);
    }
}

TEST(StringInputBox, TheInnermostInterpreterOfAChainHasItsBoxDrawn) {
    test_support::FrameDriver game(Player::Description({Ask(5, 0, 0, 10)}, json::object()));
    std::vector<bool> drawn;
    auto after = [&](int frame) {
        if (frame != 2) return;
        Game_EventInterpreter& main = MainInterpreter();
        const int32_t handle = main.KeyInputHandle;
        ASSERT_NE(handle, 0);
        kit::HeadlessBackend& backend = game.Backend();
        auto draws = [&](Game_EventInterpreter& from) {
            backend.SetTextInputArea(0, 0, 0, 0);
            DrawStringInput(from);
            return backend.TextInputArea().height > 0;
        };
        // A caller whose child holds the input draws the child's box; a caller holding a
        // handle while a child runs draws nothing of its own.
        Game_EventInterpreter caller;
        caller.Children.emplace_back();
        caller.Children.front().KeyInputHandle = handle;
        drawn.push_back(draws(caller));
        caller.Children.front().KeyInputHandle = 0;
        caller.KeyInputHandle = handle;
        drawn.push_back(draws(caller));
        drawn.push_back(draws(main));
        caller.KeyInputHandle = 0;
    };
    ASSERT_EQ(game.Run(2, after), 0);
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, true}));
}

// The box's area of the last frame, as an image.
std::vector<uint32_t> BoxArea(const kit::HeadlessBackend& backend, int x, int y, int w, int h) {
    std::vector<uint32_t> area;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) area.push_back(backend.LastFramePixel(col, row));
    }
    return area;
}

TEST(StringInputBox, TheBoxWithACompositionMatchesItsGolden) {
    json description = WithBoxColours(Player::Description({Ask(5, 0, 0, 10)}, json::object()),
                                      {{255, 255, 255}, {40, 40, 120}, {255, 200, 0}});
    test_support::FrameDriver game(description);
    auto before = [&](int frame) {
        kit::HeadlessBackend& b = game.Backend();
        if (frame == 2) b.TypeText({TextEvent::Kind::kTyped, "Al", 0, {}});
        // The input method converts the second clause of に|ほん: its cursor stands on it.
        if (frame == 3) b.TypeText({TextEvent::Kind::kEditing, kNi + kNihon, 1, {}, 2});
    };
    // The last frame run is not drawn: the one before it shows the composition.
    ASSERT_EQ(game.Run(4, test_support::FrameCallbacks{before, {}}), 0);
    // The box lies at the system values' place (150, 400 on a 640 x 480 game).
    std::vector<uint32_t> area = BoxArea(game.Backend(), 140, 392, 160, 40);
    for (uint32_t& pixel : area) pixel |= 0xFF000000u;
    test_support::ExpectFrameMatchesGolden(
        kit::PixelRows{area.data(), 160, 40, 160 * 4, false},
        std::string(PELTA_TEST_DATA_DIR) + "/string_input/composition.png",
        std::string(PELTA_BINARY_DIR) + "/string_input_composition.actual.png");
    // The input method's candidate window is placed at the composition.
    EXPECT_EQ(game.Backend().TextInputArea().y, 400);
    EXPECT_GT(game.Backend().TextInputArea().x, 150);
}

TEST(StringInputBox, ParallelCommonEventsHaveTheirBoxesDrawn) {
    // A parallel common event (always) opens the input; its box shows what was typed.
    json description = WithBoxColours(
        test_support::CompleteGame(Game(json::array({script::Event({Ask(5, 0, 0, 10)}, 3)}))),
        {{255, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    test_support::FrameDriver game(description);
    auto before = [&](int frame) {
        if (frame == 3) game.Backend().TypeText({TextEvent::Kind::kTyped, "MMMM", 0, {}});
    };
    ASSERT_EQ(game.Run(4, test_support::FrameCallbacks{before, {}}), 0);
    int red = 0;
    for (uint32_t pixel : BoxArea(game.Backend(), 150, 400, 80, 24)) {
        if ((pixel & 0xFF0000) >= 0x800000 && (pixel & 0x00FFFF) < 0x4040) ++red;
    }
    EXPECT_GT(red, 20);
}

}  // namespace
