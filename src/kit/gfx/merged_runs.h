#pragma once

// Runs of the kit's own images merged for drawing (see Graphics::DrawMergedRun). Internal to
// kit/gfx.
//
// Text reaches the renderer as one draw per character of a small image the font system keeps
// (a composed string), each with the text's blend. Where consecutive such draws land on one
// target with one draw state and cover boxes that do not overlap, drawing them one by one gives
// what drawing a single image holding all their pixels gives: every target pixel meets at most
// one of them, and a clear pixel leaves the target as it was in every blend. A recorded frame
// draws a run it has met before as that one image, kept here by its pieces.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kit/gfx/frame_record.h"

namespace kit {

// One draw of a run: its image, and where it lies from the run's top-left corner.
struct MergedPiece {
    ImageRef source;
    int64_t dx = 0, dy = 0;
    bool operator==(const MergedPiece&) const = default;
};

struct MergedRun {
    std::vector<MergedPiece> pieces;
    int image = kNoImage;  // kNoImage while the run was met once only
    size_t bytes = 0;
    uint64_t last_drawn = 0;  // the drawn frame that last drew it
};

struct MergedRuns {
    std::unordered_map<uint64_t, MergedRun> runs;  // by a hash of their pieces
    size_t bytes = 0;
    // Reused by every run looked at.
    std::vector<MergedPiece> pieces;
    struct Box {
        int64_t x1, y1, x2, y2;
    };
    std::vector<Box> boxes;
};

}  // namespace kit
