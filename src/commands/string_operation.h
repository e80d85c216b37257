#pragma once

// Command 122, the string command: a source text (a literal with value codes, the text of a
// place, the text of a place named by a place, or a string typed by the player) and one
// operation on it and the target's current text (assign, append, lines and characters, files,
// folder lists, remove, replace, before and after, Base64, display-code removal, "<<...>>"
// queries). The result goes to the target as text, or as the number at its start when the
// target holds numbers.

class Game_EventInterpreter;

// False only while another string input is open: the command then runs again next frame.
bool StringOperationCommand(Game_EventInterpreter& interpreter);
