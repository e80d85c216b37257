#pragma once

// The C library generator that scrambled data files and saves depend on, reproduced exactly:
// a 32-bit state set by the seed, advanced as state * 214013 + 2531011, each value being bits
// 16 to 30 of the new state (0 to 32767). Header-only so that the game writer shares it.

#include <cstdint>

class MsCrtRandom {
  public:
    static constexpr int kMax = 0x7FFF;

    explicit MsCrtRandom(uint32_t seed = 1) : state_(seed) {}

    void Seed(uint32_t seed) { state_ = seed; }

    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

    uint32_t State() const { return state_; }

  private:
    uint32_t state_;
};
