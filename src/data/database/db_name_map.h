#pragma once

// A table from the names of a database's types, data or items to their numbers.
//
// It is built from the names in number order; a name shared by several numbers maps to the
// lowest. A game loads its databases again with every save it loads, and a large database has
// a hundred thousand names, so the table is made for rebuilding: the names sit back to back in
// one block, an open-addressing table of indices finds them (no block per name), and a rebuild
// from the same names as the last keeps what it has after comparing them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DbNameMap {
  public:
    // The number of `name`, or null when no entry has that name.
    const int32_t* Find(std::string_view name) const;
    // The number of `name`; throws std::out_of_range when no entry has that name.
    int32_t at(std::string_view name) const;
    // Distinct names.
    size_t size() const { return numbers_.size(); }
    bool empty() const { return numbers_.empty(); }

    // The numbers of the distinct names, to be changed in place (rows inserted or removed). A
    // table whose numbers may have changed is rebuilt by the next Assign.
    std::span<int32_t> Numbers() {
        numbers_changed_ = true;
        return numbers_;
    }

    // Makes the table that of `count` names, `name_of(i)` giving the name of number i as
    // something that converts to std::string_view (valid until the next call). When they are the
    // names the table was built from and no number was changed since, the table stays as it is.
    template <class NameOf>
    void Assign(size_t count, NameOf&& name_of) {
        if (SameNames(count, name_of)) return;
        Clear();
        sources_.reserve(count);
        for (size_t i = 0; i < count; ++i) AppendSource(name_of(i));
        BuildIndex();
    }

  private:
    template <class NameOf>
    bool SameNames(size_t count, NameOf& name_of) const {
        if (numbers_changed_ || count != sources_.size()) return false;
        for (size_t i = 0; i < count; ++i) {
            if (std::string_view(name_of(i)) != Source(i)) return false;
        }
        return true;
    }
    void Clear();
    void AppendSource(std::string_view name);
    std::string_view Source(size_t i) const;
    void BuildIndex();
    // The slot of `name` with hash `hash`: the one holding it, or the empty one where it goes.
    size_t Probe(std::string_view name, uint64_t hash) const;

    // Every name the table was built from, in number order, back to back; sources_ holds where
    // each ends.
    std::string text_;
    std::vector<uint32_t> sources_;
    // Per distinct name: the number of its first source (where its text is) and its number.
    std::vector<uint32_t> first_source_;
    std::vector<int32_t> numbers_;
    // Open addressing over a power-of-two count of slots: a slot holds the top half of its name's
    // hash and one more than the index of the distinct name; 0 is empty.
    std::vector<uint64_t> slots_;
    bool numbers_changed_ = false;
};
