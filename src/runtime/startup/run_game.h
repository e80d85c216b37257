#pragma once

// The spine of the runtime: start-up, the main loop over the run state with the
// re-initialisation at every return to the title, and shut-down.

#include <string>
#include <vector>

// Starts the game from the program's arguments (without the program's own name), runs it until
// it quits or the window closes, and returns 0; a start that fails returns -1 after its message,
// and so does a game that ran out of memory.
int RunGame(const std::vector<std::string>& arguments);

// Releases everything, writes "Game.ini" and ends the kit. Returns the process's exit status:
// 0 after a game that ran, 1 after a start that failed or a game that ran out of memory
// (`run_result` is RunGame's result).
int ShutdownGame(int run_result);
