#pragma once

// The variable host of the running game: the game state (Game()), the game's random generator,
// the error screen, the message dictionary, the current map's number, the picture texts, and the
// characters that the map connects.

#include "interpreter/variables/variable_host.h"

// Connects the characters the host's character attributes read and write (the current map's,
// or a test's own); null: no characters. Wiring, not game state, so a reset keeps it.
void ConnectCharacterAccess(CharacterAttributeAccess* characters);

VariableHost& LiveVariableHost();
CharacterAttributeAccess* LiveCharacterAccess();
