#pragma once

// Connects the party, shake and view-scroll commands (270, 280, 281) to the player, its
// followers and the view of the current map.
void WireWorldCommands();
