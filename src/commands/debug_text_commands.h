#pragma once

// The debug texts: command 106 shows a text in a message box, writes a line into the debug
// window's log, or starts and stops watching a variable or a picture number
// (interpreter/debug/debug_watch.h); command 107 empties the log.

class Game_EventInterpreter;

bool DebugTextCommand(Game_EventInterpreter& interpreter);       // 106
bool ClearDebugTextCommand(Game_EventInterpreter& interpreter);  // 107
