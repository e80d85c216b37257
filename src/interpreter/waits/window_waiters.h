#pragma once

// The interpreters that wait for the message and choice windows. The message commands make an
// interpreter a window's waiter when they hand the window its text; the windows release their
// waiter when they close (the choice window with the chosen case). These functions are the one
// place that links a window to the interpreter waiting for it.

#include <cstdint>

class InterpreterView;

// `state` -1 (with no interpreter) forgets the waiter.
void SetMessageWaiter(int32_t state, InterpreterView* interpreter);
// Clears the message waiter's window wait.
void ReleaseMessageWaiter();
// `indent` is the indent of the 102 whose case heads read the result.
void SetChoiceWaiter(int32_t indent, InterpreterView* interpreter);
// Writes `result` into the choice waiter's branch state at its indent, releases its window
// wait and forgets it.
void SetChoiceResult(int32_t result);
