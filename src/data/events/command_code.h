#pragma once

// The codes of the event commands (integer argument 0 of every command), and the forms the
// common-event precompiler writes over some of them. The dispatch table, the precompiler and
// the tests name commands by these; a code the editor writes but no handler runs yet is listed
// too, so that a new handler takes its name from here.

#include <cstdint>

enum class CommandCode : int32_t {
    kEndOfList = -1,
    kBlank = 0,
    kShowMessage = 101,
    kShowChoices = 102,
    kComment = 103,
    kForceCloseChoices = 104,
    kForceCloseMessage = 105,
    kDebugText = 106,
    kClearDebugText = 107,
    kConditionNumber = 111,
    kConditionString = 112,
    kVariableOperation = 121,
    kStringOperation = 122,
    kKeyInput = 123,
    kVariableOperationPlus = 124,
    kSimulateInput = 125,
    kInputEnable = 126,
    kTransfer = 130,
    kSound = 140,
    kVoice = 141,
    kPicture = 150,
    kScreenColor = 151,
    kTransitionSettings = 160,
    kPrepareTransition = 161,
    kExecuteTransition = 162,
    kLoopStart = 170,
    kBreakLoop = 171,
    kStopEvent = 172,
    kEraseEvent = 173,
    kReturnToTitle = 174,
    kEndGame = 175,
    kContinueLoop = 176,
    kHideMap = 177,
    kShowMap = 178,
    kLoopCount = 179,
    kWait = 180,
    kMoveRoute = 201,
    kWaitForRoutes = 202,
    kCallEvent = 210,
    kReserveEvent = 211,
    kLabel = 212,
    kJumpToLabel = 213,
    kSaveOrLoadSlot = 220,
    kReadSaveVariable = 221,
    kWriteSaveVariable = 222,
    kEnableMoveDuringEvent = 230,
    kDisableMoveDuringEvent = 231,
    kChangeTilesetChip = 240,
    kChangeMapTileset = 241,
    kSetMapChip = 242,
    kDatabase = 250,
    kDatabaseCsv = 251,
    kDatabaseInsertRemove = 252,
    kOpenUrlOrDownload = 260,
    kParty = 270,
    kShakeScreen = 280,
    kScrollView = 281,
    kEffect = 290,
    kCallCommonEventByName = 300,
    kBranchCase = 401,
    kSimpleCase = 402,
    kElseCase = 420,
    kSimpleElseCase = 421,
    kLoopEnd = 498,
    kBranchEnd = 499,
    kFileOperation = 1000,
    kRestartGame = 1001,
    kEndMainEvent = 1002,
    kSystemCommand = 10001,

    // The precompiler's forms. Codes from kFirstPrecompiled on are never read from a file.
    kFirstPrecompiled = 100000,
    // The first of a run of commands without effect: jumps to the run's last command.
    kCommentRun = 103000,
    // A number condition of one comparison on cached cells: kCompareFirst + the comparison
    // (0 >, 1 >=, 2 ==, 3 <=, 4 <, 5 !=, 6 all bits of the right side).
    kCompareFirst = 111000,
    kCompareLast = 111006,
    // Break and continue that know their loop's start and end.
    kBreakLoopLinked = 171000,
    kContinueLoopLinked = 176000,
    // A counted loop that runs no time: jumps to its end.
    kEmptyCountedLoop = 179000,
    // Variable arithmetic on cached cells: kArithmeticFirst + 10 * assignment + combination;
    // kArithmeticLast is the last division form.
    kArithmeticFirst = 210000,
    kArithmeticAddDivide = 210040,
    kArithmeticSubtractDivide = 210041,
    kArithmeticLast = 210041,
    // Database cell operations on cached cells: a value into a cell, a cell into a variable;
    // other codes up to kDatabaseCellLast run nothing.
    kDatabaseCellWrite = 250100,
    kDatabaseCellRead = 250101,
    kDatabaseCellLast = 250199,
    // An else case that knows the next case head.
    kElseCaseLinked = 420000,
    // The end of an endless loop and of a counted loop, linked to their start.
    kEndlessLoopEnd = 498000,
    kCountedLoopEnd = 498001,
};

constexpr int32_t ToInt(CommandCode code) {
    return static_cast<int32_t>(code);
}

// A code read from a command compares with a CommandCode directly.
constexpr bool operator==(int32_t code, CommandCode named) {
    return code == ToInt(named);
}

// The precompiled form `offset` places after `first` (a comparison, an arithmetic operation).
constexpr CommandCode CodeAfter(CommandCode first, int32_t offset) {
    return static_cast<CommandCode>(ToInt(first) + offset);
}

// The comparison form of a one-condition number branch (comparison 0..6).
constexpr CommandCode CompareForm(int32_t comparison) {
    return CodeAfter(CommandCode::kCompareFirst, comparison);
}

// The arithmetic form: `assignment` 0 =, 1 +=, 2 -=, 3 *=, 4 /= of `combination` 0 +, 1 -, 2 *.
constexpr CommandCode ArithmeticForm(int32_t assignment, int32_t combination) {
    return CodeAfter(CommandCode::kArithmeticFirst, 10 * assignment + combination);
}

// True when `code` lies in [first, last].
constexpr bool CodeIn(int32_t code, CommandCode first, CommandCode last) {
    return code >= ToInt(first) && code <= ToInt(last);
}
