#include "interpreter/string_input/string_input_box.h"

#include <string_view>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/text/control_token.h"
#include "core/text/text_encoding.h"
#include "data/database/database.h"
#include "data/settings/game_settings.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "kit/backend/backend.h"

namespace {

// The system database's type of the box colours: data 10 the text and cursors, 11 the
// composition's background, 12 its underline; items 0, 1, 2 red, green, blue.
constexpr int32_t kColourType = 12;
constexpr int32_t kTextColourData = 10;
constexpr int32_t kBackgroundColourData = 11;
constexpr int32_t kUnderlineColourData = 12;
constexpr int kEdgeSize = 1;

struct StringInputRecord {
    kit::TextEntrySet Entries;
};

// A colour of the system database; a negative component is 0. A game whose database lacks the
// colour (its type, row or items) gets the box's own colour instead of an invisible black.
kit::Colour DatabaseColour(int32_t data, kit::Colour fallback) {
    int components[3] = {0, 0, 0};
    for (int32_t item = 0; item < 3; ++item) {
        const int32_t* cell = DbGetIntPointer(SystemDB(), kColourType, data, item);
        if (cell == nullptr) return fallback;
        components[item] = *cell > 0 ? *cell : 0;
    }
    return kit::MakeColour(components[0], components[1], components[2]);
}

// The kit's font type for the box's font type value; -1 for a value that names none.
int FontTypeOfSetting(int32_t setting) {
    switch (setting) {
        case 0:
            return kit::kFontPlain;
        case 1:
            return kit::kFontAntiAliased;
        case 2:
            return kit::kFontPlainEdge;
        case 3:
            return kit::kFontAntiAliasedEdge;
        default:
            return -1;
    }
}

// A game whose texts are in a code page gets what that code page can hold: a character it
// lacks arrives as the code page's replacement, as everywhere else the game's text passes
// through it.
std::string ThroughGameCodePage(const std::string& typed) {
    const std::string_view locale = CurrentLocaleName();
    return CodePageToUtf8(locale, Utf8ToCodePage(locale, typed));
}

void TakeTyping() {
    kit::TextEntrySet& entries = StringInputEntries();
    if (IsGameDataUtf8() == 0) {
        entries.TakeInput(kit::CurrentBackend(), ThroughGameCodePage);
    } else {
        entries.TakeInput(kit::CurrentBackend());
    }
}

// The typed text as a variable keeps it: no control byte, and every "\" a literal backslash.
std::string AsStoredText(const std::string& typed) {
    const std::string literal_backslash = control_token::SimpleToken(control_token::kBackslash);
    std::string text;
    text.reserve(typed.size());
    for (const char c : typed) {
        if (c == control_token::kLead) continue;
        if (c == '\\') {
            text += literal_backslash;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace

kit::TextEntrySet& StringInputEntries() {
    return Game().Part<StringInputRecord>().Entries;
}

int32_t OpenStringInput(int32_t max_length, bool cancellable, const std::string& initial,
                        const std::string& face) {
    const GameState& game = Game();
    kit::TextEntrySet& entries = StringInputEntries();
    kit::FontSpec font;
    font.face = face;
    font.size = game.globals.WindowScale * game.state.TextSize;
    font.thickness = game.state.FontWeight;
    font.type =
        GameSettings().Byte(kFontSmoothingSetting) == 0 ? kit::kFontAntiAliased : kit::kFontPlain;
    font.edge_size = kEdgeSize;
    entries.SetFont(font);
    // Only one input is open in the whole game: an entry still here was left by an input that
    // a return to the title broke off.
    entries.DeleteAll();
    const int handle = entries.Create(max_length, cancellable, initial);
    entries.SetActive(handle);
    // The input method starts now; what was typed before the box opened is not its text.
    TakeTyping();
    return handle;
}

bool PollStringInput(Game_EventInterpreter& in) {
    GameState& game = Game();
    const InputState& input = Input();
    kit::TextEntrySet& entries = StringInputEntries();
    // What was typed up to now belongs to the text, however the input ends.
    TakeTyping();
    const bool escape = input.EscapePressed != 0;
    const bool ends_at_once =
        (escape && (DataVersion() <= 202 || in.KeyInputNoCancel == 0)) || input.EnterSimulated != 0;
    if (!ends_at_once && entries.Status(in.KeyInputHandle) == kit::kEntryTyping) return false;
    game.control.StringInputOpen = 0;
    const kit::TextEntryStatus status = entries.Status(in.KeyInputHandle);
    // An entry that is gone (nothing can be fetched from it) ends like a cancelled one.
    const bool decided = !escape && status != kit::kEntryCancelled && status != kit::kEntryUnknown;
    if (decided) {
        game.state.StringInputState = 0;
        const std::string typed = entries.Text(in.KeyInputHandle);
        entries.Delete(in.KeyInputHandle);
        in.KeyInputText += AsStoredText(typed);
        in.SetVariableString(in.KeyInputTarget, in.KeyInputText);
        in.KeyInputHandle = 0;
    } else {
        entries.Delete(in.KeyInputHandle);
        game.state.StringInputState = -1;
        in.SetVariableString(in.KeyInputTarget, in.KeyInputText);
        in.KeyInputHandle = 0;
        in.KeyInputNoCancel = 0;
    }
    // The system's input method stops with the last entry.
    TakeTyping();
    return true;
}

void DeleteStringInput(int32_t handle) {
    StringInputEntries().Delete(handle);
    TakeTyping();
}

void DrawStringInput(Game_EventInterpreter& interpreter) {
    const Game_EventInterpreter* innermost = &interpreter;
    while (!innermost->Children.empty()) innermost = &innermost->Children.front();
    const int32_t handle = innermost->KeyInputHandle;
    if (handle == 0) return;

    const GameState& game = Game();
    kit::TextEntrySet& entries = StringInputEntries();
    const kit::KeyInputColours defaults;
    kit::KeyInputColours colours;
    const kit::Colour text = DatabaseColour(kTextColourData, defaults.text);
    colours.text = text;
    colours.cursor = text;
    colours.composition_cursor = text;
    colours.selected_text = text;
    colours.composition_background =
        DatabaseColour(kBackgroundColourData, defaults.composition_background);
    const kit::Colour underline =
        DatabaseColour(kUnderlineColourData, defaults.composition_underline);
    colours.composition_underline = underline;
    colours.mode_text = underline;
    colours.text_edge = 0x000000;
    colours.composition_edge = 0x000000;
    colours.selected_edge = 0x000000;
    entries.Colours() = colours;
    const int type = FontTypeOfSetting(game.state.StringInputFontType);
    if (type >= 0) entries.SetFontType(type);

    TakeTyping();
    const int scale = game.globals.WindowScale;
    const int x = game.state.StringInputBoxX * scale;
    const int y = game.state.StringInputBoxY * scale;
    entries.Draw(x, y, handle);
    int left = 0;
    int height = 0;
    if (entries.CursorArea(x, handle, &left, &height)) {
        kit::CurrentBackend().SetTextInputArea(left, y, 1, height);
    }
}

void SettleStringInputs() {
    kit::TextEntrySet& entries = StringInputEntries();
    if (Game().control.StringInputOpen == 0 && entries.Count() != 0) entries.DeleteAll();
    TakeTyping();
}
