#pragma once

// The held screen: a copy of the game screen shown in place of the map while the map is hidden
// (command 177). The screen's buffer is made at its first use (TransitionScreen); DrawHeldScreen
// draws it (presentation/services).

// Copies the current drawing target (the whole game screen) into the held screen, pixel for
// pixel. Nothing happens without a held screen or a drawing target.
void HoldScreen();
