#pragma once

// The database commands. 250 reads or writes one cell, reads counts and names and turns names
// into numbers, and resets rows; 251 writes rows of a type to a CSV file or reads them back;
// 252 inserts, removes or copies rows of a variable-database type. Cell writes and row
// operations change only the variable database, the one that save data keeps.
//
// 250 here is the plain form: map events run it, and so do common events whose command the
// precompiler did not take (see precompiler/database_cell_forms.h for the prepared form).

class Game_EventInterpreter;

bool DatabaseCommand(Game_EventInterpreter& interpreter);
bool DatabaseCsvCommand(Game_EventInterpreter& interpreter);
bool DatabaseInsertRemoveCommand(Game_EventInterpreter& interpreter);
