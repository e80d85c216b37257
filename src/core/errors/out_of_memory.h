#pragma once

// Allocation failure while the game runs (a text doubled past the machine's memory, say): the
// command or frame that failed is abandoned, the error screen says that memory ran out (the
// pending save slots written first), and the game ends with a failure status instead of the
// process being killed without a word and without its saves.

// Shows the out-of-memory error with the processing location (in a message box while the
// error screen stays quiet) and ends the game: the run state becomes -1 and every interpreter
// stops for the rest of the frame.
void EndGameOutOfMemory();

// True once the game ended that way.
bool GameRanOutOfMemory();
