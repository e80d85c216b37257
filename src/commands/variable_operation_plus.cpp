/*
 * Computes one value from the running game and stores it into a variable through the interpreter.
 * VariableOperationPlusCommand decodes the flag word (argument 2), resolves the target variable,
 * reads its current value and picks the source from bits 12 to 15: a character fact, a
 * map-position fact, a game fact from GameFactValue, or a picture property. It then asks the
 * current map for an event refresh and combines the two values with the operator in bits 8 to 11.
 * Map positions also pass through a test-play check; that check keeps a record in the game state
 * so its error appears only once per run.
 */
#include "commands/variable_operation_plus.h"

#include <cstdlib>

#include "commands/character_ref.h"
#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/input/pad_records.h"
#include "data/settings/game_settings.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/calc_clamp.h"
#include "kit/input/input.h"
#include "kit/system/system_info.h"
#include "map/current_map/game_current_map.h"
#include "map/world/map_facts.h"
#include "messages/message_dictionary.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"
#include "sound/manager/sound_manager.h"

namespace {

// Bits of the flag word (argument 2).
constexpr int32_t kSixDigits = 1 << 0;
// When set, argument 1 is itself an operand, and its value names the variable to write.
constexpr int32_t kIndirectTarget = 1 << 4;
// When set, the position of a map-position fact is already in half tiles; when clear, it is given
// in tiles and doubled.
constexpr int32_t kHalfTiles = 1 << 5;

enum SourceKind : int32_t { kCharacter = 1, kMapPosition = 2, kGameFacts = 3, kPicture = 4 };

// Added to an indirect target below kLiteralLimit, so a plain number such as 5 becomes the operand
// 2,000,005 before it is read and written.
constexpr int32_t kNormalVariableBase = 2'000'000;
constexpr int32_t kLiteralLimit = 1'000'000;
constexpr int64_t kMiB = 1024 * 1024;

// What the command remembers for the whole run: the position error of test play is shown once.
struct VariablePlusRecord {
    // Kept in the game state through Game().Part, so it lasts as long as that state and the
    // message cannot appear a second time.
    bool PositionErrorShown = false;
};

// The map limits in the units of the position: the largest valid x and y.
void ReportPositionOutsideMap(int32_t x, int32_t y, bool half_tiles) {
    GameState& game = Game();
    VariablePlusRecord& record = game.Part<VariablePlusRecord>();
    // The check runs only in test play and only before the message has been shown. It also needs
    // data newer than version 229 and bit 0 of the test options clear.
    if (game.globals.TestPlayFlag != 1 || record.PositionErrorShown) return;
    if (game.globals.DataVersion <= 229 || (game.globals.TestOptionFlags & 1) != 0) return;
    // Game facts 15 and 16 are counted in tiles and doubled for half-tile positions. For example,
    // a fact of 20 allows x from 0 to 19 in tiles, or from 0 to 39 in half tiles.
    const int32_t unit = half_tiles ? 2 : 1;
    const int32_t last_x = MapGameFact(15) * unit - 1;
    const int32_t last_y = MapGameFact(16) * unit - 1;
    if (x >= 0 && y >= 0 && x <= last_x && y <= last_y) return;
    // Set before the screen is shown, so every later out-of-range position in this run returns at
    // the early test above.
    record.PositionErrorShown = true;
    ShowErrorScreen(true,
                    LookupMessageText("【変数操作+】ﾃｽﾄﾌﾟﾚｲ専用ｴﾗｰ：指定した「位置」は画面外です "
                                      "(動作は可、このｴﾗｰは1度だけ表示されます)"),
                    FormatMessageText(LookupMessageText("指定した位置 X %d Y %d  （マップ限界 X "
                                                        "%d  Y %d）"),
                                      {x, y, last_x, last_y}),
                    FormatProcessingLocation());
}

int32_t MapPositionValue(Game_EventInterpreter& in, const EventCommand& command, int32_t flags) {
    const int32_t x = in.GetOperandValue(CommandArg(command, 3));
    const int32_t y = in.GetOperandValue(CommandArg(command, 4));
    const bool half_tiles = (flags & kHalfTiles) != 0;
    ReportPositionOutsideMap(x, y, half_tiles);
    // Bits 16 to 23 choose the fact. Items above 19 give 0 without asking the map, although the
    // test-play check has already run.
    const int32_t item = (flags >> 16) & 0xFF;
    if (item > 19) return 0;
    // Tiles are doubled to half tiles: with the flag clear, x = 10 becomes 20. The product is
    // formed in 64 bits and limited by ClampCalcResult before the narrowing cast.
    const int64_t unit = half_tiles ? 1 : 2;
    const auto half = [unit](int32_t v) { return static_cast<int32_t>(ClampCalcResult(v * unit)); };
    return MapPositionFact(half(x), half(y), item);
}

// The innermost running interpreter of the main interpreter's chain; null while it is idle.
const Game_EventInterpreter* InnermostMainInterpreter() {
    // Only the first child is followed, and only while it runs, so the deepest running interpreter
    // along that single line is returned.
    const Game_EventInterpreter* it = &MainInterpreter();
    if (!it->IsInterpreterRunning()) return nullptr;
    while (!it->Children.empty() && it->Children.front().IsInterpreterRunning())
        it = &it->Children.front();
    return it;
}

int32_t Mebibytes(int64_t bytes) {
    // Rounds down to whole mebibytes, so 3,670,016 bytes give 3. A negative byte count is passed
    // on as -1.
    return bytes < 0 ? -1 : static_cast<int32_t>(bytes / kMiB);
}

// The language number of the code-page setting (its last two digits).
int32_t LanguageNumber() {
    static constexpr int32_t kByCodePage[8] = {1, 1, 6, 5, 4, 2, 3, 0};
    // The remainder modulo 100 indexes an eight-entry table; any remainder outside 0 to 7 gives 0.
    const int32_t setting = GameSettings().Byte(kCodePageSetting) % 100;
    return setting >= 0 && setting < 8 ? kByCodePage[setting] : 0;
}

int32_t SoundNumber(int32_t number, int32_t count) {
    // A number at or past the count kept in the control record reports as -1.
    return number < count ? number : -1;
}

int32_t GameFactValue(Game_EventInterpreter& in, int32_t item) {
    GameState& game = Game();
    const InputState& input = Input();
    switch (item) {
        case 0:
            // While a transfer is pending, the map it will load is reported rather than the map
            // still shown.
            return game.control.TransferPending != 0 ? game.control.TargetMap : CurrentMap().MapId;
        case 1:
            return SoundNumber(game.state.BgmNumber, game.control.BgmCount);
        case 2:
            return SoundNumber(game.state.BgsNumber, game.control.BgsCount);
        case 3:
        case 4:
            return CurrentSoundPositionMs(item - 3);
        case 5:
        case 6:
            return CurrentSoundLengthMs(item - 5);
        case 7:
        case 8:
        case 9: {
            const size_t button = size_t(item - 7);  // left, right, middle
            // Gives 2 when MousePressed is set for the button, otherwise 1 when MouseHeld is set,
            // otherwise 0. The pressed test wins when both are set.
            return input.MousePressed[button] != 0 ? 2 : input.MouseHeld[button] != 0 ? 1 : 0;
        }
        case 10:
            return input.Wheel;
        case 11:
            return input.MouseDx;
        case 12:
            return input.MouseDy;
        case 13:
        case 15:
        case 16:
        case 25:
            return MapGameFact(item);
        case 14:
            return in.MapEventId();
        case 17:
            return in.CommonEventId();
        case 18: {
            const Game_EventInterpreter* it = InnermostMainInterpreter();
            if (it == nullptr) return -1;
            // A common event reports as 500,000 plus its number, so common event 3 gives 500,003;
            // otherwise the map event number is given.
            return it->CommonEventId() >= 0 ? 500'000 + it->CommonEventId() : it->MapEventId();
        }
        case 19: {
            const Game_EventInterpreter* it = InnermostMainInterpreter();
            return it == nullptr ? -1 : it->Line;
        }
        case 20:
            return input.MouseX;
        case 21:
            return input.MouseY;
        case 22:
            return Mebibytes(kit::ProcessResidentMemory());
        case 23:
            return Mebibytes(kit::FreePhysicalMemory());
        case 24:
            return LanguageNumber();
        case 26:
        case 27: {
            const kit::PadState pad = kit::ReadPad(0);
            // Only pad 0 is read. When it is not connected, both items give -1, the pad count
            // included.
            if (!pad.connected) return -1;
            return item == 26 ? GamePadType(pad) : kit::ConnectedPadCount();
        }
        default:
            // Unknown items give 0, negative ones included.
            return 0;
    }
}

// The value of the operator: nothing is stored for operators 9 to 15. Division and remainder
// by 0 count as by 1; results that leave 32 bits are held at the calculation limits.
bool Combine(int32_t op, int64_t x, int64_t n, int32_t& result) {
    switch (op) {
        case 0:
            result = static_cast<int32_t>(n);
            return true;
        case 1:
            result = ClampCalcResult(x + n);
            return true;
        case 2:
            result = ClampCalcResult(x - n);
            return true;
        case 3:
            result = ClampCalcResult(x * n);
            return true;
        case 4:
            // Both values are 64-bit here, so INT32_MIN / -1 yields 2,147,483,648 without
            // overflow, and ClampCalcResult then limits it.
            result = ClampCalcResult(x / (n == 0 ? 1 : n));
            return true;
        case 5:
            // A remainder is never larger in size than either operand, so the cast cannot lose
            // bits. Its sign follows x: -7 % 3 is -1.
            result = static_cast<int32_t>(x % (n == 0 ? 1 : n));
            return true;
        case 6:
            result = static_cast<int32_t>(x > n ? x : n);
            return true;
        case 7:
            result = static_cast<int32_t>(x < n ? x : n);
            return true;
        case 8:
            // Absolute value: -2,147,483,648 becomes 2,147,483,648 in 64 bits, and ClampCalcResult
            // holds it at the limit.
            result = ClampCalcResult(n < 0 ? -n : n);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool VariableOperationPlusCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t flags = CommandArg(command, 2);
    int32_t target = CommandArg(command, 1);
    if ((flags & kIndirectTarget) != 0) {
        // The redirected number is used as it stands when it is 1,000,000 or more.
        target = in.GetOperandValue(target);
        if (target < kLiteralLimit) target += kNormalVariableBase;
    }
    // The target's current value becomes the left operand x. It is read even for operator 0, which
    // ignores it.
    const int32_t x = in.GetOperandValue(target);

    int32_t n = 0;
    switch ((flags >> 12) & 15) {
        case kCharacter: {
            const int32_t ref = ResolveCharacterRef(in, CommandArg(command, 3));
            // A reference that resolves to no character gives -1 without reading any fact.
            n = ref == kNoCharacter ? -1 : CharacterFact(ref, CommandArg(command, 4));
            break;
        }
        case kMapPosition:
            n = MapPositionValue(in, command, flags);
            break;
        case kGameFacts:
            n = GameFactValue(in, CommandArg(command, 3));
            break;
        case kPicture:
            n = GetPicturePropertyByNumber(
                LivePictures(), in.GetOperandValue(CommandArg(command, 3)), CommandArg(command, 4));
            break;
        // Source kinds 0 and 5 to 15 leave both the variable and the map untouched.
        default:
            return true;
    }
    // Requested for every recognised source before the operator is checked, so operators 9 to 15
    // still cause a refresh even though nothing is stored.
    CurrentMap().EventRefreshRequested = 1;

    int32_t result = 0;
    if (!Combine((flags >> 8) & 15, x, n, result)) return true;
    // Bit 0 of the flags decides whether ClampToSixDigits limits the result before it is written
    // to the target, which may have been redirected.
    in.SetVariableNumber(target, ClampToSixDigits((flags & kSixDigits) != 0, result));
    return true;
}
