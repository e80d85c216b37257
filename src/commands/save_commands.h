#pragma once

// Saving and loading from event commands: 220 saves the game into a slot, loads a slot or
// starts the replay of a slot's recording; 221 and 222 read and write one variable of a slot
// without loading it. The handlers call the save subsystem (save/services/save_services.h)
// directly.

class Game_EventInterpreter;

bool SaveOrLoadSlotCommand(Game_EventInterpreter& interpreter);     // 220
bool ReadSaveVariableCommand(Game_EventInterpreter& interpreter);   // 221
bool WriteSaveVariableCommand(Game_EventInterpreter& interpreter);  // 222
