/*
 * Messages and choices pass their texts to the windows through the shared control record and set
 * WaitingForWindow on the interpreter. The waiter fields record which interpreter a window
 * answers. ShowMessageCommand expands the text and, when the next command is a 102, consumes it
 * and opens its choices in the same step. SetupChoices fills the choice texts and the settings
 * unpacked from one argument. SetChoiceResult later writes the chosen case into the waiter's
 * branch state at the 102's indent and clears its wait.
 */
#include "interpreter/commands/message_commands.h"

#include <algorithm>

#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_links.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/system_values.h"
#include "kit/backend/backend.h"

namespace {

constexpr size_t kMaxChoices = 10;

// Busy while either the message or the choice text is non-empty; 101 and 102 then return false and
// change nothing.
bool WindowBusy(const SystemControl& control) {
    return !control.message_text.empty() || !control.choice_text.empty();
}

// Waiters are stored as InterpreterView pointers; a view that is not a Game_EventInterpreter, or
// null, gives null and is skipped.
Game_EventInterpreter* AsInterpreter(InterpreterView* view) {
    return dynamic_cast<Game_EventInterpreter*>(view);
}

}  // namespace

EventCommand CopyEventCommand(const EventCommand& command) {
    return command;
}

void SetMessageWaiter(int32_t state, InterpreterView* interpreter) {
    SystemControl& control = Game().control;
    control.message_waiter_state = state;
    control.message_waiter = interpreter;
}

// Only the wait flag is cleared; the waiter pointer and state stay until SetMessageWaiter replaces
// them.
void ReleaseMessageWaiter() {
    SystemControl& control = Game().control;
    if (Game_EventInterpreter* in = AsInterpreter(control.message_waiter)) {
        in->WaitingForWindow = 0;
    }
}

void SetChoiceWaiter(int32_t indent, InterpreterView* interpreter) {
    SystemControl& control = Game().control;
    control.choice_waiter_state = indent;
    control.choice_waiter = interpreter;
}

void SetChoiceResult(int32_t result) {
    SystemControl& control = Game().control;
    if (Game_EventInterpreter* in = AsInterpreter(control.choice_waiter)) {
        in->BranchStateAt(control.choice_waiter_state) = result;
        in->WaitingForWindow = 0;
    }
    // The waiter is forgotten after the write, so a second result with no new waiter changes
    // nothing.
    SetChoiceWaiter(-1, nullptr);
}

void SetMessageText(Game_EventInterpreter& in, const std::string& text) {
    in.WaitingForWindow = 1;
    SetMessageWaiter(1, &in);
    Game().control.message_text = text;
}

bool SetupChoices(Game_EventInterpreter& in, const EventCommand& command) {
    SystemControl& control = Game().control;
    const int32_t settings = CommandArg(command, 1);
    // Bits 0-3 hold the count, bits 4-7 the cancel setting and bits 8-11 the option bits: 0x123
    // gives 3 choices, cancel setting 2-2=0 and option bits 1.
    control.choice_count = settings & 15;
    control.choice_close_request = 0;
    for (std::string& choice : control.last_choices) choice.clear();
    control.choice_text.clear();
    bool all_empty = true;
    // At most kMaxChoices texts are read, however many string arguments the command carries.
    const size_t count = std::min(command.StringArgs.size(), kMaxChoices);
    for (size_t i = 0; i < count; ++i) {
        std::string expanded = ExpandMessageText(std::string(command.StringArgs[i]),
                                                 in.MapEventId(), in.CommonEventId(), in.MapId);
        if (!expanded.empty()) all_empty = false;
        // Each choice ends with a newline, so choice_text holds one line per choice, empty ones
        // included.
        control.choice_text += expanded;
        control.choice_text += "\n";
        control.last_choices[i] = std::move(expanded);
    }
    in.WaitingForWindow = 1;
    control.choice_cancel_setting = ((settings >> 4) & 15) - 2;
    control.choice_option_bits = (settings >> 8) & 15;
    // With every text empty no window opens: the result is delivered at once as cancel setting +
    // 2, which undoes the -2 and gives back bits 4-7 as they were.
    if (all_empty) {
        control.choice_close_request = 1;
        control.message_continue_mark = 0;
        control.choice_text.clear();
        SetChoiceWaiter(command.Indent, &in);
        SetChoiceResult(control.choice_cancel_setting + 2);
        return false;
    }
    SetChoiceWaiter(command.Indent, &in);
    return true;
}

bool ShowMessageCommand(Game_EventInterpreter& in) {
    GameState& game = Game();
    SystemControl& control = game.control;
    if (WindowBusy(control)) return false;
    const std::string prefix = GetSystemString(16);
    const std::string suffix = GetSystemString(17);
    ExpandOptions options;
    options.wrap = true;
    options.prefix = prefix;
    options.suffix = suffix;
    options.leading_at_rule = true;
    // A 101 without a string argument expands an empty text.
    const std::string source = in.CurrentCommand->StringArgs.empty()
                                   ? std::string()
                                   : std::string(in.CurrentCommand->StringArgs[0]);
    std::string text =
        ExpandMessageText(source, in.MapEventId(), in.CommonEventId(), in.MapId, options);
    // An empty expansion becomes one space, so message_text is non-empty and WindowBusy counts the
    // window as in use.
    if (text.empty()) text.assign(1, ' ');
    SetMessageText(in, text);
    control.last_message_text = text;
    control.message_font_value = game.state.message_timing[2];
    if (game.ini.ClipBoard_Use >= 1 && game.ini.MainText_to_ClipBoard >= 1)
        kit::CurrentBackend().SetClipboardText(StripMessageText(text));
    control.message_continue_mark = 0;
    // Line moves onto the 102, so the choices open with the message; mark[0] drops to 0 when every
    // choice text was empty.
    if (const EventCommand* next = in.CommandAt(in.Line + 1);
        next != nullptr && next->Code() == 102) {
        in.Line += 1;
        control.message_or_choice_mark = {1, 0};
        if (!SetupChoices(in, CopyEventCommand(*next))) control.message_or_choice_mark[0] = 0;
        // The message still holds the interpreter when no choice window opened.
        in.WaitingForWindow = 1;
    }
    Links().SetMessageTextOrigin();
    return true;
}

bool ShowChoicesCommand(Game_EventInterpreter& in) {
    SystemControl& control = Game().control;
    if (WindowBusy(control)) return false;
    // The result of SetupChoices is not needed here, because the all-empty case has already
    // delivered its answer.
    control.message_or_choice_mark = {0, 0};
    SetupChoices(in, CopyEventCommand(*in.CurrentCommand));
    return true;
}

bool ForceCloseChoicesCommand(Game_EventInterpreter&) {
    // Both force-close commands only set a flag in the control record and never make the
    // interpreter wait.
    Game().control.choice_close_request = 1;
    return true;
}

bool ForceCloseMessageCommand(Game_EventInterpreter&) {
    Game().control.message_continue_mark = 1;
    return true;
}
