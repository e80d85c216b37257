#pragma once

// The rows of the system values (9,000,000 + x, x = 0 to 146) and of the system strings
// (9,900,000 + x): what each number reads, whether it takes a write, the range a written value
// is clamped to, and what the write does besides storing. GetSystemValue, SetSystemValue,
// GetSystemString and SetSystemString are driven by these tables alone, and the tests walk
// them.

#include <cstdint>
#include <limits>
#include <span>
#include <string>

struct SystemState;
struct VariableStore;

// Where a system value lives.
enum class SystemValueKind : uint8_t {
    // A field of the SystemState the reading store is linked to: a save snapshot's store reads
    // and writes the snapshot.
    kState,
    // A field of the live game, whatever store reads it.
    kLive,
    // Worked out at each read (clocks, the map view, the window).
    kComputed,
    // Names nothing: reads a fixed number and ignores writes.
    kNone,
};

// A stored field and the width it is kept in.
struct SystemField {
    enum class Width : uint8_t {
        kInt32,
        kInt16,  // a written value is cut to its low 16 bits
        kInt8,   // a written value is cut to its low 8 bits, read back signed
        kFlag,   // 1 for any written value but 0
    };
    void* at = nullptr;
    Width width = Width::kInt32;

    int32_t Read() const;
    void Write(int32_t value) const;
};

// What writing a row does: nothing, store the (adjusted and clamped) value into the row's
// field, or only the row's own effect.
enum class SystemWrite : uint8_t { kIgnored, kStore, kEffectOnly };

inline constexpr int32_t kNoLowerBound = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kNoUpperBound = std::numeric_limits<int32_t>::max();

// What a row's functions are handed: the store that reads or writes, and the SystemState it is
// linked to (never null here; a store without one reads 0 and writes nothing).
struct SystemValueAccess {
    VariableStore& store;
    SystemState& linked;
    // The store is linked to the live game's SystemState (not to a save snapshot's).
    bool Live() const;
};

struct SystemValueRow {
    int32_t x = 0;
    SystemValueKind kind = SystemValueKind::kNone;
    // The field the row reads and stores into; null for rows that work it out.
    SystemField (*field)(SystemState& linked) = nullptr;
    // The read of a row without a field; rows of kind kNone read `fixed`.
    int32_t (*read)(const SystemValueAccess& access) = nullptr;
    int32_t fixed = -1;
    SystemWrite write = SystemWrite::kIgnored;
    // Runs first on a write, with the value as given: may replace it (a default for -1) or
    // refuse the write (false). Any effect that wants the value as given happens here.
    bool (*adjust)(const SystemValueAccess& access, int32_t& value) = nullptr;
    // The range the value is clamped to before it is stored.
    int32_t low = kNoLowerBound;
    int32_t high = kNoUpperBound;
    // Runs after the value was stored (kStore) or in place of storing (kEffectOnly).
    void (*effect)(const SystemValueAccess& access, int32_t value) = nullptr;
};

// The 147 rows of the system values, indexed by x.
std::span<const SystemValueRow> SystemValueRows();
// The row of x; null outside 0 to 146.
const SystemValueRow* FindSystemValueRow(int32_t x);

struct SystemStringRow {
    int32_t x = 0;
    // The live game's text of the row.
    std::string (*read)() = nullptr;
    // The write of the row (to the store's linked SystemState where the row keeps a state
    // field); null for rows that ignore writes.
    void (*write)(SystemState& linked, bool live, const std::string& text) = nullptr;
};

// The row of system string x; nullptr for a number that reads the empty text and ignores writes.
const SystemStringRow* FindSystemStringRow(int32_t x);
