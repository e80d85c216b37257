/*
 * Implements the interpreter record's copies, its life cycle and its operand readers and variable
 * setters. InitInterpreter ends in ResetInterpreter, and SetupInterpreter resets before pointing
 * CommandList at a new list and rewinding Line. Copies and moves re-aim CommandList and
 * CurrentCommand at the new record's OwnCommands when they pointed into the source's, and
 * re-parent the children. Map-relative operand reads and both setters pass through
 * SetOperandOverride before touching the shared variable store.
 */
#include "interpreter/interpreter/game_event_interpreter.h"

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "data/common/common_event.h"
#include "interpreter/debug/debug_watch.h"
#include "interpreter/interpreter/event_world.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/string_input/string_input_box.h"
#include "interpreter/variables/variable_ids.h"
#include "interpreter/variables/variable_store.h"
#include "messages/message_dictionary.h"

namespace {

// Data version from which a common event's self-variable reads stop naming the map the list
// started on.
constexpr int32_t kCommonEventMapOverrideVersion = 317;

}  // namespace

// Past the last text this returns an empty view; otherwise the view aliases the command's string
// and is valid only while the command lives.
std::string_view CommandText(const EventCommand& command, size_t index) {
    return index < command.StringArgs.size() ? command.StringArgs[index] : std::string_view();
}

// ------------------------------------------------------------------------------ copies

Game_EventInterpreter::Game_EventInterpreter(const Game_EventInterpreter& other)
    : InterpreterView(other), InterpreterFields(other) {
    // Runs after both bases are copied, so CommandList and CurrentCommand still hold the source's
    // addresses and can be compared with other.OwnCommands.
    RepointOwnedPointers(other);
}

Game_EventInterpreter::Game_EventInterpreter(Game_EventInterpreter&& other) noexcept
    : InterpreterView(other), InterpreterFields(std::move(other)) {
    // Reading `other` after the move is intended: its OwnCommands keeps its address, so
    // CommandList == &other.OwnCommands still detects the owned case.
    RepointOwnedPointers(other);
}

Game_EventInterpreter& Game_EventInterpreter::operator=(const Game_EventInterpreter& other) {
    if (this != &other) {
        // Only the fields base is assigned; the InterpreterView base keeps this object's own
        // state.
        InterpreterFields::operator=(other);
        RepointOwnedPointers(other);
    }
    return *this;
}

Game_EventInterpreter& Game_EventInterpreter::operator=(Game_EventInterpreter&& other) noexcept {
    if (this != &other) {
        InterpreterFields::operator=(std::move(other));
        RepointOwnedPointers(other);
    }
    return *this;
}

// A list copied into OwnCommands belongs to the record: the copy runs its own copy. Children
// name their new caller.
void Game_EventInterpreter::RepointOwnedPointers(const Game_EventInterpreter& from) {
    // A borrowed list, such as a map page, keeps its address, since both records may run it; only
    // a list held in the source's OwnCommands is repointed.
    if (CommandList == &from.OwnCommands) {
        CommandList = &OwnCommands;
        if (CurrentCommand != nullptr && !from.OwnCommands.empty()) {
            // After a move `from.OwnCommands` is empty and the elements moved with the buffer,
            // so CurrentCommand still points into OwnCommands; after a copy it is re-found.
            const EventCommand* first = from.OwnCommands.data();
            const EventCommand* last = first + from.OwnCommands.size();
            // The range test leaves a CurrentCommand pointing into any other list alone. Example:
            // pointing at the source's element 3, it becomes OwnCommands.data() + 3.
            if (CurrentCommand >= first && CurrentCommand < last) {
                CurrentCommand = OwnCommands.data() + (CurrentCommand - first);
            }
        }
    }
    // Children are held by value, so after a copy or move their Parent still names the source.
    for (Game_EventInterpreter& child : Children) child.Parent = this;
}

// ------------------------------------------------------------------------------ life cycle

void Game_EventInterpreter::InitInterpreter(bool is_main) {
    KeyInputHandle = 0;
    CallDepth = 0;
    IsMain = is_main ? 1 : 0;
    if (is_main) {
        AutoRunEvents.clear();
        const CommonEventList& list = GameCommonEvents();
        for (size_t i = 0; i < list.Events.size(); ++i) {
            // Only trigger kind 1 in the low four bits enters the list, in common-event order,
            // which StartAutoRunCommonEvent scans first to last; the high bits are ignored.
            if ((list.Events[i].Trigger & 0x0F) == 1) AutoRunEvents.push_back(int32_t(i));
        }
    }
    ResetInterpreter();
}

// Leaves IsMain, CallDepth, AutoRunEvents, OwnCommands, Line, WaitCharacter, WaitingForDownload,
// WaitingForScroll and the string-input fields as they are.
void Game_EventInterpreter::ResetInterpreter() {
    MapId = 0;
    ThisMapEventId = -1;
    ThisCommonEventId = -1;
    WaitingForWindow = 0;
    WaitingForRoutes = 0;
    WaitingForKey = 0;
    WaitTicks = 0;
    CommandList = nullptr;
    CurrentCommand = nullptr;
    // A window may still wait on a child: it must forget the child before the child goes.
    for (Game_EventInterpreter& child : Children) child.PrepareToDrop();
    Children.clear();
    BranchState.Clear();
    LoopIndents.clear();
    LoopCounts.clear();
    LastKeyCode = 0;
    LastPadCode = 0;
    ReturnTarget = 0;
    ReturnSource = 0;
}

void Game_EventInterpreter::SetupInterpreter(const std::vector<EventCommand>* commands,
                                             int32_t map_event, int32_t common_event) {
    // Resetting first keeps the previous list's children, branch states and loop stacks from
    // carrying over; MapId is fixed here from the current map.
    ResetInterpreter();
    MapId = TheEventWorld().CurrentMapNumber();
    ThisMapEventId = map_event;
    ThisCommonEventId = common_event;
    CommandList = commands;
    // RunPass adds 1 to Line after each dispatched command.
    Line = 0;
}

void Game_EventInterpreter::AbortStringInput() {
    // With no open input this returns at once, so a second call does nothing.
    if (KeyInputHandle == 0) return;
    DeleteStringInput(KeyInputHandle);
    KeyInputHandle = 0;
    KeyInputNoCancel = 0;
    Game().control.StringInputOpen = 0;
    Game().state.StringInputState = -1;
    // The text kept so far goes through the ordinary setter, so map-relative mapping and the watch
    // apply as for any store.
    SetVariableString(KeyInputTarget, KeyInputText);
}

void Game_EventInterpreter::PrepareToDrop() {
    // Children are cleared before this record, innermost first.
    for (Game_EventInterpreter& child : Children) child.PrepareToDrop();
    AbortStringInput();
    SystemControl& control = Game().control;
    if (control.Windows.MessageWaiter == this) control.Windows.MessageWaiter = nullptr;
    if (control.Windows.ChoiceWaiter == this) control.Windows.ChoiceWaiter = nullptr;
    if (control.RunningInterpreter == this) control.RunningInterpreter = nullptr;
}

int32_t Game_EventInterpreter::CommandCount() const {
    return CommandList == nullptr ? 0 : int32_t(CommandList->size());
}

bool Game_EventInterpreter::SkipToSameIndent() {
    // Returns true in every case; without a list or current command nothing is skipped.
    if (CommandList == nullptr || CurrentCommand == nullptr) return true;
    const int8_t indent = CurrentCommand->Indent;
    const int32_t count = CommandCount();
    // Stops before the list's end, so that the end command still runs.
    while (Line + 1 < count - 1 && (*CommandList)[size_t(Line + 1)].Indent != indent) ++Line;
    return true;
}

// ------------------------------------------------------------------------------ operands

// Inline: every operand that is not a literal passes here.
inline void Game_EventInterpreter::SetOperandOverride(VariableStore& store) const {
    // Common events at data version 317 or later leave MapOverride as the store already holds it.
    if (ThisCommonEventId == -1 || Game().globals.DataVersion < kCommonEventMapOverrideVersion) {
        store.MapOverride = MapId;
    }
}

int32_t Game_EventInterpreter::GetOperandValue(int32_t operand) {
    // Values below kMapSelfBase are literals and come back unchanged.
    if (operand < variable_ids::kMapSelfBase) return operand;
    // The mapping kind of the result is not checked for reads; only the absolute id is used.
    const VariableId id = MapRelativeForRead(operand, ThisMapEventId, ThisCommonEventId).id;
    VariableStore& store = GameVariables();
    SetOperandOverride(store);
    return store.ReadVariable(id);
}

std::string Game_EventInterpreter::GetOperandString(int32_t operand) {
    VariableStore& store = GameVariables();
    // Unlike the number reader, a low operand here is a string-variable id, read without setting
    // the map override.
    if (operand < variable_ids::kMapSelfBase) return store.ReadStringVariable(operand);
    const VariableId id = MapRelativeForRead(operand, ThisMapEventId, ThisCommonEventId).id;
    SetOperandOverride(store);
    return store.ReadStringVariable(id);
}

void Game_EventInterpreter::SetVariableNumber(int32_t id, int32_t value) {
    const MappedVariableId mapped = MapRelativeForStore(id, ThisMapEventId, ThisCommonEventId);
    // A self-variable store with no calling map event shows the error and stores nothing.
    if (mapped.mapping == RelativeMapping::NoMapEvent) {
        ShowErrorScreen(
            true,
            FormatMessageText(LookupMessageText("マップEvのセルフ変数に格納しようとしましたが、"
                                                "呼出元マップEvがありませんでした => %d"),
                              {id}),
            FormatProcessingLocation(), "");
        return;
    }
    // The debug window's watch sees every store before it is made; no watch, the usual case,
    // costs one test.
    if (AnyVariableWatched()) WatchNumberStore(*this, mapped.id, value);
    VariableStore& store = GameVariables();
    SetOperandOverride(store);
    store.StoreVariable(mapped.id, value);
}

void Game_EventInterpreter::SetVariableString(int32_t id, const std::string& text) {
    // Unlike SetVariableNumber, the mapping kind is not checked here, so no error screen can come
    // from this setter.
    const VariableId mapped = MapRelativeForStringStore(id, ThisMapEventId, ThisCommonEventId).id;
    if (AnyVariableWatched()) WatchTextStore(*this, mapped, text);
    VariableStore& store = GameVariables();
    SetOperandOverride(store);
    store.StoreStringVariable(mapped, nullptr, text);
}
