#pragma once

// A bounded single-producer single-consumer queue without locks: one thread pushes, one other
// thread pops, neither ever waits for the other.
//
// The slots are raw memory that a push writes first: a queue sized for bursts (the mixer's take
// thousands of commands) costs no page of memory at its making, only the slots in use do.

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace kit {

template <typename T>
class SpscQueue {
    // A pushed value simply replaces the one that was popped from its slot.
    static_assert(std::is_trivially_destructible_v<T>);

  public:
    // `capacity` is rounded up to a power of two.
    explicit SpscQueue(size_t capacity) {
        size_t size = 2;
        while (size < capacity) size *= 2;
        slots_.reset(new Slot[size]);
        mask_ = size - 1;
    }
    // False when the queue is full (nothing is pushed).
    bool Push(const T& value) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) > mask_) return false;
        ::new (static_cast<void*>(slots_[tail & mask_].bytes)) T(value);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool Pop(T& value) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        value = *std::launder(reinterpret_cast<const T*>(slots_[head & mask_].bytes));
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    bool Empty() const {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

  private:
    struct Slot {
        alignas(T) std::byte bytes[sizeof(T)];
    };
    std::unique_ptr<Slot[]> slots_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace kit
