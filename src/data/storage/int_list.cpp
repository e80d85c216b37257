/*
 * Keeps up to seven int32 values inline in words_ and moves them to one heap block beyond that,
 * with mode_ holding either the inline count or kOnHeap. All growth passes through OpenGap, which
 * calls reserve to copy into a new block and free the old one before shifting values with memmove.
 * Shrinking only lowers the size, so a list once on the heap stays there until released.
 */
#include "data/storage/int_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

// Copying all the words carries inline values and a heap block's address alike; zeroing
// other.mode_ leaves it an empty inline list, so its destructor frees nothing.
IntList::IntList(IntList&& other) noexcept {
    std::memcpy(words_, other.words_, sizeof(words_));
    mode_ = other.mode_;
    other.mode_ = 0;
}

IntList& IntList::operator=(const IntList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
}

IntList& IntList::operator=(IntList&& other) noexcept {
    if (this != &other) {
        Release();
        std::memcpy(words_, other.words_, sizeof(words_));
        mode_ = other.mode_;
        other.mode_ = 0;
    }
    return *this;
}

IntList& IntList::operator=(std::initializer_list<int32_t> values) {
    assign(values.begin(), values.end());
    return *this;
}

IntList& IntList::operator=(const std::vector<int32_t>& values) {
    assign(values.begin(), values.end());
    return *this;
}

int32_t* IntList::HeapData() const {
    int32_t* data;
    // The words are only int32-aligned, so the address is copied out instead of read through a
    // cast; size and capacity follow in words 2 and 3.
    std::memcpy(&data, words_, sizeof(data));
    return data;
}

uint32_t IntList::HeapSize() const {
    uint32_t size;
    std::memcpy(&size, words_ + 2, sizeof(size));
    return size;
}

uint32_t IntList::HeapCapacity() const {
    uint32_t capacity;
    std::memcpy(&capacity, words_ + 3, sizeof(capacity));
    return capacity;
}

void IntList::SetHeap(int32_t* data, uint32_t size, uint32_t capacity) {
    std::memcpy(words_, &data, sizeof(data));
    std::memcpy(words_ + 2, &size, sizeof(size));
    std::memcpy(words_ + 3, &capacity, sizeof(capacity));
    mode_ = kOnHeap;
}

void IntList::SetSize(size_t count) {
    if (on_heap()) {
        const uint32_t size = uint32_t(count);
        std::memcpy(words_ + 2, &size, sizeof(size));
    } else {
        // Inline, the count is the mode byte itself; OpenGap reserves heap room before any count
        // passes seven.
        mode_ = uint8_t(count);
    }
}

void IntList::Release() {
    if (on_heap()) ::operator delete(HeapData());
    mode_ = 0;
}

int32_t& IntList::at(size_t index) {
    if (index >= size()) throw std::out_of_range("IntList::at");
    return data()[index];
}

int32_t IntList::at(size_t index) const {
    if (index >= size()) throw std::out_of_range("IntList::at");
    return data()[index];
}

void IntList::reserve(size_t count) {
    if (count <= capacity()) return;
    // Heap size and capacity are stored as uint32, so a longer list cannot be recorded.
    if (count > UINT32_MAX) throw std::length_error("IntList too long");
    const size_t size = this->size();
    auto* block = static_cast<int32_t*>(::operator new(count * sizeof(int32_t)));
    if (size > 0) std::memcpy(block, data(), size * sizeof(int32_t));
    Release();
    SetHeap(block, uint32_t(size), uint32_t(count));
}

int32_t* IntList::OpenGap(size_t at, size_t count) {
    const size_t size = this->size();
    // Leaving the inline words takes just the room asked for: most lists never grow again.
    if (size + count > capacity()) {
        // For example, pushing onto seven inline values reserves exactly 8; the next push finds 9
        // > 8 and reserves max(9, 16) = 16, doubling from then on.
        reserve(on_heap() ? std::max(size + count, capacity() * 2) : size + count);
    }
    // Read data() only after reserve, which may have moved the values to a new block; memmove
    // because the gap overlaps the values it shifts.
    int32_t* values = data();
    std::memmove(values + at + count, values + at, (size - at) * sizeof(int32_t));
    SetSize(size + count);
    return values + at;
}

void IntList::resize(size_t count, int32_t value) {
    const size_t size = this->size();
    if (count > size) {
        std::fill_n(OpenGap(size, count - size), count - size, value);
    } else {
        SetSize(count);
    }
}

void IntList::push_back(int32_t value) {
    *OpenGap(size(), 1) = value;
}

void IntList::assign(size_t count, int32_t value) {
    clear();
    resize(count, value);
}

IntList::iterator IntList::erase(const_iterator first, const_iterator last) {
    const size_t at = size_t(first - begin());
    const size_t count = size_t(last - first);
    const size_t size = this->size();
    int32_t* values = data();
    std::memmove(values + at, values + at + count, (size - at - count) * sizeof(int32_t));
    SetSize(size - count);
    return begin() + at;
}

bool operator==(const IntList& a, const IntList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const IntList& a, const std::vector<int32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
