#pragma once

// What the rest of the runtime asks of the save subsystem: saving the game into a slot, loading
// a slot, reading and writing one variable inside a save file, writing the slots whose variables
// were changed, and the input recorder with its replay.
//
// Slots: a slot number of 1 or more names the file "<prefix>NN.sav" below the program folder
// (two digits at least; the event commands' prefix is "Save/SaveData"); slot 0 takes `name` as
// the whole file name. Names a game gives pass the runtime's safe-path check.

#include <array>
#include <cstdint>
#include <string>

inline constexpr const char* kDefaultSavePrefix = "Save/SaveData";

// Replaces the save manager by a fresh one (empty caches, no pending writes).
void ResetSaveManager();
// Writes every slot whose variables were changed since its last write, without messages.
void FlushSaveSlots();
// Saves the running game; does nothing (and succeeds) while a replay plays.
bool SaveToSlot(int32_t slot, const std::string& name);
// Reads a slot: into the cache only, into the running game (`apply`), or to replay its
// recording from a new game (`replay`).
bool LoadSlot(int32_t slot, bool apply, bool replay, const std::string& name);
// The cache forgets the slot's file (it was deleted); true when the slot had been read or written.
bool ForgetSlot(const std::string& name);

// One variable of a slot's saved state, read without loading the slot.
int32_t ReadSlotVariable(int32_t slot, int32_t id, const std::string& name);
std::string ReadSlotStringVariable(int32_t slot, int32_t id, const std::string& name);
// Changes one variable of the slot's saved state; the slot is written by the next flush.
void WriteSlotVariable(int32_t slot, int32_t id, int32_t value, const std::string& name);
void WriteSlotStringVariable(int32_t slot, int32_t id, const std::string& text,
                             const std::string& name);

// Replaces the live input recorder (core/input/input_recorder.h) by a fresh one, or, while a
// replay plays, sets the game's random generator to the recording's first seed.
void ResetInputRecorder();
bool ReplayMode();
bool ReplayFinished();
void SetReplayMode(bool on);
void SetReplayFinished(bool finished);
// Frames of the recording played so far (60 a second).
int32_t PlayedReplayFrames();
