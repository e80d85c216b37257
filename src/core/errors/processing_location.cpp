/*
 * Builds the text that names where the game is running, for error messages: the map event or
 * common event, and the line, of the running interpreter, followed by the chain of its callers.
 * FormatProcessingLocation and FormatCallChain build std::string values through the message
 * dictionary. AppendProcessingLocation writes the same text into a FixedText through
 * AppendChainEntry and the dictionary's views, and builds no strings. Both paths read the place
 * through CurrentPlace, so a change to the wording must be made in both pairs to keep the two
 * texts equal.
 */
#include "core/errors/processing_location.h"

#include "core/datafile/message_format.h"
#include "core/errors/fixed_text.h"
#include "core/game_state.h"
#include "core/system/interpreter_view.h"
#include "core/text/text_encoding.h"
#include "messages/message_dictionary.h"

namespace {

std::string ChainEntry(const InterpreterView& interpreter) {
    std::string entry;
    if (interpreter.MapEventId() != -1) entry += "Ev" + IntToText(interpreter.MapEventId()) + " ";
    if (interpreter.CommonEventId() != -1)
        entry += "Common" + IntToText(interpreter.CommonEventId());
    // An interpreter that runs a child stands on the line after its call command.
    int32_t line = interpreter.CurrentLine();
    if (interpreter.RunningChild() != nullptr) line -= 1;
    entry += " line" + IntToText(line);
    return entry;
}

// Appends the same text as ChainEntry piece by piece into the fixed buffer, so that no string is
// built.
void AppendChainEntry(FixedText& text, const InterpreterView& interpreter) {
    if (interpreter.MapEventId() != -1) {
        text.Append("Ev");
        text.AppendNumber(interpreter.MapEventId());
        text.Append(" ");
    }
    if (interpreter.CommonEventId() != -1) {
        text.Append("Common");
        text.AppendNumber(interpreter.CommonEventId());
    }
    int32_t line = interpreter.CurrentLine();
    if (interpreter.RunningChild() != nullptr) line -= 1;
    text.Append(" line");
    text.AppendNumber(line);
}

// Looks the format up in the message dictionary, then fills its single number with `value`.
std::string LocationPiece(const char* format, int32_t value) {
    return FormatMessageText(LookupMessageText(format), {value});
}

}  // namespace

// Entries are joined only between two entries, so a single interpreter gives its entry alone.
std::string FormatCallChain(const InterpreterView* interpreter, bool upward) {
    if (interpreter == nullptr) return {};
    std::string text;
    if (upward) {
        for (const InterpreterView* it = interpreter; it != nullptr; it = it->Caller()) {
            if (!text.empty()) text += " <- \r\n";
            text += ChainEntry(*it);
        }
    } else {
        const InterpreterView* outer = interpreter;
        while (outer->Caller() != nullptr) outer = outer->Caller();
        for (const InterpreterView* it = outer; it != nullptr; it = it->RunningChild()) {
            if (!text.empty()) text += " -> \r\n";
            text += ChainEntry(*it);
        }
    }
    return text;
}

namespace {

// Where the game is running: the running interpreter's command, or else the place the game
// last recorded. Asks for no memory, so the out-of-memory end may use it.
struct RunningPlace {
    int32_t map_event;
    int32_t common_event;
    int32_t line;
    // Null when no interpreter runs; the three fields above then hold the location the game last
    // recorded.
    const InterpreterView* running;
};

// The running interpreter in the control state takes precedence over the location recorded in the
// run state.
RunningPlace CurrentPlace() {
    const GameState& game = Game();
    const InterpreterView* running = game.control.RunningInterpreter;
    if (running != nullptr)
        return {running->MapEventId(), running->CommonEventId(), running->CurrentLine(), running};
    return {game.run.RunningMapEventId, game.run.RunningCommonEventId, game.run.RunningLine,
            nullptr};
}

}  // namespace

std::string FormatProcessingLocation() {
    std::string text = LookupMessageText("処理地点:【");
    const RunningPlace place = CurrentPlace();
    const int32_t map_event = place.map_event;
    const int32_t common_event = place.common_event;
    const InterpreterView* running = place.running;
    if (map_event != -1) text += LocationPiece("マップEv %d ", map_event);
    if (common_event != -1) text += LocationPiece("コモンEv %d ", common_event);
    // The line is always written, even when both event ids are -1.
    text += LocationPiece("行 %d 】", place.line);
    // The caller chain is added only for an interpreter that runs now and was called; a recorded
    // place, or an outermost interpreter, ends at the bracket.
    if (running != nullptr && running->Caller() != nullptr) {
        text += "       <=[ ";
        // The chain starts at the caller because the running interpreter is already named before.
        // Its line breaks are removed so the location stays on one line.
        text += ReplaceAll(FormatCallChain(running->Caller(), true), "\r\n", "");
        text += " ]";
    }
    return text;
}

void AppendProcessingLocation(FixedText& text) {
    text.Append(LookupMessageView("処理地点:【"));
    const RunningPlace place = CurrentPlace();
    const int32_t map_event = place.map_event;
    const int32_t common_event = place.common_event;
    const InterpreterView* running = place.running;
    if (map_event != -1) text.AppendFormatted(LookupMessageView("マップEv %d "), map_event);
    if (common_event != -1) text.AppendFormatted(LookupMessageView("コモンEv %d "), common_event);
    text.AppendFormatted(LookupMessageView("行 %d 】"), place.line);
    if (running != nullptr && running->Caller() != nullptr) {
        text.Append("       <=[ ");
        for (const InterpreterView* it = running->Caller(); it != nullptr; it = it->Caller()) {
            // This walk repeats FormatCallChain upward with " <- " and no line break, which is the
            // text the string path ends with after it removes "\r\n".
            if (it != running->Caller()) text.Append(" <- ");
            AppendChainEntry(text, *it);
        }
        text.Append(" ]");
    }
}
