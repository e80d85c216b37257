/*
 * Holds the one hooks table and puts it back to its defaults.
 */
#include "core/startup/subsystem_hooks.h"

SubsystemHooks& Hooks() {
    static SubsystemHooks hooks;
    return hooks;
}

void ResetHooks() {
    Hooks() = SubsystemHooks{};
}
