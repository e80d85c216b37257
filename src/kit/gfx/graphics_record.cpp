// Recorded frames: the draw calls of a frame kept as a list, compared with the frame before and
// drawn only when they differ (see Graphics::BeginRecordedFrame and frame_record.h).

#include <algorithm>

#include "kit/gfx/frame_record.h"
#include "kit/gfx/frame_region.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_table.h"
#include "kit/gfx/merged_runs.h"
#include "kit/gfx/placement.h"

namespace kit {

namespace {

// A store whose whole area a clear covers: the clear's result does not depend on its pixels.
bool CoversStore(const ImageEntry& entry) {
    const PixelStore& store = *entry.store();
    return entry.x() == 0 && entry.y() == 0 && entry.width() == store.width &&
           entry.height() == store.height;
}

}  // namespace

void Graphics::BeginRecordedFrame() {
    if (frame_open_) FinishRecordedFrame();
    if (!calls_) calls_ = std::make_unique<FrameCalls>();
    calls_->Start(previous_valid_);
    frame_targets_.clear();
    ++frame_serial_;
    frame_open_ = true;
    recording_ = true;
}

bool Graphics::FinishRecordedFrame() {
    if (!frame_open_) return true;
    frame_open_ = false;
    bool drawn = true;
    if (recording_) {
        recording_ = false;
        // The screens drawn on still hold what the frame before left there: nothing else wrote
        // to them since.
        bool untouched = true;
        for (const auto& store : frame_targets_)
            untouched = untouched && store->version == store->drawn_version;
        const bool repeats = previous_valid_ && untouched && calls_->RepeatsLast();
        frame_repeated_ = repeats;
        if (repeats) {
            drawn = false;
        } else {
            ++drawn_frames_;
            calls_->DropUnrecorded();
            ImageEntry& back = *table_->Find(back_buffer_);
            PixelStore& back_store = *back.store();
            if (!region_) region_ = std::make_unique<FrameRegion>();
            FrameRegion& region = *region_;
            // A part of more than half the screen is drawn whole: the whole frame draws the runs
            // of the kit's images as one and keeps the rows of repeated draws, which parts clipped
            // anew each frame do not.
            if (previous_valid_ && untouched &&
                ChangedRegion(*calls_, back_store.serial, back.width(), back.height(), region) &&
                region.Area() * 2 <= int64_t{back.width()} * back.height()) {
                changed_from_ = back_store.version;
                DrawCallsWithin(*calls_, region);
                changed_to_ = back_store.version;
            } else {
                DrawCalls(*calls_);
                changed_to_ = changed_from_ = 0;
            }
            for (const auto& store : frame_targets_) store->drawn_version = store->version;
            SweepMergedRuns();
        }
        previous_valid_ = true;
    } else {
        // Drawn partly at once: the calls kept are not the whole frame.
        previous_valid_ = false;
        calls_->Clear();
    }
    frame_targets_.clear();
    DeleteDeferredImages();
    return drawn;
}

void Graphics::DrawKeptCalls() {
    if (!recording_) return;
    recording_ = false;
    calls_->DropUnrecorded();
    DrawCalls(*calls_);
    calls_->Clear();
    DeleteDeferredImages();
}

void Graphics::BeforePixelAccess(const ImageEntry* entry, bool writing) const {
    if (!recording_ || !entry) return;
    const PixelStore& store = *entry->store();
    const uint64_t frame = writing ? store.used_in_frame : store.drawn_in_frame;
    // The renderer's own kept state changes, not what the caller sees of it.
    if (frame == frame_serial_) const_cast<Graphics*>(this)->DrawKeptCalls();
}

void Graphics::DeleteDeferredImages() {
    std::vector<int> handles;
    handles.swap(deferred_deletes_);
    for (int handle : handles) DeleteImage(handle);
}

ImageRef Graphics::RefOf(ImageEntry& entry) {
    PixelStore& store = *entry.store();
    store.used_in_frame = frame_serial_;
    entry.used_in_frame = frame_serial_;
    ImageRef ref;
    ref.store = store.serial;
    ref.version =
        store.cleared_in_frame == frame_serial_ ? ImageRef::kClearedInFrame : store.version;
    ref.x = entry.x();
    ref.y = entry.y();
    ref.width = entry.width();
    ref.height = entry.height();
    ref.has_alpha = entry.has_alpha() ? 1 : 0;
    return ref;
}

DrawOp Graphics::NewCall(DrawKind kind, ImageEntry* source, int source_handle) {
    // The sources are named before the target is written: a screen drawn onto itself is read
    // as it was.
    DrawOp op;
    op.kind = kind;
    // A clear and a pixel pass do not depend on the draw state.
    if (kind != DrawKind::kClear && kind != DrawKind::kPixelPass) op.state = state_;
    if (source) {
        op.source = source_handle;
        op.source_ref = RefOf(*source);
    }
    ImageEntry& target = *table_->Find(target_);
    PixelStore& target_store = *target.store();
    if (kind == DrawKind::kClear && CoversStore(target))
        target_store.cleared_in_frame = frame_serial_;
    op.target = target_;
    op.target_ref = RefOf(target);
    if (target_store.drawn_in_frame != frame_serial_) {
        target_store.drawn_in_frame = frame_serial_;
        frame_targets_.push_back(target.store());
    }
    return op;
}

void Graphics::RecordImages(std::span<const ImageAt> images, bool transparent) {
    if (RepeatImageList(images, transparent)) return;
    // Keeping a call reads nothing and writes no pixels: the target, its name and the draw
    // state stay as they are through the list, so the call is made once and each image puts in
    // its source and place.
    const size_t first_call = calls_->RecordedCount();
    const uint64_t list_serial = ++list_serial_;
    std::vector<KeptImageList::Source>& sources = calls_->GatheredSources();
    sources.clear();
    DrawOp op;
    bool made = false;
    bool all_found = true;
    for (const ImageAt& at : images) {
        ImageEntry* source = table_->Find(at.handle);
        if (!source) {
            all_found = false;
            continue;
        }
        if (!made) {
            op = NewCall(DrawKind::kImage, source, at.handle);
            op.flag = transparent;
            made = true;
        } else {
            op.source = at.handle;
            op.source_ref = RefOf(*source);
        }
        PixelStore& store = *source->store();
        if (store.gathered_in_list != list_serial) {
            store.gathered_in_list = list_serial;
            sources.push_back({at.handle, op.source_ref.version});
        }
        op.ints[0] = at.x;
        op.ints[1] = at.y;
        Record(op);
    }
    // A list with a handle not found is made again draw by draw each time.
    if (!made || !all_found) return;
    KeptImageList& list = calls_->KeepList(first_call);
    list.draws.assign(images.begin(), images.end());
    list.sources.assign(sources.begin(), sources.end());
    list.removed_count = table_->RemovedCount();
    list.transparent = transparent;
}

bool Graphics::RepeatImageList(std::span<const ImageAt> images, bool transparent) {
    const KeptImageList* list = calls_->RepeatableList();
    if (images.empty() || !list || list->transparent != transparent ||
        list->removed_count != table_->RemovedCount() || !list->SameDraws(images))
        return false;
    // No image was removed since: every handle of the list names the image it named then.
    ImageEntry* first = table_->Find(images.front().handle);
    if (!first) return false;
    DrawOp op = NewCall(DrawKind::kImage, first, images.front().handle);
    op.flag = transparent;
    op.ints[0] = images.front().x;
    op.ints[1] = images.front().y;
    const DrawOp& kept = calls_->ops()[list->first_call];
    if (!SameCall(op, kept) || op.target != kept.target) return false;
    for (const KeptImageList::Source& source : list->sources) {
        ImageEntry* entry = table_->Find(source.handle);
        if (!entry || RefOf(*entry).version != source.version) return false;
    }
    // The images of the list are named by this frame through their stores alone (see
    // DeleteImage).
    list_repeated_in_frame_ = frame_serial_;
    ++lists_taken_whole_;
    calls_->RepeatList();
    return true;
}

void Graphics::Record(DrawOp& op, const CallExtra* extra) {
    calls_->Add(op, extra);
}

bool Graphics::RunPixelPass(int handle, PixelPass pass, const PixelPassParams& params,
                            PassReach reach) {
    ImageEntry* entry = table_->Find(handle);
    if (!entry || !pass) return false;
    if (recording_) {
        const int kept_target = target_;
        target_ = handle;
        CallExtra extra;
        extra.pass = pass;
        extra.pass_params = params;
        extra.pass_own_pixel = reach == PassReach::kOwnPixel;
        DrawOp op = NewCall(DrawKind::kPixelPass, nullptr, kNoImage);
        Record(op, &extra);
        target_ = kept_target;
        return true;
    }
    pass(EditPixels(handle), params);
    return true;
}

void Graphics::DrawCalls(const FrameCalls& calls) {
    const int kept_target = target_;
    const DrawState kept_state = state_;
    const std::vector<DrawOp>& ops = calls.ops();
    for (size_t at = 0; at < ops.size();) {
        bool merged = false;
        const size_t run = DrawMergedRun(calls, at, merged);
        if (merged) {
            at += run;
            continue;
        }
        for (const size_t end = at + std::max<size_t>(run, 1); at < end; ++at)
            DrawCall(calls, ops[at]);
    }
    target_ = kept_target;
    state_ = kept_state;
}

void Graphics::DrawCallsWithin(const FrameCalls& calls, const FrameRegion& region) {
    if (region.boxes.empty()) return;
    ImageEntry& back = *table_->Find(back_buffer_);
    const uint64_t screen = back.store()->serial;
    const int kept_target = target_;
    const DrawState kept_state = state_;
    const std::vector<DrawOp>& ops = calls.ops();
    for (const PixelBox& box : region.boxes) {
        // A screen of its own over the part: the draws clip to it as to any screen.
        const int view = table_->Add(std::make_unique<ImageEntry>(
            back.store(), box.x1, box.y1, box.Width(), box.Height(), back.has_alpha(), true));
        for (size_t at = 0; at < ops.size(); ++at) {
            const DrawOp& op = ops[at];
            // The other screens the frame draws on hold what its calls draw there already: those
            // calls are the last frame's (see ChangedRegion).
            if (op.target_ref.store != screen) continue;
            if (!region.reaches[at].Overlaps(box)) continue;
            DrawOp moved = op;
            moved.target = view;
            // Calls that reach into the part lie within a few screens of it: no overflow.
            switch (op.kind) {
                case DrawKind::kImage:
                case DrawKind::kImagePart:
                    moved.ints[0] -= box.x1;
                    moved.ints[1] -= box.y1;
                    break;
                case DrawKind::kBox:
                    moved.ints[0] -= box.x1;
                    moved.ints[1] -= box.y1;
                    moved.ints[2] -= box.x1;
                    moved.ints[3] -= box.y1;
                    break;
                default:
                    break;
            }
            DrawCall(calls, moved);
        }
        // The view's handle stayed inside this call: the handles the frame's callers keep (the
        // lists of image draws, the tile passes' cells) still name what they named.
        table_->RemoveUnseen(view);
    }
    target_ = kept_target;
    state_ = kept_state;
}

void Graphics::DrawCall(const FrameCalls& calls, const DrawOp& op) {
    target_ = op.target;
    state_ = op.state;
    const auto& i = op.ints;
    const auto& r = op.reals;
    switch (op.kind) {
        case DrawKind::kClear:
            ClearTarget();
            break;
        case DrawKind::kImage:
            DrawImage(i[0], i[1], op.source, op.flag);
            break;
        case DrawKind::kImagePart:
            DrawImagePart(i[0], i[1], i[2], i[3], i[4], i[5], op.source, op.flag);
            break;
        case DrawKind::kStretched:
            DrawImageStretchedF(r[0], r[1], r[2], r[3], op.source, op.flag);
            break;
        case DrawKind::kPartStretched:
            DrawImagePartStretched(i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7], op.source,
                                   op.flag);
            break;
        case DrawKind::kRotatedAbout:
            DrawImageRotatedAbout(r[0], r[1], r[2], r[3], r[4], r[5], r[6], op.source, op.flag);
            break;
        case DrawKind::kQuad:
            DrawImageQuad(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], op.source, op.flag);
            break;
        case DrawKind::kTiled:
            DrawImageTiled(i[0], i[1], i[2], i[3], r[0], r[1], r[2], r[3], op.source, op.flag);
            break;
        case DrawKind::kMasked:
            DrawImageMasked(i[0], i[1], op.source, op.mask, calls.ExtraOf(op).levels);
            break;
        case DrawKind::kBox:
            DrawBox(i[0], i[1], i[2], i[3], Colour(i[4]), op.flag);
            break;
        case DrawKind::kLine:
            DrawLine(i[0], i[1], i[2], i[3], Colour(i[4]));
            break;
        case DrawKind::kEllipse:
            DrawEllipse(i[0], i[1], i[2], i[3], Colour(i[4]), op.flag);
            break;
        case DrawKind::kTriangle:
            DrawTriangle(i[0], i[1], i[2], i[3], i[4], i[5], Colour(i[6]), op.flag);
            break;
        case DrawKind::kPixelPass: {
            const CallExtra& pass = calls.ExtraOf(op);
            pass.pass(EditPixels(op.target), pass.pass_params);
            break;
        }
    }
}

}  // namespace kit
