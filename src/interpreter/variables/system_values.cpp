/*
 * Each call looks up the row for x and lets it decide: a fixed number, a field of the store's
 * linked SystemState, or the row's own read and write functions. Writes go through the row's
 * adjust hook, then its clamp, then the stored field, then the effect.
 */
#include "interpreter/variables/system_values.h"

#include <algorithm>

#include "core/game_state.h"
#include "interpreter/variables/system_value_table.h"
#include "interpreter/variables/variable_store.h"

int32_t GetSystemValue(VariableStore& store, int32_t x) {
    if (store.LinkedSystemState == nullptr) return 0;
    const SystemValueRow* row = FindSystemValueRow(x);
    if (row == nullptr) return -1;
    // Rows of kind kNone give their fixed number without reading any state.
    if (row->kind == SystemValueKind::kNone) return row->fixed;
    const SystemValueAccess access{store, *store.LinkedSystemState};
    // A field accessor, when present, is used instead of the read function.
    if (row->field != nullptr) return row->field(access.linked).Read();
    return row->read(access);
}

void SetSystemValue(VariableStore& store, int32_t x, int32_t value) {
    if (store.LinkedSystemState == nullptr) return;
    const SystemValueRow* row = FindSystemValueRow(x);
    if (row == nullptr || row->write == SystemWrite::kIgnored) return;
    const SystemValueAccess access{store, *store.LinkedSystemState};
    // Adjust may change the value or refuse the whole write by returning false; it runs before the
    // clamp.
    if (row->adjust != nullptr && !row->adjust(access, value)) return;
    // With low 0 and high 100, a write of 150 stores 100.
    value = std::clamp(value, row->low, row->high);
    if (row->write == SystemWrite::kStore) row->field(access.linked).Write(value);
    // The effect also runs for rows that store nothing, and it gets the clamped value.
    if (row->effect != nullptr) row->effect(access, value);
}

std::string GetSystemString(int32_t x) {
    const SystemStringRow* row = FindSystemStringRow(x);
    return row != nullptr && row->read != nullptr ? row->read() : std::string();
}

void SetSystemString(VariableStore& store, const std::string& text, int32_t x) {
    const SystemStringRow* row = FindSystemStringRow(x);
    if (row == nullptr || row->write == nullptr) return;
    GameState& game = Game();
    // A store without a linked state writes into the live game state. The flag tells the writer
    // whether its target is that live state.
    SystemState& linked = store.LinkedSystemState ? *store.LinkedSystemState : game.state;
    row->write(linked, &linked == &game.state, text);
}
