#pragma once

// For measuring the start-up: when the environment variable PELTA_FIRST_FRAME_STAMP is set, the
// first game frame that reaches the screen writes one line to standard error,
//   pelta: first frame <microseconds> cpu <microseconds> thread <microseconds>
// with the time of the system's monotonic clock (the one every process shares), so that the
// program that started this one can take the difference from its own reading before the start,
// the processor time the process (all its threads) has used until then, and that of the game's
// own thread alone (work other threads do ahead of need, such as reading the sound font, goes
// on beside the start and counts in the process's time as far as it got).

inline constexpr const char* kFirstFrameStampVariable = "PELTA_FIRST_FRAME_STAMP";

// Called after each flip of a game frame; writes the line once per process.
void NoteGameFrameShown();
