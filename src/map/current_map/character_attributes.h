#pragma once

// The characters of the current map as the variable store reads and writes their attributes.

class CharacterAttributeAccess;

// The access over the live map and player (one per process; it holds no state of its own).
CharacterAttributeAccess& MapCharacterAttributes();
