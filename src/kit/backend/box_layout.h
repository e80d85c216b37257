#pragma once

// Where the kit's own message box goes and what it shows: its text wrapped to the box, the box
// sized to the text and its buttons, and both bounded by the part of the display a window may
// take, so that its text start and its buttons are always on the screen. Text past the lines
// that fit is cut, and the last line shown ends in an ellipsis to say so.

#include <string>
#include <string_view>
#include <vector>

#include "kit/backend/wrap_box_text.h"

namespace kit {

struct BoxRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct BoxLayout {
    // The window's place on the display and its size.
    BoxRect window;
    std::vector<std::string> lines;
    // The buttons, inside the window.
    std::vector<BoxRect> buttons;
};

// The box's pixel measures, shared by the layout and the drawing.
constexpr int kBoxFontSize = 16;
constexpr int kBoxLineHeight = 22;
constexpr int kBoxMargin = 16;
constexpr int kBoxButtonWidth = 88;
constexpr int kBoxButtonHeight = 28;

// Lays out a box of `button_count` buttons for the UTF-8 `text` within `area`, the usable part of
// the display (without panels), with `width` measuring text as the box draws it.
BoxLayout LayOutBox(std::string_view text, int button_count, const BoxRect& area,
                    const TextWidth& width);

}  // namespace kit
