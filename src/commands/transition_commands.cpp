#include "commands/transition_commands.h"

#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "presentation/transition/screen_transition.h"

bool TransitionSettingsCommand(Game_EventInterpreter& in) {
    const auto& args = in.CurrentCommand->IntArgs;
    const auto arg = [&](size_t i) { return i < args.size() ? args[i] : 0; };
    SystemState& s = Game().state;
    s.TransitionMaskNumber = arg(1);
    // Older data packs the length into the low half of the second argument; newer data gives
    // it as an operand of its own.
    s.TransitionLength = args.size() < 4 ? (arg(2) & 0xFFFF) : in.GetOperandValue(arg(3));
    s.TransitionBlocksGame = uint8_t((arg(2) >> 16) & 1);
    LoadTransitionMask(s.TransitionMaskNumber, s.TransitionLength, s.TransitionBlocksGame);
    return true;
}

bool PrepareTransitionCommand(Game_EventInterpreter&) {
    return PrepareTransition();
}

bool ExecuteTransitionCommand(Game_EventInterpreter&) {
    return ExecuteTransition();
}
