#pragma once

// A picture effect that moves one or more whole values from where they were to a target over a
// number of frames (offset, tint, zoom about a point, pivot, zoom factor, angle and opacity
// offsets). Every such effect keeps the same four things: the targets, the values shown when the
// change began, its length and the frames still to run; this type keeps them once, works out
// the value shown now and lists its fields in the order a save stores them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

// target + (start - target) * left / total, with left at least 0 and total at least 1: a change
// that ran out (or was given no length) shows its target. Worked in 64 bits, truncated toward
// zero like the rest of the picture arithmetic.
constexpr int32_t TweenValue(int32_t target, int32_t start, int32_t left, int32_t total) {
    return int32_t(target + (int64_t(start) - target) * std::max(left, 0) / std::max(total, 1));
}

// One field of a tween as a save lists it.
enum class TweenField : uint8_t {
    kValue0,
    kStart0,
    kValue1,
    kStart1,
    kValue2,
    kStart2,
    kFrames,
    kLeft,
};

template <size_t N>
struct EffectTween {
    std::array<int32_t, N> Value{};  // the targets
    std::array<int32_t, N> Start{};  // the values shown when the change began
    int32_t Frames = 0;              // the change's length
    int32_t Left = 0;                // frames still to run; 0 or below: at rest on the targets

    // The value `i` shown now.
    constexpr int32_t Shown(size_t i) const { return TweenValue(Value[i], Start[i], Left, Frames); }

    // A change to `targets` over `length` frames, beginning from the values shown now.
    constexpr void Begin(const std::array<int32_t, N>& targets, int32_t length) {
        for (size_t i = 0; i < N; ++i) Start[i] = Shown(i);
        Value = targets;
        Frames = Left = length;
    }

    // One frame of the countdown; true on the frame the change ends.
    constexpr bool Step() { return Left > 0 && --Left == 0; }

    // The starts take the targets (a change that ended).
    constexpr void Settle() { Start = Value; }

    // Every value at rest on `at`.
    constexpr void Rest(const std::array<int32_t, N>& at) {
        Value = Start = at;
        Frames = Left = 0;
    }

    constexpr int32_t& Field(TweenField f) {
        switch (f) {
            case TweenField::kValue0:
            case TweenField::kValue1:
            case TweenField::kValue2:
                return Value[Index(f)];
            case TweenField::kStart0:
            case TweenField::kStart1:
            case TweenField::kStart2:
                return Start[Index(f)];
            case TweenField::kFrames:
                return Frames;
            case TweenField::kLeft:
                break;
        }
        return Left;
    }
    constexpr int32_t Field(TweenField f) const { return const_cast<EffectTween&>(*this).Field(f); }

  private:
    static constexpr size_t Index(TweenField f) { return size_t(f) / 2; }
};

// Channel `shift` (16 red, 8 green, 0 blue) of a tween of packed colours, shown now.
constexpr int32_t ShownChannel(const EffectTween<1>& tween, int shift) {
    return TweenValue((tween.Value[0] >> shift) & 0xFF, (tween.Start[0] >> shift) & 0xFF,
                      tween.Left, tween.Frames);
}

// True when every field of `order` exists in a tween of N values and none comes twice: the
// save orders are checked with it when they are compiled.
template <size_t N, size_t K>
constexpr bool IsTweenOrder(const std::array<TweenField, K>& order) {
    for (size_t i = 0; i < K; ++i) {
        const bool kept = order[i] == TweenField::kFrames || order[i] == TweenField::kLeft;
        if (!kept && size_t(order[i]) / 2 >= N) return false;
        for (size_t j = 0; j < i; ++j)
            if (order[j] == order[i]) return false;
    }
    return true;
}
