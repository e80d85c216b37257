#pragma once

// Connects the save subsystem to the frame loop's hooks and to the save and load commands.

struct SubsystemHooks;

void WireSaveSubsystem(SubsystemHooks& hooks);
