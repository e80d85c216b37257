/*
 * Builds, at compile time, the table that lets the interpreter's dispatch find a command's handler
 * by its code. kEntries pairs each handled code with a HandlerKind (kMayEndTurn or kRunsOn) and
 * its handler function. kIndex maps every code in the covered range to that entry's position in
 * kEntries, or to -1 when the code has no entry. kTable bundles the first code, the index and the
 * entries. WorldCommandTable hands out a reference to that constant, so nothing is built or
 * allocated while the program runs.
 */
#include "commands/command_table.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "commands/database_commands.h"
#include "commands/debug_text_commands.h"
#include "commands/download_command.h"
#include "commands/effect_command.h"
#include "commands/event_control_commands.h"
#include "commands/file_commands.h"
#include "commands/key_input_commands.h"
#include "commands/message_commands.h"
#include "commands/picture_command.h"
#include "commands/save_commands.h"
#include "commands/screen_color_command.h"
#include "commands/sound_command.h"
#include "commands/string_operation.h"
#include "commands/system_command.h"
#include "commands/tile_commands.h"
#include "commands/transfer_command.h"
#include "commands/transition_commands.h"
#include "commands/variable_operation_plus.h"
#include "commands/voice_command.h"
#include "commands/wait_command.h"
#include "commands/world_commands.h"
#include "interpreter/calls/call_commands.h"

namespace {

// Commands run through the table, by code. The control-flow commands and the variable
// operation are run by the dispatch itself and do not appear here.
constexpr CommandHandlerEntry kEntries[] = {
    {CommandCode::kShowMessage, HandlerKind::kMayEndTurn, ShowMessageCommand},
    {CommandCode::kShowChoices, HandlerKind::kMayEndTurn, ShowChoicesCommand},
    {CommandCode::kForceCloseChoices, HandlerKind::kMayEndTurn, ForceCloseChoicesCommand},
    {CommandCode::kForceCloseMessage, HandlerKind::kMayEndTurn, ForceCloseMessageCommand},
    {CommandCode::kDebugText, HandlerKind::kRunsOn, DebugTextCommand},
    {CommandCode::kClearDebugText, HandlerKind::kRunsOn, ClearDebugTextCommand},
    {CommandCode::kStringOperation, HandlerKind::kMayEndTurn, StringOperationCommand},
    {CommandCode::kKeyInput, HandlerKind::kMayEndTurn, KeyInputCommand},
    {CommandCode::kVariableOperationPlus, HandlerKind::kRunsOn, VariableOperationPlusCommand},
    {CommandCode::kSimulateInput, HandlerKind::kRunsOn, SimulateInputCommand},
    {CommandCode::kInputEnable, HandlerKind::kRunsOn, InputEnableCommand},
    {CommandCode::kTransfer, HandlerKind::kMayEndTurn, TransferCommand},
    {CommandCode::kSound, HandlerKind::kRunsOn, SoundCommand},
    {CommandCode::kVoice, HandlerKind::kRunsOn, VoiceCommand},
    {CommandCode::kPicture, HandlerKind::kRunsOn, PictureCommand},
    {CommandCode::kScreenColor, HandlerKind::kMayEndTurn, ScreenColorCommand},
    {CommandCode::kTransitionSettings, HandlerKind::kMayEndTurn, TransitionSettingsCommand},
    {CommandCode::kPrepareTransition, HandlerKind::kMayEndTurn, PrepareTransitionCommand},
    {CommandCode::kExecuteTransition, HandlerKind::kMayEndTurn, ExecuteTransitionCommand},
    {CommandCode::kStopEvent, HandlerKind::kMayEndTurn, StopEventCommand},
    {CommandCode::kEraseEvent, HandlerKind::kMayEndTurn, EraseEventCommand},
    {CommandCode::kReturnToTitle, HandlerKind::kMayEndTurn, ReturnToTitleCommand},
    {CommandCode::kEndGame, HandlerKind::kMayEndTurn, EndGameCommand},
    {CommandCode::kHideMap, HandlerKind::kMayEndTurn, HideMapCommand},
    {CommandCode::kShowMap, HandlerKind::kMayEndTurn, ShowMapCommand},
    {CommandCode::kWait, HandlerKind::kMayEndTurn, WaitCommand},
    {CommandCode::kMoveRoute, HandlerKind::kMayEndTurn, MoveRouteCommand},
    {CommandCode::kWaitForRoutes, HandlerKind::kMayEndTurn, WaitForRoutesCommand},
    {CommandCode::kCallEvent, HandlerKind::kMayEndTurn, CallEvent},
    {CommandCode::kReserveEvent, HandlerKind::kMayEndTurn, ReserveEventCommand},
    {CommandCode::kSaveOrLoadSlot, HandlerKind::kMayEndTurn, SaveOrLoadSlotCommand},
    {CommandCode::kReadSaveVariable, HandlerKind::kMayEndTurn, ReadSaveVariableCommand},
    {CommandCode::kWriteSaveVariable, HandlerKind::kMayEndTurn, WriteSaveVariableCommand},
    {CommandCode::kEnableMoveDuringEvent, HandlerKind::kMayEndTurn, EnableMoveDuringEventCommand},
    {CommandCode::kDisableMoveDuringEvent, HandlerKind::kMayEndTurn, DisableMoveDuringEventCommand},
    {CommandCode::kChangeTilesetChip, HandlerKind::kMayEndTurn, ChangeTilesetChip},
    {CommandCode::kChangeMapTileset, HandlerKind::kMayEndTurn, ChangeMapTileset},
    {CommandCode::kSetMapChip, HandlerKind::kMayEndTurn, SetMapChip},
    {CommandCode::kDatabase, HandlerKind::kRunsOn, DatabaseCommand},
    {CommandCode::kDatabaseCsv, HandlerKind::kRunsOn, DatabaseCsvCommand},
    {CommandCode::kDatabaseInsertRemove, HandlerKind::kRunsOn, DatabaseInsertRemoveCommand},
    {CommandCode::kOpenUrlOrDownload, HandlerKind::kMayEndTurn, OpenUrlOrDownload},
    {CommandCode::kParty, HandlerKind::kRunsOn, PartyCommand},
    {CommandCode::kShakeScreen, HandlerKind::kRunsOn, ShakeScreenCommand},
    {CommandCode::kScrollView, HandlerKind::kRunsOn, ScrollViewCommand},
    {CommandCode::kEffect, HandlerKind::kRunsOn, EffectCommand},
    {CommandCode::kCallCommonEventByName, HandlerKind::kMayEndTurn, CallCommonEventByName},
    {CommandCode::kFileOperation, HandlerKind::kRunsOn, FileOperationCommand},
    {CommandCode::kRestartGame, HandlerKind::kMayEndTurn, RestartGame},
    {CommandCode::kEndMainEvent, HandlerKind::kMayEndTurn, EndMainEventCommand},
    {CommandCode::kSystemCommand, HandlerKind::kMayEndTurn, RunSystemCommand},
};

// Codes -1 to 10001 map to a dense index, built when the program is compiled.
constexpr int32_t kFirstCode = ToInt(CommandCode::kEndOfList);
// Every entry's code must lie between kFirstCode and kLastCode, because the index below is sized
// from these two bounds and each entry is written at its code minus kFirstCode.
constexpr int32_t kLastCode = ToInt(CommandCode::kSystemCommand);

// One int16_t slot per code in the range. For codes -1 to 10001 that is 10001 - (-1) + 1 = 10003
// slots, about 20 KB, and it turns a lookup into one subtraction and one array read.
constexpr std::array<int16_t, size_t(kLastCode - kFirstCode + 1)> kIndex = [] {
    std::array<int16_t, size_t(kLastCode - kFirstCode + 1)> index{};
    // -1 marks a code without an entry, such as the control-flow commands and the variable
    // operation that the dispatch runs itself.
    index.fill(-1);
    for (size_t i = 0; i < std::size(kEntries); ++i) {
        // The slot is the code minus kFirstCode: with kFirstCode at -1, code 0 lands in slot 1 and
        // code 10001 in slot 10002. The stored value is the entry's position in kEntries, so the
        // entry count must stay below 32768 to fit an int16_t. If two entries share a code, only
        // the later one stays reachable.
        index[size_t(ToInt(kEntries[i].code) - kFirstCode)] = int16_t(i);
    }
    return index;
}();

// A constant built from the first code, the index and the entries, so it needs no start-up step
// and lives for the whole run.
constexpr CommandTable kTable{kFirstCode, kIndex, kEntries};

}  // namespace

// Returns the same static constant on every call, so the reference stays valid for as long as the
// program runs.
const CommandTable& WorldCommandTable() {
    return kTable;
}
