#pragma once

// Connects the start-up's game-data entries to the data files: "Game.dat", the three
// databases, the common events (through the interpreter's records) and the map settings the
// current map reads from the system database.

struct SubsystemHooks;
struct GameSettingsRecord;
struct GameSettingsView;

void WireGameData(SubsystemHooks& hooks);

// The values of the game's settings that the core reads, taken from the settings record.
void FillGameSettingsView(const GameSettingsRecord& settings, GameSettingsView& view);
