#pragma once

// An event interpreter runs one list of event commands: a map event's page or a common event.
// The same record serves three uses: the main interpreter (held with the game's records, picks
// its own work when idle), parallel interpreters (of parallel common events and parallel map
// event pages; they restart their list when it ends) and child interpreters (a called event,
// run inside its caller, which waits for it).
//
// Command handlers act on the interpreter through its public fields and the operand readers and
// setters below. An interpreter owns none of the lists it runs unless it copied them into
// OwnCommands.

#include <cstdint>
#include <string>
#include <vector>

#include "core/system/interpreter_view.h"
#include "data/events/event_command.h"
#include "interpreter/interpreter/branch_table.h"

struct VariableStore;

class Game_EventInterpreter;

// The interpreter's data, in one record so that copies stay member-wise.
struct InterpreterFields {
    // "No character to wait for".
    static constexpr int32_t kNoWaitCharacter = -1000;

    uint8_t IsMain = 0;
    int32_t CallDepth = 0;
    int32_t Line = 0;
    uint8_t WaitingForWindow = 0;
    uint8_t WaitingForRoutes = 0;
    uint8_t WaitingForKey = 0;
    int32_t MapId = 0;
    int32_t ThisMapEventId = -1;     // the map event the commands call "this event"; -1 none
    int32_t ThisCommonEventId = -1;  // the running common event; -1 none
    int32_t WaitTicks = 0;
    std::vector<Game_EventInterpreter> Children;  // 0 or 1
    Game_EventInterpreter* Parent = nullptr;
    // Kept per indent byte, so every indent a list can hold (-128 to 127) has its own slot.
    BranchTable BranchState;
    const std::vector<EventCommand>* CommandList = nullptr;
    std::vector<EventCommand> OwnCommands;
    std::vector<int32_t> AutoRunEvents;  // common-event ids, main interpreter only
    std::vector<int32_t> LoopIndents;
    std::vector<int32_t> LoopCounts;
    int32_t LastKeyCode = 0;
    int32_t LastPadCode = 0;
    int32_t KeyInputHandle = 0;
    int32_t KeyInputTarget = 0;
    int32_t KeyInputMaxLength = 0;
    std::string KeyInputText;
    int32_t KeyInputNoCancel = 0;
    int32_t KeyCodeToTest = 0;
    int32_t WaitingForDownload = 0;
    int32_t WaitCharacter = kNoWaitCharacter;
    int32_t IsParallel = 0;
    const EventCommand* CurrentCommand = nullptr;
    int32_t ReturnTarget = 0;
    int32_t ReturnSource = 0;
    uint8_t WaitingForScroll = 0;
};

class Game_EventInterpreter : public InterpreterView, public InterpreterFields {
  public:
    // The count an endless loop starts with.
    static constexpr int32_t kEndlessLoopCount = 2'000'000'000;

    Game_EventInterpreter() = default;
    // Copies are plain member-wise copies; a copy's children name the copy as their caller.
    Game_EventInterpreter(const Game_EventInterpreter& other);
    Game_EventInterpreter(Game_EventInterpreter&& other) noexcept;
    Game_EventInterpreter& operator=(const Game_EventInterpreter& other);
    Game_EventInterpreter& operator=(Game_EventInterpreter&& other) noexcept;
    // Ends nothing outside the record: dropping an interpreter on purpose goes through
    // AbortStringInput first (copies in save snapshots are destroyed freely).
    ~Game_EventInterpreter() override = default;

    // --- InterpreterView
    int32_t MapEventId() const override { return ThisMapEventId; }
    int32_t CommonEventId() const override { return ThisCommonEventId; }
    int32_t CurrentLine() const override { return Line; }
    const InterpreterView* Caller() const override { return Parent; }
    const InterpreterView* RunningChild() const override {
        return Children.empty() ? nullptr : &Children.front();
    }

    // --- life cycle
    void InitInterpreter(bool is_main);
    void ResetInterpreter();
    // `commands` must outlive the run (or be OwnCommands). Its last command should be the end
    // code; a list without it ends at its last command.
    void SetupInterpreter(const std::vector<EventCommand>* commands, int32_t map_event,
                          int32_t common_event);
    bool IsInterpreterRunning() const { return CommandList != nullptr; }
    // One frame's run.
    void RunInterpreter();
    // The idle main interpreter's work that the interpreter itself knows (the world's
    // PickNextEvent takes them in turn with the map's events). A common event that a command
    // requested: true when one was requested, even one the list does not hold.
    bool StartRequestedCommonEvent();
    // The first automatic common event whose start condition holds; true when one started.
    bool StartAutoRunCommonEvent();
    void EndCommandList();
    // Ends a running string input as cancelled: the kept text is stored into its target.
    void AbortStringInput();
    // Before the record is dropped: ends its and its children's string inputs and clears every
    // reference that the game's control record holds to them (window waiters, the running
    // interpreter).
    void PrepareToDrop();

    // --- operands and stores
    int32_t GetOperandValue(int32_t operand);
    std::string GetOperandString(int32_t operand);
    void SetVariableNumber(int32_t id, int32_t value);
    void SetVariableString(int32_t id, const std::string& text);

    // --- helpers of the command handlers
    // Moves Line forward to just before the next command with CurrentCommand's indent.
    bool SkipToSameIndent();
    int32_t& BranchStateAt(int indent) { return BranchState[static_cast<uint8_t>(indent)]; }
    // The command at `line`, or null outside the list. Inline: the walks over a list (a loop's
    // way back, a skip to the next case) call it for every line they pass.
    const EventCommand* CommandAt(int32_t line) const {
        if (CommandList == nullptr || line < 0 || size_t(line) >= CommandList->size())
            return nullptr;
        return &(*CommandList)[size_t(line)];
    }
    int32_t CommandCount() const;

  private:
    void RepointOwnedPointers(const Game_EventInterpreter& from);
    // Steps 2 to 17 of a run; false when the run ends for this frame.
    bool RunPass();
    bool HandleEndRequest();
    bool RunChildFirst();
    bool WaitsPending();
    void SetOperandOverride(VariableStore& store) const;
};

// The argument `index` of `command`, 0 when the command has fewer arguments.
inline int32_t CommandArg(const EventCommand& command, size_t index) {
    return index < command.IntArgs.size() ? command.IntArgs[index] : 0;
}
// Text `index` of `command`, empty when the command has fewer texts.
std::string_view CommandText(const EventCommand& command, size_t index);
