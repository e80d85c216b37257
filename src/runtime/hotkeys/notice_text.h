#pragma once

// The notices of the hot keys (the screenshot's, the data reload's): text in the game's default
// face at `size` pixels, with a font made for the one text and deleted after it.

#include <string>

#include "kit/gfx/pixel.h"

void DrawNoticeText(int x, int y, const std::string& text, kit::Colour colour, int size);
int NoticeTextWidth(const std::string& text, int size);
