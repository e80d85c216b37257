#pragma once

// The two kept screen captures that pictures show: "<MAP_SCREENSHOT>" (the map scene with its
// filters, taken by the frame after the map when one was requested) and "<SCREENSHOT>" (the last
// drawn frame, taken when a picture shows it).

#include <cstdint>
#include <string>

// Asks for a new "<SCREENSHOT>" capture.
void RequestScreenshot();
// Asks for a new "<MAP_SCREENSHOT>" capture at the next drawn frame.
void RequestMapScreenshot();
// Kind 1: the map capture, when requested; 2: the whole-screen capture, when requested or
// missing; 99: both made again from their kept copies after a device reset. 1 when a new
// capture was taken.
int32_t TakeScreenshotCapture(int32_t kind);
// A new frame: captures may be taken again.
void ClearScreenshotTakenMarks();
// Renews the cached images of a name (letter case ignored) and the pictures that show it.
void RefreshPictureImagesNamed(const std::string& name);
