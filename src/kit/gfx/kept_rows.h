#pragma once

// Rows of source pixels prepared for a draw, kept while nothing that decides them changes. Most
// pictures stay still from one frame to the next (title screens, menus, status displays), and
// preparing their pixels again is most of what drawing them costs. Internal to kit/gfx.
//
// Three kinds of draw keep rows here:
// - A turned draw keeps its sampled rows. They depend only on the source pixels (the store and
//   its version), the source rectangle, the placement, the box, the sampling and whether the
//   source is drawn opaque. The blend, opacity and brightness are no part of the key: once two
//   draws in a row use one blend, the samples are prepared for it in place (see PrepareSpan)
//   and sampled again for another.
// - A plain alpha draw keeps its source rectangle ready to blend: below full opacity every
//   channel scaled by the opacity (the draw then blends as at full opacity), and at any opacity
//   each pixel's blend factor (BlendFactorRow). Those rows depend only on the source pixels, the
//   rectangle and the opacity: the placement is no part of the key, so a picture keeps them
//   while it moves.
// - A plain draw through the span compositor keeps its source rectangle prepared for the blend,
//   keyed by what the preparation depends on.
// Plain draws keep the whole image where it is not much larger than the part drawn.
// A draw is kept only the second time it is seen (the first leaves a note of its key): moving
// turned pictures and fades never repeat a draw, and keeping their rows would only cost them
// memory traffic. Entries not used during a frame are dropped when it ends.
//
// The whole store has one byte limit. An entry is kept only where there is room: none is given
// up during a frame, neither one the frame has used nor one the frame before used (the frame is
// likely to draw it further on). Room taken from the least recently used during a frame whose
// draws need more than the limit would throw out what the frame draws next, and every draw
// would be prepared afresh in every frame; instead such a frame keeps what fits and draws the
// rest without keeping it, and the frames after it keep the same entries. Room comes back at the
// end of each frame, when the entries it did not use go. Where turned draws found no room, plain
// draws' prepared sources give up theirs then too (the least recently used first), and keep no
// more until the turned draws stop asking: sampled rows save the most for each byte kept.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kit/gfx/blend_span.h"

namespace kit {

struct PixelStore;

struct KeptRowsKey {
    // Held weakly: an entry never keeps a deleted image's pixels alive, and a store made later
    // at the same address never matches it (the entry itself goes at the frame's end).
    std::weak_ptr<PixelStore> store;
    uint64_t version = 0;
    int src_x = 0, src_y = 0, src_w = 0, src_h = 0;  // in the store's own coordinates
    double m00 = 0, m01 = 0, m10 = 0, m11 = 0, tx = 0, ty = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool bilinear = false;
    bool force_opaque = false;
    // 0 for a turned draw's sampled rows; 1..255 for a plain alpha draw's source rectangle made
    // ready to blend at that opacity (the placement and box then stay zero).
    uint32_t opacity = 0;
    // For a plain draw through the span compositor, its source rectangle prepared for the blend:
    // the blend's PreparationOf (never 0). 0 for every other kind.
    uint64_t preparation = 0;
};

// One target row of a turned draw: `count` samples from column `first` of the box, starting at
// the 16.16 source position (u, v), kept at `offset` in the entry's pixels. A scaled source
// rectangle is one row of all its pixels, its rows packed.
struct KeptRow {
    int y, first, count;
    int64_t u, v;
    size_t offset;
};

struct KeptRows {
    KeptRowsKey key;
    std::vector<KeptRow> rows;
    // Uninitialised until sampled; null while the draw has been seen only once.
    std::unique_ptr<uint32_t[]> pixels;
    size_t pixel_count = 0;
    uint64_t frame = 0;  // the last frame that used the entry
    // A turned draw repeated with the same blend has its sampled pixels prepared for it in place
    // (see PrepareSpan): `preparation` is the PreparationOf the blend of the entry's last draw,
    // and `prepared` tells whether the pixels hold its prepared source.
    uint64_t preparation = 0;
    bool prepared = false;
    // The indices of prepared pixels that were not clear and came out clear.
    std::vector<uint32_t> vanished;
    // Where the clear pixels of each row of prepared pixels lie (a plain draw's kept image: each
    // of its rows; a turned draw's: each of `rows`), so that draws skip clear ends and blend rows
    // without clear pixels without looking for them.
    std::vector<ClearEnds> ends;
    // The store's order of use: `newer` toward the most recently used entry, `older` toward the
    // least; and the entry's slot in the store.
    KeptRows* newer = nullptr;
    KeptRows* older = nullptr;
    uint64_t hash = 0;

    size_t Bytes() const {
        return sizeof(KeptRows) + pixel_count * 4 + rows.capacity() * sizeof(KeptRow) +
               vanished.capacity() * sizeof(uint32_t) + ends.capacity() * sizeof(ClearEnds);
    }
};

class KeptRowStore {
  public:
    explicit KeptRowStore(size_t limit_bytes) : limit_(limit_bytes) {}

    struct Found {
        KeptRows* rows = nullptr;  // the kept rows, marked used in this frame
        bool seen = false;         // the draw was seen before: keep it this time
    };
    // Looks the draw up (the store alive and at the key's version); a draw not seen before is
    // noted where there is room.
    Found Find(const KeptRowsKey& key, const std::shared_ptr<PixelStore>& store);
    // An empty entry to plan a draw's rows in before it is kept.
    KeptRows& Planned();
    // Keeps the planned entry under `key` with room for its rows' pixels; null (the plan left
    // as it is, to draw without keeping) when there is no room.
    KeptRows* Keep(KeptRowsKey key);
    // Counts a kept entry's bytes again after what it holds changed size; `before` is what
    // Bytes() gave until then. False when the entry no longer fits: the caller drops it once it
    // has drawn from it.
    bool Recount(const KeptRows& entry, size_t before);
    void Drop(KeptRows& entry);
    // Drops the entries not used during the frame that ends (and plain draws' entries where
    // turned draws found no room), and starts the next.
    void EndFrame();
    void Clear();
    size_t Bytes() const { return bytes_; }
    // Lowering the limit drops the least recently used entries at once, whichever frame used
    // them.
    void SetLimit(size_t bytes);

  private:
    using Entries = std::unordered_map<uint64_t, std::unique_ptr<KeptRows>>;
    // Whether `bytes` more fit once `leaving` (the occupant of the slot an entry takes) goes; it
    // goes only when they do.
    bool RoomFor(size_t bytes, KeptRows* leaving);
    // Notes that the frame found no room for a draw that wanted `bytes`.
    void Refuse(const KeptRowsKey& key, size_t bytes);
    // Adds an entry under its hash (a free slot) as the most recently used.
    KeptRows* Put(uint64_t hash, std::unique_ptr<KeptRows> entry);
    void Remove(KeptRows& entry);
    void MarkUsed(KeptRows& entry);
    void Unlink(KeptRows& entry);

    // By the hash of the key without the version, so that a changed source takes over its old
    // rows' place; two draws of one hash (vanishingly rare) take turns in the slot.
    Entries entries_;
    // The order of use: every entry the current frame used is newer than every one it did not.
    KeptRows* newest_ = nullptr;
    KeptRows* oldest_ = nullptr;
    std::unique_ptr<KeptRows> planned_;
    size_t bytes_ = 0;
    size_t limit_;
    uint64_t frame_ = 0;
    // What turned draws of the frame wanted and found no room for, and whether any did in the
    // frame before.
    size_t sampled_bytes_refused_ = 0;
    bool previous_frame_wanted_sampled_ = false;
};

}  // namespace kit
