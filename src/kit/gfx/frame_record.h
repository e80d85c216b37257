#pragma once

// The draw calls of a recorded frame (see Graphics::BeginRecordedFrame). Internal to kit/gfx.
//
// A call is kept with everything its result depends on: what kind of call it is, its numbers,
// the draw state, and the images it reads and writes named by content: the pixel store's serial
// and version, or, for a store the frame cleared whole before, the mark that the frame's own
// earlier calls made its pixels. Two frames whose lists are the same call for call therefore
// draw the same pixels, as long as the screens they draw on were not written by anything else
// in between (checked apart: PixelStore::drawn_version).

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "kit/gfx/draw_state.h"
#include "kit/gfx/graphics.h"

namespace kit {

enum class DrawKind : uint8_t {
    kClear,
    kImage,
    kImagePart,
    kStretched,
    kPartStretched,
    kRotatedAbout,
    kQuad,
    kTiled,
    kMasked,
    kBox,
    kLine,
    kEllipse,
    kTriangle,
    kPixelPass,
};

// An image as a call reads or writes it.
struct ImageRef {
    // The version of a store the frame cleared whole before this call.
    static constexpr uint64_t kClearedInFrame = ~uint64_t{0};
    uint64_t store = 0;
    uint64_t version = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool has_alpha = false;
    bool operator==(const ImageRef&) const = default;
};

// A call's real numbers, compared bit for bit: a call at -0.0 or with a NaN is another call.
struct CallReals : std::array<double, 8> {
    bool operator==(const CallReals& other) const {
        for (size_t i = 0; i < size(); ++i)
            if (std::bit_cast<uint64_t>((*this)[i]) != std::bit_cast<uint64_t>(other[i]))
                return false;
        return true;
    }
};

// Everything a call's result depends on, compared whole by one definition: a field added here
// is compared with the rest and cannot be forgotten. What the call is, its numbers, the draw
// state it draws with, and every image it reads or writes, named by content.
struct CallContent {
    DrawKind kind = DrawKind::kClear;
    bool flag = false;  // transparent, or filled
    ImageRef target_ref, source_ref, mask_ref;
    DrawState state;
    std::array<int32_t, 8> ints{};
    CallReals reals{};
    Graphics::PixelPass pass = nullptr;
    Graphics::PixelPassParams pass_params{};
    bool operator==(const CallContent&) const = default;
};

struct DrawOp : CallContent {
    // The handles the call is drawn with; a frame compares by the content alone.
    int target = kNoImage;
    int source = kNoImage;
    int mask = kNoImage;
};

inline bool SameState(const DrawState& a, const DrawState& b) {
    return a == b;
}

inline bool SameCall(const DrawOp& a, const DrawOp& b) {
    return static_cast<const CallContent&>(a) == static_cast<const CallContent&>(b);
}

// One frame's calls; a masked draw's opacity table is kept beside them (index in ints[2]).
struct FrameCalls {
    std::vector<DrawOp> ops;
    std::vector<MaskLevels> levels;

    void Clear() {
        ops.clear();
        levels.clear();
    }
    // Call `i` of this frame is call `i` of `other`.
    bool SameCallAt(size_t i, const FrameCalls& other) const {
        if (i >= other.ops.size() || !SameCall(ops[i], other.ops[i])) return false;
        if (ops[i].kind != DrawKind::kMasked) return true;
        return levels[size_t(ops[i].ints[2])] == other.levels[size_t(other.ops[i].ints[2])];
    }
};

}  // namespace kit
