#pragma once

// The font of the error box, the loading errors and the debug views: the face that the message
// dictionary gives for "Meiryo", anti-aliased, drawn in white at drawing-screen pixels.

#include <string>

#include "kit/gfx/pixel.h"

void SetDebugFont();
void DrawDebugText(int x, int y, const std::string& text);
// The same text in another colour (the test-play views' headers, the debug window's dark text).
void DrawDebugTextInColour(int x, int y, const std::string& text, kit::Colour colour);
int DebugTextWidth(const std::string& text);
