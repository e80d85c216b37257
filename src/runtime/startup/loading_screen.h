#pragma once

// The loading screen shown while the runtime starts and re-initialises: a background chosen by
// the game, a gauge revealed from left to right as the work advances, and black fades; and the
// window title that shows the start-up's progress.

#include <cstdint>

// -1000 loads the images, -999 frees them, -100..-1 draws a fade-in step, 0..100 the gauge at
// that percentage, 101..200 a fade-out step; other values do nothing.
void DrawLoadingScreen(int value);

// True while a background or gauge image is loaded. Without either, every step of the fades
// shows the same black screen.
bool LoadingScreenShowsImages();

// Stage -1 before the window exists, 0 to 4 for the start-up's stages.
void SetStartupTitle(int stage);
