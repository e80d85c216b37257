/*
 * Evaluates argument 1 as an operand and puts the count into the interpreter's WaitTicks, then
 * reports the command finished.
 */
#include "commands/wait_command.h"

#include "interpreter/interpreter/game_event_interpreter.h"

bool WaitCommand(Game_EventInterpreter& in) {
    const int32_t ticks = in.GetOperandValue(CommandArg(*in.CurrentCommand, 1));
    in.WaitTicks = ticks < 0 ? 0 : ticks;
    return true;
}
