#pragma once

// For measuring the start-up: when the environment variable PELTA_FIRST_FRAME_STAMP is set, the
// first game frame that reaches the screen writes one line to standard error,
//   pelta: first frame <microseconds> cpu <microseconds>
// with the time of the system's monotonic clock (the one every process shares), so that the
// program that started this one can take the difference from its own reading before the start,
// and the processor time the process (all its threads) has used until then.

inline constexpr const char* kFirstFrameStampVariable = "PELTA_FIRST_FRAME_STAMP";

// Called after each flip of a game frame; writes the line once per process.
void NoteGameFrameShown();
