/*
 * Reads the operand, replaces -1 with the running map event's id, and returns the result only if
 * it is -7 or above and the current map holds that character.
 */
#include "commands/character_ref.h"

#include "interpreter/interpreter/game_event_interpreter.h"
#include "map/current_map/map_characters.h"

int32_t ResolveCharacterRef(Game_EventInterpreter& in, int32_t operand) {
    int32_t ref = in.GetOperandValue(operand);
    if (ref == -1) ref = in.MapEventId();
    if (ref == -1 || ref < -7) return kNoCharacter;
    return FindCharacter(ref) != nullptr ? ref : kNoCharacter;
}
