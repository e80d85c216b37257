#include "interpreter/interpreter/interpreter_records.h"

#include "core/game_state.h"
#include "data/common/common_event.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/system_values.h"

InterpreterRecords::InterpreterRecords() : Variables(&LiveVariableHost(), &Game().state) {}

CommonEventList& GameCommonEvents() {
    return Game().Part<CommonEventList>();
}

void ReplaceInterpreterRecords() {
    Game().ReplacePart<InterpreterRecords>();
}

void InitMainInterpreter() {
    MainInterpreter().InitInterpreter(true);
}

void BuildCommonEventTriggers() {
    std::vector<CommonEventTrigger>& triggers = Interpreters().CommonEventTriggers;
    triggers.clear();
    const CommonEventList& list = GameCommonEvents();
    for (size_t i = 0; i < list.Events.size(); ++i) {
        const int kind = list.Events[i].Trigger & 0x0F;
        if (kind == 2 || kind == 3) triggers.emplace_back(int32_t(i));
    }
}

void DropCommonEventTriggers() {
    std::vector<CommonEventTrigger>& triggers = Interpreters().CommonEventTriggers;
    for (CommonEventTrigger& trigger : triggers)
        for (Game_EventInterpreter& in : trigger.Interpreter) in.PrepareToDrop();
    triggers.clear();
}

void RestartCommonEventTriggers() {
    for (CommonEventTrigger& trigger : Interpreters().CommonEventTriggers) {
        trigger.RestartCommonEventTrigger();
    }
}

void RunMainInterpreter() {
    MainInterpreter().RunInterpreter();
}

void RunCommonEventTriggers() {
    GameState& game = Game();
    // By index: a trigger's commands may rebuild the list (a load), which the stop flag shows.
    for (size_t i = 0; i < Interpreters().CommonEventTriggers.size(); ++i) {
        if (game.run.StopEventsThisFrame) return;
        Interpreters().CommonEventTriggers[i].RunCommonEventTrigger();
    }
}

bool LoadGameCommonEvents() {
    CommonEventList& list = GameCommonEvents();
    const DataLoadStatus status =
        LoadCommonEvents(list, Game().globals.DataFolderPath, "BasicData/CommonEvent.dat");
    EnsureCommonEventListNotEmpty(list);
    return status == DataLoadStatus::Ok;
}

void ClearCommonEvents() {
    GameCommonEvents() = CommonEventList();
    // A fresh list holds one default event; the file's events replace it.
    GameCommonEvents().Events.clear();
}

// A later common event of the same name takes the name over; an unnamed event is reached by its
// number only, so a name that expands to "" calls nothing.
void RebuildCommonEventNameIndex() {
    CommonEventList& list = GameCommonEvents();
    list.CommonEventNameIndex.Assign(
        list.Events.size(), [&list](size_t i) { return std::string_view(list.Events[i].Name); });
}
