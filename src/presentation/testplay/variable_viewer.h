#pragma once

// The variable viewer of test play (F9): every variable the system database names, in four
// sections (the variable sets, the string variables, the system values, the system strings),
// listed line by line in columns of 320 pixels, page after page; the decide button or a left
// click turns the page, and after the last page the view ends.

#include <string>
#include <vector>

#include "kit/gfx/pixel.h"

struct ViewerLine {
    std::string text;
    kit::Colour colour;
};

// The header and entry lines of the four sections, in order.
std::vector<ViewerLine> VariableViewerLines();

// Takes over the main loop until the last page was confirmed or the main window closed.
void ShowVariableViewer();
