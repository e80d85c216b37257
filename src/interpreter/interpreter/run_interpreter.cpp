// One frame's run of an interpreter: its waits, its child, the dispatch of its commands, and
// the main interpreter's choice of its next work.

#include <chrono>
#include <new>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/out_of_memory.h"
#include "core/errors/processing_location.h"
#include "core/frame/kit_link.h"
#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/database/database.h"
#include "interpreter/dispatch/dispatch_command.h"
#include "interpreter/interpreter/event_world.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/string_input/string_input_box.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter/waits/key_input_wait.h"
#include "messages/message_dictionary.h"

namespace {

void PublishLocation(const Game_EventInterpreter& in) {
    RunControl& run = Game().run;
    run.RunningMapEventId = in.MapEventId();
    run.RunningCommonEventId = in.CommonEventId();
    run.RunningLine = in.Line;
}

// The error of a frame that ran more commands than a frame may.
void ReportCommandLimit() {
    GameState& game = Game();
    const int32_t ticks = game.globals.TicksPerFrame;
    const int64_t start = game.control.FrameTimestamps[0];
    const int64_t elapsed_ms = (NowMicroseconds() - start) / 1000;
    std::string second;
    if (elapsed_ms >= 17 * int64_t(ticks)) {
        second = FormatMessageText(
            LookupMessageText("1フレームの処理時間が %d msになっています、1フレームの処理はなるべく"
                              "%dms以下にしてください"),
            {int32_t(elapsed_ms), 16 * ticks});
    }
    ShowErrorScreen(
        true,
        LookupMessageText(
            "1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"),
        second, FormatProcessingLocation());
}

// Drops the children of `in`, innermost first, ending their string inputs. True when one of
// them waited for a window.
bool DropChildren(Game_EventInterpreter& in) {
    bool waited_for_window = false;
    while (!in.Children.empty()) {
        Game_EventInterpreter& child = in.Children.back();
        waited_for_window = DropChildren(child) || waited_for_window;
        waited_for_window = waited_for_window || child.WaitingForWindow != 0;
        child.PrepareToDrop();
        in.Children.pop_back();
    }
    return waited_for_window;
}

}  // namespace

void Game_EventInterpreter::RunInterpreter() {
    GameState& game = Game();
    if (game.run.StopEventsThisFrame) return;
    PublishLocation(*this);
    const InterpreterView* previous = game.control.RunningInterpreter;
    while (RunPass()) {
    }
    // Leaves no reference to this interpreter behind: it may be dropped before the next run.
    if (!game.run.StopEventsThisFrame) game.control.RunningInterpreter = previous;
}

// The end request of the main event: everything this interpreter waits for is broken off and
// its list ends.
bool Game_EventInterpreter::HandleEndRequest() {
    if (IsMain == 0) return true;
    InterpreterRecords& records = Interpreters();
    if (records.MainEventEndRequest != 1) return true;
    records.MainEventEndRequest = 0;
    // A child that waits for a window is dropped with it, so the windows close too.
    const bool child_waited = DropChildren(*this);
    AbortStringInput();
    WaitingForDownload = 0;
    TheEventWorld().BreakOffMainEvent(WaitingForWindow != 0 || child_waited, WaitingForRoutes != 0);
    WaitingForWindow = 0;
    WaitCharacter = kNoWaitCharacter;
    WaitingForRoutes = 0;
    WaitingForScroll = 0;
    WaitingForKey = 0;
    WaitTicks = 0;
    EndCommandList();
    return true;
}

// Runs the child; false when this interpreter's run ends for the frame.
bool Game_EventInterpreter::RunChildFirst() {
    if (Children.empty()) return true;
    GameState& game = Game();
    Game_EventInterpreter& child = Children.front();
    child.Parent = this;
    child.RunInterpreter();
    if (game.run.StopEventsThisFrame || game.control.RunState < 1) return false;
    if (Children.empty()) return true;
    if (Children.front().IsInterpreterRunning()) return false;
    if (ReturnTarget != 0) {
        const int32_t source = ReturnSource;
        const int32_t target = ReturnTarget;
        const int32_t index = source % 100;
        if (index >= 5 && index <= 9) {
            SetVariableString(target, GetOperandString(source));
        } else {
            SetVariableNumber(target, GetOperandValue(source));
        }
        ReturnTarget = 0;
        ReturnSource = 0;
    }
    Children.clear();
    return true;
}

// Steps of the waits; true while one holds this interpreter for the frame.
bool Game_EventInterpreter::WaitsPending() {
    GameState& game = Game();
    SystemControl& control = game.control;
    if (KeyInputHandle != 0 && !PollStringInput(*this)) return true;
    EventWorld& world = TheEventWorld();
    if (WaitingForDownload != 0) {
        if (world.IsDownloadRunning(WaitingForDownload)) return true;
        WaitingForDownload = 0;
    }
    if (WaitingForWindow != 0) return true;
    if (control.Transition.BlocksGame()) return true;
    if (WaitCharacter != kNoWaitCharacter) {
        if (CurrentCommand != nullptr) {
            // The operand names the character: -1 this event, -2 the player, -3 to -7
            // followers, 0 and up a map event.
            int32_t id = GetOperandValue(CommandArg(*CurrentCommand, 1));
            if (id == -1) id = ThisMapEventId;
            if (world.HasForcedRoute(id)) return true;
        }
        WaitCharacter = kNoWaitCharacter;
    }
    if (WaitingForRoutes != 0) {
        if (world.AnyForcedRoute()) return true;
        WaitingForRoutes = 0;
    }
    if (WaitingForScroll != 0) {
        if (world.IsMapScrolling()) return true;
        WaitingForScroll = 0;
    }
    if (WaitingForKey != 0) {
        WaitForKeyInput(*this);
        return true;
    }
    if (WaitTicks > 0) {
        WaitTicks -= game.globals.TicksPerFrame;
        return true;
    }
    if (control.TransferPending != 0 && control.TargetMap != world.CurrentMapNumber()) {
        return true;
    }
    return control.RunState == 0;
}

bool Game_EventInterpreter::RunPass() {
    GameState& game = Game();
    SystemControl& control = game.control;
    control.CommandCounter += 1;
    if (control.CommandCounter > kCommandLimitPerFrame) {
        ReportCommandLimit();
        WaitTicks = 3;
        control.CommandCounter = 0;
    }
    HandleEndRequest();
    if (!RunChildFirst()) return false;
    if (WaitsPending()) return false;
    if (CommandList == nullptr) {
        if (IsMain != 0 && CallDepth == 0) TheEventWorld().PickNextEvent(*this);
        if (CommandList == nullptr) return false;
    }
    PublishLocation(*this);
    TheEventWorld().RequestEventRefresh();
    control.RunningInterpreter = this;
    bool go_on = false;
    try {
        go_on = DispatchCommand(*this);
    } catch (const std::bad_alloc&) {
        // Reported here, where the processing location still names the command that failed.
        EndGameOutOfMemory();
        return false;
    }
    // A load that replaced the game's records stops the frame's events before anything of
    // this (possibly replaced) interpreter is touched again.
    if (game.run.StopEventsThisFrame) return false;
    if (!go_on || control.RunState < 1) return false;
    DatabaseState& databases = Databases();
    if (databases.DbMissingReadFlag >= 1) {
        ShowErrorScreen(
            true,
            FormatMessageText(LookupMessageText("Ev%d Common%d Line%d "
                                                "DBの存在しない部分を読みに行こうとしました"),
                              {ThisMapEventId, ThisCommonEventId, Line}),
            "", "");
        databases.DbMissingReadFlag = 0;
    }
    if (game.run.StopEventsThisFrame) return false;
    // A list that ended waits for the next frame before anything new starts in it.
    if (CommandList == nullptr) return false;
    Line += 1;
    return true;
}

bool Game_EventInterpreter::StartRequestedCommonEvent() {
    SystemControl& control = Game().control;
    if (control.RequestedCommonEvent < 0) return false;
    const int32_t id = control.RequestedCommonEvent;
    control.RequestedCommonEvent = -1;
    const CommonEventList& list = GameCommonEvents();
    if (size_t(id) < list.Events.size()) {
        OwnCommands = list.Events[size_t(id)].Commands;
        SetupInterpreter(&OwnCommands, ThisMapEventId, id);
    }
    return true;
}

bool Game_EventInterpreter::StartAutoRunCommonEvent() {
    const CommonEventList& list = GameCommonEvents();
    VariableStore& store = GameVariables();
    const VariableReader reader = [&store](int32_t id) { return store.ReadVariable(id); };
    for (const int32_t id : AutoRunEvents) {
        if (id < 0 || size_t(id) >= list.Events.size()) continue;
        const CommonEvent& event = list.Events[size_t(id)];
        if (!TestStartCondition(event, reader)) continue;
        OwnCommands = event.Commands;
        SetupInterpreter(&OwnCommands, -1, id);
        return true;
    }
    return false;
}

void Game_EventInterpreter::EndCommandList() {
    CommandList = nullptr;
    CurrentCommand = nullptr;
    Line = -1;
    // The two loop stacks always change together.
    LoopIndents.clear();
    LoopCounts.clear();
    if (Game().control.ResetFlag != 0) return;
    if (IsMain != 0 && CallDepth == 0 && ThisMapEventId != -1 &&
        TheEventWorld().TurnMapEventBack(ThisMapEventId)) {
        ThisMapEventId = -1;
    }
}
