#pragma once

// The system values (9,000,000 + x) and system strings (9,900,000 + x): reads and writes as
// the tables of system_value_table.h give them, over the SystemState a store is linked to and
// the live game.

#include <cstdint>
#include <string>

struct VariableStore;

// A store without a linked SystemState reads 0 and writes nothing; numbers without a row read
// -1 and take no write.
int32_t GetSystemValue(VariableStore& store, int32_t x);
void SetSystemValue(VariableStore& store, int32_t x, int32_t value);
// Numbers without a row read the empty text and take no write.
std::string GetSystemString(int32_t x);
void SetSystemString(VariableStore& store, const std::string& text, int32_t x);

// Texts the system strings keep for the whole run that no other record holds. Kept with the
// game state (Game().Part); only the system strings read and write it, and only a reset of
// the whole game state (not a return to the title) clears it.
struct LiveSystemTexts {
    std::string FreeText;  // system string 51
    // The clipboard as the game sees it: the text the game wrote last, whether the player is
    // still to be asked before the game reads the system's clipboard, and the player's refusal.
    std::string OwnClipboardText;
    bool AskBeforeReadingClipboard = true;
    bool ClipboardRefused = false;
};
