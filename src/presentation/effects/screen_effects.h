#pragma once

// The screen effects the game sets through its event commands and the frame applies while it
// draws: the screen tone (a colour shift of the map scene changing over time), the flash (a
// full-screen box fading out) and the screen filters (hue, saturation and brightness, and blur,
// on the map scene or on the whole screen). Their state lives in the SystemState, so a save
// carries it; only the effect screen (a kit image) is rebuilt.

#include <cstdint>

// Starts a change of the tone from the tone in effect to (r, g, b), each -255..255, over
// `frames` frames (0..32766; outside values are clamped).
void StartScreenTone(int32_t r, int32_t g, int32_t b, int32_t frames);
// Starts a flash of (r, g, b) (each -255..255, 0 white) that fades out over `frames` frames.
void StartScreenFlash(int32_t r, int32_t g, int32_t b, int32_t frames);

// Before the map scene and between its steps (after false) and to end it (reset): the drawing
// brightness back to full, so the scene is drawn as it is. After it (after true): one pass over
// the screen, in which negative components darken their channel as the drawing brightness
// would and positive ones add as a box of that colour would; the add blend is left set.
void ApplyScreenTone(bool after, bool reset);
// The flash box over the whole screen, while a flash runs.
void DrawScreenFlash();
// The per-frame step of tone, flash and filter counters.
void UpdateScreenEffects();

// Filter codes: -1 clears; 1, 2 map HSB (relative, absolute hue); 3 map blur; 6, 7 whole-screen
// HSB; 8 whole-screen blur. For HSB a, b, c are hue, saturation, brightness; for blur a is the
// strength. Any other code changes no filter but routes the frame through the effect screen.
void StartScreenFilter(int kind, int a, int b, int c, int frames);
// Stage 0 picks the frame's drawing target, 1 filters the map scene, 2 filters the whole
// screen and puts the result on the back buffer.
void ApplyScreenFilters(int stage);
// Makes the effect screen when filters are on and it does not exist (after a load).
void EnsureEffectScreen();
