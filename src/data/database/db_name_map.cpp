/*
 * Answers name lookups from an open-addressing index over the table's names, built only on the
 * first question. BuildIndex hashes each name in number order and fills one slot per distinct
 * name. Probe steps linearly from the hash's low bits and checks the slot's stored top 32 hash
 * bits before comparing text. Assign swaps in new names and drops the index unless they match the
 * last ones.
 */
#include "data/database/db_name_map.h"

#include <bit>
#include <functional>
#include <stdexcept>

namespace {

uint64_t HashName(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

uint32_t HashTag(uint64_t hash) {
    return static_cast<uint32_t>(hash >> 32);
}

}  // namespace

const int32_t* DbNameMap::Find(std::string_view name) const {
    EnsureIndex();
    if (slots_.empty()) return nullptr;
    const uint64_t slot = slots_[Probe(name, HashName(name))];
    // A slot's low 32 bits are one more than the distinct name's index, whose number Numbers() may
    // have moved.
    return slot == 0 ? nullptr : &numbers_[static_cast<uint32_t>(slot) - 1];
}

int32_t DbNameMap::at(std::string_view name) const {
    const int32_t* number = Find(name);
    if (number == nullptr) throw std::out_of_range("DbNameMap::at: no such name");
    return *number;
}

void DbNameMap::Assign(const TextList& names, size_t count) {
    if (count < names.size()) {
        Assign(count, [&](size_t i) { return names[i]; });
        return;
    }
    if (!numbers_changed_ && names_ == names) return;
    names_ = names;
    ForgetIndex();
}

void DbNameMap::ForgetIndex() {
    indexed_ = false;
    first_source_.clear();
    numbers_.clear();
    slots_.clear();
    numbers_changed_ = false;
}

size_t DbNameMap::Probe(std::string_view name, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = HashTag(hash);
    // The table is at most half full, so an empty slot always ends the walk.
    for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
        const uint64_t slot = slots_[at];
        if (slot == 0) return at;
        if (static_cast<uint32_t>(slot >> 32) != tag) continue;
        const uint32_t entry = static_cast<uint32_t>(slot) - 1;
        if (names_[first_source_[entry]] == name) return at;
    }
}

void DbNameMap::BuildIndex() const {
    indexed_ = true;
    const size_t count = names_.size();
    if (count == 0) return;
    // At most half full, so that a probe ends soon.
    slots_.assign(std::bit_ceil(count * 2), 0);
    first_source_.reserve(count);
    numbers_.reserve(count);
    // In number order, so that a shared name keeps its lowest number.
    for (size_t i = 0; i < count; ++i) {
        const std::string_view name = names_[i];
        const uint64_t hash = HashName(name);
        uint64_t& slot = slots_[Probe(name, hash)];
        // A name seen before already fills its slot, so the later number is dropped.
        if (slot != 0) continue;
        first_source_.push_back(static_cast<uint32_t>(i));
        numbers_.push_back(static_cast<int32_t>(i));
        slot = (static_cast<uint64_t>(HashTag(hash)) << 32) | numbers_.size();
    }
}
