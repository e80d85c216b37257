// Runs of the kit's own images drawn as one (see merged_runs.h).

#include <algorithm>
#include <cstring>

#include "kit/gfx/frame_record.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_table.h"
#include "kit/gfx/merged_runs.h"

namespace kit {

namespace {

// Longer runs are cut: the overlap test looks at every box of the run.
constexpr size_t kMaxRunLength = 256;
// A merged image may be this many times the pixels of its pieces (their gaps are clear).
constexpr int64_t kMaxSpread = 4;
// The merged images together; beyond it all are given up and made again as runs repeat.
constexpr size_t kMaxMergedBytes = size_t(16) << 20;
// Drawn frames a run is kept without being drawn, and how often that is looked at.
constexpr uint64_t kRunLife = 120;
constexpr uint64_t kSweepEvery = 64;

// Boxes are half-open, so boxes that only touch do not overlap: a.x2 = 10 against b.x1 = 10 fails
// 10 < 10.
bool Overlaps(const MergedRuns::Box& a, const MergedRuns::Box& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

uint64_t Mix(uint64_t hash, uint64_t value) {
    return (hash ^ (value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2))) *
           0xBF58476D1CE4E5B9ull;
}

// The hash is seeded with the piece count and mixes, in order, each piece's store, version, place
// in its store and offset in the merged image, so the same pieces in another order hash
// differently; equal hashes are still checked against the pieces themselves.
uint64_t HashOf(const std::vector<MergedPiece>& pieces) {
    uint64_t hash = pieces.size();
    for (const MergedPiece& p : pieces) {
        hash = Mix(hash, p.source.store);
        hash = Mix(hash, p.source.version);
        hash = Mix(hash, uint64_t(p.source.x) << 32 | uint32_t(p.source.y));
        hash = Mix(hash, uint64_t(p.dx) << 32 ^ uint64_t(p.dy));
    }
    return hash;
}

}  // namespace

size_t Graphics::MergedRunBytes() const {
    return merged_runs_ ? merged_runs_->bytes : 0;
}

// Returns how many calls from first make a run: 0 when the head cannot merge or the run is shorter
// than two. merged is true only when the run was drawn as one image; otherwise the caller draws
// the returned count one by one.
size_t Graphics::DrawMergedRun(const FrameCalls& calls, size_t first, bool& merged) {
    merged = false;
    // Only draws with the flag set, from the kit's own images that are not kit_whole, take part.
    const auto mergeable = [this](const DrawOp& op) {
        if (op.kind != DrawKind::kImage || !op.flag) return false;
        const ImageEntry* source = table_->Find(op.source);
        return source != nullptr && source->kit_own && !source->kit_whole;
    };
    const DrawOp& head = calls.ops()[first];
    if (!mergeable(head)) return 0;
    if (!merged_runs_) merged_runs_ = std::make_unique<MergedRuns>();
    MergedRuns& kept = *merged_runs_;
    // The boxes are scratch space reused by every call.
    kept.boxes.clear();
    MergedRuns::Box all{};
    int64_t area = 0;
    size_t end = first;
    for (; end < calls.ops().size() && end - first < kMaxRunLength; ++end) {
        const DrawOp& op = calls.ops()[end];
        // Every draw of the run keeps the head's target and state, so one draw with that state can
        // stand for all of them.
        if (!mergeable(op) || op.target != head.target || !SameState(op.state, head.state)) break;
        const MergedRuns::Box box{op.ints[0], op.ints[1], int64_t(op.ints[0]) + op.source_ref.width,
                                  int64_t(op.ints[1]) + op.source_ref.height};
        // Pieces are copied into the merged image, not drawn over each other, so an overlap would
        // lose the blending of a later draw over an earlier one.
        if (std::any_of(kept.boxes.begin(), kept.boxes.end(),
                        [&](const MergedRuns::Box& b) { return Overlaps(b, box); }))
            break;
        const MergedRuns::Box grown =
            kept.boxes.empty()
                ? box
                : MergedRuns::Box{std::min(all.x1, box.x1), std::min(all.y1, box.y1),
                                  std::max(all.x2, box.x2), std::max(all.y2, box.y2)};
        // Two 10x10 draws at x = 0 and x = 30 span 40x10 = 400 pixels, within 4 * 200 = 800; a
        // third at x = 100 would span 1100 and ends the run.
        const int64_t box_area = (box.x2 - box.x1) * (box.y2 - box.y1);
        // A draw far from the run (the text of the next picture) starts a run of its own.
        if ((grown.x2 - grown.x1) * (grown.y2 - grown.y1) > kMaxSpread * (area + box_area)) break;
        all = grown;
        kept.boxes.push_back(box);
        area += box_area;
    }
    const size_t count = end - first;
    if (count < 2) return 0;
    const int64_t width = all.x2 - all.x1, height = all.y2 - all.y1;
    // The run still counts, so the caller draws its calls one by one.
    if (!IsAcceptableImageSize(int(width), int(height))) return count;
    kept.pieces.clear();
    for (size_t i = first; i < end; ++i) {
        const DrawOp& op = calls.ops()[i];
        kept.pieces.push_back({op.source_ref, op.ints[0] - all.x1, op.ints[1] - all.y1});
    }
    const uint64_t hash = HashOf(kept.pieces);
    auto found = kept.runs.find(hash);
    // A run seen for the first time, or a hash met by other pieces, only records its pieces; the
    // image is built when the same pieces come back in a later drawn frame.
    if (found == kept.runs.end() || found->second.pieces != kept.pieces) {
        // Met for the first time (text that changes every frame never pays for merging).
        if (found != kept.runs.end()) {
            if (found->second.image != kNoImage) DeleteImage(found->second.image);
            kept.bytes -= found->second.bytes;
            kept.runs.erase(found);
        }
        MergedRun& run = kept.runs[hash];
        run.pieces = kept.pieces;
        run.last_drawn = drawn_frames_;
        return count;
    }
    MergedRun& run = found->second;
    run.last_drawn = drawn_frames_;
    if (run.image == kNoImage) {
        Bitmap bitmap;
        bitmap.width = int(width);
        bitmap.height = int(height);
        bitmap.has_alpha = true;
        // Zeroed pixels leave the gaps between pieces clear.
        bitmap.pixels.assign(size_t(width) * size_t(height), 0);
        for (size_t i = first; i < end; ++i) {
            const DrawOp& op = calls.ops()[i];
            const ImageEntry& source = *table_->Find(op.source);
            const size_t dx = size_t(op.ints[0] - all.x1), dy = size_t(op.ints[1] - all.y1);
            const uint32_t* row = source.Pixels();
            // Rows step by the store's width, because an entry is a part of its store.
            for (int y = 0; y < source.height(); ++y, row += source.store()->width)
                std::memcpy(&bitmap.pixels[(dy + size_t(y)) * size_t(width) + dx], row,
                            size_t(source.width()) * sizeof(uint32_t));
        }
        run.bytes = bitmap.pixels.size() * sizeof(uint32_t);
        run.image = AddKitBitmap(std::move(bitmap));
        kept.bytes += run.bytes;
        if (run.image == kNoImage) return count;
    }
    // Target and state are set from the head; DrawCalls puts back its own afterwards.
    target_ = head.target;
    state_ = head.state;
    DrawImage(int(all.x1), int(all.y1), run.image, true);
    merged = true;
    return count;
}

void Graphics::SweepMergedRuns() {
    // Runs only on every kSweepEvery-th drawn frame.
    if (!merged_runs_ || drawn_frames_ % kSweepEvery != 0) return;
    MergedRuns& kept = *merged_runs_;
    const bool over = kept.bytes > kMaxMergedBytes;
    for (auto it = kept.runs.begin(); it != kept.runs.end();) {
        MergedRun& run = it->second;
        // Over the byte budget every run goes. Otherwise a run last drawn at frame 100 is dropped
        // once drawn_frames_ passes 220.
        if (over || run.last_drawn + kRunLife < drawn_frames_) {
            if (run.image != kNoImage) DeleteImage(run.image);
            kept.bytes -= run.bytes;
            it = kept.runs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kit
