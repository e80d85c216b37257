#pragma once

// The commands that connect events with the player's input as the input state presents it:
// 123 reads a button, key, pad button, mouse, stick, hat or touch value into a variable, at
// once or waiting for an answer (interpreter/waits/key_input_wait.h reads it); 125 simulates input
// for the next input update; 126 enables and disables buttons, keys, the mouse and the pad.

class Game_EventInterpreter;

bool KeyInputCommand(Game_EventInterpreter& interpreter);       // 123
bool SimulateInputCommand(Game_EventInterpreter& interpreter);  // 125
bool InputEnableCommand(Game_EventInterpreter& interpreter);    // 126
