#pragma once

// What the windows read of the game's input state in one update: new presses (pressed in this
// frame and not in the last), the direction with key repeat and the mouse position.

#include <cstdint>

struct WindowPresses {
    bool decide = false;
    bool cancel = false;
    bool left = false;   // the left direction newly pressed
    bool right = false;  // the right direction newly pressed
    bool mouse_left = false;
    bool mouse_right = false;
    int32_t direction = 0;  // with key repeat: 8 up, 2 down, 4 left, 6 right, 0 none
    int32_t mouse_x = 0;    // game pixels
    int32_t mouse_y = 0;
};

WindowPresses ReadWindowPresses();
