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
// One size smaller, for a line that must fit a place laid out for a narrower face (the debug
// window's F3 line beside its button).
void DrawSmallDebugTextInColour(int x, int y, const std::string& text, kit::Colour colour);
