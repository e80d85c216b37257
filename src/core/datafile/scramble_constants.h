#pragma once

// Constants of the data-file scrambling that every reader and writer of the game's data files
// and save files must share: the runtime includes this header, and so does the game writer in
// tools/gamebuild. Changing a value makes every existing scrambled file unreadable.
//
// The header depends on nothing so that any tool can include it on its own.

#include <array>
#include <cstdint>

namespace scramble_format {

// Step between the bytes that pass 1, 2 and 3 touch: pass k XORs the bytes start,
// start + stride, start + 2 * stride, ... of the body.
inline constexpr std::array<uint32_t, 3> kPassStrides = {1, 2, 5};

// Right shift applied to each 15-bit value of the generator before its low 8 bits are used:
// only the top three bits of the value survive.
inline constexpr uint32_t kRandShift = 12;

// The C runtime's linear congruential generator that the scrambling is defined by.
inline constexpr uint32_t kRandMultiplier = 214013;
inline constexpr uint32_t kRandIncrement = 2531011;

}  // namespace scramble_format
