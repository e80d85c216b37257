/*
 * Looks up and inserts names in the table kept sorted by name: each lookup binary-searches for the
 * first entry not below the name, then keeps it only on an exact match.
 */
#include "data/common/name_index.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool NameBefore(const NameIndex::Entry& entry, std::string_view name) {
    return entry.first < name;
}

}  // namespace

NameIndex::const_iterator NameIndex::find(std::string_view name) const {
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), name, NameBefore);
    return found != entries_.end() && found->first == name ? found : entries_.end();
}

int32_t NameIndex::at(std::string_view name) const {
    const auto found = find(name);
    if (found == end()) throw std::out_of_range("NameIndex::at");
    return found->second;
}

void NameIndex::Set(std::string_view name, int32_t id) {
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), name, NameBefore);
    if (found != entries_.end() && found->first == name) {
        found->second = id;
    } else {
        // Inserting at the lower bound keeps entries sorted, with one entry per name.
        entries_.emplace(found, std::string(name), id);
    }
}
