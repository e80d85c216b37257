#pragma once

// Screen transitions, the held screen and mouse confinement, all kept in the control record.
//
// A transition captures the screen and then draws the capture over the new scene while it
// fades out, either as a plain alpha fade or through a grey mask image (dark parts of the mask
// vanish first). Preparing freezes the screen (nothing is drawn) until the transition starts.
// A whole-screen transition draws only the fading capture, then captures the new scene and
// fades that out again over the normally drawn scene (a second pass of the same length).
//
// Counters are ticks: the clock counts down by the frame's ticks; the drawing uses the counter,
// one frame step below the clock, so the first drawn frame of a pass is already one step in.
//
// CreateTransitionBuffers, DrawTransition, DrawHeldScreen, UpdateSystemControl and ConfineMouse
// are declared with the other presentation services (presentation/services).

#include <cstdint>

#include "kit/gfx/owned_image.h"

// Command 161: freezes the screen and captures it, unless a window is open or a transition
// runs. False when it could not (the command waits).
bool PrepareTransition();
// Command 162: prepares first unless the screen is frozen, then starts the pass with the
// settings of the next transition. False while a transition runs (the command waits).
bool ExecuteTransition();
// The transition of a map transfer (kind 1 or 2; 2 covers the whole screen first): captures
// and starts at once unless a window is open or a transition runs.
void StartTransferTransition(int32_t kind);
// Command 160 and the reload after a device restore (n = -2): n >= 0 loads mask n of the
// system database for the next transitions; -1 makes them plain fades.
void LoadTransitionMask(int32_t n, int32_t length, int32_t block);
// Ends a running transition at once (the main event was ended).
void CancelTransition();

// Copies the drawing screen into `image` (a screen of the drawing-screen size).
void CaptureDrawScreen(int32_t image);

// The screen `buffer` holds (the transition's capture, the held screen): made black at the
// drawing-screen size (rounded down to the window scale) at its first use, since most games run
// for long without a transition or a hidden map, and a start would fill them for nothing.
// CreateTransitionBuffers deletes both, so their next use makes them anew. -1 when no screen
// can be made.
int32_t TransitionScreen(kit::OwnedImage& buffer);

// The opacity a mask transition gives a pixel of the capture whose mask value is `mask`, at
// border 0..255 (0: all of the capture shows; 255: none) with a soft edge `range` wide.
int32_t MaskedAlpha(int32_t mask, int32_t border, int32_t range);
