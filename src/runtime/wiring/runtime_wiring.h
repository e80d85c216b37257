#pragma once

// Fills the few named reports upward that the runtime answers (the device events' image reload,
// the pending saves, the error box) and gives the variable store its view of the map's
// characters. Called once before RunGame.
void WireSubsystems();
