#include "interpreter/commands/transition_commands.h"

#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_links.h"

bool TransitionSettingsCommand(Game_EventInterpreter& in) {
    const auto& args = in.CurrentCommand->IntArgs;
    const auto arg = [&](size_t i) { return i < args.size() ? args[i] : 0; };
    SystemState& s = Game().state;
    s.transition_setting_1 = arg(1);
    // Older data packs the length into the low half of the second argument; newer data gives
    // it as an operand of its own.
    s.transition_setting_2 = args.size() < 4 ? (arg(2) & 0xFFFF) : in.GetOperandValue(arg(3));
    s.transition_setting_3 = uint8_t((arg(2) >> 16) & 1);
    Links().LoadTransitionMask(s.transition_setting_1, s.transition_setting_2,
                               s.transition_setting_3);
    return true;
}

bool PrepareTransitionCommand(Game_EventInterpreter&) {
    return Links().PrepareTransition();
}

bool ExecuteTransitionCommand(Game_EventInterpreter&) {
    return Links().ExecuteTransition();
}
