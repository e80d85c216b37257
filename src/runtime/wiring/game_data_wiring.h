#pragma once

// Connects the game-data entries that code outside the start-up still reaches through the hook
// table (the databases, the common events) and the map settings the current map reads from the
// system database.

struct SubsystemHooks;

void WireGameData(SubsystemHooks& hooks);
