#pragma once

// Connects the string command's queries about the current map (event ids and names, tile-set
// image names, character graphics) to the map and its characters.

void WireStringQueries();
