#pragma once

// The system values (9,000,000 + x) and system strings (9,900,000 + x) as far as they are kept
// in the SystemState that a store is linked to, or in the live game: reads, writes with their
// widths and clamps. Rows whose effect belongs to a subsystem not connected here (sound, the
// mouse and window of the kit, the map view) read 0 or their stored field and
// take writes into their field without the effect.

#include <cstdint>
#include <string>

struct VariableStore;

int32_t GetSystemValue(VariableStore& store, int32_t x);
void SetSystemValue(VariableStore& store, int32_t x, int32_t value);
std::string GetSystemString(int32_t x);
void SetSystemString(VariableStore& store, const std::string& text, int32_t x);

// Texts the system strings keep for the game that no other record holds.
struct LiveSystemTexts {
    std::string free_text;  // system string 51
};
