#pragma once

// The test-play reload (F11): the map, tile sets, databases (but the variable database) and
// common events are read again from their files; the view keeps its scroll.
void ReloadGameData();
