#pragma once

// Command 151: starts a change of the screen tone or a flash. Colours are stored as 0..200
// with 100 neutral; the screen side takes -255..255.

#include <cstdint>

class Game_EventInterpreter;

// A stored colour value (0..200, 100 neutral) as -255..255, truncating toward zero.
int32_t ScreenColourComponent(int32_t stored);

bool ScreenColorCommand(Game_EventInterpreter& interpreter);  // 151
