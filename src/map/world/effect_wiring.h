#pragma once

// Connects the character, map-zoom and mask-switch parts of the effect command (290) to the
// characters and the view of the current map.
void WireEffectCommandMap();
