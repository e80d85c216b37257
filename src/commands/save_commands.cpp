/*
 * Carries out the save commands by reading a slot or file name into a SaveTarget and passing it to
 * the save services. ReadTarget chooses between a numbered slot with the default prefix and a name
 * taken from text, and refuses names that leave the game folder. Every handler returns true, so
 * the interpreter moves on after a refusal or a failed load alike. Command 220 chooses by argument
 * 1 between saving, loading and the third LoadSlot variant. Commands 221 and 222 move one variable
 * between a save and the interpreter, choosing numeric or string handling by the id on the
 * interpreter side.
 */
#include "commands/save_commands.h"

#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/files/safe_path.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "messages/message_dictionary.h"
#include "presentation/transition/screen_transition.h"
#include "save/services/save_services.h"

namespace {

struct SaveTarget {
    // A numeric target fills the slot and uses kDefaultSavePrefix as its name; a text target keeps
    // slot 0.
    int32_t slot = 0;
    std::string name;
};

// The slot or file that argument 2 names; false (after the message) for a name outside the
// game folder.
bool ReadTarget(Game_EventInterpreter& in, bool text_decides, SaveTarget& target) {
    const int32_t operand = CommandArg(*in.CurrentCommand, 2);
    bool numeric = false;
    std::string text;
    if (text_decides) {
        text = in.GetOperandString(operand);
        // For 220, the operand's string decides: a string reading "<<ERROR>>" makes the operand
        // count as a number. For 221 and 222, the store's numeric-id test decides, and the string
        // is read only for a non-numeric id.
        numeric = text == "<<ERROR>>";
    } else {
        numeric = GameVariables().IsNumericVariableId(operand);
        if (!numeric) text = in.GetOperandString(operand);
    }
    if (numeric) {
        target = {in.GetOperandValue(operand), kDefaultSavePrefix};
    } else {
        target = {0, NameOfText(text)};
    }
    // Every name must pass IsSafeRelativePath. Only text names are also checked on disk against
    // the program folder, since a numeric target always carries the fixed prefix.
    if (IsSafeRelativePath(target.name) &&
        (numeric || StaysInsideFolderOnDisk(Game().globals.ProgramFolder, target.name))) {
        return true;
    }
    ShowErrorScreen(true,
                    LookupMessageText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません"
                                      "([./]も使えません)"),
                    target.name, FormatProcessingLocation());
    return false;
}

// The variable inside the save: argument 3, read as an operand when bit 0 of argument 4 is set.
int32_t InnerVariable(Game_EventInterpreter& in) {
    const int32_t id = CommandArg(*in.CurrentCommand, 3);
    // With bit 0 of argument 4 clear, argument 3 is the variable id itself: argument 3 = 5 reads
    // inner variable 5. With the bit set, 5 is resolved as an operand first.
    return (CommandArg(*in.CurrentCommand, 4) & 1) != 0 ? in.GetOperandValue(id) : id;
}

}  // namespace

bool SaveOrLoadSlotCommand(Game_EventInterpreter& in) {
    FlushSaveSlots();
    SaveTarget target;
    if (!ReadTarget(in, true, target)) return true;
    switch (CommandArg(*in.CurrentCommand, 1)) {
        case 0:
            // The input flags are saved just before the slot is written.
            SaveInputFlags();
            SaveToSlot(target.slot, target.name);
            break;
        case 1:
            // A load from a parallel interpreter is refused with the error screen, and nothing is
            // loaded.
            if (in.IsParallel != 0) {
                ShowErrorScreen(
                    true,
                    LookupMessageText("【エラー】クラッシュの危険があるため、並列実行イベ"
                                      "ント内でのロードはできません！"),
                    FormatProcessingLocation(), "");
                break;
            }
            // After a successful load, the transition runs, the main interpreter is left with no
            // command list, and StopEventsThisFrame is set. A failed load changes none of these.
            if (LoadSlot(target.slot, true, false, target.name)) {
                ExecuteTransition();
                MainInterpreter().CommandList = nullptr;
                Game().run.StopEventsThisFrame = true;
            }
            break;
        case 2:
            // Argument 1 = 2 calls LoadSlot with the two flags swapped. It runs no transition and
            // keeps the command list, and only sets StopEventsThisFrame on success. Other values
            // of argument 1 do nothing.
            if (LoadSlot(target.slot, false, true, target.name))
                Game().run.StopEventsThisFrame = true;
            break;
        default:
            break;
    }
    return true;
}

bool ReadSaveVariableCommand(Game_EventInterpreter& in) {
    SaveTarget target;
    if (!ReadTarget(in, false, target)) return true;
    const int32_t inner = InnerVariable(in);
    const int32_t receiver = CommandArg(*in.CurrentCommand, 1);
    // The kind of the receiving id decides whether the slot's numeric or string variable is read.
    if (GameVariables().IsNumericVariableId(receiver)) {
        in.SetVariableNumber(receiver, ReadSlotVariable(target.slot, inner, target.name));
    } else {
        in.SetVariableString(receiver, ReadSlotStringVariable(target.slot, inner, target.name));
    }
    return true;
}

bool WriteSaveVariableCommand(Game_EventInterpreter& in) {
    SaveTarget target;
    if (!ReadTarget(in, false, target)) return true;
    const int32_t inner = InnerVariable(in);
    const int32_t giver = CommandArg(*in.CurrentCommand, 1);
    // Likewise, the giver's kind decides whether its value or its string is written.
    if (GameVariables().IsNumericVariableId(giver)) {
        WriteSlotVariable(target.slot, inner, in.GetOperandValue(giver), target.name);
    } else {
        WriteSlotStringVariable(target.slot, inner, in.GetOperandString(giver), target.name);
    }
    return true;
}
