#pragma once

// The font of the error box, the loading errors and the debug views: the face that the message
// dictionary gives for "Meiryo", anti-aliased, drawn in white at drawing-screen pixels.

#include <string>

void SetDebugFont();
void DrawDebugText(int x, int y, const std::string& text);
int DebugTextWidth(const std::string& text);
