#pragma once

// The common events by name (and the extra common-event files by file name): a table sorted by
// name in one block. A big game names thousands of common events and the table is built at
// every start; a tree would take a node, and a fresh piece of memory, per name.

#include <algorithm>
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
        // The numbers are sorted, not the entries: a number moves for less than a name, and
        // each name is copied once, in its place.
        std::vector<int32_t> order;
        order.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            if (!std::string_view(name_of(i)).empty()) order.push_back(int32_t(i));
        }
        auto name = [&name_of](int32_t id) { return std::string_view(name_of(size_t(id))); };
        std::sort(order.begin(), order.end(), [&name](int32_t a, int32_t b) {
            const int order_of_names = name(a).compare(name(b));
            return order_of_names != 0 ? order_of_names < 0 : a < b;
        });
        entries_.clear();
        entries_.reserve(order.size());
        for (size_t k = 0; k < order.size(); ++k) {
            if (k + 1 < order.size() && name(order[k + 1]) == name(order[k])) continue;
            entries_.emplace_back(std::string(name(order[k])), order[k]);
        }
    }

  private:
    std::vector<Entry> entries_;  // by name; one entry per name
};
