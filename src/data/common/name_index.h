#pragma once

// The common events by name (and the extra common-event files by file name): a table sorted by
// name in one block. A big game names thousands of common events and the table is built at
// every start; a tree would take a node, and a fresh piece of memory, per name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class NameIndex {
  public:
    using Entry = std::pair<std::string, int32_t>;
    using const_iterator = std::vector<Entry>::const_iterator;

    // The entry of `name`, or end().
    const_iterator find(std::string_view name) const;
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    // The number of `name`; throws std::out_of_range when no entry has that name.
    int32_t at(std::string_view name) const;
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    // `name` answers to `id` from now on.
    void Set(std::string_view name, int32_t id);
    // Replaces the table by the names of `count` events, `name_of(i)` giving the name of event i
    // as a std::string_view: an unnamed event is reached by its number only, and of two events
    // with one name the later one answers to it.
    template <class NameOf>
    void Assign(size_t count, NameOf name_of) {
        entries_.clear();
        entries_.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const std::string_view name = name_of(i);
            if (!name.empty()) entries_.emplace_back(std::string(name), int32_t(i));
        }
        SortKeepingTheLastOfEachName();
    }

  private:
    void SortKeepingTheLastOfEachName();

    std::vector<Entry> entries_;  // by name; one entry per name
};
