#pragma once

// The frame clock: counts the frames run in two alternating 500 ms windows (their sum is the
// frame rate the frame loop and the window title read) and advances the play clock in whole
// seconds.

#include <array>
#include <cstdint>

struct FrameClock {
    bool started = false;
    int32_t counter = 0;
    int64_t window_start_ms = 0;
    std::array<int32_t, 2> window_results{};
    int32_t window_index = 0;
    int32_t ms_since_play_base = 0;
};

// Counts one run frame when `logic_frame` is set; returns the frame rate (also kept in
// SystemState).
int32_t CountFrame(bool logic_frame);

// Sets the frame-skip mode (clamped to 0..2) in SystemState with its factor, and the copy that
// outlives resets.
void SetFrameSkipMode(int32_t mode);
