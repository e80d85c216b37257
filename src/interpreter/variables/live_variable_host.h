#pragma once

// The variable host of the running game: the game state (Game()), the game's random generator,
// the error screen and the message dictionary, and what the subsystems above the interpreter
// connect (the current map, its characters, the picture texts).

#include <cstdint>
#include <functional>
#include <string>

#include "interpreter/variables/variable_host.h"

struct VariableHostLinks {
    std::function<int32_t()> current_map_id;           // none: no map (-1)
    CharacterAttributeAccess* characters = nullptr;    // none: no characters
    std::function<std::string(int32_t)> picture_text;  // none: "<<NotFound>>"
};

// Connects the subsystems above the interpreter; wiring, not game state, so a reset keeps it.
void ConnectVariableHost(VariableHostLinks links);

VariableHost& LiveVariableHost();
CharacterAttributeAccess* LiveCharacterAccess();
