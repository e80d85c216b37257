#pragma once

// A table from the names of a database's types, data or items to their numbers.
//
// It is built from the names in number order; a name shared by several numbers maps to the
// lowest. A game loads its databases again with every save it loads, and a large database has
// a hundred thousand names, so the table is made for rebuilding: the names sit back to back in
// one block, an open-addressing table of indices finds them (no block per name), and a rebuild
// from the same names as the last keeps what it has after comparing them. The index is made at
// the first question: most tables of a game are never asked, and a start builds them all.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/storage/text_list.h"

class DbNameMap {
  public:
    // The number of `name`, or null when no entry has that name.
    const int32_t* Find(std::string_view name) const;
    // The number of `name`; throws std::out_of_range when no entry has that name.
    int32_t at(std::string_view name) const;
    // Distinct names.
    size_t size() const {
        EnsureIndex();
        return numbers_.size();
    }
    bool empty() const { return names_.empty(); }

    // The numbers of the distinct names, to be changed in place (rows inserted or removed). A
    // table whose numbers may have changed is rebuilt by the next Assign.
    std::span<int32_t> Numbers() {
        EnsureIndex();
        numbers_changed_ = true;
        return numbers_;
    }

    // Makes the table that of `count` names, `name_of(i)` giving the name of number i as
    // something that converts to std::string_view (valid until the next call). When they are the
    // names the table was built from and no number was changed since, the table stays as it is.
    template <class NameOf>
    void Assign(size_t count, NameOf&& name_of) {
        if (SameNames(count, name_of)) return;
        TextListBuilder names;
        for (size_t i = 0; i < count; ++i) names.Add(name_of(i));
        names.FinishInto(names_);
        ForgetIndex();
    }
    // The same for the first `count` of `names` (at most their size): all of them are taken as a
    // copy of the list, which shares its block when the list's is shared (a type's data names,
    // see TextList::AssignShared) and is made in one block otherwise.
    void Assign(const TextList& names, size_t count);

  private:
    template <class NameOf>
    bool SameNames(size_t count, NameOf& name_of) const {
        if (numbers_changed_ || count != names_.size()) return false;
        for (size_t i = 0; i < count; ++i) {
            if (std::string_view(name_of(i)) != names_[i]) return false;
        }
        return true;
    }
    void ForgetIndex();
    void EnsureIndex() const {
        if (!indexed_) BuildIndex();
    }
    void BuildIndex() const;
    // The slot of `name` with hash `hash`: the one holding it, or the empty one where it goes.
    size_t Probe(std::string_view name, uint64_t hash) const;

    // Every name the table was built from, in number order.
    TextList names_;
    // Made from names_ at the first question (see EnsureIndex).
    mutable bool indexed_ = false;
    // Per distinct name: the number of its first source (where its text is) and its number.
    mutable std::vector<uint32_t> first_source_;
    mutable std::vector<int32_t> numbers_;
    // Open addressing over a power-of-two count of slots: a slot holds the top half of its name's
    // hash and one more than the index of the distinct name; 0 is empty.
    mutable std::vector<uint64_t> slots_;
    bool numbers_changed_ = false;
};
