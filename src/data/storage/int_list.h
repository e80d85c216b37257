#pragma once

// A list of int32 values that keeps up to seven of them inside itself and moves to the heap only
// beyond that. Event commands hold their code and arguments in one: most commands have seven
// values or fewer, and a loaded game holds hundreds of thousands of commands, so a heap block
// per command would cost more than the command's bytes in the file.
//
// It offers the part of std::vector's interface that the runtime uses. Pointers to elements stay
// valid while the list is not resized; moving the list moves inline elements with it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

class IntList {
  public:
    using value_type = int32_t;
    using size_type = size_t;
    using iterator = int32_t*;
    using const_iterator = const int32_t*;
    using reference = int32_t&;
    using const_reference = const int32_t&;

    static constexpr size_t kInlineCapacity = 7;

    IntList() = default;
    // Inline without a call for the few values that stay inside the list: every event command
    // is made with its code.
    IntList(std::initializer_list<int32_t> values) {
        if (values.size() <= kInlineCapacity) {
            std::copy(values.begin(), values.end(), words_);
            mode_ = uint8_t(values.size());
        } else {
            assign(values.begin(), values.end());
        }
    }
    explicit IntList(const std::vector<int32_t>& values) { assign(values.begin(), values.end()); }
    IntList(const IntList& other) { assign(other.begin(), other.end()); }
    IntList(IntList&& other) noexcept;
    ~IntList() { Release(); }

    IntList& operator=(const IntList& other);
    IntList& operator=(IntList&& other) noexcept;
    IntList& operator=(std::initializer_list<int32_t> values);
    IntList& operator=(const std::vector<int32_t>& values);

    size_t size() const { return on_heap() ? HeapSize() : size_t(mode_); }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return on_heap() ? HeapCapacity() : kInlineCapacity; }
    int32_t* data() { return on_heap() ? HeapData() : InlineData(); }
    const int32_t* data() const { return on_heap() ? HeapData() : InlineData(); }

    int32_t& operator[](size_t index) { return data()[index]; }
    int32_t operator[](size_t index) const { return data()[index]; }
    // Throws std::out_of_range past the end.
    int32_t& at(size_t index);
    int32_t at(size_t index) const;
    int32_t& front() { return data()[0]; }
    int32_t front() const { return data()[0]; }
    int32_t& back() { return data()[size() - 1]; }
    int32_t back() const { return data()[size() - 1]; }

    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }

    void clear() { SetSize(0); }
    void reserve(size_t count);
    void resize(size_t count, int32_t value = 0);
    // Sets the size to `count` and returns the values for the caller to write all of them: the
    // values past the old size hold whatever. A reader filling a list it has just counted pays
    // for neither the zeros nor a call.
    int32_t* ResizeForOverwrite(size_t count) {
        if (!on_heap() && count <= kInlineCapacity) {
            mode_ = uint8_t(count);
            return words_;
        }
        resize(count);
        return data();
    }
    void push_back(int32_t value);
    void pop_back() { SetSize(size() - 1); }
    void assign(size_t count, int32_t value);
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    void assign(It first, It last) {
        clear();
        insert(end(), first, last);
    }
    // Inserts before `position`; returns the first inserted element.
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    iterator insert(const_iterator position, It first, It last) {
        const size_t at = size_t(position - begin());
        size_t count = 0;
        for (It it = first; it != last; ++it) ++count;
        int32_t* place = OpenGap(at, count);
        for (It it = first; it != last; ++it) *place++ = int32_t(*it);
        return begin() + at;
    }
    iterator insert(const_iterator position, int32_t value) {
        const size_t at = size_t(position - begin());
        *OpenGap(at, 1) = value;
        return begin() + at;
    }
    iterator erase(const_iterator first, const_iterator last);
    iterator erase(const_iterator position) { return erase(position, position + 1); }

    friend bool operator==(const IntList& a, const IntList& b);
    friend bool operator==(const IntList& a, const std::vector<int32_t>& b);

  private:
    static constexpr uint8_t kOnHeap = 0xFF;

    bool on_heap() const { return mode_ == kOnHeap; }
    int32_t* InlineData() { return words_; }
    const int32_t* InlineData() const { return words_; }
    // On the heap the words hold the block's address, the size and the capacity.
    int32_t* HeapData() const;
    uint32_t HeapSize() const;
    uint32_t HeapCapacity() const;
    void SetHeap(int32_t* data, uint32_t size, uint32_t capacity);
    void SetSize(size_t count);
    // Makes room for `count` values at `at` (existing values from `at` on move up) and returns
    // where they go.
    int32_t* OpenGap(size_t at, size_t count);
    void Release();

    int32_t words_[kInlineCapacity] = {};
    uint8_t mode_ = 0;  // the inline count, or kOnHeap
};
