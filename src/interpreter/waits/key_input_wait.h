#pragma once

// The reading of the player's input that command 123 stores into a variable: a button, key,
// pad button, mouse, stick, hat or touch value, as the input state presents it. The run loop
// reads again every frame while an interpreter waits for an answer.

#include <cstdint>

class Game_EventInterpreter;

// One reading of the 123 that the interpreter runs or waits on: the immediate form stores
// whatever it reads; the waiting form stores the first non-zero answer and ends the wait.
void WaitForKeyInput(Game_EventInterpreter& interpreter);
// Before a wait begins: a key or pad button already held (of the device 123's `flags` name)
// does not answer it.
void IgnoreKeysAlreadyHeld(Game_EventInterpreter& interpreter, int32_t flags);
