/*
 * Shows messages and choices by writing their expanded text into the shared window control state
 * and registering the interpreter as the window's waiter. While the window still holds message or
 * choice text, 101 and 102 return false and change nothing. When a 102 directly follows a 101, the
 * message command takes it into the same step, so the message and its choices are handed over
 * together. The two force-close commands only raise flags in the window state.
 */
#include "commands/message_commands.h"

#include <algorithm>

#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/system_values.h"
#include "interpreter/waits/window_waiters.h"
#include "kit/backend/backend.h"
#include "presentation/windows/message_window.h"

namespace {

constexpr size_t kMaxChoices = 10;

// Either text still being non-empty counts as busy, so a message cannot replace pending choices,
// nor choices a pending message.
bool WindowBusy(const SystemControl& control) {
    return !control.Windows.MessageText.empty() || !control.Windows.ChoiceText.empty();
}

EventCommand CopyEventCommand(const EventCommand& command) {
    return command;
}

// Makes `in` wait for the message window and hands the window `text`.
void SetMessageText(Game_EventInterpreter& in, const std::string& text) {
    in.WaitingForWindow = 1;
    SetMessageWaiter(1, &in);
    Game().control.Windows.MessageText = text;
}

// Hands the choices of a 102 to the choice window; false when every choice text was empty (the
// cancel case is then delivered at once and no window opens).
bool SetupChoices(Game_EventInterpreter& in, const EventCommand& command) {
    SystemControl& control = Game().control;
    const int32_t settings = CommandArg(command, 1);
    // The settings word packs three fields; for 0x123 the count is 3, the cancel setting is 2 - 2
    // = 0 and the option bits are 1.
    control.Windows.ChoiceCount = settings & 15;
    control.Windows.ChoiceCloseRequest = 0;
    for (std::string& choice : control.Windows.LastChoices) choice.clear();
    control.Windows.ChoiceText.clear();
    bool all_empty = true;
    // The texts read are capped at ten, independent of the count field, which comes from the
    // settings alone.
    const size_t count = std::min(command.StringArgs.size(), kMaxChoices);
    for (size_t i = 0; i < count; ++i) {
        std::string expanded = ExpandMessageText(std::string(command.StringArgs[i]),
                                                 in.MapEventId(), in.CommonEventId(), in.MapId);
        if (!expanded.empty()) all_empty = false;
        control.Windows.ChoiceText += expanded;
        // Empty choices still add their newline, so each choice keeps its line position in the
        // combined text.
        control.Windows.ChoiceText += "\n";
        control.Windows.LastChoices[i] = std::move(expanded);
    }
    in.WaitingForWindow = 1;
    control.Windows.ChoiceCancelSetting = ((settings >> 4) & 15) - 2;
    control.Windows.ChoiceOptionBits = (settings >> 8) & 15;
    if (all_empty) {
        control.Windows.ChoiceCloseRequest = 1;
        control.Windows.MessageContinueMark = 0;
        control.Windows.ChoiceText.clear();
        SetChoiceWaiter(command.Indent, &in);
        // The result is the raw cancel field from bits 4 to 7, since 2 is added back to the stored
        // setting.
        SetChoiceResult(control.Windows.ChoiceCancelSetting + 2);
        return false;
    }
    SetChoiceWaiter(command.Indent, &in);
    return true;
}

}  // namespace

bool ShowMessageCommand(Game_EventInterpreter& in) {
    GameState& game = Game();
    SystemControl& control = game.control;
    if (WindowBusy(control)) return false;
    // The texts the game set to go before and after every message.
    const std::string prefix = GetSystemString(26);
    const std::string suffix = GetSystemString(27);
    ExpandOptions options;
    options.wrap = true;
    options.prefix = prefix;
    options.suffix = suffix;
    options.leading_at_rule = true;
    const std::string source = in.CurrentCommand->StringArgs.empty()
                                   ? std::string()
                                   : std::string(in.CurrentCommand->StringArgs[0]);
    std::string text =
        ExpandMessageText(source, in.MapEventId(), in.CommonEventId(), in.MapId, options);
    // A single space stands in for an empty expansion, so the message text is non-empty and
    // WindowBusy still sees the window as taken.
    if (text.empty()) text.assign(1, ' ');
    SetMessageText(in, text);
    control.Windows.LastMessageText = text;
    control.Windows.MessageOpenDelay = game.state.MessageWait;
    if (game.ini.ClipBoard_Use >= 1 && game.ini.MainText_to_ClipBoard >= 1)
        kit::CurrentBackend().SetClipboardText(StripMessageText(text));
    control.Windows.MessageContinueMark = 0;
    // Moving the line past the following 102 takes its choices into this step, so they are set up
    // here with the message.
    if (const EventCommand* next = in.CommandAt(in.Line + 1);
        next != nullptr && next->Is(CommandCode::kShowChoices)) {
        in.Line += 1;
        control.Windows.ChoicesFollowMessage = 1;
        control.Windows.ChoicesClosedAfterMessage = 0;
        // A copy of the 102 is handed over; when all its texts were empty, the choices are no
        // longer marked as following the message.
        if (!SetupChoices(in, CopyEventCommand(*next))) control.Windows.ChoicesFollowMessage = 0;
        // The message still holds the interpreter when no choice window opened.
        in.WaitingForWindow = 1;
    }
    TheMessageWindow().Renderer.SetTextErrorOrigin();
    return true;
}

bool ShowChoicesCommand(Game_EventInterpreter& in) {
    SystemControl& control = Game().control;
    if (WindowBusy(control)) return false;
    control.Windows.ChoicesFollowMessage = 0;
    control.Windows.ChoicesClosedAfterMessage = 0;
    SetupChoices(in, CopyEventCommand(*in.CurrentCommand));
    return true;
}

// Raises only the request flag; the choice window acts on it.
bool ForceCloseChoicesCommand(Game_EventInterpreter&) {
    Game().control.Windows.ChoiceCloseRequest = 1;
    return true;
}

// Only sets the continue mark in the window state.
bool ForceCloseMessageCommand(Game_EventInterpreter&) {
    Game().control.Windows.MessageContinueMark = 1;
    return true;
}
