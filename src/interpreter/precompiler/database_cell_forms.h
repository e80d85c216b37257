#pragma once

// The prepared forms of a database command on one integer cell (250100 writes the cell, 250101
// reads it into a variable): the database, the item and the operator were fixed by the
// precompiler; the data number and the value are read through their cached storage when the
// command runs, and the row is found then, so growing or shrinking types never leaves a stale
// cell behind.

class Game_EventInterpreter;
struct EventCommand;

// Runs a command whose code is 250100 to 250199 (only 250100 and 250101 do anything).
void RunDatabaseCellForm(Game_EventInterpreter& interpreter, const EventCommand& command);
