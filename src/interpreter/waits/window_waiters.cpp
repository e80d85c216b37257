/*
 * Stores the interpreter that waits on the message or choice window in shared window control, and
 * releases it later. Releasing a message waiter only clears its flag and keeps the record. A
 * choice result writes the branch state, clears the flag, and then always forgets the waiter.
 */
#include "interpreter/waits/window_waiters.h"

#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"

namespace {

// Gives null for a null view or a view that is not a Game_EventInterpreter, and release then skips
// it.
Game_EventInterpreter* AsInterpreter(InterpreterView* view) {
    return dynamic_cast<Game_EventInterpreter*>(view);
}

}  // namespace

void SetMessageWaiter(int32_t state, InterpreterView* interpreter) {
    SystemControl& control = Game().control;
    control.Windows.MessageWaiterState = state;
    control.Windows.MessageWaiter = interpreter;
}

void ReleaseMessageWaiter() {
    SystemControl& control = Game().control;
    if (Game_EventInterpreter* in = AsInterpreter(control.Windows.MessageWaiter)) {
        in->WaitingForWindow = 0;
    }
}

void SetChoiceWaiter(int32_t indent, InterpreterView* interpreter) {
    SystemControl& control = Game().control;
    control.Windows.ChoiceWaiterState = indent;
    control.Windows.ChoiceWaiter = interpreter;
}

void SetChoiceResult(int32_t result) {
    SystemControl& control = Game().control;
    if (Game_EventInterpreter* in = AsInterpreter(control.Windows.ChoiceWaiter)) {
        // The indent stored by SetChoiceWaiter selects which branch state receives the result.
        in->BranchStateAt(control.Windows.ChoiceWaiterState) = result;
        in->WaitingForWindow = 0;
    }
    SetChoiceWaiter(-1, nullptr);
}
