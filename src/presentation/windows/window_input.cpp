#include "presentation/windows/window_input.h"

#include "core/startup/subsystem_hooks.h"
#include "kit/input/input.h"

namespace {

// Keyboard keys that confirm or cancel a window when the game's input layer reports nothing
// (SDL scan codes: Z, Return, Space; X, Escape).
bool RawDecide() {
    return kit::IsKeyDown(29) || kit::IsKeyDown(40) || kit::IsKeyDown(44);
}
bool RawCancel() {
    return kit::IsKeyDown(27) || kit::IsKeyDown(41);
}

}  // namespace

WindowPresses SampleWindowPresses(bool& decide_was, bool& cancel_was, bool& mouse_was) {
    SubsystemHooks& hooks = Hooks();
    const bool decide = hooks.DecideHeld() || RawDecide();
    const bool cancel = hooks.CancelHeld() || RawCancel();
    const bool mouse = (kit::ReadMouse().buttons & kit::kMouseLeft) != 0;
    WindowPresses presses{decide && !decide_was, cancel && !cancel_was, mouse && !mouse_was};
    decide_was = decide;
    cancel_was = cancel;
    mouse_was = mouse;
    return presses;
}
