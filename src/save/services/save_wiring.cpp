/*
 * Gives the frame loop's flush hook the save subsystem's slot flush.
 */
#include "save/services/save_wiring.h"

#include "core/startup/subsystem_hooks.h"
#include "save/services/save_services.h"

void WireSaveSubsystem(SubsystemHooks& h) {
    h.FlushSaveSlots = FlushSaveSlots;
}
