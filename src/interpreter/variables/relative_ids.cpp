/*
 * Maps relative variable ids to absolute ones for the running event. The relative common-self
 * range becomes the common event's own self slots, and the relative attribute range becomes the
 * map event's attribute slots. For reads and stores, the relative map-self range also becomes the
 * map event's self slots. Other ids pass through as Absolute. Stores give NoMapEvent for the
 * map-self range when map_event_id is -1, and string stores leave that range unmapped.
 */
#include "interpreter/variables/variable_ids.h"

namespace {

using namespace variable_ids;

// Unsigned arithmetic keeps far-out event numbers from overflowing; the result is the same
// 32-bit number the address space would wrap to.
VariableId Wrap(int64_t value) {
    return static_cast<VariableId>(static_cast<uint32_t>(value));
}

// Checking id >= base first keeps id - base from going negative, so the count test needs no lower
// bound.
bool InRange(VariableId id, int32_t base, int32_t count) {
    return id >= base && id - base < count;
}

MappedVariableId MapCommonAndAttribute(VariableId id, int32_t map_event_id, int32_t common_event_id,
                                       bool& done) {
    done = true;
    if (InRange(id, kRelativeCommonSelfBase, 100'000)) {
        // Example: common event 7 and an id ending in 42 map to kCommonSelfBase + 742; only the
        // id's last two digits are kept here, and only its last digit for attributes and map self.
        return {Wrap(int64_t{kCommonSelfBase} + int64_t{common_event_id} * 100 + id % 100),
                RelativeMapping::Mapped};
    }
    if (InRange(id, kRelativeAttributeBase, 10'000)) {
        return {Wrap(int64_t{kMapEventAttributeBase} + int64_t{map_event_id} * 10 + id % 10),
                RelativeMapping::Mapped};
    }
    done = false;
    return {id, RelativeMapping::Absolute};
}

}  // namespace

MappedVariableId MapRelativeForRead(VariableId id, int32_t map_event_id, int32_t common_event_id) {
    if (InRange(id, kRelativeMapSelfBase, 100'000)) {
        return {Wrap(int64_t{kMapSelfBase} + int64_t{map_event_id} * 10 + id % 10),
                RelativeMapping::Mapped};
    }
    bool done = false;
    return MapCommonAndAttribute(id, map_event_id, common_event_id, done);
}

MappedVariableId MapRelativeForStore(VariableId id, int32_t map_event_id, int32_t common_event_id) {
    if (InRange(id, kRelativeMapSelfBase, 100'000) && map_event_id == -1) {
        return {id, RelativeMapping::NoMapEvent};
    }
    return MapRelativeForRead(id, map_event_id, common_event_id);
}

MappedVariableId MapRelativeForStringStore(VariableId id, int32_t map_event_id,
                                           int32_t common_event_id) {
    bool done = false;
    return MapCommonAndAttribute(id, map_event_id, common_event_id, done);
}
