/*
 * Runs one parallel common event, looking the event up by id in GameCommonEvents() on every call,
 * so an id outside the list gives kind 0 and no commands. RestartCommonEventTrigger decides from
 * the kind and the start condition whether the trigger holds an interpreter. RunCommonEventTrigger
 * advances that interpreter and sets it up again from the event's commands each time it has
 * finished. The condition test turns the event's own self-variable range into its slot before
 * reading the store.
 */
#include "interpreter/triggers/common_event_trigger.h"

#include "data/common/common_event.h"
#include "interpreter/control/control_flow.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/variable_store.h"

bool TestCommonEventTriggerCondition(const CommonEvent& event, int32_t common_event_id,
                                     VariableStore& store) {
    int32_t number = event.ConditionVariable;
    if (number >= 1'600'000 && number <= 1'699'999) {
        // Example: condition variable 1,600,042 in common event 7 reads variable 15,000,000 + 700
        // + 42 = 15,000,742; the product is formed in 64 bits before the result is cut to 32.
        number = int32_t(15'000'000 + int64_t(common_event_id) * 100 + number % 100);
    }
    const int32_t v = store.ReadVariable(number);
    // A comparator above 6 makes the condition false without comparing.
    const int comparison = event.Trigger >> 4;
    // Comparator 6 reads "all bits of the value set in the variable": the value is on the right.
    return comparison <= 6 && CompareNumbers(comparison, v, event.ConditionValue);
}

CommonEventTrigger::CommonEventTrigger(int32_t common_event_id) : CommonEventId(common_event_id) {
    RestartCommonEventTrigger();
}

namespace {

const CommonEvent* FindEvent(int32_t id) {
    const CommonEventList& list = GameCommonEvents();
    if (id < 0 || size_t(id) >= list.Events.size()) return nullptr;
    return &list.Events[size_t(id)];
}

}  // namespace

int CommonEventTrigger::CommonEventTriggerKind() const {
    const CommonEvent* event = FindEvent(CommonEventId);
    // Read as a signed byte, as the trigger byte is stored.
    return event == nullptr ? 0 : int8_t(event->Trigger) & 0x0F;
}

const std::vector<EventCommand>* CommonEventTrigger::CommonEventTriggerCommands() const {
    const CommonEvent* event = FindEvent(CommonEventId);
    return event == nullptr ? nullptr : &event->Commands;
}

void CommonEventTrigger::RestartCommonEventTrigger() {
    const int kind = CommonEventTriggerKind();
    const CommonEvent* event = FindEvent(CommonEventId);
    // Kind 2 implies the event was found, since a missing event gives kind 0, so the condition is
    // tested only on an existing event.
    const bool active = kind == 3 || (kind == 2 && TestCommonEventTriggerCondition(
                                                       *event, CommonEventId, GameVariables()));
    if (active) {
        // An existing interpreter is kept as it is, so a restart never rewinds a running event.
        if (Interpreter.empty()) {
            Interpreter.emplace_back();
            Interpreter.back().InitInterpreter(false);
            Interpreter.back().IsParallel = 1;
        }
        return;
    }
    if (!Interpreter.empty()) Interpreter.back().PrepareToDrop();
    Interpreter.clear();
}

void CommonEventTrigger::RunCommonEventTrigger() {
    if (Interpreter.empty()) return;
    Game_EventInterpreter& in = Interpreter.front();
    // If the event has vanished from the list, nothing is set up or run this frame.
    if (!in.IsInterpreterRunning()) {
        const std::vector<EventCommand>* commands = CommonEventTriggerCommands();
        if (commands == nullptr) return;
        in.SetupInterpreter(commands, -1, CommonEventId);
    }
    in.RunInterpreter();
}
