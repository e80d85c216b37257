#pragma once

// A list of plain values that is one pointer wide: nothing is allocated while it is empty, and
// the size and capacity live in the heap block before the values. Records keep lists that are
// empty nearly always (the precompiler's tables of an event command, the editor's settings of a
// common event) in one, so an empty list costs eight bytes instead of a vector's 24.
//
// It offers the part of std::vector's interface that the runtime uses. T must be trivially
// copyable.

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
    ThinList(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    ThinList(const std::vector<T>& values) { assign(values.begin(), values.end()); }
    ThinList(const ThinList& other) { assign(other.begin(), other.end()); }
    ThinList(ThinList&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    ~ThinList() { ::operator delete(block_); }

    ThinList& operator=(const ThinList& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    ThinList& operator=(ThinList&& other) noexcept {
        if (this != &other) {
            ::operator delete(block_);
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

    size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return block_ ? block_->capacity : 0; }
    T* data() { return block_ ? Values(block_) : nullptr; }
    const T* data() const { return block_ ? Values(block_) : nullptr; }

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
    void clear() {
        ::operator delete(block_);
        block_ = nullptr;
    }
    void reserve(size_t count) {
        if (count <= capacity()) return;
        Block* block = Allocate(count);
        block->size = uint32_t(size());
        if (block_ != nullptr) std::memcpy(Values(block), Values(block_), size() * sizeof(T));
        ::operator delete(block_);
        block_ = block;
    }
    void resize(size_t count, const T& value = T()) {
        const size_t size = this->size();
        if (count == 0) return clear();
        reserve(count);
        std::fill(data() + std::min(size, count), data() + count, value);
        block_->size = uint32_t(count);
    }
    void push_back(const T& value) {
        const T copy = value;  // `value` may live in this list
        if (size() == capacity()) reserve(std::max<size_t>(size() + 1, capacity() * 2));
        data()[size()] = copy;
        ++block_->size;
    }
    void pop_back() { --block_->size; }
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
        ::operator delete(block_);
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

    Block* block_ = nullptr;
};
