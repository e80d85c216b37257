#pragma once

// Saving and loading from event commands: 220 saves the game into a slot, loads a slot or
// starts the replay of a slot's recording; 221 and 222 read and write one variable of a slot
// without loading it. The save files belong to the save subsystem above this library, reached
// through the links below.

#include <cstdint>
#include <functional>
#include <string>

class Game_EventInterpreter;

bool SaveOrLoadSlotCommand(Game_EventInterpreter& interpreter);     // 220
bool ReadSaveVariableCommand(Game_EventInterpreter& interpreter);   // 221
bool WriteSaveVariableCommand(Game_EventInterpreter& interpreter);  // 222

// The save subsystem's operations. Without it a save writes nothing and a slot holds nothing.
struct SaveSlotLinkTable {
    std::function<void()> FlushSaveSlots = [] {};
    std::function<bool(int32_t slot, const std::string& name)> SaveToSlot =
        [](int32_t, const std::string&) { return false; };
    std::function<bool(int32_t slot, bool apply, bool replay, const std::string& name)> LoadSlot =
        [](int32_t, bool, bool, const std::string&) { return false; };
    std::function<int32_t(int32_t slot, int32_t id, const std::string& name)> ReadSlotVariable =
        [](int32_t, int32_t, const std::string&) { return 0; };
    std::function<std::string(int32_t slot, int32_t id, const std::string& name)>
        ReadSlotStringVariable = [](int32_t, int32_t, const std::string&) { return ""; };
    std::function<void(int32_t slot, int32_t id, int32_t value, const std::string& name)>
        WriteSlotVariable = [](int32_t, int32_t, int32_t, const std::string&) {};
    std::function<void(int32_t slot, int32_t id, const std::string& text, const std::string& name)>
        WriteSlotStringVariable = [](int32_t, int32_t, const std::string&, const std::string&) {};
    // The file-deleting command tells the save manager that a file it may cache is gone.
    std::function<bool(const std::string& name)> ForgetSlot = [](const std::string&) {
        return false;
    };
};

SaveSlotLinkTable& SaveSlotLinks();
// Puts every link back to its default.
void ResetSaveSlotLinks();
