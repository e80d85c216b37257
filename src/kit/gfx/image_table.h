#pragma once

// The renderer's table of image handles. Internal to kit/gfx: callers use Graphics.
//
// An image is a rectangle of a pixel store. A loaded image or a screen owns its store alone; a
// derived image is another rectangle of its parent's store, so drawing into or filtering the
// parent shows in the derived image, and the store lives until its last image is deleted.

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/gfx/pixel_vector.h"
#include "kit/gfx/pixman_handle.h"

namespace kit {

struct PixelStore {
    PixelStore(int width, int height);
    int width;
    int height;
    PixelVector pixels;  // premultiplied a8r8g8b8, rows packed, starting on a cache line
    // Bumped by every change of the pixels, so cached facts about them can be checked.
    uint64_t version = 0;
    // Different for every store made in the process: with the version it names the pixels.
    const uint64_t serial;

    // What the recorded frames know of the store (see frame_record.h): the version its pixels
    // had when the last drawn frame was done drawing on it, and the last recorded frames that
    // drew with it, drew on it and cleared it whole.
    uint64_t drawn_version = 0;
    uint64_t used_in_frame = 0;
    uint64_t drawn_in_frame = 0;
    uint64_t cleared_in_frame = 0;
    // The last list of image draws whose sources were gathered with this store among them.
    uint64_t gathered_in_list = 0;
};

class ImageEntry {
  public:
    ImageEntry(std::shared_ptr<PixelStore> store, int x, int y, int width, int height,
               bool has_alpha, bool is_screen);
    ImageEntry(const ImageEntry&) = delete;
    ImageEntry& operator=(const ImageEntry&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int x() const { return x_; }
    int y() const { return y_; }
    bool has_alpha() const { return has_alpha_; }
    bool is_screen() const { return is_screen_; }
    const std::shared_ptr<PixelStore>& store() const { return store_; }
    uint32_t* Pixels() const { return store_->pixels.data() + size_t(y_) * store_->width + x_; }
    int StrideBytes() const { return store_->width * 4; }

    // The image in its own format: a8r8g8b8 with alpha, x8r8g8b8 without.
    pixman_image_t* image() const { return image_.get(); }
    // The same pixels read as opaque (x8r8g8b8): drawing without transparency, and the fast
    // path for images whose pixels are all opaque.
    pixman_image_t* OpaqueView();
    // Every pixel has alpha 255 (always for images without alpha; scanned once per change of
    // the pixels for the others, except for screens with alpha, which are drawn into too often
    // for a scan to pay).
    bool IsOpaque();
    // A pixman view of a rectangle of this image. The rectangle must lie inside.
    PixmanImage MakeView(int x, int y, int width, int height, bool opaque) const;

    void MarkChanged() { ++store_->version; }

    // The last recorded frame that kept a draw call naming this image's handle.
    uint64_t used_in_frame = 0;
    // An image the renderer keeps for the kit itself (a composed string), not counted as the
    // program's own.
    bool kit_own = false;
    // A kit image that is already a whole (a text composed from its strings): drawn alone,
    // never merged into a run with its neighbours.
    bool kit_whole = false;

  private:
    std::shared_ptr<PixelStore> store_;
    int x_, y_, width_, height_;
    bool has_alpha_;
    bool is_screen_;
    PixmanImage image_;
    PixmanImage opaque_view_;
    uint64_t opaque_checked_version_ = ~uint64_t{0};
    bool opaque_ = false;
};

// Handles are int32: the low 20 bits index a slot, the bits above count the slot's reuses, so a
// handle kept after its image was deleted never reaches the image that took the slot next.
class ImageTable {
  public:
    int Add(std::unique_ptr<ImageEntry> entry);
    // Inline: every draw call finds its images.
    ImageEntry* Find(int handle) const {
        if (handle < 0) return nullptr;
        const uint32_t index = static_cast<uint32_t>(handle) & ((1u << kIndexBits) - 1);
        const uint32_t generation = static_cast<uint32_t>(handle) >> kIndexBits;
        if (index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        if (slot.generation != generation) return nullptr;
        return slot.entry.get();
    }
    bool Remove(int handle);
    // Removes an image whose handle never left the renderer (a view it made for one of its own
    // draws and lets go of before returning) without counting it: no handle held outside can
    // name its slot, so every handle found before is still found, naming the same image.
    bool RemoveUnseen(int handle);
    int Count() const { return count_; }
    // How many images were removed so far: while it stays, every handle found before is found
    // still, naming the same image.
    uint64_t RemovedCount() const { return removed_count_; }
    // Every live handle, in slot order.
    std::vector<int> Handles() const;

  private:
    struct Slot {
        std::unique_ptr<ImageEntry> entry;
        uint32_t generation = 0;
    };
    static constexpr int kIndexBits = 20;
    static constexpr uint32_t kGenerationMask = (1u << (31 - kIndexBits)) - 1;
    std::vector<Slot> slots_;
    std::vector<int> free_;
    int count_ = 0;
    uint64_t removed_count_ = 0;
};

}  // namespace kit
