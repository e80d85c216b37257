#include "interpreter/dispatch/command_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "commands/download_command.h"
#include "commands/effect_command.h"
#include "commands/event_control_commands.h"
#include "commands/file_commands.h"
#include "commands/message_command.h"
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
#include "commands/world_commands.h"
#include "interpreter/calls/call_commands.h"
#include "interpreter/commands/database_commands.h"
#include "interpreter/commands/key_input_commands.h"
#include "interpreter/commands/message_commands.h"
#include "interpreter/commands/voice_command.h"
#include "interpreter/commands/wait_command.h"
#include "interpreter/debug/debug_watch.h"

namespace {

// Commands run through the table, by code. The control-flow commands and the variable
// operation are run by the dispatch itself and do not appear here.
constexpr CommandHandlerEntry kEntries[] = {
    {CommandCode::kShowMessage, HandlerKind::Ending, ShowMessageCommand},
    {CommandCode::kShowChoices, HandlerKind::Ending, ShowChoicesCommand},
    {CommandCode::kForceCloseChoices, HandlerKind::Ending, ForceCloseChoicesCommand},
    {CommandCode::kForceCloseMessage, HandlerKind::Ending, ForceCloseMessageCommand},
    {CommandCode::kDebugText, HandlerKind::Continuing, DebugTextCommand},
    {CommandCode::kClearDebugText, HandlerKind::Continuing, ClearDebugTextCommand},
    {CommandCode::kStringOperation, HandlerKind::Ending, StringOperationCommand},
    {CommandCode::kKeyInput, HandlerKind::Ending, KeyInputCommand},
    {CommandCode::kVariableOperationPlus, HandlerKind::Continuing, VariableOperationPlusCommand},
    {CommandCode::kSimulateInput, HandlerKind::Continuing, SimulateInputCommand},
    {CommandCode::kInputEnable, HandlerKind::Continuing, InputEnableCommand},
    {CommandCode::kTransfer, HandlerKind::Ending, TransferCommand},
    {CommandCode::kSound, HandlerKind::Continuing, SoundCommand},
    {CommandCode::kVoice, HandlerKind::Continuing, VoiceCommand},
    {CommandCode::kPicture, HandlerKind::Continuing, PictureCommand},
    {CommandCode::kScreenColor, HandlerKind::Ending, ScreenColorCommand},
    {CommandCode::kTransitionSettings, HandlerKind::Ending, TransitionSettingsCommand},
    {CommandCode::kPrepareTransition, HandlerKind::Ending, PrepareTransitionCommand},
    {CommandCode::kExecuteTransition, HandlerKind::Ending, ExecuteTransitionCommand},
    {CommandCode::kStopEvent, HandlerKind::Ending, StopEventCommand},
    {CommandCode::kEraseEvent, HandlerKind::Ending, EraseEventCommand},
    {CommandCode::kReturnToTitle, HandlerKind::Ending, ReturnToTitleCommand},
    {CommandCode::kEndGame, HandlerKind::Ending, EndGameCommand},
    {CommandCode::kHideMap, HandlerKind::Ending, HideMapCommand},
    {CommandCode::kShowMap, HandlerKind::Ending, ShowMapCommand},
    {CommandCode::kWait, HandlerKind::Ending, WaitCommand},
    {CommandCode::kMoveRoute, HandlerKind::Ending, MoveRouteCommand},
    {CommandCode::kWaitForRoutes, HandlerKind::Ending, WaitForRoutesCommand},
    {CommandCode::kCallEvent, HandlerKind::Ending, CallEvent},
    {CommandCode::kReserveEvent, HandlerKind::Ending, ReserveEventCommand},
    {CommandCode::kSaveOrLoadSlot, HandlerKind::Ending, SaveOrLoadSlotCommand},
    {CommandCode::kReadSaveVariable, HandlerKind::Ending, ReadSaveVariableCommand},
    {CommandCode::kWriteSaveVariable, HandlerKind::Ending, WriteSaveVariableCommand},
    {CommandCode::kEnableMoveDuringEvent, HandlerKind::Ending, EnableMoveDuringEventCommand},
    {CommandCode::kDisableMoveDuringEvent, HandlerKind::Ending, DisableMoveDuringEventCommand},
    {CommandCode::kChangeTilesetChip, HandlerKind::Ending, ChangeTilesetChip},
    {CommandCode::kChangeMapTileset, HandlerKind::Ending, ChangeMapTileset},
    {CommandCode::kSetMapChip, HandlerKind::Ending, SetMapChip},
    {CommandCode::kDatabase, HandlerKind::Continuing, DatabaseCommand},
    {CommandCode::kDatabaseCsv, HandlerKind::Continuing, DatabaseCsvCommand},
    {CommandCode::kDatabaseInsertRemove, HandlerKind::Continuing, DatabaseInsertRemoveCommand},
    {CommandCode::kOpenUrlOrDownload, HandlerKind::Ending, OpenUrlOrDownload},
    {CommandCode::kParty, HandlerKind::Continuing, PartyCommand},
    {CommandCode::kShakeScreen, HandlerKind::Continuing, ShakeScreenCommand},
    {CommandCode::kScrollView, HandlerKind::Continuing, ScrollViewCommand},
    {CommandCode::kEffect, HandlerKind::Continuing, EffectCommand},
    {CommandCode::kCallCommonEventByName, HandlerKind::Ending, CallCommonEventByName},
    {CommandCode::kFileOperation, HandlerKind::Continuing, FileOperationCommand},
    {CommandCode::kRestartGame, HandlerKind::Ending, RestartGame},
    {CommandCode::kEndMainEvent, HandlerKind::Ending, EndMainEventCommand},
    {CommandCode::kSystemCommand, HandlerKind::Ending, RunSystemCommand},
};

// Codes -1 to 10001 map to a dense index; the table is small and built once.
struct DenseTable {
    static constexpr int32_t kFirst = ToInt(CommandCode::kEndOfList);
    static constexpr int32_t kLast = ToInt(CommandCode::kSystemCommand);
    std::vector<int16_t> index;  // -1: no handler
    DenseTable() : index(size_t(kLast - kFirst + 1), -1) {
        for (size_t i = 0; i < std::size(kEntries); ++i) {
            index[size_t(ToInt(kEntries[i].code) - kFirst)] = int16_t(i);
        }
    }
};

}  // namespace

const CommandHandlerEntry* FindCommandHandler(int32_t code) {
    // Built from constant data only; it holds no game state.
    static const DenseTable table;
    if (code < DenseTable::kFirst || code > DenseTable::kLast) return nullptr;
    const int16_t at = table.index[size_t(code - DenseTable::kFirst)];
    return at < 0 ? nullptr : &kEntries[at];
}
