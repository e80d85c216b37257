#pragma once

// Connects the frame loop's map entries (map update, map set-up and transfer, music, tile sets,
// character settings) to the current map and its characters.

struct SubsystemHooks;

void WireMapHooks(SubsystemHooks& hooks);
