#pragma once

// The save record of one character (the player, a follower or a map event): little endian,
// packed, texts with a 16-bit length that counts their closing NUL. The writer always writes
// the current layout; the reader takes the layout of the save's format version and leaves the
// fields an older record lacks as the character had them.

class Game_Character;
class SaveStream;

// Appends the record (in the measuring pass only the position advances). Always true.
bool WriteCharacterSave(SaveStream& stream, const Game_Character& character);

// Reads a record of `stream.format_version` into `character`. False, with the stream's overrun
// flag set, when the data ends inside the record; the fields read so far are kept.
bool ReadCharacterSave(SaveStream& stream, Game_Character& character);
