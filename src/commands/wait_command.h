#pragma once

class Game_EventInterpreter;

// 180: waits the number of ticks its operand gives (a negative number waits nothing); the run
// loop counts the wait down by the ticks of each frame.
bool WaitCommand(Game_EventInterpreter& interpreter);
