#pragma once

// The switch of the screen mask, which the map's tile layers and character sprites turn as they
// draw: a map or a character set to be masked is drawn through it, the others are not. The mask
// itself (its pixels, the operations that stamp it, the switch's effect on the drawing target)
// belongs to the presentation, above the map, whose screen effects and pictures switch it too; so
// the switch is declared here and defined by the presentation library
// (presentation/effects/screen_mask.cpp), which the map's CMakeLists puts after it on every link
// line. Mode 1 draws through the mask from now on, 0 and -1 stop; nothing changes before the game
// first made the mask.
void SetMaskEnabled(int mode);
