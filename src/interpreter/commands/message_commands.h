#pragma once

// Messages and choices: commands 101, 102, 104 and 105 hand their texts to the message and
// choice windows through the control record and make the interpreter wait until the window
// has closed. The waiter functions below are the one place that links a window to the
// interpreter waiting for it; the windows (presentation) call them when they close.

#include <cstdint>

#include "data/events/event_command.h"

class Game_EventInterpreter;
class InterpreterView;

// 101's part in the interpreter: hands the expanded message (and the choices of a 102 right
// after it) to the windows and makes the interpreter wait. False while a window is busy. The
// handler itself (commands/message_command.h) also tells the message window where the text
// came from.
bool HandMessageToWindow(Game_EventInterpreter& interpreter);
bool ShowChoicesCommand(Game_EventInterpreter& interpreter);        // 102
bool ForceCloseChoicesCommand(Game_EventInterpreter& interpreter);  // 104
bool ForceCloseMessageCommand(Game_EventInterpreter& interpreter);  // 105

// Makes `interpreter` wait for the message window and hands the window `text`.
void SetMessageText(Game_EventInterpreter& interpreter, const std::string& text);
// Hands the choices of a 102 to the choice window; false when every choice text was empty (the
// cancel case is then delivered at once and no window opens).
bool SetupChoices(Game_EventInterpreter& interpreter, const EventCommand& command);
EventCommand CopyEventCommand(const EventCommand& command);

// --- waiters
// `state` -1 (with no interpreter) forgets the waiter.
void SetMessageWaiter(int32_t state, InterpreterView* interpreter);
// Clears the message waiter's window wait.
void ReleaseMessageWaiter();
// `indent` is the indent of the 102 whose case heads read the result.
void SetChoiceWaiter(int32_t indent, InterpreterView* interpreter);
// Writes `result` into the choice waiter's branch state at its indent, releases its window
// wait and forgets it.
void SetChoiceResult(int32_t result);
