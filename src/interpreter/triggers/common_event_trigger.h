#pragma once

// A trigger runs one parallel common event of the current map: a common event whose trigger
// kind is 2 (parallel while its start condition holds) or 3 (parallel always). It is active
// (holds one interpreter) or inactive (holds none); only a restart, which runs whenever the
// event pages are refreshed, switches it, and switching off drops the interpreter wherever it
// was in its list.

#include <cstdint>
#include <vector>

#include "interpreter/interpreter/game_event_interpreter.h"

struct CommonEvent;
struct VariableStore;

// The start condition of a common event as a trigger tests it: the condition variable (1,600,000
// to 1,699,999 naming the event's own self variable) compared with the condition value by the
// trigger byte's high nibble (0 >, 1 >=, 2 ==, 3 <=, 4 <, 5 !=, 6 all bits of the value set;
// others never hold).
bool TestCommonEventTriggerCondition(const CommonEvent& event, int32_t common_event_id,
                                     VariableStore& store);

struct CommonEventTrigger {
    CommonEventTrigger() = default;
    // Stores the id and restarts at once.
    explicit CommonEventTrigger(int32_t common_event_id);

    int32_t CommonEventId = -1;
    std::vector<Game_EventInterpreter> Interpreter;  // empty or one

    // The low nibble of the common event's trigger byte; 0 when the event no longer exists.
    int CommonEventTriggerKind() const;
    // The common event's list, or null when the event no longer exists.
    const std::vector<EventCommand>* CommonEventTriggerCommands() const;
    // Activates the trigger when its kind is 3, or 2 with the condition holding (a running
    // interpreter goes on unchanged); otherwise drops the interpreter.
    void RestartCommonEventTrigger();
    // Sets the idle interpreter up again from the first command and runs it for one frame.
    void RunCommonEventTrigger();
    bool IsActive() const { return !Interpreter.empty(); }
};
