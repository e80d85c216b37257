#pragma once

// The few platform operations the spine uses, over the kit: window messages, clocks, sleeping,
// the flip and the window title. Kept in one place so that the frame loop, the start-up and the
// error screen read as the runtime's own steps.

#include <cstdint>
#include <string>

// Lets the kit process pending window messages. False once the window was asked to close, or
// the player to stop by a signal; from then on it stays false and WindowClosing() is true.
bool ProcessWindowMessages();
// The window was asked to close (seen by an earlier ProcessWindowMessages).
bool WindowClosing();

int64_t NowMilliseconds();
int64_t NowMicroseconds();
void SleepMilliseconds(int64_t ms);
// Waits until the microsecond clock reaches `deadline`, asleep. A wait of up to 50 ms sleeps on
// the clock alone and leaves the window's messages to the caller's next ProcessWindowMessages;
// a longer one sleeps on the window's events until its last 50 ms, handling them as they come
// (the window redraws when exposed, a close ends the wait at once). False when the window was
// asked to close (at once, without waiting, when it already was).
bool WaitForWindowUntil(int64_t deadline_micros);

// Shows the back buffer in the window.
void FlipScreen();
// Clears the drawing screen.
void ClearDrawScreen();
// The frame's drawing is kept as a list of draw calls from the first until the second: a frame
// whose calls repeat those of the frame before is not drawn again (the second returns false),
// and the flip shows the window's frame again instead of handing it the same pixels.
void BeginFrameDrawing();
bool FinishFrameDrawing();
void SetWindowTitle(const std::string& title);
// The kit's sampling of scaled drawing: 0 nearest, 1 bilinear.
void SetDrawSampling(int mode);
