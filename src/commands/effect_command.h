#pragma once

// Command 290: visual effects on a range of pictures, on one character, on the whole screen
// (map zoom and screen filters) or on the screen mask and what is drawn through it. The command
// only starts an effect; the effect runs in the frames that follow, in the subsystem that owns
// it. The handler calls the pictures, the map's characters, the screen effects and the screen
// mask directly.

class Game_EventInterpreter;

bool EffectCommand(Game_EventInterpreter& interpreter);  // 290
