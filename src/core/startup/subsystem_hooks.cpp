#include "core/startup/subsystem_hooks.h"

#include "core/errors/error_screen.h"
#include "core/game_state.h"

namespace {

SubsystemHooks MakeDefaults() {
    SubsystemHooks hooks;
    hooks.DrawErrorBox = DrawErrorBoxOverKit;
    return hooks;
}

}  // namespace

SubsystemHooks& Hooks() {
    static SubsystemHooks hooks = MakeDefaults();
    return hooks;
}

void ResetHooks() {
    Hooks() = MakeDefaults();
}
