#include "save/services/save_wiring.h"

#include "core/startup/subsystem_hooks.h"
#include "interpreter/commands/save_commands.h"
#include "save/services/save_services.h"

void WireSaveSubsystem(SubsystemHooks& h) {
    h.FlushSaveSlots = FlushSaveSlots;
    SaveSlotLinkTable& slots = SaveSlotLinks();
    slots.FlushSaveSlots = FlushSaveSlots;
    slots.SaveToSlot = SaveToSlot;
    slots.LoadSlot = LoadSlot;
    slots.ReadSlotVariable = ReadSlotVariable;
    slots.ReadSlotStringVariable = ReadSlotStringVariable;
    slots.WriteSlotVariable = WriteSlotVariable;
    slots.WriteSlotStringVariable = WriteSlotStringVariable;
    slots.ForgetSlot = ForgetSlot;
}
