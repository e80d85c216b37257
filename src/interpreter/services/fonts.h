#pragma once

// What the system values and strings ask of the font cache: a face for a font slot, and making
// every font afresh. Defined by the presentation library (presentation/fonts/font_cache.cpp),
// which sits above this one.

#include <cstdint>
#include <string>

// Gives font slot 0..4 the face that a system string named.
bool SetFontFace(int32_t slot, const std::string& face);
// Drops every font made so far (a new font weight applies to the next text drawn).
void ClearFontCache();
