#pragma once

// The commands that connect events with the player's input as the input state presents it:
// 123 reads a button, key, pad button, mouse, stick, hat or touch value into a variable, at
// once or waiting for an answer; 125 simulates input for the next input update; 126 enables
// and disables buttons, keys, the mouse and the pad.

class Game_EventInterpreter;

bool KeyInputCommand(Game_EventInterpreter& interpreter);       // 123
bool SimulateInputCommand(Game_EventInterpreter& interpreter);  // 125
bool InputEnableCommand(Game_EventInterpreter& interpreter);    // 126

// One reading of the 123 that the interpreter runs or waits on: the immediate form stores
// whatever it reads; the waiting form stores the first non-zero answer and ends the wait. The
// run loop calls it every frame while the interpreter waits.
void WaitForKeyInput(Game_EventInterpreter& interpreter);
