#pragma once

// Connects what the system values ask of the map: the player's movement, the view's scroll
// and the rebuild of the scene's fog and panorama from their numbers.

void WireSystemValueMapLinks();
