#pragma once

// The variables' section of a saved game: the random generator's state, then every table of the
// store (map self variables, the ten number sets, string variables, common-event self numbers
// and texts). Written in both passes of the save stream; read bounded, for every save format
// version the runtime accepts.

#include "interpreter/variables/variable_store.h"

class SaveStream;

// The longest text a save keeps of one variable; longer texts are cut.
inline constexpr size_t kMaxSavedTextBytes = 32000;

// Appends the section for `store`. Reads the random state without advancing it.
bool SaveVariables(const VariableStore& store, SaveStream& stream);

// Reads the section into `store`, which was freshly built. With `restore_random` the game's
// random generator takes the saved state. False, with the stream's overrun flag set, when an
// item would run past the end; an impossible count ends the section quietly (true).
bool LoadVariables(VariableStore& store, SaveStream& stream, bool restore_random);
