#include "kit/gfx/graphics.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "kit/files/file_layer.h"
#include "kit/gfx/frame_record.h"
#include "kit/gfx/frame_region.h"
#include "kit/gfx/image_table.h"
#include "kit/gfx/kept_rows.h"
#include "kit/gfx/merged_runs.h"
#include "kit/gfx/present.h"

namespace kit {

static_assert(kMostChangedBoxes <= FrameChange::kMostRects,
              "the window is told every rectangle a frame is drawn again in");

namespace {

// Names every frame handed to the window, by any renderer of the process.
uint64_t NextFrameName() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

uint64_t NextRendererSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Graphics::Graphics(int screen_width, int screen_height)
    : screen_width_(std::max(1, screen_width)),
      screen_height_(std::max(1, screen_height)),
      serial_(NextRendererSerial()),
      table_(std::make_unique<ImageTable>()),
      kept_rows_(std::make_unique<KeptRowStore>(std::max<size_t>(
          size_t{32} << 20, size_t{4} * 4 * size_t(screen_width_) * size_t(screen_height_)))) {
    back_buffer_ = CreateScreen(screen_width_, screen_height_, false);
    target_ = back_buffer_;
}

Graphics::~Graphics() = default;

int Graphics::CreateImage(int width, int height) {
    if (!IsAcceptableImageSize(width, height)) return kNoImage;
    auto store = std::make_shared<PixelStore>(width, height);
    return table_->Add(std::make_unique<ImageEntry>(store, 0, 0, width, height, true, false));
}

int Graphics::AddBitmap(Bitmap bitmap) {
    if (!IsAcceptableImageSize(bitmap.width, bitmap.height) ||
        bitmap.pixels.size() != size_t(bitmap.width) * size_t(bitmap.height))
        return kNoImage;
    auto store = std::make_shared<PixelStore>(0, 0);
    store->width = bitmap.width;
    store->height = bitmap.height;
    store->pixels = std::move(bitmap.pixels);
    return table_->Add(std::make_unique<ImageEntry>(store, 0, 0, bitmap.width, bitmap.height,
                                                    bitmap.has_alpha, false));
}

int Graphics::AddKitBitmap(Bitmap bitmap) {
    const int handle = AddBitmap(std::move(bitmap));
    if (ImageEntry* entry = table_->Find(handle)) {
        entry->kit_own = true;
        ++kit_own_count_;
    }
    return handle;
}

int Graphics::AddKitWholeBitmap(Bitmap bitmap) {
    const int handle = AddKitBitmap(std::move(bitmap));
    if (ImageEntry* entry = table_->Find(handle)) entry->kit_whole = true;
    return handle;
}

int Graphics::LoadImageFromMemory(std::span<const uint8_t> bytes) {
    std::optional<Bitmap> bitmap = DecodeImage(bytes);
    if (!bitmap) return kNoImage;
    return AddBitmap(std::move(*bitmap));
}

int Graphics::LoadImage(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return kNoImage;
    return LoadImageFromMemory(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
}

bool Graphics::ReloadImageFromMemory(int handle, std::span<const uint8_t> bytes) {
    ImageEntry* entry = table_->Find(handle);
    if (!entry || entry->is_screen() || entry->x() != 0 || entry->y() != 0 ||
        entry->width() != entry->store()->width || entry->height() != entry->store()->height)
        return false;
    std::optional<Bitmap> bitmap = DecodeImage(bytes);
    if (!bitmap || bitmap->width != entry->width() || bitmap->height != entry->height())
        return false;
    BeforePixelAccess(entry, true);
    // Copied into the same buffer: derived images point into it. An image loaded without alpha
    // stays without (a file that gained transparency shows its premultiplied colours opaque).
    std::copy(bitmap->pixels.begin(), bitmap->pixels.end(), entry->store()->pixels.begin());
    entry->MarkChanged();
    return true;
}

int Graphics::DeriveImage(int parent, int x, int y, int width, int height) {
    ImageEntry* p = table_->Find(parent);
    if (!p || width <= 0 || height <= 0 || x < 0 || y < 0 || x > p->width() - width ||
        y > p->height() - height)
        return kNoImage;
    return table_->Add(std::make_unique<ImageEntry>(p->store(), p->x() + x, p->y() + y, width,
                                                    height, p->has_alpha(), false));
}

uint64_t Graphics::DeletedImageCount() const {
    return table_->RemovedCount();
}

bool Graphics::DeleteImage(int handle) {
    if (handle == back_buffer_) return false;
    ImageEntry* entry = table_->Find(handle);
    if (!entry) return false;
    // A list of draws taken whole marks the stores it reads, not each image.
    const bool named =
        entry->used_in_frame == frame_serial_ || (list_repeated_in_frame_ == frame_serial_ &&
                                                  entry->store()->used_in_frame == frame_serial_);
    if (recording_ && named) {
        // A kept call draws with it: it goes once the frame is drawn.
        if (std::find(deferred_deletes_.begin(), deferred_deletes_.end(), handle) !=
            deferred_deletes_.end())
            return false;
        deferred_deletes_.push_back(handle);
        // Counted as deleted from now on.
        if (entry->kit_own) --kit_own_count_;
        entry->kit_own = false;
    } else {
        if (entry->kit_own) --kit_own_count_;
        table_->Remove(handle);
    }
    if (handle == target_) target_ = back_buffer_;
    return true;
}

void Graphics::DeleteAllImages() {
    DrawKeptCalls();
    for (int handle : table_->Handles())
        if (handle != back_buffer_ && !table_->Find(handle)->kit_own) table_->Remove(handle);
    deferred_deletes_.clear();
    target_ = back_buffer_;
    kept_rows_->Clear();
}

bool Graphics::GetImageSize(int handle, int* width, int* height) const {
    ImageEntry* entry = table_->Find(handle);
    if (!entry) return false;
    if (width) *width = entry->width();
    if (height) *height = entry->height();
    return true;
}

int Graphics::ImageCount() const {
    return table_->Count() - 1 - kit_own_count_ - int(deferred_deletes_.size());
}

PixelRows Graphics::Pixels(int handle) const {
    ImageEntry* entry = table_->Find(handle);
    if (!entry) return {};
    BeforePixelAccess(entry, false);
    return {entry->Pixels(), entry->width(), entry->height(), entry->StrideBytes(),
            entry->has_alpha()};
}

WritablePixelRows Graphics::EditPixels(int handle) {
    ImageEntry* entry = table_->Find(handle);
    if (!entry) return {};
    BeforePixelAccess(entry, true);
    entry->MarkChanged();
    return {entry->Pixels(), entry->width(), entry->height(), entry->StrideBytes(),
            entry->has_alpha()};
}

void Graphics::MarkImageChanged(int handle) {
    ImageEntry* entry = table_->Find(handle);
    if (!entry) return;
    BeforePixelAccess(entry, true);
    entry->MarkChanged();
}

int Graphics::CreateScreen(int width, int height, bool with_alpha) {
    if (!IsAcceptableImageSize(width, height)) return kNoImage;
    auto store = std::make_shared<PixelStore>(width, height);
    if (!with_alpha) std::fill(store->pixels.begin(), store->pixels.end(), 0xFF000000u);
    return table_->Add(std::make_unique<ImageEntry>(store, 0, 0, width, height, with_alpha, true));
}

bool Graphics::SetDrawTarget(int handle) {
    ImageEntry* entry = table_->Find(handle);
    if (!entry || !entry->is_screen()) return false;
    target_ = handle;
    return true;
}

void Graphics::ClearTarget() {
    if (recording_) {
        DrawOp op = NewCall(DrawKind::kClear, nullptr, kNoImage);
        Record(op);
        return;
    }
    ImageEntry* target = table_->Find(target_);
    const uint32_t value = target->has_alpha() ? 0 : 0xFF000000u;
    const int width = target->width(), height = target->height();
    if (width > 0 && height > 0) {
        // The first row filled and copied to the others: the compiler fills a row one pixel a
        // step, four times the work of the library's copy, which a cleared frame pays per row.
        uint32_t* first = target->Pixels();
        const size_t stride = size_t(target->store()->width);
        std::fill_n(first, width, value);
        for (int y = 1; y < height; ++y)
            std::memcpy(first + size_t(y) * stride, first, size_t(width) * sizeof(uint32_t));
    }
    target->MarkChanged();
}

void Graphics::Flip() {
    FinishRecordedFrame();
    ImageEntry* back = table_->Find(back_buffer_);
    const PixelStore& store = *back->store();
    if (shown_store_ == store.serial && shown_version_ == store.version && ShowFrameAgain()) {
        // The window keeps what it shows. A frame that repeated the one before drew nothing:
        // the rows kept for repeated draws are kept for the next frame that draws.
        if (!frame_repeated_) EndFrame();
        frame_repeated_ = false;
        return;
    }
    FrameChange change;
    change.id = NextFrameName();
    // Only a part was drawn again, over the very pixels the window was given last.
    if (shown_store_ == store.serial && shown_version_ == changed_from_ &&
        store.version == changed_to_ && changed_to_ != changed_from_) {
        change.since = shown_frame_;
        for (const PixelBox& box : region_->boxes)
            change.rects[size_t(change.rect_count++)] = {box.x1, box.y1, box.Width(), box.Height()};
    }
    PresentFrame(FrameView{back->Pixels(), back->width(), back->height(), back->StrideBytes()},
                 change);
    shown_store_ = store.serial;
    shown_version_ = store.version;
    shown_frame_ = change.id;
    EndFrame();
}

uint64_t Graphics::BackBufferChanges() const {
    return table_->Find(back_buffer_)->store()->version;
}

void Graphics::EndFrame() {
    FinishRecordedFrame();
    kept_rows_->EndFrame();
    frame_repeated_ = false;
}

size_t Graphics::KeptRowBytes() const {
    return kept_rows_->Bytes();
}

void Graphics::SetKeptRowLimit(size_t bytes) {
    kept_rows_->SetLimit(bytes);
}

bool Graphics::SaveImagePng(int handle, const std::string& path) const {
    PixelRows rows = Pixels(handle);
    if (!rows.pixels) return false;
    return WritePngFile(path, rows);
}

namespace {
// Never destroyed: the game state, which the process destroys at exit whichever way it ends
// (also from a library's error handler), hands its images back on the way; the kit outlives it.
std::unique_ptr<Graphics>& GfxSlot() {
    static auto* graphics = new std::unique_ptr<Graphics>();
    return *graphics;
}
}  // namespace

Graphics& MakeGfx() {
    ResetGfx(640, 480);
    return *current_graphics;
}

void ResetGfx(int screen_width, int screen_height) {
    // Named the one in use before the old one goes, as its going may draw.
    auto fresh = std::make_unique<Graphics>(screen_width, screen_height);
    current_graphics = fresh.get();
    GfxSlot() = std::move(fresh);
}

}  // namespace kit
