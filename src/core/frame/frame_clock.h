#pragma once

// The frame clock: counts the frames run in two alternating 500 ms windows (their sum is the
// frame rate the frame loop and the window title read) and advances the play clock in whole
// seconds.

#include <array>
#include <cstdint>

struct FrameClock {
    bool Started = false;
    int32_t Counter = 0;
    int64_t WindowStartMs = 0;
    std::array<int32_t, 2> WindowResults{};
    int32_t WindowIndex = 0;
    int32_t MsSincePlayBase = 0;
};

// Counts one run frame when `logic_frame` is set; returns the frame rate (also kept in
// SystemState).
int32_t CountFrame(bool logic_frame);

// Sets the frame-skip mode (clamped to 0..2) in SystemState with its factor, and the copy that
// outlives resets.
void SetFrameSkipMode(int32_t mode);
