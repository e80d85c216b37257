/*
 * Carries out the string command. StringOperation reads the target, flags, operand and encoding
 * once and decides the operation from the flag word. Run keeps a fixed order: an in-place append
 * when possible, the target's current text for the operations that use it, the source text or a
 * string input, the operation, and finally a store of the current text followed by the expanded
 * source. Operate reshapes the two working texts, source_ and current_, so that this common store
 * yields each operation's result. Operations that store elsewhere or nothing at all end before the
 * store.
 */
#include "commands/string_operation.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/string_operation_parts.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/text/control_token.h"
#include "core/text/text_encoding.h"
#include "data/settings/game_settings.h"
#include "interpreter/debug/debug_watch.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/string_input/string_input_box.h"
#include "interpreter/text/message_text.h"
#include "interpreter/text/text_characters.h"
#include "interpreter/variables/variable_ids.h"
#include "interpreter/variables/variable_store.h"
#include "presentation/fonts/font_cache.h"

using namespace string_operation;

namespace {

// The result of Before and After when the search text is not found.
constexpr std::string_view kNotFound = "<<NotFound>>";
constexpr std::string_view kErrorText = "<<ERROR>>";

// Flag word bits.
constexpr int32_t kIndirectTarget = 1 << 4;
constexpr int32_t kInputCancellable = 1 << 12;
constexpr int32_t kInputStartsWithTarget = 1 << 13;
// Switches the operation bits to a second, three-way table.
constexpr int32_t kAlternate = 1 << 18;

enum class Operation {
    Assign,
    Append,
    StripCodes,
    LastCharacter,
    FirstLine,
    CutFirstLine,
    CutFirstCharacter,
    ReadFile,
    WriteFile,
    ListFolder,
    Remove,
    Replace,
    Before,
    After,
    Base64,
};

Operation OperationOf(int32_t flags) {
    // Bits 8..11 hold the operation number. For example, flags 0x901 give 9, Replace, with source
    // kind 1. Numbers 0, 12 and 13 fall to Assign.
    const int32_t o = (flags >> 8) & 15;
    if ((flags & kAlternate) != 0) {
        if (o == 0) return Operation::StripCodes;
        if (o == 1) return Operation::LastCharacter;
        return Operation::Assign;
    }
    switch (o) {
        case 1:
        case 15:
            return Operation::Append;
        case 2:
            return Operation::FirstLine;
        case 3:
            return Operation::CutFirstLine;
        case 4:
            return Operation::CutFirstCharacter;
        case 5:
            return Operation::ReadFile;
        case 6:
            return Operation::WriteFile;
        case 7:
            return Operation::ListFolder;
        case 8:
            return Operation::Remove;
        case 9:
            return Operation::Replace;
        case 10:
            return Operation::Before;
        case 11:
            return Operation::After;
        case 14:
            return Operation::Base64;
        default:
            return Operation::Assign;
    }
}

// Only these operations read the target first. All others start with current_ empty, so the store
// writes the source alone.
bool ReadsCurrentText(Operation operation) {
    switch (operation) {
        case Operation::Append:
        case Operation::WriteFile:
        case Operation::Remove:
        case Operation::Replace:
        case Operation::Before:
        case Operation::After:
            return true;
        default:
            return false;
    }
}

std::string WithoutCarriageReturns(std::string text) {
    // Removing every carriage return makes CR LF line ends search like plain LF.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// One run of the command: its arguments and the two working texts.
class StringOperation {
  public:
    explicit StringOperation(Game_EventInterpreter& in)
        : in_(in),
          command_(*in.CurrentCommand),
          target_(CommandArg(command_, 1)),
          flags_(CommandArg(command_, 2)),
          operand_(CommandArg(command_, 3)),
          encoding_(CommandArg(command_, 4)),
          kind_(flags_ & 15),
          operation_(OperationOf(flags_)) {}

    bool Run();

  private:
    // The target place, worked out anew each time: an indirect target follows its variable.
    int32_t Place() {
        // Store calls this after KeepInSource, so a change KeepInSource makes to the variable an
        // indirect target follows moves where the result goes.
        return (flags_ & kIndirectTarget) != 0 ? in_.GetOperandValue(target_) : target_;
    }
    std::string Expand(std::string text) {
        return ExpandMessageText(std::move(text), in_.ThisMapEventId, in_.ThisCommonEventId,
                                 in_.MapId);
    }
    bool IsNumeric(int32_t id) { return GameVariables().IsNumericVariableId(id); }

    // Appends to a text the store keeps without copying it out and back; false when the
    // target is another kind of place.
    bool AppendInPlace();
    // false: the command waits for an open string input.
    bool ReadSource();
    bool StartStringInput();
    // false: the command ends without storing.
    bool Operate();
    void CutFirstLine();
    bool CutFirstCharacter();
    void TakeLastCharacter();
    // The rest of the source kept in the source variable; `by_error_text` chooses the place of
    // source kind 2 by whether the operand's text reads "<<ERROR>>" (else by whether it holds
    // a number).
    void KeepInSource(const std::string& rest, bool by_error_text);
    void Store(const std::string& result);

    Game_EventInterpreter& in_;
    const EventCommand& command_;
    int32_t target_;
    int32_t flags_;
    int32_t operand_;
    int32_t encoding_;
    int32_t kind_;
    Operation operation_;
    std::string source_;
    std::string current_;
    // The command ended early without storing anything.
    bool ended_ = false;
};

bool StringOperation::Run() {
    // A string input (kind 3) never appends in place. A failed in-place attempt falls through to
    // the general path with nothing read yet.
    if (operation_ == Operation::Append && kind_ != 3 && AppendInPlace()) return true;
    // The current text is read before the source, so StartStringInput can hand it to the input.
    if (ReadsCurrentText(operation_)) current_ = in_.GetOperandString(Place());
    if (!ReadSource()) return false;
    // ended_ is set when no string input could be opened. Operate returns false for a file write,
    // a refused read or a refused Base64; none of these store anything.
    if (ended_ || !Operate()) return true;
    // The source is expanded here for every kind, so codes inside an operand's text or a read file
    // take effect. An append with current "ab" and source "cd" stores "abcd".
    Store(current_ + Expand(std::move(source_)));
    return true;
}

bool StringOperation::AppendInPlace() {
    const int32_t place = Place();
    const int32_t id =
        MapRelativeForStringStore(place, in_.ThisMapEventId, in_.ThisCommonEventId).id;
    VariableStore& store = GameVariables();
    std::string* text = store.OwnedText(id);
    // A null text means the store does not own a text for this id.
    if (text == nullptr) return false;
    // The result can be ignored because Run excludes kind 3, and every other kind returns true.
    ReadSource();
    const std::string tail = Expand(std::move(source_));
    // Found again: the expansion may have grown the store's tables.
    text = store.OwnedText(id);
    store.MapOverride = -1;
    text->append(tail);
    // The watch of the debug window sees the whole new text, as for any store.
    WatchTextStore(in_, id, *text);
    return true;
}

bool StringOperation::ReadSource() {
    switch (kind_) {
        case 0:
            source_ = Expand(std::string(CommandText(command_, 0)));
            return true;
        case 1:
            source_ = in_.GetOperandString(operand_);
            return true;
        case 2:
            // A numeric operand's value names the variable whose string is read; otherwise the
            // operand's own string is used.
            source_ = IsNumeric(operand_) ? in_.GetOperandString(in_.GetOperandValue(operand_))
                                          : in_.GetOperandString(operand_);
            return true;
        case 3:
            return StartStringInput();
        default:
            return true;
    }
}

bool StringOperation::StartStringInput() {
    SystemControl& control = Game().control;
    // Only one string input can be open; Run passes this false on.
    if (control.StringInputOpen != 0) return false;
    control.StringInputOpen = 1;
    Game().state.StringInputState = 1;
    int32_t length = in_.GetOperandValue(operand_);
    // The length is scaled by 3/2 in 64 bits for data before 230 or non-UTF-8 data, then clamped
    // to 4..5000. For example, 10 becomes 15, 2 becomes 4 and 4000 becomes 5000.
    if (DataVersion() < 230 || IsGameDataUtf8() == 0) length = int32_t(int64_t(length) * 3 / 2);
    length = std::clamp(length, 4, 5000);
    in_.KeyInputMaxLength = length;
    std::string initial;
    if ((flags_ & kInputStartsWithTarget) != 0) {
        // The initial text is the target's text with the literal-backslash token turned back into
        // "\".
        initial = ReplaceAll(in_.GetOperandString(Place()), control_token::kLiteralBackslash, "\\");
    }
    const bool cancellable = (flags_ & kInputCancellable) != 0;
    in_.KeyInputHandle =
        OpenStringInput(length, cancellable, initial, SettledFontCache().KeyInputFontFace);
    if (in_.KeyInputHandle == 0) {
        // No entry could be made: nothing is typed and no later input waits for this one.
        control.StringInputOpen = 0;
        Game().state.StringInputState = -1;
        ended_ = true;
        return true;
    }
    in_.KeyInputNoCancel = cancellable ? 0 : 1;
    // The target place is fixed when the input opens, so an indirect target is resolved now.
    in_.KeyInputTarget = Place();
    // The current text passes to the input before both working texts are cleared.
    in_.KeyInputText = current_;
    source_.clear();
    current_.clear();
    return true;
}

bool StringOperation::Operate() {
    switch (operation_) {
        case Operation::Assign:
        case Operation::Append:
            return true;
        case Operation::StripCodes:
            // The result is the source with message codes stripped.
            source_ = StripMessageText(source_);
            current_.clear();
            return true;
        case Operation::LastCharacter:
            TakeLastCharacter();
            return true;
        case Operation::FirstLine:
        case Operation::CutFirstLine:
            CutFirstLine();
            return true;
        case Operation::CutFirstCharacter:
            return CutFirstCharacter();
        case Operation::ReadFile: {
            std::optional<std::string> text;
            // A source starting with "<<" is first asked as a query. Only when that gives no
            // answer is the source read as a file name.
            if (source_.starts_with("<<")) text = AnswerQuery(in_, source_);
            if (!text) text = ReadFileText(source_, encoding_);
            if (!text) return false;
            source_ = std::move(*text);
            return true;
        }
        case Operation::WriteFile:
            WriteFileText(source_, current_, encoding_);
            // A write always returns false, so the target variable is left unchanged.
            return false;
        case Operation::ListFolder:
            source_ = ListFolder(source_);
            return true;
        case Operation::Base64: {
            std::optional<std::string> text = Base64OfFile(source_);
            if (!text) return false;
            source_ = std::move(*text);
            return true;
        }
        case Operation::Remove: {
            // Each backslash of the current text becomes the literal-backslash token before the
            // search, and the stored result keeps that form. An empty search text stores just that
            // changed text.
            current_ = ReplaceAll(current_, "\\", control_token::kLiteralBackslash);
            if (source_.empty()) return true;
            current_ = RemoveFromMessageText(current_, source_);
            source_.clear();
            return true;
        }
        case Operation::Replace: {
            current_ = ReplaceAll(current_, "\\", control_token::kLiteralBackslash);
            // The replacement is text 1, expanded.
            const std::string with = Expand(std::string(CommandText(command_, 1)));
            // Built in one pass: the search goes on after each replacement, so the
            // replacement itself is never searched again.
            std::string out;
            size_t from = 0;
            // For example, with current "a-b-c", search "-" and replacement "+": a match at 1
            // gives "a+" and from = 2, a match at 3 gives "a+b+" and from = 4, and the tail makes
            // "a+b+c".
            for (int32_t at = FindInMessageText(current_, source_, 0); at >= 0;
                 at = FindInMessageText(current_, source_, int32_t(from))) {
                out.append(current_, from, size_t(at) - from);
                out += with;
                from = size_t(at) + source_.size();
            }
            // A from of 0 means nothing matched, and the current text stays as it is.
            if (from > 0) {
                out.append(current_, from, std::string::npos);
                current_ = std::move(out);
            }
            source_.clear();
            return true;
        }
        case Operation::Before:
        case Operation::After: {
            source_ = WithoutCarriageReturns(std::move(source_));
            current_ = ReplaceAll(current_, "\\", control_token::kLiteralBackslash);
            // Only the first match counts: with current "key=val" and search "=", Before gives
            // "key" and After gives "val".
            const int32_t at = FindInMessageText(current_, source_, 0);
            if (at < 0) {
                current_ = std::string(kNotFound);
            } else if (operation_ == Operation::Before) {
                current_.resize(size_t(at));
            } else {
                current_.erase(0, size_t(at) + source_.size());
            }
            source_.clear();
            return true;
        }
    }
    return true;
}

void StringOperation::CutFirstLine() {
    source_ = WithoutCarriageReturns(std::move(source_));
    const int32_t at = FindInMessageText(source_, "\n", 0);
    // Only CutFirstLine with kind 1 or 2 writes the rest back, and FirstLine never does. For
    // "a\nb\nc" the line is "a" and the rest is "b\nc"; with no line feed the rest is empty and
    // the whole source is the line.
    if (operation_ == Operation::CutFirstLine && (kind_ == 1 || kind_ == 2)) {
        KeepInSource(at < 0 ? std::string() : source_.substr(size_t(at) + 1), false);
    }
    if (at >= 0) source_.resize(size_t(at));
}

bool StringOperation::CutFirstCharacter() {
    // Gives the byte length of the first character; 0 for non-empty text means the first byte
    // cannot be decoded.
    size_t length = FirstCharacterLength(source_);
    if (!source_.empty() && length == 0) {
        ShowStringError(
            "【文字列操作】処理に失敗しました。ファイル読み込み時の文字コードが違う可能性があります"
            "("
            "内部処理はUTF-8)",
            source_, FormatProcessingLocation());
        // The undecodable byte is moved on its own, so a loop that cuts a text character by
        // character still comes to its end.
        length = 1;
    }
    // The text after the first character goes back to the source variable, and the first character
    // becomes the result.
    if (kind_ == 1 || kind_ == 2) KeepInSource(source_.substr(length), true);
    source_.resize(length);
    return true;
}

void StringOperation::TakeLastCharacter() {
    const size_t at = LastCharacterStart(source_);
    // Everything before the last character goes back to the source variable, and the last
    // character becomes the result.
    if (kind_ == 1 || kind_ == 2) KeepInSource(source_.substr(0, at), true);
    source_.erase(0, at);
}

void StringOperation::KeepInSource(const std::string& rest, bool by_error_text) {
    int32_t place = operand_;
    if (kind_ == 2) {
        // For kind 2, the place is the operand's value when the chosen test holds, and otherwise
        // the operand itself.
        const bool indirect =
            by_error_text ? in_.GetOperandString(operand_) == kErrorText : IsNumeric(operand_);
        if (indirect) place = in_.GetOperandValue(operand_);
    }
    in_.SetVariableString(place, rest);
}

void StringOperation::Store(const std::string& result) {
    const int32_t place = Place();
    if (IsNumeric(place)) {
        // A numeric target takes atoi of the result: "12abc" stores 12 and "abc" stores 0.
        in_.SetVariableNumber(place, std::atoi(result.c_str()));
    } else {
        in_.SetVariableString(place, result);
    }
}

}  // namespace

bool StringOperationCommand(Game_EventInterpreter& in) {
    // With no current command the command ends, doing nothing.
    if (in.CurrentCommand == nullptr) return true;
    return StringOperation(in).Run();
}
