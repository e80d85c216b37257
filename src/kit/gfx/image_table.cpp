/*
 * Keeps the renderer's images behind integer handles and builds pixman views over shared pixel
 * stores. An ImageEntry points into a PixelStore at its own offset and reads rows with the store's
 * full stride, so an entry can be a rectangle inside a larger store. ImageTable owns entries in
 * slots: Add returns a handle packing the slot's generation and index, Find checks both, and
 * removal bumps the generation and recycles the slot.
 */
#include "kit/gfx/image_table.h"

#include <algorithm>
#include <atomic>

namespace kit {

namespace {

// Relaxed order is enough because only the serial's uniqueness matters; serials start at 1.
uint64_t NextStoreSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// The pixel count is multiplied in size_t so large sizes cannot overflow int; pixels start zeroed.
PixelStore::PixelStore(int w, int h)
    : width(w),
      height(h),
      pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0),
      serial(NextStoreSerial()) {}

ImageEntry::ImageEntry(std::shared_ptr<PixelStore> store, int x, int y, int width, int height,
                       bool has_alpha, bool is_screen)
    : store_(std::move(store)),
      x_(x),
      y_(y),
      width_(width),
      height_(height),
      has_alpha_(has_alpha),
      is_screen_(is_screen) {
    image_ = MakeView(0, 0, width_, height_, !has_alpha_);
}

PixmanImage ImageEntry::MakeView(int x, int y, int width, int height, bool opaque) const {
    // Example: in a store 100 wide, an entry at (10, 5) and a view at (2, 3) start at pixel (5 +
    // 3) * 100 + 10 + 2, and rows step by the whole store width.
    uint32_t* first = Pixels() + size_t(y) * store_->width + x;
    return PixmanImage::Created(pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8,
                                                         width, height, first, StrideBytes()));
}

pixman_image_t* ImageEntry::OpaqueView() {
    if (!has_alpha_) return image_.get();
    if (!opaque_view_) opaque_view_ = MakeView(0, 0, width_, height_, true);
    return opaque_view_.get();
}

bool ImageEntry::IsOpaque() {
    if (!has_alpha_) return true;
    if (is_screen_) return false;
    // opaque_checked_version_ starts at all ones, so the first call scans; later calls scan again
    // only after MarkChanged bumps the version.
    if (opaque_checked_version_ != store_->version) {
        opaque_checked_version_ = store_->version;
        uint32_t all = 0xFF000000u;
        const uint32_t* row = Pixels();
        // ANDing every pixel leaves the alpha byte at 0xFF only if every alpha is 0xFF; the row
        // loop stops after the first row that clears an alpha bit.
        for (int y = 0; y < height_ && all == 0xFF000000u; ++y, row += store_->width)
            for (int x = 0; x < width_; ++x) all &= row[x];
        opaque_ = (all & 0xFF000000u) == 0xFF000000u;
    }
    return opaque_;
}

int ImageTable::Add(std::unique_ptr<ImageEntry> entry) {
    if (!entry || !entry->image()) return -1;
    int index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        if (slots_.size() >= (size_t{1} << kIndexBits)) return -1;
        // Room in the free list for every slot, so that a removal never asks for memory: images
        // are removed by destructors, also when memory has run out.
        if (free_.capacity() <= slots_.size())
            free_.reserve(std::max(slots_.size() + 1, free_.capacity() * 2));
        index = static_cast<int>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.entry = std::move(entry);
    ++count_;
    // Example: slot 3 on generation 2 gives handle (2 << 20) | 3 = 2097155.
    return static_cast<int>((slot.generation << kIndexBits) | static_cast<uint32_t>(index));
}

bool ImageTable::Remove(int handle) {
    if (!RemoveUnseen(handle)) return false;
    ++removed_count_;
    return true;
}

bool ImageTable::RemoveUnseen(int handle) {
    if (!Find(handle)) return false;
    uint32_t index = static_cast<uint32_t>(handle) & ((1u << kIndexBits) - 1);
    Slot& slot = slots_[index];
    slot.entry.reset();
    // The new generation stops old handles from finding this slot; the mask keeps it within 11
    // bits so handles stay non-negative.
    slot.generation = (slot.generation + 1) & kGenerationMask;
    free_.push_back(static_cast<int>(index));
    --count_;
    return true;
}

std::vector<int> ImageTable::Handles() const {
    std::vector<int> handles;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].entry)
            handles.push_back(static_cast<int>((slots_[i].generation << kIndexBits) | i));
    return handles;
}

}  // namespace kit
