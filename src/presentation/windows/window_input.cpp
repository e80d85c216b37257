#include "presentation/windows/window_input.h"

#include "core/input/input_state.h"

WindowPresses ReadWindowPresses() {
    const InputState& in = Input();
    WindowPresses presses;
    presses.decide = in.buttons_pressed[kButtonDecide] != 0;
    presses.cancel = in.buttons_pressed[kButtonCancel] != 0;
    presses.left = in.direction_pressed[kDirLeft] != 0;
    presses.right = in.direction_pressed[kDirRight] != 0;
    presses.mouse_left = in.mouse_pressed[0] != 0;
    presses.mouse_right = in.mouse_pressed[1] != 0;
    presses.direction = in.four_way_repeat;
    presses.mouse_x = in.mouse_x;
    presses.mouse_y = in.mouse_y;
    return presses;
}
