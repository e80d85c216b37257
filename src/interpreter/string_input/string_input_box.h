#pragma once

// The string-input box: the text a player types for the string command, drawn with the
// system database's colours at the place and in the font type that system values give.
//
// The box keeps its text entries with the game's records (StringInputEntries()), so a reset of
// the game drops them. Only one input is open in the whole game; its interpreter holds the
// entry's handle and asks the box every frame whether the player has finished.

#include <cstdint>
#include <string>

#include "kit/textentry/text_entry_set.h"

class Game_EventInterpreter;

// The text entries of the game's string inputs.
kit::TextEntrySet& StringInputEntries();

// Opens the box for a new input: the box's font (the face given, the game's text size and font
// weight, smoothed as the game's settings say), an entry of at most `max_length` characters
// holding `initial`, made the entry that takes the player's typing. Returns its handle.
int32_t OpenStringInput(int32_t max_length, bool cancellable, const std::string& initial,
                        const std::string& face);

// One frame of the interpreter's running input. True when the input has ended (the typed text,
// or on a cancel the kept text alone, is stored into its target); false while it is typed.
bool PollStringInput(Game_EventInterpreter& interpreter);

// Deletes the entry of an input that was broken off.
void DeleteStringInput(int32_t handle);

// Draws the box of the input that the innermost interpreter of the chain starting at
// `interpreter` runs; nothing when it runs none.
void DrawStringInput(Game_EventInterpreter& interpreter);

// Once per drawn frame: entries that no open input holds any more (the game was reset under
// them) are dropped, and the system's text input runs exactly while an entry takes typing.
void SettleStringInputs();
