#pragma once

// Messages and choices: commands 101, 102, 104 and 105 hand their texts to the message and
// choice windows through the control record and make the interpreter the window's waiter
// (interpreter/waits/window_waiters.h) until the window closes.

class Game_EventInterpreter;

// 101: hands the expanded message (and the choices of a 102 right after it) to the windows and
// makes the interpreter wait; the message window's text renderer keeps the running command's
// place, so an error found while the text is drawn frames later (an image code naming a
// missing file) names the command that showed it. False while a window is busy.
bool ShowMessageCommand(Game_EventInterpreter& interpreter);
bool ShowChoicesCommand(Game_EventInterpreter& interpreter);        // 102
bool ForceCloseChoicesCommand(Game_EventInterpreter& interpreter);  // 104
bool ForceCloseMessageCommand(Game_EventInterpreter& interpreter);  // 105
