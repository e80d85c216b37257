/*
 * Copies one frame's input for the windows: decide and cancel from the buttons, new left and right
 * presses, the first two mouse buttons, the repeating four-way direction and the mouse position.
 */
#include "presentation/windows/window_input.h"

#include "core/input/input_state.h"

WindowPresses ReadWindowPresses() {
    const InputState& in = Input();
    WindowPresses presses;
    presses.decide = in.ButtonsPressed[kButtonDecide] != 0;
    presses.cancel = in.ButtonsPressed[kButtonCancel] != 0;
    presses.left = in.DirectionPressed[kDirLeft] != 0;
    presses.right = in.DirectionPressed[kDirRight] != 0;
    presses.mouse_left = in.MousePressed[0] != 0;
    presses.mouse_right = in.MousePressed[1] != 0;
    presses.direction = in.FourWayRepeat;
    presses.mouse_x = in.MouseX;
    presses.mouse_y = in.MouseY;
    return presses;
}
