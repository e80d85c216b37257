#pragma once

// The prepared forms of a database command on one integer cell (one writes the cell, the other
// reads it into a variable): the database, the item and the operator were fixed by the
// precompiler; the data number and the value are read through their cached storage when the
// command runs, and the row is found then, so growing or shrinking types never leaves a stale
// cell behind.

class Game_EventInterpreter;
struct EventCommand;

// Runs a command whose code is CommandCode::kDatabaseCellWrite or kDatabaseCellRead and whose
// targets and cells the dispatch has checked.
void RunDatabaseCellForm(Game_EventInterpreter& interpreter, const EventCommand& command);
