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
        entries_.emplace(found, std::string(name), id);
    }
}

void NameIndex::SortKeepingTheLastOfEachName() {
    // Ids rise with the order the entries were added in, so the last of a name sorts last.
    std::sort(entries_.begin(), entries_.end());
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i + 1 < entries_.size() && entries_[i + 1].first == entries_[i].first) continue;
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
    }
    entries_.resize(kept);
}
