/*
 * Maps command codes to their handlers through a constant list of entries and a dense index built
 * from that list on the first lookup. FindCommandHandler turns a code into an offset from kFirst,
 * reads the entry's position from the index, and returns that entry. It returns null when the code
 * is out of range or has no entry. Each entry's kind tells the dispatch whether the handler's
 * result may end its run.
 */
#include "interpreter/dispatch/command_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "interpreter/calls/call_commands.h"
#include "interpreter/commands/database_commands.h"
#include "interpreter/commands/message_commands.h"
#include "interpreter/commands/picture_command.h"
#include "interpreter/commands/save_commands.h"
#include "interpreter/commands/string_operation.h"
#include "interpreter/commands/transfer_command.h"
#include "interpreter/commands/transition_commands.h"
#include "interpreter/commands/url_download_command.h"
#include "interpreter/commands/wait_command.h"
#include "interpreter/control/event_control.h"
#include "interpreter/debug/debug_watch.h"

namespace {

// Commands run through the table, by code. The control-flow commands and command 121 are run
// by the dispatch itself and do not appear here.
constexpr CommandHandlerEntry kEntries[] = {
    {101, HandlerKind::Ending, ShowMessageCommand},
    {102, HandlerKind::Ending, ShowChoicesCommand},
    {104, HandlerKind::Ending, ForceCloseChoicesCommand},
    {105, HandlerKind::Ending, ForceCloseMessageCommand},
    {106, HandlerKind::Continuing, DebugTextCommand},
    {107, HandlerKind::Continuing, ClearDebugTextCommand},
    {122, HandlerKind::Ending, StringOperationCommand},
    {130, HandlerKind::Ending, TransferCommand},
    {150, HandlerKind::Continuing, PictureCommand},
    {160, HandlerKind::Ending, TransitionSettingsCommand},
    {161, HandlerKind::Ending, PrepareTransitionCommand},
    {162, HandlerKind::Ending, ExecuteTransitionCommand},
    {172, HandlerKind::Ending, StopEventCommand},
    {173, HandlerKind::Ending, EraseEventCommand},
    {174, HandlerKind::Ending, ReturnToTitleCommand},
    {175, HandlerKind::Ending, EndGameCommand},
    {177, HandlerKind::Ending, HideMapCommand},
    {178, HandlerKind::Ending, ShowMapCommand},
    {180, HandlerKind::Ending, WaitCommand},
    {201, HandlerKind::Ending, MoveRouteCommand},
    {202, HandlerKind::Ending, WaitForRoutesCommand},
    {210, HandlerKind::Ending, CallEvent},
    {211, HandlerKind::Ending, ReserveEventCommand},
    {220, HandlerKind::Ending, SaveOrLoadSlotCommand},
    {221, HandlerKind::Ending, ReadSaveVariableCommand},
    {222, HandlerKind::Ending, WriteSaveVariableCommand},
    {230, HandlerKind::Ending, EnableMoveDuringEventCommand},
    {231, HandlerKind::Ending, DisableMoveDuringEventCommand},
    {250, HandlerKind::Continuing, DatabaseCommand},
    {251, HandlerKind::Continuing, DatabaseCsvCommand},
    {252, HandlerKind::Continuing, DatabaseInsertRemoveCommand},
    {260, HandlerKind::Ending, OpenUrlOrDownload},
    {300, HandlerKind::Ending, CallCommonEventByName},
};

// Codes -1 to 10001 map to a dense index; the table is small and built once.
struct DenseTable {
    // The index covers codes kFirst to kLast inclusive, 10003 slots, so any code outside that
    // range is rejected before the index is read.
    static constexpr int32_t kFirst = -1;
    static constexpr int32_t kLast = 10001;
    std::vector<int16_t> index;  // -1: no handler
    // Every slot starts at -1, meaning no handler. The positions are stored as int16_t, which
    // holds the list's indices with room to spare.
    DenseTable() : index(size_t(kLast - kFirst + 1), -1) {
        for (size_t i = 0; i < std::size(kEntries); ++i) {
            // Slot code - kFirst gets the entry's position in kEntries; for example code 150
            // writes 8 into slot 151. Each code in kEntries must lie within kFirst to kLast, since
            // the write is not checked, and a repeated code keeps its last entry.
            index[size_t(kEntries[i].code - kFirst)] = int16_t(i);
        }
    }
};

}  // namespace

const CommandHandlerEntry* FindCommandHandler(int32_t code) {
    // Built from constant data only; it holds no game state.
    static const DenseTable table;
    // The range test comes first because the subtraction below is used directly as an index; code
    // -1 maps to slot 0 and 10001 to the last slot.
    if (code < DenseTable::kFirst || code > DenseTable::kLast) return nullptr;
    const int16_t at = table.index[size_t(code - DenseTable::kFirst)];
    return at < 0 ? nullptr : &kEntries[at];
}
