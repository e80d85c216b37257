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

struct DrawOp {
    DrawKind kind = DrawKind::kClear;
    bool flag = false;  // transparent, or filled
    // The handles the call is drawn with; a frame compares by the refs alone.
    int target = kNoImage;
    int source = kNoImage;
    int mask = kNoImage;
    ImageRef target_ref, source_ref, mask_ref;
    DrawState state;
    std::array<int32_t, 8> ints{};
    std::array<double, 8> reals{};
    Graphics::PixelPass pass = nullptr;
    Graphics::PixelPassParams pass_params{};
};

inline bool SameState(const DrawState& a, const DrawState& b) {
    return a.blend == b.blend && a.blend_param == b.blend_param && a.sampling == b.sampling &&
           a.bright_r == b.bright_r && a.bright_g == b.bright_g && a.bright_b == b.bright_b;
}

// Numbers are compared bit for bit: a call at -0.0 or a NaN is another call.
inline bool SameCall(const DrawOp& a, const DrawOp& b) {
    if (a.kind != b.kind || a.flag != b.flag || !(a.target_ref == b.target_ref) ||
        !(a.source_ref == b.source_ref) || !(a.mask_ref == b.mask_ref) ||
        !SameState(a.state, b.state) || a.ints != b.ints || a.pass != b.pass ||
        a.pass_params != b.pass_params)
        return false;
    for (size_t i = 0; i < a.reals.size(); ++i)
        if (std::bit_cast<uint64_t>(a.reals[i]) != std::bit_cast<uint64_t>(b.reals[i]))
            return false;
    return true;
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
