#pragma once

// The variable store's view of the running game: the game's random generator, the current map,
// the settings, the common events, the message dictionary and the error screen. Places whose
// owners reach the store later (system values and strings, databases, characters, pictures)
// answer as a game without them.

#include "interpreter/variables/variable_host.h"

VariableHost& GameVariableHost();
