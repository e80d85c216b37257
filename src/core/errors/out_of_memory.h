#pragma once

// Allocation failure while the game runs (a text doubled past the machine's memory, say): the
// command or frame that failed is abandoned, the error screen says that memory ran out (the
// pending save slots written first), and the game ends with a failure status instead of the
// process being killed without a word and without its saves.
//
// Memory may still be gone when the game ends that way (every request refused, not one large
// one). So what the end cannot do without is made before: the mark, the message dictionary and
// the error log's path. When the error screen cannot be shown for want of memory, the message
// and the processing location still go to standard error and to the error log, written from
// buffers of fixed size, and the game ends all the same.

// Makes what EndGameOutOfMemory needs while memory can be had. The start calls it first.
void PrepareOutOfMemoryExit();

// Shows the out-of-memory error with the processing location (in a message box while the
// error screen stays quiet) and ends the game: the run state becomes -1 and every interpreter
// stops for the rest of the frame.
void EndGameOutOfMemory();

// True once the game ended that way.
bool GameRanOutOfMemory();

// Memory ran out where no frame catches it (the shut-down after the game ended that way): the
// out-of-memory message, unless it was given already, then the process ends at once with status
// 1. Whatever else it would do on its way out needs memory too.
[[noreturn]] void EndProcessOutOfMemory();
