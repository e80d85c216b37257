#pragma once

// The branch states of an interpreter, one per indent byte. Every start of a list clears them,
// and a parallel page starts again every time it ends, often every frame; a list uses only a
// few indents, so the table remembers which blocks of slots were handed out since the last
// clear and a clear writes those alone instead of the whole kilobyte.

#include <array>
#include <cstddef>
#include <cstdint>

class BranchTable {
  public:
    static constexpr size_t kSlotCount = 256;

    // A slot handed out for writing is cleared by the next Clear.
    int32_t& operator[](size_t slot) {
        used_blocks_ |= uint16_t(1u << (slot / kBlockSlots));
        return slots_[slot];
    }
    int32_t operator[](size_t slot) const { return slots_[slot]; }
    size_t size() const { return kSlotCount; }

    // Every slot 0 again.
    void Clear() {
        for (size_t block = 0; used_blocks_ != 0; ++block, used_blocks_ >>= 1) {
            if ((used_blocks_ & 1u) == 0) continue;
            for (size_t slot = block * kBlockSlots; slot < (block + 1) * kBlockSlots; ++slot)
                slots_[slot] = 0;
        }
    }

  private:
    // A block of 16 slots is one cache line; 16 blocks fill the mark word.
    static constexpr size_t kBlockSlots = 16;
    static_assert(kSlotCount / kBlockSlots == 16);

    std::array<int32_t, kSlotCount> slots_{};
    uint16_t used_blocks_ = 0;
};
