#pragma once

// 140: plays, loads and unloads sounds, or releases every sound that is not playing.
// Argument 1 packs the action (bits 0..3: 0 play, 1 load, 2 unload, 3 release), the kind
// (bits 4..7: 0 BGM, 1 BGS, 2 sound effect), the number (bits 8..23) and where the number
// comes from (bits 24..27: 0 those bits, 1 the operand of argument 3, 2 the file name of text 0
// through the by-name slots). Operands: 2 the fade (or an effect's delay), 4 the start
// position, 5 and 6 volume and pitch of a file name (0 counts as 100), 7 the start of a file
// BGM or BGS, or an effect's tag. The handler calls the sound manager
// (sound/manager/sound_manager.h) directly.

class Game_EventInterpreter;

bool SoundCommand(Game_EventInterpreter& interpreter);
