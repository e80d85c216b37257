#pragma once

// The numbered places of the variable address space and the mapping of the numbers that a
// running event uses for "this event" and "this common event".

#include <cstdint>

using VariableId = int32_t;

namespace variable_ids {
inline constexpr int32_t kMapSelfBase = 1'000'000;  // map-event self variables
inline constexpr int32_t kRelativeMapSelfBase = 1'100'000;
inline constexpr int32_t kOldCommonSelfBase = 1'500'000;  // refused
inline constexpr int32_t kRelativeCommonSelfBase = 1'600'000;
inline constexpr int32_t kNumberSetBase = 2'000'000;  // normal and spare variables
inline constexpr int32_t kStringVariableBase = 3'000'000;
inline constexpr int32_t kRandomBase = 8'000'000;
inline constexpr int32_t kSystemValueBase = 9'000'000;
inline constexpr int32_t kMapEventAttributeBase = 9'100'000;
inline constexpr int32_t kPartyAttributeBase = 9'180'000;
inline constexpr int32_t kRelativeAttributeBase = 9'190'000;
inline constexpr int32_t kSystemStringBase = 9'900'000;
inline constexpr int32_t kCommonSelfBase = 15'000'000;
inline constexpr int32_t kUserDbBase = 1'000'000'000;
inline constexpr int32_t kVariableDbBase = 1'100'000'000;
inline constexpr int32_t kNoDbBase = 1'200'000'000;
inline constexpr int32_t kSystemDbBase = 1'300'000'000;
inline constexpr int32_t kBeyondDbBase = 1'400'000'000;
}  // namespace variable_ids

// How a relative number was mapped.
enum class RelativeMapping : uint8_t {
    Absolute,    // the number was not relative (or is returned unchanged)
    Mapped,      // made absolute
    NoMapEvent,  // a map-event self variable was named for storing without a map event
};

struct MappedVariableId {
    VariableId id = 0;
    RelativeMapping mapping = RelativeMapping::Absolute;
};

// The mapping of the relative numbers, inline: the interpreter maps every operand it reads or
// stores.
namespace relative_ids {

// Unsigned arithmetic keeps far-out event numbers from overflowing; the result is the same
// 32-bit number the address space would wrap to.
inline VariableId Wrap(int64_t value) {
    return static_cast<VariableId>(static_cast<uint32_t>(value));
}

inline bool InRange(VariableId id, int32_t base, int32_t count) {
    return id >= base && id - base < count;
}

inline MappedVariableId MapCommonAndAttribute(VariableId id, int32_t map_event_id,
                                              int32_t common_event_id) {
    using namespace variable_ids;
    if (InRange(id, kRelativeCommonSelfBase, 100'000)) {
        return {Wrap(int64_t{kCommonSelfBase} + int64_t{common_event_id} * 100 + id % 100),
                RelativeMapping::Mapped};
    }
    if (InRange(id, kRelativeAttributeBase, 10'000)) {
        return {Wrap(int64_t{kMapEventAttributeBase} + int64_t{map_event_id} * 10 + id % 10),
                RelativeMapping::Mapped};
    }
    return {id, RelativeMapping::Absolute};
}

}  // namespace relative_ids

// Operands read by a running event: 1,100,000 + n, 1,600,000 + n and 9,190,000 + n become the
// self variable, common self variable and attribute of the running map event / common event.
inline MappedVariableId MapRelativeForRead(VariableId id, int32_t map_event_id,
                                           int32_t common_event_id) {
    using namespace variable_ids;
    if (relative_ids::InRange(id, kRelativeMapSelfBase, 100'000)) {
        return {relative_ids::Wrap(int64_t{kMapSelfBase} + int64_t{map_event_id} * 10 + id % 10),
                RelativeMapping::Mapped};
    }
    return relative_ids::MapCommonAndAttribute(id, map_event_id, common_event_id);
}
// Numbers stored into by a running event: as for reading, except that a map-event self
// variable without a running map event is refused (NoMapEvent, id unchanged).
inline MappedVariableId MapRelativeForStore(VariableId id, int32_t map_event_id,
                                            int32_t common_event_id) {
    if (relative_ids::InRange(id, variable_ids::kRelativeMapSelfBase, 100'000) &&
        map_event_id == -1) {
        return {id, RelativeMapping::NoMapEvent};
    }
    return MapRelativeForRead(id, map_event_id, common_event_id);
}
// Texts stored by a running event: only the common-event and attribute forms are mapped.
inline MappedVariableId MapRelativeForStringStore(VariableId id, int32_t map_event_id,
                                                  int32_t common_event_id) {
    return relative_ids::MapCommonAndAttribute(id, map_event_id, common_event_id);
}
