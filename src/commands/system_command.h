#pragma once

// 1001 and 10001: low-level services for the game's own tools. 1001 writes the pending saves
// and starts the program again; 10001, by sub-code, starts it again, creates a folder, saves a
// screenshot, copies a file or fills the tile-image table that the tile renderer reads.
// Every path stays inside the game folder, as for 1000.

#include <string>

class Game_EventInterpreter;

bool RestartGame(Game_EventInterpreter& interpreter);       // 1001
bool RunSystemCommand(Game_EventInterpreter& interpreter);  // 10001

// Applies one tile-image setting text ("RESET" or name "=>" k "," a "," b "/" c "," d); false
// when the text lacks "=>" (nothing changes).
bool ApplyTileImageSetting(const std::string& text);
