#pragma once

// What the rest of the runtime asks of the save manager and the input recorder. The bodies here
// keep no slots and record nothing; the save subsystem replaces them without changing these
// declarations.

#include <array>
#include <cstdint>
#include <string>

void ResetSaveManager();
void FlushSaveSlots();
void SaveToSlot(int32_t slot, const std::string& file_name);
bool LoadSlot(int32_t slot, bool apply, bool replay, const std::string& file_name);
void ForgetSlot(const std::string& name);

// Replaces the input recorder by a fresh one, or, while a replay plays, sets the game's random
// generator to the recording's first seed.
void ResetInputRecorder();
bool ReplayMode();
bool ReplayFinished();
void SetReplayMode(bool on);
void SetReplayFinished(bool finished);
// The recording of the input: one frame of eight flags (up, down, left, right, decide, cancel,
// sub, fourth) per update. Outside a replay each update is recorded; during a replay each update
// takes the next recorded frame, and a recording used up gives released flags and ends the
// replay (ReplayFinished).
void RecordInputFrame(const std::array<uint8_t, 8>& flags);
void PlayInputFrame(std::array<uint8_t, 8>& flags);
// Frames of the recording played so far (60 a second).
int32_t PlayedReplayFrames();
