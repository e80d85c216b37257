#pragma once

// The result limits of the variable operations.

#include <cstdint>

inline constexpr int32_t kCalcLimit = 2'000'000'000;
inline constexpr int32_t kSixDigitLimit = 999'999;

// v limited to -2,000,000,000 .. 2,000,000,000.
constexpr int32_t ClampCalcResult(int64_t v) {
    return v > kCalcLimit ? kCalcLimit : v < -kCalcLimit ? -kCalcLimit : int32_t(v);
}

// When enabled, v limited to -999,999 .. 999,999; otherwise v.
constexpr int32_t ClampToSixDigits(bool enabled, int32_t v) {
    if (!enabled) return v;
    return v > kSixDigitLimit ? kSixDigitLimit : v < -kSixDigitLimit ? -kSixDigitLimit : v;
}
