#pragma once

// A bounded single-producer single-consumer queue without locks: one thread pushes, one other
// thread pops, neither ever waits for the other.

#include <atomic>
#include <cstddef>
#include <vector>

namespace kit {

template <typename T>
class SpscQueue {
  public:
    // `capacity` is rounded up to a power of two.
    explicit SpscQueue(size_t capacity) {
        size_t size = 2;
        while (size < capacity) size *= 2;
        slots_.resize(size);
        mask_ = size - 1;
    }
    // False when the queue is full (nothing is pushed).
    bool Push(const T& value) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) > mask_) return false;
        slots_[tail & mask_] = value;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool Pop(T& value) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        value = slots_[head & mask_];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    bool Empty() const {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

  private:
    std::vector<T> slots_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace kit
