#pragma once

// The game's data as the start-up reads it: "Game.dat" into the settings the core keeps, the
// variable database, the system database's facts the start-up needs, and the records every start
// builds afresh.

#include <array>
#include <cstdint>
#include <string>

#include "core/datafile/data_file.h"

struct GameSettingsRecord;
struct GameSettingsView;

// The start position the system database names: map number and position in half tiles.
struct StartPosition {
    int32_t map = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// Reads "Game.dat" at `path` into the game's settings and fills `view`; `warn` shows the loader's
// own messages. False when it could not be read (the record keeps what it held: its defaults at
// the first read).
bool LoadGameSettingsInto(const std::string& path, bool warn, GameSettingsView& view);

// The values of the game's settings that the core reads, taken from the settings record.
void FillGameSettingsView(const GameSettingsRecord& settings, GameSettingsView& view);

// Replaces the variable database by a fresh one and loads it from "BasicData/CDataBase".
DataLoadStatus ReloadVariableDatabase();

// The system database's data counts of the BGM, BGS and SE lists (types 1, 2, 3).
std::array<int32_t, 3> SoundListDataCounts();

StartPosition GameStartPosition();

// Replaces the player and the current map (the player wearing the graphic the game's settings
// name), then the variable store, the main interpreter and the triggers, by fresh ones.
void ReplaceGameObjects();
