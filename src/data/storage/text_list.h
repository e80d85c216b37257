#pragma once

// A list of texts packed into one heap block: a count, the end offset of each text, then the
// characters of all of them. Event commands, database rows and name tables hold their texts in
// one: a std::string per text costs 32 bytes before its characters, more than most texts of a
// data file take in the file, and a list of them one more block.
//
// Texts are read as std::string_view; they stay valid until the list changes. A change rebuilds
// the block, so lists built text by text go through TextListBuilder.
//
// A list may also view a block in memory that something else owns (the rows of a database type
// keep their texts in a few large blocks, see CellArena): it is never freed by the list, a change
// of the same size writes over it, any other change moves the list to a block of its own, and a
// copy always owns its block.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/storage/cell_arena.h"

class TextList {
  public:
    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const TextList* list, size_t index) : list_(list), index_(index) {}
        std::string_view operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) { return {list_, index_++}; }
        const_iterator& operator--() {
            --index_;
            return *this;
        }
        const_iterator& operator+=(difference_type n) {
            index_ += size_t(n);
            return *this;
        }
        const_iterator operator+(difference_type n) const { return {list_, index_ + size_t(n)}; }
        difference_type operator-(const const_iterator& other) const {
            return difference_type(index_) - difference_type(other.index_);
        }
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }
        bool operator<(const const_iterator& other) const { return index_ < other.index_; }

      private:
        const TextList* list_ = nullptr;
        size_t index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = size_t;

    TextList() = default;
    explicit TextList(size_t count) { resize(count); }
    TextList(std::initializer_list<std::string_view> texts);
    TextList(const std::vector<std::string>& texts);
    TextList(const TextList& other);
    TextList(TextList&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    ~TextList() {
        if (block_ != nullptr) FreeBlock();
    }

    TextList& operator=(const TextList& other);
    TextList& operator=(TextList&& other) noexcept;
    TextList& operator=(std::initializer_list<std::string_view> texts);
    TextList& operator=(const std::vector<std::string>& texts);

    size_t size() const;
    // A list without texts holds no block: every change that leaves none frees it.
    bool empty() const { return block_ == nullptr; }
    // Whether every text is empty (true when there are none), found without visiting them: a
    // list of many empty texts is what most records of the editor's defaults hold.
    bool AllTextsEmpty() const;
    std::string_view operator[](size_t index) const;
    // Throws std::out_of_range past the end.
    std::string_view at(size_t index) const;
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void clear();
    // New texts are empty.
    void resize(size_t count);
    void push_back(std::string_view text);
    void Set(size_t index, std::string_view text);
    // Replaces every text; none of `texts` may point into this list. A block that takes as many
    // bytes is written over in place.
    void Assign(std::span<const std::string_view> texts);
    // Replaces every text, in a block that copies of the list share instead of copying it: for a
    // large list that is copied whole and kept as it is (a type's data names, which its name map
    // takes). A shared block is never written over in place: a change, of this list or of a
    // copy, gives that list a block of its own, and the last list holding the block frees it.
    void AssignShared(std::span<const std::string_view> texts);
    // Inserts `count` empty texts before `index` (clamped to the size).
    void InsertEmpty(size_t index, size_t count);
    // Removes up to `count` texts from `index` on.
    void Erase(size_t index, size_t count);

    // Whether the list views a block that something else owns (see PackedAt).
    bool ViewsBlock() const { return (reinterpret_cast<uintptr_t>(block_) & kViewedTag) != 0; }

    std::vector<std::string> ToVector() const;
    // The bytes of the block (0 for an empty list).
    size_t HeapBytes() const;

    // The bytes of the block that holds `texts` (0 when there are none).
    static size_t PackedBytes(std::span<const std::string_view> texts);
    // Writes the block of `texts` at `where` (PackedBytes bytes, at an even address, owned by the
    // caller and outliving the list and every list it is moved into) and views it.
    static TextList PackedAt(unsigned char* where, std::span<const std::string_view> texts);
    // The same for a reader that added up the sizes of `texts` as it read them: `characters`
    // is that sum, and the block takes PackedBytes(texts.size(), characters) bytes.
    static size_t PackedBytes(size_t count, size_t characters);
    static TextList PackedAt(unsigned char* where, std::span<const std::string_view> texts,
                             size_t characters);
    // Makes the list view the block of `texts` in a piece of `arena` (see CellArena): written
    // over the block it views when `write_over` and that block takes as many bytes, else in a
    // new piece. None of `texts` may point into the list. Returns the block's bytes (0 for none).
    size_t PackIn(CellArena& arena, std::span<const std::string_view> texts, bool write_over);
    // The same with the texts of `from`.
    size_t CopyIn(CellArena& arena, const TextList& from, bool write_over);

    friend bool operator==(const TextList& a, const TextList& b);
    friend bool operator==(const TextList& a, const std::vector<std::string>& b);

  private:
    friend class TextListBuilder;
    // Replaces the contents by the texts given by `text(i)` for i below `count`. With
    // `may_reuse_block` (only when no text points into this list) a block of the size needed is
    // written over in place.
    template <class TextAt>
    void Rebuild(size_t count, TextAt text, bool may_reuse_block = false);
    // The same in a shared block (see AssignShared).
    template <class TextAt>
    void RebuildShared(size_t count, TextAt text);
    bool HoldsSharedBlock() const;

    // Makes the list view a block of `bytes` bytes for WriteTo(block) to write: the block it
    // views when `write_over` and that block takes as many bytes, else a new piece of `arena`.
    template <class WriteTo>
    size_t PlaceIn(CellArena& arena, size_t bytes, bool write_over, WriteTo write_to);

    // The low bit of block_ is set when the block is viewed rather than owned.
    static constexpr uintptr_t kViewedTag = 1;
    unsigned char* Block() const;
    bool OwnsBlock() const;
    // Frees an owned block; either way the list is empty afterwards.
    void FreeBlock();

    unsigned char* block_ = nullptr;
};

// Collects texts and packs them once.
class TextListBuilder {
  public:
    void Add(std::string_view text);
    size_t size() const { return ends_.size(); }
    TextList Finish();
    // The same into an existing list, whose block is kept when the texts take as many bytes:
    // rows read again over rows of the same shape allocate nothing.
    void FinishInto(TextList& list);
    // The same into a shared block (see TextList::AssignShared).
    void FinishShared(TextList& list);
    // The same into `list`, viewing a piece of `arena` (see TextList::PackIn); returns the
    // block's bytes.
    size_t FinishIn(CellArena& arena, TextList& list, bool write_over);

  private:
    std::string_view Text(size_t i) const;

    std::string characters_;
    std::vector<size_t> ends_;
};
