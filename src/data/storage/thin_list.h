#pragma once

// A list of plain values that is one pointer wide: nothing is allocated while it is empty, and
// the size and capacity live in the heap block before the values. Records keep lists that are
// empty nearly always (the precompiler's tables of an event command, the editor's settings of a
// common event) in one, so an empty list costs eight bytes instead of a vector's 24.
//
// It offers the part of std::vector's interface that the runtime uses. T must be trivially
// copyable.
//
// A list may also view a block in memory that something else owns (the rows of a database type
// keep their integer cells in a few large blocks, see CellArena): it writes the block in place
// within its capacity, never frees it, and moves to a block of its own when it grows past it or
// is assigned. A copy always owns its block. The values never live inside the list itself, so a
// pointer to one stays valid while the list is moved.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

template <class T>
class ThinList {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    ThinList() = default;
    explicit ThinList(size_t count, const T& value = T()) { resize(count, value); }
    ThinList(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    ThinList(const std::vector<T>& values) { assign(values.begin(), values.end()); }
    ThinList(const ThinList& other) { assign(other.begin(), other.end()); }
    ThinList(ThinList&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    ~ThinList() { FreeBlock(); }

    // The bytes a viewed block of `count` values takes.
    static size_t PlacedBytes(size_t count) { return kValuesOffset + count * sizeof(T); }
    // A list of `count` values (not set) in a block it writes at `where` (PlacedBytes(count)
    // bytes aligned for T and to an even address, owned by the caller, outliving the list and
    // every list it is moved into) and views.
    static ThinList PlacedAt(void* where, size_t count) {
        ThinList list;
        if (count == 0) return list;
        if (count > UINT32_MAX) throw std::length_error("ThinList too long");
        auto* block = static_cast<Block*>(where);
        block->size = uint32_t(count);
        block->capacity = uint32_t(count);
        list.block_ = reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(block) | kViewedTag);
        return list;
    }

    ThinList& operator=(const ThinList& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    ThinList& operator=(ThinList&& other) noexcept {
        if (this != &other) {
            FreeBlock();
            block_ = other.block_;
            other.block_ = nullptr;
        }
        return *this;
    }
    ThinList& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    ThinList& operator=(const std::vector<T>& values) {
        assign(values.begin(), values.end());
        return *this;
    }

    // Whether the list views a block that something else owns (see PlacedAt).
    bool ViewsBlock() const { return (reinterpret_cast<uintptr_t>(block_) & kViewedTag) != 0; }
    size_t size() const { return block_ ? Held()->size : 0; }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return block_ ? Held()->capacity : 0; }
    T* data() { return block_ ? Values(Held()) : nullptr; }
    const T* data() const { return block_ ? Values(Held()) : nullptr; }

    T& operator[](size_t index) { return data()[index]; }
    const T& operator[](size_t index) const { return data()[index]; }
    T& at(size_t index) {
        if (index >= size()) throw std::out_of_range("ThinList::at");
        return data()[index];
    }
    const T& at(size_t index) const {
        if (index >= size()) throw std::out_of_range("ThinList::at");
        return data()[index];
    }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size() - 1]; }
    const T& back() const { return data()[size() - 1]; }

    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }

    // Gives the block back: an emptied list costs nothing again.
    void clear() { FreeBlock(); }
    void reserve(size_t count) {
        if (count <= capacity()) return;
        Block* block = Allocate(count);
        block->size = uint32_t(size());
        if (block_ != nullptr) std::memcpy(Values(block), data(), size() * sizeof(T));
        FreeBlock();
        block_ = block;
    }
    void resize(size_t count, const T& value = T()) {
        const size_t size = this->size();
        if (count == 0) return clear();
        reserve(count);
        std::fill(data() + std::min(size, count), data() + count, value);
        Held()->size = uint32_t(count);
    }
    void push_back(const T& value) {
        const T copy = value;  // `value` may live in this list
        if (size() == capacity()) reserve(std::max<size_t>(size() + 1, capacity() * 2));
        data()[size()] = copy;
        ++Held()->size;
    }
    void pop_back() { --Held()->size; }
    void assign(size_t count, const T& value) {
        clear();
        resize(count, value);
    }
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    void assign(It first, It last) {
        const size_t count = size_t(std::distance(first, last));
        if (count == 0) return clear();
        // A new block first: the values may come from this list.
        Block* block = Allocate(count);
        std::copy(first, last, Values(block));
        block->size = uint32_t(count);
        FreeBlock();
        block_ = block;
    }

    friend bool operator==(const ThinList& a, const ThinList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const ThinList& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    struct Block {
        uint32_t size;
        uint32_t capacity;
    };
    static constexpr size_t kValuesOffset =
        (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);
    static Block* Allocate(size_t capacity) {
        if (capacity > UINT32_MAX) throw std::length_error("ThinList too long");
        auto* block = static_cast<Block*>(::operator new(kValuesOffset + capacity * sizeof(T)));
        block->size = 0;
        block->capacity = uint32_t(capacity);
        return block;
    }
    static T* Values(Block* block) {
        return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(block) + kValuesOffset);
    }
    static const T* Values(const Block* block) {
        return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(block) +
                                          kValuesOffset);
    }

    // The low bit of block_ is set when the block is viewed rather than owned.
    static constexpr uintptr_t kViewedTag = 1;
    Block* Held() const {
        return reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(block_) & ~kViewedTag);
    }
    // Frees an owned block; either way the list is empty afterwards.
    void FreeBlock() {
        // Most lists freed are empty or view their block: no call for them.
        if (block_ != nullptr && (reinterpret_cast<uintptr_t>(block_) & kViewedTag) == 0) {
            ::operator delete(block_);
        }
        block_ = nullptr;
    }

    Block* block_ = nullptr;
};
