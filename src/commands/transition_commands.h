#pragma once

// Screen transitions: command 160 chooses the mask (or a plain fade), the length and whether
// the game holds while a transition runs; 161 freezes and captures the screen; 162 starts the
// transition. The handlers call the screen transition
// (presentation/transition/screen_transition.h) directly.

class Game_EventInterpreter;

bool TransitionSettingsCommand(Game_EventInterpreter& interpreter);  // 160
bool PrepareTransitionCommand(Game_EventInterpreter& interpreter);   // 161
bool ExecuteTransitionCommand(Game_EventInterpreter& interpreter);   // 162
