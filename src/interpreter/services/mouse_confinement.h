#pragma once

// Keeping the mouse pointer inside the window, as system values 69 and 70 switch it. Defined by
// the presentation library (presentation/transition/screen_transition.cpp), which sits above
// this one.

// -1 applies the present switches; 0 and 1 (others clamped) set the player's switch first.
void ConfineMouse(int mode);
