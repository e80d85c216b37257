/*
 * Holds the process's single link table, puts it back to its defaults, and turns a command operand
 * into the reference of an existing character.
 */
#include "interpreter/control/event_control_links.h"

#include "interpreter/interpreter/game_event_interpreter.h"

EventControlLinks& ControlLinks() {
    static EventControlLinks links;
    return links;
}

void ResetControlLinks() {
    ControlLinks() = EventControlLinks();
}

int32_t ResolveCharacterRef(Game_EventInterpreter& in, int32_t operand) {
    int32_t ref = in.GetOperandValue(operand);
    if (ref == -1) ref = in.MapEventId();
    // A ref still at -1 means no running map event; refs below -7 name no character.
    if (ref == -1 || ref < -7) return kNoCharacter;
    return ControlLinks().CharacterExists(ref) ? ref : kNoCharacter;
}
