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
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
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
    int32_t x = 0, y = 0, width = 0, height = 0;
    // As wide as the numbers, so that no byte of a ref is padding (see CallContent).
    uint32_t has_alpha = 0;
    uint32_t unused = 0;
    bool operator==(const ImageRef&) const = default;
};

// A call's real numbers, kept as their bits: a call at -0.0 or with a NaN is another call.
class CallReals {
  public:
    CallReals() = default;
    template <typename... Reals>
    requires(sizeof...(Reals) <= 8 && (std::is_same_v<Reals, double> && ...))
        CallReals(Reals... values)
        : bits_{std::bit_cast<uint64_t>(values)...} {}
    double operator[](size_t i) const { return std::bit_cast<double>(bits_[i]); }

  private:
    std::array<uint64_t, 8> bits_{};
};

// Everything a call's result depends on. Compared whole, byte for byte: a field added here is
// compared with the rest and cannot be forgotten, and the assertion below keeps every byte a
// field's own. What the call is, its numbers, the draw state it draws with, and every image it
// reads or writes, named by content.
struct CallContent {
    DrawKind kind = DrawKind::kClear;
    uint8_t flag = 0;  // transparent, or filled
    uint16_t unused = 0;
    // A masked draw and a pixel pass: the index of what they add (CallExtra) among the frame's.
    uint32_t extra = 0;
    ImageRef target_ref, source_ref;
    DrawState state;
    std::array<int32_t, 8> ints{};
    CallReals reals{};
    bool operator==(const CallContent& other) const {
        return std::memcmp(this, &other, sizeof(CallContent)) == 0;
    }
};
static_assert(std::has_unique_object_representations_v<CallContent>,
              "a byte of a call that no field owns would make equal calls differ");

// What a masked draw (its mask and opacity table) or a pixel pass adds to its call, kept beside
// the calls so that the common calls stay small.
struct CallExtra {
    ImageRef mask_ref;
    MaskLevels levels{};
    Graphics::PixelPass pass = nullptr;
    Graphics::PixelPassParams pass_params{};
    // The pass writes each pixel from that pixel alone (see Graphics::PassReach).
    bool pass_own_pixel = false;
    bool operator==(const CallExtra&) const = default;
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

// A list of image draws (Graphics::DrawImages) as a frame kept it: where its calls start among
// the frame's, the draws as they were asked for, and one image of each store they read with the
// version the store had. A later frame that asks for the same draws at the same place, on the
// same target with the same state, while no image was removed and every store read still has its
// version, makes the same calls: they are taken whole.
struct KeptImageList {
    struct Source {
        int handle;
        uint64_t version;
    };
    size_t first_call = 0;
    std::vector<Graphics::ImageAt> draws;
    std::vector<Source> sources;
    uint64_t removed_count = 0;
    bool transparent = false;

    bool SameDraws(std::span<const Graphics::ImageAt> images) const {
        static_assert(std::has_unique_object_representations_v<Graphics::ImageAt>);
        return images.size() == draws.size() &&
               std::memcmp(images.data(), draws.data(), images.size_bytes()) == 0;
    }
};

// The calls of the frame being recorded, kept in place of those of the last frame kept, and
// compared with them as they come: while every call so far is the one the last frame made at
// its place, the call is not written again, only the handles it is drawn with.
class FrameCalls {
  public:
    // A new frame is recorded; `compare` when the calls kept are the last frame's whole.
    void Start(bool compare) {
        if (!compare) Clear();
        replaced_.clear();
        replaced_extras_.clear();
        replaced_from_ = 0;
        recorded_ = 0;
        recorded_extras_ = 0;
        recorded_lists_ = 0;
        repeating_ = compare;
    }
    // The image list the last frame kept at this frame's next call, while every call so far
    // repeats; null otherwise.
    const KeptImageList* RepeatableList() const {
        if (!repeating_ || recorded_lists_ >= lists_.size()) return nullptr;
        const KeptImageList& list = lists_[recorded_lists_];
        return list.first_call == recorded_ ? &list : nullptr;
    }
    // The calls of RepeatableList() were made again, as they are.
    void RepeatList() {
        recorded_ += lists_[recorded_lists_].draws.size();
        ++recorded_lists_;
    }
    // The image list whose calls were just kept, from call `first_call` on; the list is ready
    // for the caller to fill.
    KeptImageList& KeepList(size_t first_call) {
        // The last frame's list at this place, if any, is overwritten; lists of the last frame
        // before this place that this frame did not make again go.
        if (!repeating_ || recorded_lists_ >= lists_.size() ||
            lists_[recorded_lists_].first_call != first_call) {
            lists_.resize(recorded_lists_);
            lists_.emplace_back();
        }
        KeptImageList& list = lists_[recorded_lists_++];
        list.first_call = first_call;
        return list;
    }
    size_t RecordedCount() const { return recorded_; }
    // The sources of the image list being kept, one per store, gathered as its calls are made.
    std::vector<KeptImageList::Source>& GatheredSources() { return gathered_sources_; }
    // Keeps the next call, with what it adds when it is a masked draw or a pixel pass.
    void Add(DrawOp& op, const CallExtra* extra = nullptr) {
        if (extra) op.extra = uint32_t(recorded_extras_);
        if (repeating_ && recorded_ < ops_.size() && SameCall(op, ops_[recorded_]) &&
            (!extra || extras_[recorded_extras_] == *extra)) {
            DrawOp& kept = ops_[recorded_];
            kept.target = op.target;
            kept.source = op.source;
            kept.mask = op.mask;
        } else {
            if (repeating_) DropUnrecorded();
            ops_.push_back(op);
            if (extra) extras_.push_back(*extra);
        }
        ++recorded_;
        if (extra) ++recorded_extras_;
    }
    // Every call of the frame so far was made by the last frame at its place, and that frame
    // made no more.
    bool RepeatsLast() const { return repeating_ && recorded_ == ops_.size(); }
    // Only the calls of this frame are kept: the last frame's that it did not make again go.
    void DropUnrecorded() {
        if (repeating_) {
            // Kept for telling where the frame differs from the last.
            replaced_from_ = recorded_;
            replaced_extras_from_ = recorded_extras_;
            replaced_.assign(ops_.begin() + ptrdiff_t(recorded_), ops_.end());
            replaced_extras_.assign(extras_.begin() + ptrdiff_t(recorded_extras_), extras_.end());
        }
        ops_.resize(recorded_);
        extras_.resize(recorded_extras_);
        lists_.resize(recorded_lists_);
        repeating_ = false;
    }
    void Clear() {
        ops_.clear();
        extras_.clear();
        lists_.clear();
        recorded_ = 0;
        recorded_extras_ = 0;
        recorded_lists_ = 0;
        repeating_ = false;
    }
    // The calls kept; those of this frame alone once DropUnrecorded ran.
    const std::vector<DrawOp>& ops() const { return ops_; }
    const CallExtra& ExtraOf(const DrawOp& op) const { return extras_[op.extra]; }
    // The last frame's calls from the first place where this frame's differ (ReplacedFrom), as
    // they were before this frame's took their place; empty while the frame repeats the last.
    const std::vector<DrawOp>& Replaced() const { return replaced_; }
    size_t ReplacedFrom() const { return replaced_from_; }
    const CallExtra& ReplacedExtraOf(const DrawOp& op) const {
        return replaced_extras_[op.extra - replaced_extras_from_];
    }

  private:
    std::vector<DrawOp> ops_;
    std::vector<CallExtra> extras_;
    std::vector<KeptImageList> lists_;
    std::vector<KeptImageList::Source> gathered_sources_;
    size_t recorded_ = 0;
    size_t recorded_extras_ = 0;
    size_t recorded_lists_ = 0;
    bool repeating_ = false;
    std::vector<DrawOp> replaced_;
    std::vector<CallExtra> replaced_extras_;
    size_t replaced_from_ = 0;
    size_t replaced_extras_from_ = 0;
};

}  // namespace kit
