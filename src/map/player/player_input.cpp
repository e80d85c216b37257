#include "map/player/player_input.h"

#include "core/input/input_state.h"

namespace {

int EnableIndexOf(int32_t direction) {
    switch (direction) {
        case 2:
            return kEnableDown;
        case 4:
            return kEnableLeft;
        case 6:
            return kEnableRight;
        case 8:
            return kEnableUp;
        default:
            return -1;
    }
}

}  // namespace

void ConnectPlayerInputToInputState() {
    // Every call reads the live record, so a fresh input state after a return to the title is
    // seen without connecting again.
    PlayerInputSource& source = PlayerInput();
    source.EightWayDirection = [] { return Input().eight_way_held; };
    source.FourWayDirection = [] { return Input().four_way_held; };
    source.DirectionEnabled = [](int32_t direction) {
        const int index = EnableIndexOf(direction);
        return index >= 0 && Input().PlayerButtonFlags[size_t(index)] != 0;
    };
    source.DecideNewlyPressed = [] { return Input().buttons_pressed[kButtonDecide] != 0; };
    source.DecideEnabled = [] { return Input().PlayerButtonFlags[kEnableDecide] != 0; };
}
