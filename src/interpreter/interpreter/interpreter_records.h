#pragma once

// The interpreter's part of the game's records, kept with the rest of the game state (Game()):
// the main interpreter, the triggers of the parallel common events, the live variable store and
// the end request of the main event. Replacing the game objects at a start, a return to the
// title or a load replaces them by fresh ones.

#include <cstdint>
#include <vector>

#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/triggers/common_event_trigger.h"
#include "interpreter/variables/variable_store.h"

struct CommonEventList;

struct InterpreterRecords {
    InterpreterRecords();

    Game_EventInterpreter MainInterpreter;
    // One trigger per parallel common event, in common-event order.
    std::vector<CommonEventTrigger> CommonEventTriggers;
    VariableStore Variables;
    // Set to 1 by the command that ends the main event.
    int32_t MainEventEndRequest = 0;
    // A command asked for the program to start again once the run has ended.
    bool RestartRequested = false;
};

// Inline: commands reach the live variables through these for every operand.
inline InterpreterRecords& Interpreters() {
    return KeptPart<InterpreterRecords>();
}
inline Game_EventInterpreter& MainInterpreter() {
    return Interpreters().MainInterpreter;
}
// The live variable store, linked to the game's SystemState.
inline VariableStore& GameVariables() {
    return Interpreters().Variables;
}
// The loaded common events.
CommonEventList& GameCommonEvents();

// Replaces the variable store and the main interpreter by fresh ones and drops the triggers.
void ReplaceInterpreterRecords();
// The main interpreter set up again for a new start (the auto-run list is taken anew).
void InitMainInterpreter();
// Builds one trigger for every parallel common event (trigger kind 2 or 3).
void BuildCommonEventTriggers();
// Drops every trigger; windows still waiting on one of their interpreters forget it first.
void DropCommonEventTriggers();
// Re-evaluates every trigger (run whenever the event pages are refreshed).
void RestartCommonEventTriggers();
void RunMainInterpreter();
void RunCommonEventTriggers();
// Loads the data folder's "BasicData/CommonEvent.dat" into GameCommonEvents() (a list left empty
// gets one default event); false when the file could not be loaded (the loader reported it).
bool LoadGameCommonEvents();

// Empties the loaded common events (no default event is left).
void ClearCommonEvents();
// Indexes the loaded common events by name.
void RebuildCommonEventNameIndex();
